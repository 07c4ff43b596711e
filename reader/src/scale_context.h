// The output context of one model: the master design, a reference attachment or a
// shared-cell instance. Decoders hand points in the model's design units to the emitters;
// each context transforms them into its parent's units, clips them when it clips (a clipped
// reference attachment), and passes them on; the root context calls the callback. Point
// arrays are transformed in place.
#pragma once

#include <cstdint>
#include <vector>

#include "dgn/parser_callback.h"

// An attachment's clip list gives at most DGN_MAX_CLIP_POINTS points; the ring the context
// holds has room for one more, the point that closes it.
constexpr int DGN_MAX_CLIP_POINTS = 200;
constexpr int DGN_MAX_CLIP_RING_POINTS = DGN_MAX_CLIP_POINTS + 1;

class CDgnScaleContext {
public:
    explicit CDgnScaleContext(CDgnScaleContext* parentContext = nullptr);
    virtual ~CDgnScaleContext() = default;
    CDgnScaleContext(const CDgnScaleContext&) = delete;
    CDgnScaleContext& operator=(const CDgnScaleContext&) = delete;

    void SetMatrix(const double m[9]);
    void GetMatrix(double out[9]) const;
    // A rectangle turns clipping on (the clip polygon and half depth are set beforehand);
    // null turns it off.
    void SetClipRect(const std::int32_t* rect);
    void SetDoubleOutput(bool on) { doubleOutput = on ? 1 : 0; }
    bool IsColorLocked() const { return colorLocked != 0; }
    // A shared-cell instance with a colour override imposes its colour on its components.
    void SetColorLocked(bool on) { colorLocked = on ? 1 : 0; }
    void SetModelName(const char* name);

    void TransformPoint3D(std::int32_t& x, std::int32_t& y, std::int32_t& z) const;
    void TransformPoint2D(std::int32_t& x, std::int32_t& y) const;
    // Origin and offset 0, scale 1 and the identity rotation: points pass unchanged, so the
    // master model of an unrotated read skips the arithmetic. (isIdentity holds only for
    // the identity rotation: SetMatrix clears it for any other.)
    bool IsPlainIdentity() const {
        return isIdentity && scale == 1.0 && (origin[0] | origin[1] | origin[2]) == 0 &&
               (offset[0] | offset[1] | offset[2]) == 0;
    }

    // Emitters: the callback's result, 0 when nothing was drawn, E_OUTOFMEMORY when a
    // temporary array cannot be had. Counts of 0 or less draw nothing and answer 0. When
    // the context clips, lines and polylines go on in pieces (0, or the first failure of a
    // piece), filled 2-D polygons as their part inside clipRect, and the other areas whole
    // when a vertex lies inside the clip polygon.
    HRESULT EmitLine2D(DgnHandle blk, std::int32_t p1[2], std::int32_t p2[2]);
    // The callback that EmitLine2D would hand a line to unchanged (a root with a plain
    // identity transform, no clip and integer output); null when the line takes any step.
    CParserCallbackClass* DirectLineTarget() const {
        return IsRoot() && IsPlainIdentity() && !clipOn && !doubleOutput ? callback : nullptr;
    }
    HRESULT EmitPolyline2D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT EmitPolygon2D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT EmitPolyPolygon2D(DgnHandle blk, std::int32_t* points, const std::int32_t* ringCounts,
                              int ringCount);
    HRESULT EmitLine3D(DgnHandle blk, std::int32_t p1[3], std::int32_t p2[3]);
    HRESULT EmitPolyline3D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT EmitPolygon3D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT EmitPolyPolygon3D(DgnHandle blk, std::int32_t* points, const std::int32_t* ringCounts,
                              int ringCount);
    // Native curves: drawn unchanged only by an unrotated root with integer output; E_FAIL
    // otherwise, and the caller strokes the curve instead.
    HRESULT EmitArc2D(DgnHandle blk, const std::int32_t centre[2], double axisX, double axisY,
                      double start, double sweep, double rotationAngle);
    HRESULT EmitEllipse2D(DgnHandle blk, const std::int32_t centre[2], double axisX, double axisY,
                          double rotationAngle, bool filled);
    // The text bracket goes straight to the root.
    HRESULT BeginText(DgnHandle blk, const char* text, double value, int height, int flags);
    HRESULT EndText(DgnHandle blk, const char* text);
    // The corners of a text that drew no strokes (four x, y pairs), through the transforms
    // up to the root, unclipped: the place of a label is kept even where its box is cut.
    HRESULT EmitTextPlacement(DgnHandle blk, std::int32_t corners[8]);

    // --- Clipping (clip.cpp). Coordinates are those the context's transform produces.
    // The clip polygon counts when it has 3 to DGN_MAX_CLIP_RING_POINTS points; with clipping on
    // and any other count nothing the context clips is drawn.
    int UsableClipPointCount() const;
    // Liang-Barsky clip of a filled ring to clipRect. A ring whose last point differs from
    // its first is closed by one more edge. `out` needs room for 3 * n points. Answers the
    // number of points written, or 0 when fewer than 3 result.
    int ClipPolygonToRect(int n, const std::int32_t* ring, std::int32_t* out) const;
    // Even-odd rule, ray towards +x; the ring is closed from its last point to its first.
    static int IsPointInPolygon(int n, const std::int32_t* polygon, std::int32_t x, std::int32_t y);
    // The parts of a segment inside the polygon go on as separate lines (to the parent, or
    // to the callback at the root), ordered by x (by y for a vertical segment) and each
    // drawn from its smaller end. S_OK, or the first failure of a piece. Points on the
    // boundary count as IsPointInPolygon says. The 3-D form cuts the side faces of the
    // prism over the polygon and interpolates z; the prism's z range is not tested.
    HRESULT ClipLine2D(DgnHandle blk, const std::int32_t* polygon, int n, const std::int32_t p1[2],
                       const std::int32_t p2[2]);
    HRESULT ClipLine3D(DgnHandle blk, const std::int32_t* polygon, int n, const std::int32_t p1[3],
                       const std::int32_t p2[3]);

    // The drawing work of a read, kept by the root context: one for each primitive sent to
    // the callback and one for each of its points (a line counts 3).
    std::uint64_t DrawWork() const { return RootContext().drawWork; }
    const CDgnScaleContext& RootContext() const {
        const CDgnScaleContext* c = this;
        while (c->parent != nullptr)
            c = c->parent;
        return *c;
    }

    CDgnScaleContext* parent;
    std::uint64_t drawWork = 0; // at the root
    std::int32_t isIdentity = 1;
    CParserCallbackClass* callback = nullptr;
    DgnHandle fileHandle = 0;
    DgnHandle block = 0;
    std::int32_t offset[3] = {0, 0, 0};
    std::int32_t origin[3] = {0, 0, 0};
    double scale = 1.0;
    std::uint8_t levelOn[64];
    std::uint8_t is3D = 0;
    std::int32_t clipPointCount = 0;
    std::int32_t clipPoints[DGN_MAX_CLIP_RING_POINTS * 2] = {};
    char modelName[DGN_MAX_PATH] = "Unknown";
    std::int32_t clipHalfDepth = 0;
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::int32_t clipRect[4] = {0, 0, 0, 0};
    std::int32_t clipZLow = 0;
    std::int32_t clipZHigh = 0;
    std::uint8_t clipOn = 0;
    std::uint8_t doubleOutput = 0;
    std::uint8_t colorLocked = 0;

    // The context that calls the callback, whose drawWork the read's budget is kept in.
    CDgnScaleContext& Root();

private:
    bool IsRoot() const { return parent == nullptr; }
    void Transform2D(std::int32_t* points, long long n) const;
    void Transform3D(std::int32_t* points, long long n) const;

    // The steps after transform and clip: to the parent's emitter, or to the callback.
    HRESULT PassLine2D(DgnHandle blk, std::int32_t p1[2], std::int32_t p2[2]);
    HRESULT PassLine3D(DgnHandle blk, std::int32_t p1[3], std::int32_t p2[3]);
    HRESULT PassPolyline2D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT PassPolyline3D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT PassPolygon2D(DgnHandle blk, std::int32_t* points, int n);

    // Clipped forms of the emitters (clip.cpp), on transformed points.
    HRESULT ClipPolyline2D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT ClipPolyline3D(DgnHandle blk, std::int32_t* points, int n);
    HRESULT ClipPolygon2D(DgnHandle blk, const std::int32_t* points, int n);
    // True when a vertex (x, y of points `stride` values apart) lies inside the clip polygon.
    bool AnyVertexInside(const std::int32_t* points, long long n, int stride) const;

    // Room for the clipped ring of a filled polygon, kept from primitive to primitive.
    std::vector<std::int32_t> clipRing_;
    // The root's conversions for the callback (double triples; x-y copies of 3-D points),
    // kept from primitive to primitive.
    std::vector<double> doubles_;
    std::vector<std::int32_t> xy_;
};

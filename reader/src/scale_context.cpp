#include "scale_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dgn_numbers.h"

namespace {

// A scratch array of the root for a conversion (double triples, x-y copies of 3-D points),
// reused from primitive to primitive, so drawing allocates only when a primitive is larger
// than every one before it. It belongs to the root context, so it goes with the read (a
// thread's own array would outlive the module's unloading).
template <typename T> T* Scratch(std::vector<T>& buffer, std::size_t count) {
    try {
        if (buffer.size() < count) buffer.resize(count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return buffer.data();
}

// Sum of ring counts; -1 when a count is negative or the sum leaves the 32-bit range.
long long RingPointTotal(const std::int32_t* ringCounts, int ringCount) {
    // A missing or empty ring list also gives -1. Counts of 4 and 3 give 7.
    if (ringCount <= 0 || ringCounts == nullptr) return -1;
    long long total = 0;
    for (int i = 0; i < ringCount; ++i) {
        if (ringCounts[i] < 0) return -1;
        total += ringCounts[i];
        // Tested at each step, so the total handed on always fits the int that the callback's
        // point counts use.
        if (total > INT32_MAX) return -1;
    }
    return total;
}

double* ToDoubles2D(std::vector<double>& buffer, const std::int32_t* points, long long n) {
    double* out = Scratch(buffer, static_cast<std::size_t>(n) * 3);
    if (out == nullptr) return nullptr;
    for (long long i = 0; i < n; ++i) {
        out[3 * i] = points[2 * i];
        out[3 * i + 1] = points[2 * i + 1];
        out[3 * i + 2] = 0.0;
    }
    return out;
}

double* ToDoubles3D(std::vector<double>& buffer, const std::int32_t* points, long long n) {
    double* out = Scratch(buffer, static_cast<std::size_t>(n) * 3);
    if (out == nullptr) return nullptr;
    for (long long i = 0; i < 3 * n; ++i)
        out[i] = points[i];
    return out;
}

std::int32_t* ToXY(std::vector<std::int32_t>& buffer, const std::int32_t* points, long long n) {
    std::int32_t* out = Scratch(buffer, static_cast<std::size_t>(n) * 2);
    if (out == nullptr) return nullptr;
    for (long long i = 0; i < n; ++i) {
        out[2 * i] = points[3 * i];
        out[2 * i + 1] = points[3 * i + 1];
    }
    return out;
}

} // namespace

// All 64 levels start switched on; a reference attachment replaces them from its level mask
// afterwards.
CDgnScaleContext::CDgnScaleContext(CDgnScaleContext* parentContext) : parent(parentContext) {
    std::fill(levelOn, levelOn + 64, static_cast<std::uint8_t>(1));
}

// The matrix is stored row by row. The comparison is exact, so a rotation that is off by the
// smallest rounding error counts as a real one.
void CDgnScaleContext::SetMatrix(const double m[9]) {
    std::copy(m, m + 9, rotation);
    const bool identity = m[0] == 1.0 && m[4] == 1.0 && m[8] == 1.0 && m[1] == 0.0 && m[2] == 0.0 &&
                          m[3] == 0.0 && m[5] == 0.0 && m[6] == 0.0 && m[7] == 0.0;
    // The flag is only ever cleared here: a context that has once had another matrix is not marked
    // as identity again by a later identity matrix.
    if (!identity) isIdentity = 0;
}

void CDgnScaleContext::GetMatrix(double out[9]) const {
    std::copy(rotation, rotation + 9, out);
}

// The rectangle is given as low x, low y, high x, high y; null switches clipping off and leaves
// the old bounds in place.
void CDgnScaleContext::SetClipRect(const std::int32_t* rect) {
    if (rect == nullptr) {
        clipOn = 0;
        return;
    }
    std::copy(rect, rect + 4, clipRect);
    // The depth range is worked out once, from the values held now, so offset and clipHalfDepth
    // must be set before this call. An offset z of 1,000 and a half depth of 200 give 800 to
    // 1,200. The cast keeps the sums out of 32-bit arithmetic.
    clipZLow = dgn::ToDesignUnits(static_cast<double>(offset[2]) - clipHalfDepth);
    clipZHigh = dgn::ToDesignUnits(static_cast<double>(offset[2]) + clipHalfDepth);
    clipOn = 1;
}

void CDgnScaleContext::SetModelName(const char* name) {
    std::snprintf(modelName, sizeof modelName, "%s", name ? name : "");
}

// A point is taken relative to the origin, rotated, scaled and then moved by the offset. Without
// rotation, x = 150 with origin 100, scale 2 and offset 10 becomes 50 * 2 + 10 = 110.
void CDgnScaleContext::TransformPoint3D(std::int32_t& x, std::int32_t& y, std::int32_t& z) const {
    // The origin is subtracted in 64 bits: design units span the whole 32-bit range.
    const double dx = static_cast<double>(static_cast<long long>(x) - origin[0]);
    const double dy = static_cast<double>(static_cast<long long>(y) - origin[1]);
    const double dz = static_cast<double>(static_cast<long long>(z) - origin[2]);
    const double* m = rotation;
    const double tx = m[0] * dx + m[1] * dy + m[2] * dz;
    const double ty = m[3] * dx + m[4] * dy + m[5] * dz;
    const double tz = m[6] * dx + m[7] * dy + m[8] * dz;
    // The coordinates are references, so they are written only after all three sums have used the
    // old values.
    x = dgn::ToDesignUnits(tx * scale + offset[0]);
    y = dgn::ToDesignUnits(ty * scale + offset[1]);
    z = dgn::ToDesignUnits(tz * scale + offset[2]);
}

// Uses only the upper left 2 by 2 part of the rotation; a 2-D point has no z to add to x or y.
// Both differences are taken before x is overwritten, because the new y needs the old x as well.
void CDgnScaleContext::TransformPoint2D(std::int32_t& x, std::int32_t& y) const {
    const double dx = static_cast<double>(static_cast<long long>(x) - origin[0]);
    const double dy = static_cast<double>(static_cast<long long>(y) - origin[1]);
    const double* m = rotation;
    x = dgn::ToDesignUnits((m[0] * dx + m[1] * dy) * scale + offset[0]);
    y = dgn::ToDesignUnits((m[3] * dx + m[4] * dy) * scale + offset[1]);
}

// The count is in points, not numbers, and is 64 bits wide because the poly-polygon emitters pass
// a sum of ring counts.
void CDgnScaleContext::Transform2D(std::int32_t* points, long long n) const {
    if (IsPlainIdentity()) return;
    for (long long i = 0; i < n; ++i)
        TransformPoint2D(points[2 * i], points[2 * i + 1]);
}

void CDgnScaleContext::Transform3D(std::int32_t* points, long long n) const {
    if (IsPlainIdentity()) return;
    for (long long i = 0; i < n; ++i)
        TransformPoint3D(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
}

CDgnScaleContext& CDgnScaleContext::Root() {
    CDgnScaleContext* c = this;
    while (c->parent != nullptr)
        c = c->parent;
    return *c;
}

// Each emitter transforms, clips when the context clips, then passes the points on.
HRESULT CDgnScaleContext::EmitLine2D(DgnHandle blk, std::int32_t p1[2], std::int32_t p2[2]) {
    if (!IsPlainIdentity()) {
        TransformPoint2D(p1[0], p1[1]);
        TransformPoint2D(p2[0], p2[1]);
    }
    if (clipOn) return ClipLine2D(blk, clipPoints, UsableClipPointCount(), p1, p2);
    // The common case, at the root with integer output, without the step through PassLine2D.
    if (IsRoot() && callback != nullptr && !doubleOutput) {
        drawWork += 3;
        return callback->DrawLine(blk, p1[0], p1[1], p2[0], p2[1]);
    }
    return PassLine2D(blk, p1, p2);
}

HRESULT CDgnScaleContext::PassLine2D(DgnHandle blk, std::int32_t p1[2], std::int32_t p2[2]) {
    if (!IsRoot()) return parent->EmitLine2D(blk, p1, p2);
    if (callback == nullptr) return S_OK;
    drawWork += 3;
    if (doubleOutput) return callback->DrawLine3D(blk, p1[0], p1[1], 0.0, p2[0], p2[1], 0.0);
    return callback->DrawLine(blk, p1[0], p1[1], p2[0], p2[1]);
}

HRESULT CDgnScaleContext::EmitPolyline2D(DgnHandle blk, std::int32_t* points, int n) {
    if (n <= 0 || points == nullptr) return S_OK;
    Transform2D(points, n);
    if (clipOn) {
        // A single point has no segment to cut: it is kept when it lies inside.
        if (n > 1) return ClipPolyline2D(blk, points, n);
        // The last two arguments are one point and two numbers to a point; the 3-D emitters pass
        // 3.
        if (!AnyVertexInside(points, 1, 2)) return S_OK;
    }
    return PassPolyline2D(blk, points, n);
}

HRESULT CDgnScaleContext::PassPolyline2D(DgnHandle blk, std::int32_t* points, int n) {
    if (!IsRoot()) return parent->EmitPolyline2D(blk, points, n);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(n);
    if (doubleOutput) {
        const double* d = ToDoubles2D(doubles_, points, n);
        return d ? callback->DrawPolyline3D(blk, n, d) : E_OUTOFMEMORY;
    }
    if (n == 1) return callback->DrawPoint(blk, points[0], points[1]);
    return callback->DrawPolyline(blk, n, points);
}

HRESULT CDgnScaleContext::EmitPolygon2D(DgnHandle blk, std::int32_t* points, int n) {
    if (n <= 0 || points == nullptr) return S_OK;
    Transform2D(points, n);
    // A 2-D polygon is really cut at the clip boundary, unlike the 3-D polygon and both
    // poly-polygons, which are kept or dropped whole.
    if (clipOn) return ClipPolygon2D(blk, points, n);
    return PassPolygon2D(blk, points, n);
}

HRESULT CDgnScaleContext::PassPolygon2D(DgnHandle blk, std::int32_t* points, int n) {
    if (!IsRoot()) return parent->EmitPolygon2D(blk, points, n);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(n);
    if (doubleOutput) {
        const double* d = ToDoubles2D(doubles_, points, n);
        return d ? callback->DrawPolygon3D(blk, n, d) : E_OUTOFMEMORY;
    }
    return callback->DrawPolygon(blk, n, points);
}

// Areas that are not cut: drawn whole when a vertex lies inside the clip polygon.
HRESULT CDgnScaleContext::EmitPolyPolygon2D(DgnHandle blk, std::int32_t* points,
                                            const std::int32_t* ringCounts, int ringCount) {
    const long long total = RingPointTotal(ringCounts, ringCount);
    if (total <= 0 || points == nullptr) return S_OK;
    Transform2D(points, total);
    if (clipOn && !AnyVertexInside(points, total, 2)) return S_OK;
    if (!IsRoot()) return parent->EmitPolyPolygon2D(blk, points, ringCounts, ringCount);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(total);
    if (doubleOutput) {
        const double* d = ToDoubles2D(doubles_, points, total);
        return d ? callback->DrawPolyPolygon3D(blk, d, ringCounts, ringCount) : E_OUTOFMEMORY;
    }
    return callback->DrawPolyPolygon(blk, points, ringCounts, ringCount);
}

HRESULT CDgnScaleContext::EmitLine3D(DgnHandle blk, std::int32_t p1[3], std::int32_t p2[3]) {
    if (!IsPlainIdentity()) {
        TransformPoint3D(p1[0], p1[1], p1[2]);
        TransformPoint3D(p2[0], p2[1], p2[2]);
    }
    if (clipOn) return ClipLine3D(blk, clipPoints, UsableClipPointCount(), p1, p2);
    return PassLine3D(blk, p1, p2);
}

HRESULT CDgnScaleContext::PassLine3D(DgnHandle blk, std::int32_t p1[3], std::int32_t p2[3]) {
    if (!IsRoot()) return parent->EmitLine3D(blk, p1, p2);
    if (callback == nullptr) return S_OK;
    drawWork += 3;
    if (doubleOutput) return callback->DrawLine3D(blk, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]);
    return callback->DrawLine(blk, p1[0], p1[1], p2[0], p2[1]);
}

HRESULT CDgnScaleContext::EmitPolyline3D(DgnHandle blk, std::int32_t* points, int n) {
    if (n <= 0 || points == nullptr) return S_OK;
    Transform3D(points, n);
    if (clipOn) {
        if (n > 1) return ClipPolyline3D(blk, points, n);
        if (!AnyVertexInside(points, 1, 3)) return S_OK;
    }
    return PassPolyline3D(blk, points, n);
}

HRESULT CDgnScaleContext::PassPolyline3D(DgnHandle blk, std::int32_t* points, int n) {
    if (!IsRoot()) return parent->EmitPolyline3D(blk, points, n);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(n);
    if (doubleOutput) {
        const double* d = ToDoubles3D(doubles_, points, n);
        return d ? callback->DrawPolyline3D(blk, n, d) : E_OUTOFMEMORY;
    }
    const std::int32_t* xy = ToXY(xy_, points, n);
    return xy ? callback->DrawPolyline(blk, n, xy) : E_OUTOFMEMORY;
}

HRESULT CDgnScaleContext::EmitPolygon3D(DgnHandle blk, std::int32_t* points, int n) {
    if (n <= 0 || points == nullptr) return S_OK;
    Transform3D(points, n);
    if (clipOn && !AnyVertexInside(points, n, 3)) return S_OK;
    if (!IsRoot()) return parent->EmitPolygon3D(blk, points, n);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(n);
    if (doubleOutput) {
        const double* d = ToDoubles3D(doubles_, points, n);
        return d ? callback->DrawPolygon3D(blk, n, d) : E_OUTOFMEMORY;
    }
    const std::int32_t* xy = ToXY(xy_, points, n);
    return xy ? callback->DrawPolygon(blk, n, xy) : E_OUTOFMEMORY;
}

HRESULT CDgnScaleContext::EmitPolyPolygon3D(DgnHandle blk, std::int32_t* points,
                                            const std::int32_t* ringCounts, int ringCount) {
    const long long total = RingPointTotal(ringCounts, ringCount);
    if (total <= 0 || points == nullptr) return S_OK;
    Transform3D(points, total);
    if (clipOn && !AnyVertexInside(points, total, 3)) return S_OK;
    if (!IsRoot()) return parent->EmitPolyPolygon3D(blk, points, ringCounts, ringCount);
    if (callback == nullptr) return S_OK;
    drawWork += 1 + static_cast<std::uint64_t>(total);
    if (doubleOutput) {
        const double* d = ToDoubles3D(doubles_, points, total);
        return d ? callback->DrawPolyPolygon3D(blk, d, ringCounts, ringCount) : E_OUTOFMEMORY;
    }
    const std::int32_t* xy = ToXY(xy_, points, total);
    return xy ? callback->DrawPolyPolygon(blk, xy, ringCounts, ringCount) : E_OUTOFMEMORY;
}

HRESULT CDgnScaleContext::EmitArc2D(DgnHandle blk, const std::int32_t centre[2], double axisX,
                                    double axisY, double start, double sweep,
                                    double rotationAngle) {
    if (!IsRoot() || !isIdentity || doubleOutput || callback == nullptr) return E_FAIL;
    drawWork += 3;
    return callback->DrawArc(blk, centre[0], centre[1], dgn::SnapToDesignUnits(axisX),
                             dgn::SnapToDesignUnits(axisY), start, sweep, rotationAngle);
}

HRESULT CDgnScaleContext::EmitEllipse2D(DgnHandle blk, const std::int32_t centre[2], double axisX,
                                        double axisY, double rotationAngle, bool filled) {
    if (!IsRoot() || !isIdentity || doubleOutput || callback == nullptr) return E_FAIL;
    drawWork += 3;
    return callback->DrawEllipse(blk, centre[0], centre[1], dgn::SnapToDesignUnits(axisX),
                                 dgn::SnapToDesignUnits(axisY), rotationAngle, filled ? 1 : 0);
}

// Text brackets carry no points to transform or clip, so they go straight to the root's callback
// and skip the contexts between.
HRESULT CDgnScaleContext::BeginText(DgnHandle blk, const char* text, double value, int height,
                                    int flags) {
    CDgnScaleContext& root = Root();
    return root.callback ? root.callback->BeginText(blk, text, value, height, flags) : S_OK;
}

HRESULT CDgnScaleContext::EndText(DgnHandle blk, const char* text) {
    CDgnScaleContext& root = Root();
    return root.callback ? root.callback->EndText(blk, text) : S_OK;
}

HRESULT CDgnScaleContext::EmitTextPlacement(DgnHandle blk, std::int32_t corners[8]) {
    if (!IsPlainIdentity())
        for (int i = 0; i < 4; ++i)
            TransformPoint2D(corners[2 * i], corners[2 * i + 1]);
    if (!IsRoot()) return parent->EmitTextPlacement(blk, corners);
    return callback ? callback->TextPlacement(blk, corners) : S_OK;
}

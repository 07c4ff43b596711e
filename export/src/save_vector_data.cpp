/*
 * Turns integer drawing calls into elements on the output stream. Colour, layer and line style
 * calls only change state_, which the next shapes are written with, so their order relative to the
 * shapes matters. Rectangles, circles, ellipses and arcs are first made into point lists in host
 * coordinates and passed to AppendPolygon, while points go through AppendLine. The Y flip is
 * applied last, as each coordinate is converted for writing.
 */
#include "save_vector_data.h"

#include <cmath>

#include "export_numbers.h"
#include "platform/boundary.h"
#include "polygon_writer.h"
#include "stroke_points.h"

using vnexport::DesignPoint;

namespace {

// y as written: flipped against the Y maximum when the flip is on; false when the flipped
// value does not fit design units.
bool WrittenY(LONG y, BOOL flip, double yMaximum, std::int32_t* out) {
    // Without the flip y passes unchanged and cannot fail. With it, a Y maximum of 1000 turns y
    // 250 into 750; the subtraction is done in double, so it cannot overflow a LONG.
    if (!flip) {
        *out = y;
        return true;
    }
    return vnexport::ToDesignCoordinate(yMaximum - y, out);
}

// The x, y pairs of one polygon call, y flipped as the sink says.
class FlippedPoints final : public vnexport::PointSource {
public:
    // Borrows the host's array without copying it, so the object must not outlive the call that
    // supplied the points.
    FlippedPoints(const LONG* points, std::size_t count, BOOL flip, double yMaximum)
        : points_(points), count_(count), flip_(flip), yMaximum_(yMaximum) {}
    std::size_t Count() const override { return count_; }
    // i is not checked against count_; point i lies at elements 2i and 2i + 1, so point 3 is read
    // from 6 and 7.
    bool Get(std::size_t i, DesignPoint* out) const override {
        out->x = points_[2 * i];
        return WrittenY(points_[2 * i + 1], flip_, yMaximum_, &out->y);
    }

private:
    const LONG* points_;
    std::size_t count_;
    BOOL flip_;
    double yMaximum_;
};

} // namespace

HRESULT CVnSaveVectorData::AppendDrawColor1(LONG Red, LONG Green, LONG Blue) {
    vnexport::SetColorFromRgb(state_, Red, Green, Blue);
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendDrawColor2(LONG Color) {
    // Keeps the low byte, so the index stays within 0 to 255: 256 becomes 0 and -1 becomes 255.
    state_.colorIndex = Color & 0xFF;
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendFillColor1(LONG Red, LONG Green, LONG Blue) {
    vnexport::SetFillColorFromRgb(state_, Red, Green, Blue);
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendFillColor2(LONG Color) {
    state_.fillColorIndex = Color & 0xFF;
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendLayer(LONG LayerNumber) {
    vnexport::SetHostLayer(state_, LayerNumber);
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendLineStipple(LONG, LONG) {
    // Both the factor and the pattern are ignored: any stipple call puts the style back to 0, also
    // undoing an earlier AppendLineStyle.
    state_.lineStyle = 0;
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendLineStyle(LONG LineStyle) {
    vnexport::SetHostLineStyle(state_, LineStyle);
    return S_OK;
}

HRESULT CVnSaveVectorData::AppendPoint(LONG X, LONG Y) {
    // A point is written as a line of zero length.
    return AppendLine(X, Y, X, Y);
}

HRESULT CVnSaveVectorData::AppendLine(LONG X1, LONG Y1, LONG X2, LONG Y2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        DesignPoint a{X1, 0}, b{X2, 0};
        // Both ends are converted before anything is written, so a y that does not fit leaves no
        // partial line.
        RETURN_HR_IF(E_INVALIDARG, !WrittenY(Y1, flipY_, yMaximum_, &a.y) ||
                                       !WrittenY(Y2, flipY_, yMaximum_, &b.y));
        return vnexport::WriteLine(*stream_, state_, a, b);
    });
}

HRESULT CVnSaveVectorData::AppendRectangle(LONG X1, LONG Y1, LONG X2, LONG Y2, BOOL Filled) {
    // The first corner is repeated as the fifth point to close the outline.
    const LONG points[10] = {X1, Y1, X2, Y1, X2, Y2, X1, Y2, X1, Y1};
    return AppendPolygon(5, points, Filled);
}

HRESULT CVnSaveVectorData::AppendCircle(LONG CenterX, LONG CenterY, LONG Radius, BOOL Filled) {
    LONG points[2 * vnexport::kTurnPoints];
    // The centre is passed unflipped, because AppendPolygon flips every point. Flipping here as
    // well would undo it.
    RETURN_HR_IF(E_INVALIDARG, !vnexport::CirclePoints(CenterX, CenterY, Radius, points));
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorData::AppendEllipse(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                         FLOAT Rotation, BOOL Filled) {
    LONG points[2 * vnexport::kTurnPoints];
    RETURN_HR_IF(E_INVALIDARG,
                 !vnexport::EllipsePoints(CenterX, CenterY, RadiusX, RadiusY, Rotation, points));
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorData::AppendArc3(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                      FLOAT StartAngle, FLOAT SpanAngle, FLOAT Rotation) {
    // A NaN or infinite span is refused before any points are computed. The start angle and
    // rotation have no such test here; a result of no points is refused below.
    RETURN_HR_IF(E_INVALIDARG, !std::isfinite(SpanAngle));
    LONG points[2 * vnexport::kMaxArcPoints];
    const std::size_t count = vnexport::ArcPoints(CenterX, CenterY, RadiusX, RadiusY, StartAngle,
                                                  SpanAngle, Rotation, points);
    RETURN_HR_IF(E_INVALIDARG, count == 0);
    // An arc is always an open, unfilled point list. count is at most the buffer's kMaxArcPoints,
    // so the cast to LONG loses nothing.
    return AppendPolygon(static_cast<LONG>(count), points, FALSE);
}

HRESULT CVnSaveVectorData::AppendPolygon(LONG NoPoints, const LONG* Polygon, BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_IF_FAILED(vnexport::CheckPolygon(NoPoints, Polygon));
        // An empty polygon succeeds even when no stream is set, because this test comes before the
        // stream check.
        if (NoPoints == 0) return S_OK;
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        const FlippedPoints points(Polygon, static_cast<std::size_t>(NoPoints), flipY_, yMaximum_);
        return vnexport::WritePolygon(*stream_, state_, points, Filled != 0);
    });
}

HRESULT CVnSaveVectorData::AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG,
                                             const LONG* Polygons, BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        std::int64_t total = 0;
        // The number of points comes from the ring counts through CheckRings; the total that the
        // host passes is ignored. total must be known before the point source is built.
        RETURN_IF_FAILED(vnexport::CheckRings(NoPolygons, PointsPerPolygon, Polygons, &total));
        if (total == 0) return S_OK;
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        // One source spans the points of all rings laid end to end; PointsPerPolygon tells the
        // writer where each ring stops. Counts of 4 and 3 give 7 points, the second ring starting
        // at point 4.
        const FlippedPoints points(Polygons, static_cast<std::size_t>(total), flipY_, yMaximum_);
        return vnexport::WritePolyPolygon(*stream_, state_, points, PointsPerPolygon, NoPolygons,
                                          Filled != 0);
    });
}

HRESULT CVnSaveVectorData::GetInterfaceVersion(LONG* Version) {
    RETURN_HR_IF_NULL(E_POINTER, Version);
    *Version = kInterfaceVersion;
    return S_OK;
}

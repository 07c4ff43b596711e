/*
 * Turns drawing calls with double coordinates into elements on the output stream, truncating each
 * coordinate to design units as late as possible. Attribute calls change state_, and later shapes
 * are written with it. Points become lines, and the other shapes become lists of doubles that end
 * in AppendPolygon, which reads them through TruncatedPoints. There is no Y flip on this path, so
 * y keeps its sign and origin.
 */
#include "save_vector_data_d.h"

#include <cmath>

#include "export_numbers.h"
#include "platform/boundary.h"
#include "polygon_writer.h"
#include "stroke_points.h"

using vnexport::DesignPoint;

namespace {

// A point truncated to design units; false when a coordinate is not finite or does not fit.
bool Truncated(double x, double y, DesignPoint* out) {
    // x is converted first, and if it fails y is not attempted, so out may be left partly set. Use
    // it only when the result is true; 12.9 becomes 12.
    return vnexport::ToDesignCoordinate(x, &out->x) && vnexport::ToDesignCoordinate(y, &out->y);
}

// The x, y pairs of doubles of one polygon call, each truncated to design units.
class TruncatedPoints final : public vnexport::PointSource {
public:
    // Keeps a pointer to the caller's doubles, not a copy, so it is built and used within one
    // call.
    TruncatedPoints(const DOUBLE* points, std::size_t count) : points_(points), count_(count) {}
    std::size_t Count() const override { return count_; }
    // Converts on demand, so a coordinate that does not fit is found only when its point is asked
    // for, not when the source is built. The caller must keep i below Count().
    bool Get(std::size_t i, DesignPoint* out) const override {
        return Truncated(points_[2 * i], points_[2 * i + 1], out);
    }

private:
    const DOUBLE* points_;
    std::size_t count_;
};

} // namespace

HRESULT CVnSaveVectorDataD::GetInterfaceVersion(LONG* Version) {
    RETURN_HR_IF_NULL(E_POINTER, Version);
    *Version = kInterfaceVersion;
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendDrawColor(LONG Red, LONG Green, LONG Blue) {
    vnexport::SetColorFromRgb(state_, Red, Green, Blue);
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendFillColor(LONG Red, LONG Green, LONG Blue) {
    vnexport::SetFillColorFromRgb(state_, Red, Green, Blue);
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendLayer(LONG LayerNumber) {
    vnexport::SetHostLayer(state_, LayerNumber);
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendLineStipple(LONG, LONG) {
    // Any stipple resets the style to 0, whatever its factor and pattern.
    state_.lineStyle = 0;
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendLineStyle(LONG LineStyle) {
    vnexport::SetHostLineStyle(state_, LineStyle);
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendPoint(DOUBLE X, DOUBLE Y) {
    // Both ends are equal, so they truncate to the same design point and the line has zero length.
    return AppendLine(X, Y, X, Y);
}

HRESULT CVnSaveVectorDataD::AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        DesignPoint a{0, 0}, b{0, 0};
        // Both ends must convert before the line is written; one bad coordinate rejects the whole
        // call.
        RETURN_HR_IF(E_INVALIDARG, !Truncated(X1, Y1, &a) || !Truncated(X2, Y2, &b));
        return vnexport::WriteLine(*stream_, state_, a, b);
    });
}

HRESULT CVnSaveVectorDataD::AppendRectangle(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2,
                                            BOOL Filled) {
    // Corners run round the rectangle and return to the first, so the fifth point closes it. They
    // stay doubles here and are truncated later, which makes the repeated corner match exactly.
    const DOUBLE points[10] = {X1, Y1, X2, Y1, X2, Y2, X1, Y2, X1, Y1};
    return AppendPolygon(5, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendCircle(DOUBLE CenterX, DOUBLE CenterY, DOUBLE Radius,
                                         BOOL Filled) {
    DOUBLE points[2 * vnexport::kTurnPoints];
    // Returns no status to test. A centre or radius that gives points which are not finite or do
    // not fit shows up when TruncatedPoints converts them.
    vnexport::CirclePointsD(CenterX, CenterY, Radius, points);
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendEllipse(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX,
                                          DOUBLE RadiusY, DOUBLE Rotation, BOOL Filled) {
    DOUBLE points[2 * vnexport::kTurnPoints];
    // Works in doubles throughout, so rounding does not build up between the rotation and the
    // final truncation.
    vnexport::EllipsePointsD(CenterX, CenterY, RadiusX, RadiusY, Rotation, points);
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendArc(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX,
                                      DOUBLE RadiusY, DOUBLE StartAngle, DOUBLE SpanAngle,
                                      DOUBLE Rotation) {
    // The span is tested before the points are computed; the other arguments are judged only
    // through the points they lead to.
    RETURN_HR_IF(E_INVALIDARG, !std::isfinite(SpanAngle));
    // Sized for the longest arc, two doubles a point; only the first count points are passed on.
    DOUBLE points[2 * vnexport::kMaxArcPoints];
    const std::size_t count = vnexport::ArcPointsD(CenterX, CenterY, RadiusX, RadiusY, StartAngle,
                                                   SpanAngle, Rotation, points);
    return AppendPolygon(static_cast<LONG>(count), points, FALSE);
}

HRESULT CVnSaveVectorDataD::AppendPolygon(LONG NoPoints, const DOUBLE* Polygon, BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_IF_FAILED(vnexport::CheckPolygon(NoPoints, Polygon));
        // Nothing to draw counts as success, with or without a stream. The test follows
        // CheckPolygon, so a count that it refuses is reported first.
        if (NoPoints == 0) return S_OK;
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        const TruncatedPoints points(Polygon, static_cast<std::size_t>(NoPoints));
        return vnexport::WritePolygon(*stream_, state_, points, Filled != 0);
    });
}

HRESULT CVnSaveVectorDataD::AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG,
                                              const DOUBLE* Polygons, BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        std::int64_t total = 0;
        // Adds up the ring sizes in 64 bits, and total sizes the point source below. The host's
        // own total is an unnamed parameter and is not compared with it.
        RETURN_IF_FAILED(vnexport::CheckRings(NoPolygons, PointsPerPolygon, Polygons, &total));
        if (total == 0) return S_OK;
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        const TruncatedPoints points(Polygons, static_cast<std::size_t>(total));
        // The rings are handed over in one call with their counts, so the writer sees them as one
        // shape and not as separate polygons.
        return vnexport::WritePolyPolygon(*stream_, state_, points, PointsPerPolygon, NoPolygons,
                                          Filled != 0);
    });
}

#include "save_vector_data_d.h"

#include <cmath>

#include "element_writer.h"
#include "export_numbers.h"
#include "platform/boundary.h"
#include "stroke_points.h"

using vnexport::DesignPoint;
using vnexport::ToDesignUnits;

namespace {

DesignPoint Truncated(double x, double y) {
    return {ToDesignUnits(x), ToDesignUnits(y)};
}

// The x, y pairs of doubles of one polygon call, each truncated to design units.
class TruncatedPoints final : public vnexport::PointSource {
public:
    TruncatedPoints(const DOUBLE* points, std::size_t count) : points_(points), count_(count) {}
    std::size_t Count() const override { return count_; }
    DesignPoint At(std::size_t i) const override {
        return Truncated(points_[2 * i], points_[2 * i + 1]);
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
    return AppendDrawColor(Red, Green, Blue);
}

HRESULT CVnSaveVectorDataD::AppendLayer(LONG LayerNumber) {
    state_.level = LayerNumber;
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendLineStipple(LONG, LONG) {
    state_.lineStyle = 0;
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendLineStyle(LONG LineStyle) {
    vnexport::SetHostLineStyle(state_, LineStyle);
    return S_OK;
}

HRESULT CVnSaveVectorDataD::AppendPoint(DOUBLE X, DOUBLE Y) {
    return AppendLine(X, Y, X, Y);
}

HRESULT CVnSaveVectorDataD::AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        return vnexport::WriteLine(*stream_, state_, Truncated(X1, Y1), Truncated(X2, Y2));
    });
}

HRESULT CVnSaveVectorDataD::AppendRectangle(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2,
                                            BOOL Filled) {
    const DOUBLE points[10] = {X1, Y1, X2, Y1, X2, Y2, X1, Y2, X1, Y1};
    return AppendPolygon(5, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendCircle(DOUBLE CenterX, DOUBLE CenterY, DOUBLE Radius,
                                         BOOL Filled) {
    DOUBLE points[2 * vnexport::kTurnPoints];
    vnexport::CirclePointsD(CenterX, CenterY, Radius, points);
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendEllipse(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX,
                                          DOUBLE RadiusY, DOUBLE Rotation, BOOL Filled) {
    DOUBLE points[2 * vnexport::kTurnPoints];
    vnexport::EllipsePointsD(CenterX, CenterY, RadiusX, RadiusY, Rotation, points);
    return AppendPolygon(vnexport::kTurnPoints, points, Filled);
}

HRESULT CVnSaveVectorDataD::AppendArc(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX,
                                      DOUBLE RadiusY, DOUBLE StartAngle, DOUBLE SpanAngle,
                                      DOUBLE Rotation) {
    RETURN_HR_IF(E_INVALIDARG, !std::isfinite(SpanAngle));
    DOUBLE points[2 * vnexport::kMaxArcPoints];
    const std::size_t count = vnexport::ArcPointsD(CenterX, CenterY, RadiusX, RadiusY, StartAngle,
                                                   SpanAngle, Rotation, points);
    return AppendPolygon(static_cast<LONG>(count), points, FALSE);
}

HRESULT CVnSaveVectorDataD::AppendPolygon(LONG NoPoints, const DOUBLE* Polygon, BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_IF_FAILED(vnexport::CheckPolygon(NoPoints, Polygon));
        if (NoPoints == 0) return S_OK;
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        const TruncatedPoints points(Polygon, static_cast<std::size_t>(NoPoints));
        return vnexport::WritePolygon(*stream_, state_, points, Filled != 0);
    });
}

HRESULT CVnSaveVectorDataD::AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG,
                                              const DOUBLE* Polygons, BOOL Filled) {
    std::int64_t total = 0;
    RETURN_IF_FAILED(vnexport::CheckRings(NoPolygons, PointsPerPolygon, Polygons, &total));
    if (total == 0) return S_OK;
    const DOUBLE* ring = Polygons;
    for (LONG i = 0; i < NoPolygons; ++i) {
        RETURN_IF_FAILED(AppendPolygon(PointsPerPolygon[i], ring, Filled));
        ring += 2 * static_cast<std::ptrdiff_t>(PointsPerPolygon[i]);
    }
    return S_OK;
}

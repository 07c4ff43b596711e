// Elliptic arcs as point lists: 2-D arcs and ellipses in 6-degree steps (offered to the
// host as native curves first when the option is set), 3-D ones in 12-degree steps
// through a rotation matrix.
#include <cmath>
#include <new>

#include "dgn_parser.h"
#include "geometry.h"

namespace {

constexpr double kStepDegrees2D = 6.0;
constexpr double kStepDegrees3D = 12.0;
// The most points one stroke makes: over 130 turns in 2-D, so no sweep an element can
// store reaches it.
constexpr double kMaxStrokePoints = 8192.0;

bool Finite(double a, double b, double c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// The number of points of a sweep in steps of stepDegrees. A sweep of so many turns that
// the points would pass the cap is reduced by whole turns (it draws the same ellipse and
// ends at the same angle).
int StrokeCount(double& sweep, double stepDegrees) {
    double n = std::trunc(std::fabs(sweep / DGN_DEG_TO_RAD / stepDegrees)) + 2.0;
    if (n > kMaxStrokePoints) {
        sweep = std::copysign(DGN_TWO_PI + std::fmod(std::fabs(sweep), DGN_TWO_PI), sweep);
        n = std::trunc(std::fabs(sweep / DGN_DEG_TO_RAD / stepDegrees)) + 2.0;
    }
    return static_cast<int>(n);
}

// The angle of point i of n: the start, steps towards the sweep, and the end exactly.
double StrokeAngle(int i, int n, double start, double sweep, double step) {
    if (i == n - 1) return start + sweep;
    return start + (sweep < 0.0 ? -step : step) * i;
}

void Stroke2D(std::int32_t* out, int n, double ox, double oy, double a, double b, double start,
              double sweep, double rotation) {
    const double step = kStepDegrees2D * DGN_DEG_TO_RAD;
    double m[4];
    MatrixIdentity2(m);
    if (rotation != 0.0) {
        m[0] = std::cos(rotation);
        m[1] = -std::sin(rotation);
        m[2] = std::sin(rotation);
        m[3] = std::cos(rotation);
    }
    for (int i = 0; i < n; ++i) {
        const double t = StrokeAngle(i, n, start, sweep, step);
        double v[2] = {a * std::cos(t), b * std::sin(t)};
        MatrixTransform2(m, v);
        out[2 * i] = dgn::ToDesignUnits(v[0] + ox);
        out[2 * i + 1] = dgn::ToDesignUnits(v[1] + oy);
    }
}

} // namespace

std::int32_t* CDgnParser::StrokeBuffer(int values) {
    try {
        if (scratch.strokePoints.size() < static_cast<std::size_t>(values))
            scratch.strokePoints.resize(values);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return scratch.strokePoints.data();
}

HRESULT CDgnParser::DrawArc2D(CDgnScaleContext& sc, double ox, double oy, double a, double b,
                              double start, double sweep, double rotation, int fillKind,
                              const DgnFillInfo*) {
    if (!Finite(ox, oy, a) || !Finite(b, start, sweep) || !std::isfinite(rotation)) return S_OK;
    if (options.nativeArcs && !area->inComplexShape) {
        const std::int32_t centre[2] = {dgn::SnapToDesignUnits(ox), dgn::SnapToDesignUnits(oy)};
        const HRESULT hr =
            (start == 0.0 && sweep == DGN_FULL_SWEEP)
                ? sc.EmitEllipse2D(sc.block, centre, a, b, rotation, fillKind == DGN_FILL_SOLID)
                : sc.EmitArc2D(sc.block, centre, a, b, start, sweep, rotation);
        if (hr >= 0) return hr;
    }
    const int n = StrokeCount(sweep, kStepDegrees2D);
    std::int32_t* points = StrokeBuffer(2 * n);
    if (points == nullptr) return E_OUTOFMEMORY;
    Stroke2D(points, n, ox, oy, a, b, start, sweep, rotation);
    if (area->inComplexShape)
        AppendComplexPoints2D(n, points);
    else if (fillKind == DGN_FILL_SOLID)
        sc.EmitPolygon2D(sc.block, points, n);
    else
        sc.EmitPolyline2D(sc.block, points, n);
    return S_OK;
}

HRESULT CDgnParser::StrokeArcOutline(CDgnScaleContext& sc, double ox, double oy, double z, double a,
                                     double b, double start, double sweep) {
    if (!Finite(ox, oy, z) || !Finite(a, b, start) || !std::isfinite(sweep)) return S_OK;
    const int n = StrokeCount(sweep, kStepDegrees2D);
    std::int32_t* points = StrokeBuffer(3 * n);
    if (points == nullptr) return E_OUTOFMEMORY;
    Stroke2D(points, n, ox, oy, a, b, start, sweep, 0.0);
    // (x, y) pairs spread to (x, y, z) triples from the last one back, each written at or
    // after the pair it comes from.
    const std::int32_t depth = dgn::ToDesignUnits(z);
    for (int i = n - 1; i >= 0; --i) {
        points[3 * i + 2] = depth;
        points[3 * i + 1] = points[2 * i + 1];
        points[3 * i] = points[2 * i];
    }
    sc.EmitPolyline3D(sc.block, points, n);
    return S_OK;
}

HRESULT CDgnParser::StrokeArc3D(CDgnScaleContext& sc, const double origin[3], double a, double b,
                                double start, double sweep, const double matrix[9], int fillKind,
                                const DgnFillInfo*) {
    if (!Finite(origin[0], origin[1], origin[2]) || !Finite(a, b, start) || !std::isfinite(sweep))
        return S_OK;
    const int n = StrokeCount(sweep, kStepDegrees3D);
    std::int32_t* points = StrokeBuffer(3 * n);
    if (points == nullptr) return E_OUTOFMEMORY;
    const double step = kStepDegrees3D * DGN_DEG_TO_RAD;
    for (int i = 0; i < n; ++i) {
        const double t = StrokeAngle(i, n, start, sweep, step);
        double v[3] = {a * std::cos(t), b * std::sin(t), 0.0};
        MatrixTransform3(matrix, v);
        for (int k = 0; k < 3; ++k)
            points[3 * i + k] = dgn::ToDesignUnits(v[k] + origin[k]);
    }
    if (area->inComplexShape)
        AppendComplexPoints3D(n, points);
    else if (fillKind == DGN_FILL_SOLID)
        sc.EmitPolygon3D(sc.block, points, n);
    else
        sc.EmitPolyline3D(sc.block, points, n);
    return S_OK;
}

HRESULT CDgnParser::StrokeEllipse2D(double ox, double oy, double a, double b, double start,
                                    double sweep, double rotation,
                                    std::unique_ptr<std::int32_t[]>* outPoints, int* outCount) {
    if (outPoints == nullptr || outCount == nullptr) return E_FAIL;
    if (!Finite(ox, oy, a) || !Finite(b, start, sweep) || !std::isfinite(rotation))
        return E_INVALIDARG;
    const int n = StrokeCount(sweep, kStepDegrees2D);
    std::unique_ptr<std::int32_t[]> points(new (std::nothrow) std::int32_t[2 * n]);
    if (!points) return E_OUTOFMEMORY;
    Stroke2D(points.get(), n, ox, oy, a, b, start, sweep, rotation);
    *outPoints = std::move(points);
    *outCount = n;
    return S_OK;
}

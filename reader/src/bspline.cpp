// B-spline curves: a curve header (type 27) gives the order, the pole element (type 21)
// that follows holds the control points, and the curve is drawn as a polyline of eight
// samples per pole on an open uniform knot vector. Surface headers (type 24) switch the
// poles off until the next curve header: surfaces are not drawn.
#include <algorithm>
#include <new>

#include "dgn_parser.h"

namespace {

// Curve header: word 20, bits 0-3, is the order less 2.
constexpr std::size_t kCurveOrderWord = 20;
constexpr std::uint16_t kCurveOrderMask = 0x000F;
constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 17;
constexpr int kSamplesPerPole = 8;

// The order-k basis functions that can be non-zero at t, by the Cox-de Boor recursion
// evaluated from the bottom up: each N(i, j, t) of the triangle over the knot span that
// holds t is computed once from N(i, j - 1, t) and N(i + 1, j - 1, t), exactly as the
// recursion would (the same cases, the same operations), and every function outside the
// triangle is 0. Writes N(first + q, k, t) to out[q], q = 0 .. k - 1; false when no knot
// span holds t (every basis function is 0 there).
bool BasisAt(const double* u, int knotCount, int k, double t, int* first, double* out) {
    const double* above = std::upper_bound(u, u + knotCount, t);
    if (above == u || above == u + knotCount) return false;
    const int span = static_cast<int>(above - u) - 1; // u[span] <= t < u[span + 1]
    const int lo = span - k + 1;
    // b[q] is N(lo + q, j, t) at level j; b[k] stands for N(span + 1, j, t), always 0.
    double b[kMaxOrder + 1] = {};
    b[k - 1] = 1.0;
    for (int j = 2; j <= k; ++j) {
        for (int q = k - j; q < k; ++q) {
            const int i = lo + q;
            if (i < 0 || i + j >= knotCount) {
                b[q] = 0.0; // no such function: the recursion never asks for it
                continue;
            }
            const double a = u[i + j - 1] - u[i];
            const double c = u[i + j] - u[i + 1];
            if (a == 0.0 && c == 0.0)
                b[q] = 0.0;
            else if (a == 0.0)
                b[q] = (u[i + j] - t) / c * b[q + 1];
            else if (c == 0.0)
                b[q] = (t - u[i]) / a * b[q];
            else
                b[q] = (t - u[i]) / a * b[q] + (u[i + j] - t) / c * b[q + 1];
        }
    }
    *first = lo;
    std::copy(b, b + k, out);
    return true;
}

} // namespace

int CDgnParser::DecodeBsplineCurveHeader(CDgnScaleContext&, const DgnElementView& e) {
    state.bsplineOrder = (e.Word(kCurveOrderWord) & kCurveOrderMask) + kMinOrder;
    if (area->inComplexShape) area->CountComplexComponent();
    return 0;
}

int CDgnParser::DecodeBsplineSurfaceHeader(CDgnScaleContext&, const DgnElementView&) {
    state.bsplineOrder = 0;
    return 0;
}

int CDgnParser::DecodeBsplinePoles2D(CDgnScaleContext& sc, const DgnElementView& e) {
    return DecodeBsplinePoles(sc, e, 2);
}

int CDgnParser::DecodeBsplinePoles3D(CDgnScaleContext& sc, const DgnElementView& e) {
    return DecodeBsplinePoles(sc, e, 3);
}

// The poles are laid out as the vertices of a line string. Their count is limited to the
// poles the element holds, and the order to the pole count, so the knot vector always
// spans a parameter range.
int CDgnParser::DecodeBsplinePoles(CDgnScaleContext& sc, const DgnElementView& e, int dim) {
    std::int32_t* poles = scratch.elementPoints;
    const int count = dim == 3 ? ReadVertices3D(e, poles) : ReadVertices2D(e, poles);
    const int order = std::min(state.bsplineOrder, count);
    int m = count;
    std::int32_t* points = poles;
    if (order > 0 && count >= 3) {
        m = kSamplesPerPole * count;
        points = StrokeBuffer(dim * m);
        if (points == nullptr) return E_OUTOFMEMORY;
        try {
            scratch.bsplineKnots.resize(static_cast<std::size_t>(count + order));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        MakeKnotVector(scratch.bsplineKnots.data(), count - 1, order);
        SampleBspline(poles, dim, count - 1, scratch.bsplineKnots.data(), order, points, m);
        // The curve ends on its last pole: at the end parameter every basis function is 0.
        std::copy(poles + dim * (count - 1), poles + dim * count, points + dim * (m - 1));
    }
    if (area->inComplexShape) {
        // A pole element is a component even when it draws nothing, so the shape still
        // closes after the components its header counts.
        if (order <= 0) m = 0;
        if (dim == 3)
            AppendComplexPoints3D(m, points);
        else
            AppendComplexPoints2D(m, points);
        return 0;
    }
    if (order <= 0) return 0; // before any curve header, after a surface header, no poles
    if (dim == 3)
        sc.EmitPolyline3D(sc.block, points, m); // the drawing result is not passed on
    else
        sc.EmitPolyline2D(sc.block, points, m);
    return 0;
}

void CDgnParser::MakeKnotVector(double* knots, int n, int k) {
    for (int i = 0; i <= n + k; ++i) {
        if (i < k)
            knots[i] = 0.0;
        else if (i <= n)
            knots[i] = i - k + 1;
        else
            knots[i] = n - k + 2;
    }
}

void CDgnParser::SampleBspline(const std::int32_t* poles, int dim, int n, const double* knots,
                               int k, std::int32_t* samples, int m) {
    if (m < 2) return;
    const double step = static_cast<double>(n - k + 2) / (m - 1);
    double t = 0.0; // accumulated by addition, sample after sample
    for (int j = 0; j + 1 < m; ++j) {
        double p[3] = {};
        EvalBspline(knots, n, k, t, poles, dim, p);
        for (int c = 0; c < dim; ++c)
            samples[dim * j + c] = dgn::ToDesignUnits(p[c]);
        t += step;
    }
}

void CDgnParser::EvalBspline(const double* knots, int n, int k, double t, const std::int32_t* poles,
                             int dim, double* out) {
    std::fill(out, out + dim, 0.0);
    if (k < 1 || k > kMaxOrder || n < 0) return;
    int first = 0;
    double basis[kMaxOrder];
    if (!BasisAt(knots, n + k + 1, k, t, &first, basis)) return;
    for (int q = 0; q < k; ++q) {
        const int i = first + q;
        if (i < 0 || i > n) continue;
        for (int c = 0; c < dim; ++c)
            out[c] += poles[dim * i + c] * basis[q];
    }
}

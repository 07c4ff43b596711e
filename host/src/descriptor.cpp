// Placement descriptors: a 4x4 transform (column vectors) and two clip rectangles.
#include <cmath>
#include <cstring>

#include "blocks.h"

namespace vnhost::detail {
namespace {

// Matrices are stored row by row, element = row * 4 + column, so the diagonal falls on 0, 5, 10
// and 15.
void Identity(double m[16]) {
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

void Multiply(const double a[16], const double b[16], double out[16]) {
    // The product is built in a local because Apply passes the current matrix as both input and
    // output; writing straight to out would change elements that later sums still read.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

// The inverse of an affine matrix (last row 0 0 0 1); false when singular.
bool Invert(const double m[16], double out[16]) {
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9],
                 i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // Leaves out untouched on failure. The determinant covers all three axes, so a zero Z scale
    // counts as singular too.
    if (det == 0 || !std::isfinite(det)) return false;
    double r[16];
    Identity(r);
    r[0] = (e * i - f * h) / det;
    r[1] = (c * h - b * i) / det;
    r[2] = (b * f - c * e) / det;
    r[4] = (f * g - d * i) / det;
    r[5] = (a * i - c * g) / det;
    r[6] = (c * d - a * f) / det;
    r[8] = (d * h - e * g) / det;
    r[9] = (b * g - a * h) / det;
    r[10] = (a * e - b * d) / det;
    // The inverse translation is the old one sent through the inverted 3x3 part and negated. With
    // an X scale of 2 and a shift of 10, r[0] is 0.5 and r[3] is -5, so 24 goes back to 7.
    for (int row = 0; row < 3; ++row)
        r[row * 4 + 3] = -(r[row * 4] * m[3] + r[row * 4 + 1] * m[7] + r[row * 4 + 2] * m[11]);
    std::memcpy(out, r, sizeof r);
    return true;
}

std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

} // namespace

CDescriptor::CDescriptor() : AttributeHolder("Descriptor", "IVnDescriptorNative") {
    Identity(placement_.matrix);
}

void CDescriptor::Print(Printer& out) const {
    AttributeHolder::Print(out);
    for (const Primitive& p : operations_.Items())
        out.Line(p.Text());
    double id[16];
    Identity(id);
    // The comparison is bitwise, so even a tiny rounding remainder counts: a turn of 360 degrees
    // still prints a matrix because its sine is not exactly 0.
    if (std::memcmp(id, placement_.matrix, sizeof id) != 0) {
        std::string t = "matrix";
        for (double v : placement_.matrix)
            t += " " + FormatDouble(v);
        out.Line(t);
    }
}

HRESULT CDescriptor::Apply(Call& c, VN_MATRIX_OPERATION op, const double m[16]) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        double* cur = placement_.matrix;
        // The side of the product decides the order. With an X scale of 2 in the matrix and a new
        // shift of 10, x = 3 becomes 3 * 2 + 10 = 16 when pre-multiplied, but (3 + 10) * 2 = 26
        // when post-multiplied.
        switch (op) {
        case VN_PRE_MULTIPLY:
            Multiply(m, cur, cur);
            break;
        case VN_POST_MULTIPLY:
            Multiply(cur, m, cur);
            break;
        case VN_REPLACE:
            std::memcpy(cur, m, 16 * sizeof(double));
            break;
        // Returns before Record, so an unknown operation changes neither the matrix nor the list.
        default:
            return c.Done(E_INVALIDARG);
        }
        return operations_.Record(c);
    });
}

HRESULT CDescriptor::Rotate(VN_MATRIX_OPERATION Operation, DOUBLE Angle, DOUBLE AxisX, DOUBLE AxisY,
                            DOUBLE AxisZ) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Rotate");
        c.Arg(static_cast<LONG>(Operation)).Arg(Angle).Arg(AxisX).Arg(AxisY).Arg(AxisZ);
        const double len = std::sqrt(AxisX * AxisX + AxisY * AxisY + AxisZ * AxisZ);
        // Written as a negated test so that a NaN length is rejected along with zero. Apply is not
        // reached on this path, so Fails is asked here to keep its result ahead of E_INVALIDARG.
        if (!(len > 0) || !std::isfinite(len)) {
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            return c.Done(E_INVALIDARG);
        }
        const double x = AxisX / len, y = AxisY / len, z = AxisZ / len;
        // Angle is in degrees. For 90 about the Z axis, s is 1 and co nearly 0, so m[1] is -1 and
        // m[4] is 1, which takes the point (1, 0) to (0, 1).
        const double a = Angle * 3.141592653589793 / 180.0, s = std::sin(a), co = std::cos(a),
                     t = 1 - co;
        double m[16];
        Identity(m);
        m[0] = t * x * x + co;
        m[1] = t * x * y - s * z;
        m[2] = t * x * z + s * y;
        m[4] = t * x * y + s * z;
        m[5] = t * y * y + co;
        m[6] = t * y * z - s * x;
        m[8] = t * x * z - s * y;
        m[9] = t * y * z + s * x;
        m[10] = t * z * z + co;
        return Apply(c, Operation, m);
    });
}

HRESULT CDescriptor::Scale(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Scale");
        c.Arg(static_cast<LONG>(Operation)).Arg(X).Arg(Y).Arg(Z);
        double m[16];
        Identity(m);
        // A factor of 0 is accepted, but the matrix then has no inverse and TransformRectD fails
        // for VN_MATRIX_INVERSE.
        m[0] = X;
        m[5] = Y;
        m[10] = Z;
        return Apply(c, Operation, m);
    });
}

HRESULT CDescriptor::Translate(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Translate");
        c.Arg(static_cast<LONG>(Operation)).Arg(X).Arg(Y).Arg(Z);
        double m[16];
        Identity(m);
        // Points are column vectors, so the shift belongs in the last column.
        m[3] = X;
        m[7] = Y;
        m[11] = Z;
        return Apply(c, Operation, m);
    });
}

HRESULT CDescriptor::TransformRectD(VN_MATRIX_TYPE Type, RECTD* Rect) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "TransformRectD");
        c.Arg(static_cast<LONG>(Type));
        // The corners are noted before the transform overwrites them, so the call keeps its input
        // values.
        if (Rect)
            c.Arg(Rect->left).Arg(Rect->top).Arg(Rect->right).Arg(Rect->bottom);
        else
            c.Text("null");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Rect) return c.Done(E_POINTER);
        double m[16];
        if (Type == VN_MATRIX_INVERSE) {
            if (!Invert(placement_.matrix, m)) return c.Done(E_FAIL);
        } else if (Type == VN_MATRIX_NORMAL) {
            std::memcpy(m, placement_.matrix, sizeof m);
        } else {
            return c.Done(E_INVALIDARG);
        }
        // All four corners are needed because a rotation can make any of them the extreme one. The
        // result is the upright box around them: (0, 0, 4, 2) turned by 90 degrees becomes left
        // -2, top 0, right 0, bottom 4. Z is taken as 0.
        const double xs[4] = {Rect->left, Rect->right, Rect->right, Rect->left};
        const double ys[4] = {Rect->top, Rect->top, Rect->bottom, Rect->bottom};
        RECTD box{};
        for (int i = 0; i < 4; ++i) {
            const double x = m[0] * xs[i] + m[1] * ys[i] + m[3];
            const double y = m[4] * xs[i] + m[5] * ys[i] + m[7];
            // The first corner sets all four sides; otherwise the zeros in box would count as a
            // point.
            if (i == 0 || x < box.left) box.left = x;
            if (i == 0 || x > box.right) box.right = x;
            if (i == 0 || y < box.top) box.top = y;
            if (i == 0 || y > box.bottom) box.bottom = y;
        }
        *Rect = box;
        return operations_.Record(c);
    });
}

HRESULT CDescriptor::SetClipRect(VN_RECT_TYPE Type, const RECT* Rect) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "SetClipRect");
        c.Arg(static_cast<LONG>(Type));
        if (Rect)
            c.Text(RectText(*Rect));
        else
            c.Text("null");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Rect) return c.Done(E_POINTER);
        // Each type has its own rectangle and flag, so setting one leaves the other alone and
        // setting it again replaces it. The matrix is not applied to either.
        if (Type == VN_RECT_SOURCE) {
            placement_.source = *Rect;
            placement_.hasSource = true;
        } else if (Type == VN_RECT_DEST) {
            placement_.dest = *Rect;
            placement_.hasDest = true;
        } else {
            return c.Done(E_INVALIDARG);
        }
        return operations_.Record(c);
    });
}

} // namespace vnhost::detail

#include "drawing_calls.h"

#include <cmath>
#include <cstring>

#include "platform/codepage.h"

namespace dgnhost {
namespace {

// A count held as a number: whole, not negative and at most `limit`; else -1.
long long Count(double v, std::size_t limit) {
    if (!(v >= 0 && v <= static_cast<double>(limit)) || v != std::floor(v)) return -1;
    return static_cast<long long>(v);
}

DrawCall Fixed(Op op, const vnhost::Primitive& p, std::size_t count) {
    DrawCall c;
    if (p.numbers.size() != count) return c;
    c.op = op;
    c.args = p.numbers.data();
    c.argCount = count;
    return c;
}

DrawCall Line(const vnhost::Primitive& p, bool block3D) {
    const std::size_t dim = block3D ? 3 : 2;
    DrawCall c = Fixed(Op::kLine, p, 2 * dim);
    c.points = c.args;
    c.pointCount = c.op == Op::kLine ? 2 : 0;
    c.dim = static_cast<int>(dim);
    return c;
}

// 2-D: count, points, filled flag. 3-D: mode (9 open, 10 filled), count, points, flags.
DrawCall Polygon(const vnhost::Primitive& p, bool block3D) {
    DrawCall c;
    const std::vector<double>& v = p.numbers;
    const std::size_t lead = block3D ? 2 : 1;
    const std::size_t dim = block3D ? 3 : 2;
    if (v.size() < lead + 1) return c;
    const long long n = Count(v[lead - 1], v.size() / dim);
    if (n < 0 || v.size() != lead + dim * static_cast<std::size_t>(n) + 1) return c;
    c.op = Op::kPolygon;
    c.points = v.data() + lead;
    c.pointCount = static_cast<std::size_t>(n);
    c.dim = static_cast<int>(dim);
    c.filled = block3D ? v[0] == 10 : v.back() != 0;
    return c;
}

// Ring count, points per ring, total, points, filled flag.
DrawCall PolyPolygon(const vnhost::Primitive& p) {
    DrawCall c;
    const std::vector<double>& v = p.numbers;
    if (v.empty()) return c;
    const long long rings = Count(v[0], v.size());
    if (rings < 0 || v.size() < static_cast<std::size_t>(rings) + 3) return c;
    const std::size_t at = 1 + static_cast<std::size_t>(rings);
    long long sum = 0;
    for (std::size_t i = 1; i < at; ++i) {
        const long long n = Count(v[i], v.size());
        if (n < 0) return c;
        sum += n;
    }
    if (Count(v[at], v.size()) != sum || v.size() != at + 2 + 2 * static_cast<std::size_t>(sum))
        return c;
    c.op = Op::kPolyPolygon;
    c.ringCounts = v.data() + 1;
    c.ringCount = static_cast<std::size_t>(rings);
    c.points = v.data() + at + 1;
    c.pointCount = static_cast<std::size_t>(sum);
    c.filled = v.back() != 0;
    return c;
}

} // namespace

DrawCall DecodeCall(const vnhost::Primitive& p, bool block3D) {
    // Every drawing call is "Append..."; the letter after the prefix narrows the names to
    // compare with.
    static const std::string kPrefix = "Append";
    const std::string& m = p.method;
    if (m.size() <= kPrefix.size() || m.compare(0, kPrefix.size(), kPrefix) != 0) return {};
    switch (m[kPrefix.size()]) {
    case 'L':
        if (m == "AppendLine") return Line(p, block3D);
        if (m == "AppendLayer") return Fixed(Op::kLayer, p, 1);
        if (m == "AppendLineStyle") return Fixed(Op::kLineStyle, p, 1);
        if (m == "AppendLineWeight") return Fixed(Op::kLineWeight, p, 1);
        if (m == "AppendLineStipple") return Fixed(Op::kLineStipple, p, 2);
        break;
    case 'P':
        if (m == "AppendPolygon") return Polygon(p, block3D);
        if (m == "AppendPen") return Fixed(Op::kPen, p, 1);
        if (m == "AppendPolyPolygon") return PolyPolygon(p);
        break;
    case 'D':
        if (m == "AppendDrawColor1" || m == "AppendDrawColor") return Fixed(Op::kDrawColor, p, 3);
        if (m == "AppendDrawColor3") return Fixed(Op::kDrawColorDefault, p, 0);
        break;
    case 'F':
        if (m == "AppendFillColor1") return Fixed(Op::kFillColor, p, 3);
        if (m == "AppendFillColor3") return Fixed(Op::kFillColorDefault, p, 0);
        break;
    case 'E':
        if (m == "AppendEllipse") {
            DrawCall c = Fixed(Op::kEllipse, p, 6);
            c.filled = c.op == Op::kEllipse && c.args[5] != 0;
            return c;
        }
        break;
    case 'A':
        if (m == "AppendArc3") return Fixed(Op::kArc, p, 7);
        break;
    case 'T':
        if (m == "AppendTextElement") return Fixed(Op::kText, p, 7);
        break;
    default:
        break;
    }
    return {};
}

std::u16string TextOf(const vnhost::Primitive& p) {
    // The journal's form of a string: in double quotes, with \" \\ and \n escaped.
    if (p.args.size() < 8) return {};
    const std::string& quoted = p.args[7];
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char ch = quoted[i];
        if (ch == '\\' && i + 2 < quoted.size()) {
            ch = quoted[++i];
            if (ch == 'n') ch = '\n';
        }
        text += ch;
    }
    return vnplat::Utf8ToWide(text);
}

} // namespace dgnhost

// Multilines (type 36, 2-D): parallel lines at their own offsets from one work line, each
// a chain of segments mitred at the work line's vertices and cut by the start and end cap
// directions, closed by an end cap and a start cap line between the outermost lines.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dgn_parser.h"

namespace {

// Byte offsets of the fields; the 32-bit values are plain little-endian.
constexpr std::size_t kStartCap = 36; // D-float, radians
constexpr std::size_t kEndCap = 44;
constexpr std::size_t kLineCount = 55;
constexpr std::size_t kPointCount = 56;
constexpr std::size_t kLineTable = 108;
// A line: its offset from the work line (design units) and its flags.
constexpr std::size_t kLineBytes = 8;
constexpr std::uint32_t kOwnStyle = 0x10000; // style in bits 0-2
constexpr std::uint32_t kOwnColor = 0x40000; // colour in bits 8-15
// A work-line point: x, y, z, and at byte 12 a word whose bit 0 marks an associative
// point (the association ID at 0, a vertex index as two halves at 4 and 6, and at byte 11
// the marker 1).
constexpr std::size_t kPointBytes = 16;
constexpr std::size_t kPointFlags = 12;
constexpr std::size_t kAssocMarker = 11;
constexpr int kMaxPoints = 255;

// Pi as the format's programs write it, to ten places; the cap and mitre formulas use it.
constexpr double kPi = 3.1415926536;
// A sine this small means a direction parallel to the work line: a cap there would meet
// the lines nowhere (it is drawn square instead), and a mitre where the work line turns
// back on itself takes the offset as it stands.
constexpr double kParallel = 1e-6;

// The direction of the segment from a to b, by the two-argument arc tangent, so that a
// segment and its reverse differ by pi and every line keeps its side of the work line.
double Direction(const double a[3], const double b[3]) {
    return std::atan2(b[1] - a[1], b[0] - a[0]);
}

double CapAngle(double angle) {
    return std::fabs(std::sin(angle)) < kParallel ? kPi / 2 : angle;
}

void EmitSegment(CDgnScaleContext& sc, const double a[2], const double b[2]) {
    std::int32_t p1[2] = {dgn::ToDesignUnits(a[0]), dgn::ToDesignUnits(a[1])};
    std::int32_t p2[2] = {dgn::ToDesignUnits(b[0]), dgn::ToDesignUnits(b[1])};
    sc.EmitLine2D(sc.block, p1, p2); // the emitter's result is not looked at
}

} // namespace

HRESULT CDgnParser::GetMultilinePoint(const DgnElementView& e, std::size_t at,
                                      double out[3]) const {
    if (!(e.WordAt(at + kPointFlags) & 1)) {
        for (int c = 0; c < 3; ++c)
            out[c] = e.Int32LEAt(at + 4 * c);
        return S_OK;
    }
    if (e.Byte(at + kAssocMarker) != 1) return E_FAIL;
    const auto id = static_cast<std::uint32_t>(e.Int32LEAt(at));
    const unsigned vertex = e.WordAt(at + 4) + e.WordAt(at + 6);
    std::uint32_t count = 0;
    const std::int32_t* points = nullptr;
    if (!FindAssocRecord(id, &count, &points, nullptr) || vertex >= count) return E_FAIL;
    for (int c = 0; c < 3; ++c)
        out[c] = points[3 * static_cast<std::size_t>(vertex) + c];
    return S_OK;
}

// The line table and the point list are limited to the entries the element holds; with no
// line or fewer than two points there is nothing to draw. An associative point that cannot
// be resolved ends the drawing with 1 where the point is first needed: what was drawn
// stays, the caps are not drawn.
int CDgnParser::DrawMultiline(CDgnScaleContext& sc, const DgnElementView& e) {
    const std::size_t bytes = e.ByteCount();
    const std::size_t declaredLines = e.Byte(kLineCount);
    const int lines = static_cast<int>(std::min(
        declaredLines, bytes > kLineTable ? (bytes - kLineTable) / kLineBytes : std::size_t{0}));
    const std::size_t pointsAt = kLineTable + kLineBytes * declaredLines;
    const int n = static_cast<int>(std::min<std::size_t>(
        e.Byte(kPointCount), bytes > pointsAt ? (bytes - pointsAt) / kPointBytes : 0));
    if (lines == 0 || n < 2) return 0;

    double p[kMaxPoints][3];
    int resolved = 0;
    while (resolved < n &&
           GetMultilinePoint(e, pointsAt + kPointBytes * resolved, p[resolved]) == S_OK)
        ++resolved;

    const double a0 = CapAngle(e.DoubleAt(kStartCap));
    const double b1 = CapAngle(kPi - e.DoubleAt(kEndCap)); // pi less the end cap angle
    const std::uint16_t symbology = e.Symbology();
    // Every line's offset is finite, so the first line sets all four cap ends.
    double minOff = std::numeric_limits<double>::infinity();
    double maxOff = -minOff;
    double minStart[2] = {}, maxStart[2] = {}, minEnd[2] = {}, maxEnd[2] = {};
    for (int line = 0; line < lines; ++line) {
        const std::size_t entry = kLineTable + kLineBytes * static_cast<std::size_t>(line);
        const double d = e.Int32LEAt(entry);
        const auto flags = static_cast<std::uint32_t>(e.Int32LEAt(entry + 4));
        SetLineStyle(sc, (flags & kOwnStyle) ? flags & 7u : symbology & 7u);
        SetLineColor(sc, ((flags & kOwnColor) ? flags >> 8 : symbology >> 8u) & 0xFFu, e.Level());
        if (resolved < 2) return 1;

        const double phi = Direction(p[0], p[1]);
        const double r0 = d / std::sin(a0);
        double s[2] = {p[0][0] + r0 * std::cos(a0 + phi), p[0][1] + r0 * std::sin(a0 + phi)};
        if (d < minOff) {
            std::copy(s, s + 2, minStart);
            minOff = d;
        }
        if (d > maxOff) {
            std::copy(s, s + 2, maxStart);
            maxOff = d;
        }

        for (int j = 1; j + 1 < n; ++j) {
            if (j + 1 >= resolved) return 1;
            const double in = Direction(p[j - 1], p[j]);
            const double out = Direction(p[j], p[j + 1]);
            const double h = (kPi + in - out) / 2;
            const double r = std::fabs(std::sin(h)) < kParallel ? d : d / std::sin(h);
            const double beta = (kPi - in - out) / 2;
            const double mitre[2] = {p[j][0] - r * std::cos(beta), p[j][1] + r * std::sin(beta)};
            EmitSegment(sc, s, mitre);
            std::copy(mitre, mitre + 2, s);
        }

        // Every point is resolved here: the inner vertices needed up to the last.
        const double end = Direction(p[n - 2], p[n - 1]);
        const double r1 = d / std::sin(b1);
        const double last[2] = {p[n - 1][0] - r1 * std::cos(b1 - end),
                                p[n - 1][1] + r1 * std::sin(b1 - end)};
        if (d <= minOff) std::copy(last, last + 2, minEnd);
        if (d >= maxOff) std::copy(last, last + 2, maxEnd);
        EmitSegment(sc, s, last);
    }
    // The caps take the pen of the last line.
    EmitSegment(sc, minEnd, maxEnd);
    EmitSegment(sc, minStart, maxStart);
    return 0;
}

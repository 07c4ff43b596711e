// The round trip of every 2-D design in ../shared/samples, and of builder-made designs that
// pin what a round trip once got wrong: `dgnhost convert` (run as a process) loads it in
// 2-D mode and saves it through the export filter; the import of the converted file must
// hand the host the drawing the first import did, segment by segment and point by point,
// on the same layers in the same colour indexes; and ogrinfo reads the converted file
// without a warning.
//
// What a round trip changes, by design:
// - native arcs and ellipses come back as the line strings (ellipses: shapes) the export
//   strokes them into: n + 1 points for a span of n x 6 degrees, 61 for an ellipse;
// - a closed ring gains its closing vertex (a shape always repeats its first vertex), and
//   an unfilled polyline of more than 101 points comes back as line strings sharing their
//   joints, so rings are compared without their closing points, and lines and unfilled
//   polylines by their segments: a line is the segment between its ends, a polyline its
//   segments between vertices that differ;
// - a polyline whose points all coincide (a line string of two equal vertices, a polyline
//   of one point) comes back as a line from that point to itself: both are the segment of
//   that point to itself;
// - text elements and line weights are not written (the texts' strokes are);
// - colours are compared as the default palette's indexes the export maps them to; a
//   filled area carries the fill colour in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "dgn_builder.h"
#include "host_fixture.h"
#include "import_node.h"
#include "ogr_features.h"
#include "palette.h"
#include "run_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct Pt {
    double x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator<(const Pt& o) const { return x < o.x || (x == o.x && y < o.y); }
};
using Ring = std::vector<Pt>;

// Everything one import handed the host, by kind, each with the layer and the palette
// index of the colour in force.
struct Curve {
    double cx, cy, ax, ay, start, sweep, rotation; // degrees; an ellipse sweeps 360
    bool filled;
    std::string pen;
};
using Pen = std::string; // "layer colour"
struct Drawing {
    std::multiset<std::string> segments, areas; // segments: of lines and unfilled polylines
    std::vector<Curve> curves;
    std::vector<std::pair<Ring, Pen>> polylines, polygons; // polygons: filled
    std::size_t lines = 0, texts = 0;
};

std::string P(Pt p) {
    std::ostringstream s;
    s.precision(15);
    s << p.x << "," << p.y;
    return s.str();
}

// A ring without repeated points in a row and without closing points.
Ring Normal(Ring r) {
    r.erase(std::unique(r.begin(), r.end()), r.end());
    while (r.size() > 1 && r.back() == r.front())
        r.pop_back();
    return r;
}

std::string RingText(const Ring& r) {
    std::string t;
    for (const Pt& p : Normal(r))
        t += P(p) + " ";
    return t;
}

int PaletteIndex(const std::vector<double>& n) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(static_cast<long>(n[i])); };
    return vnexport::NearestColor(byte(0), byte(1), byte(2));
}

// The host's primitives under the node, every block.
Drawing DrawingOf(IUnknown* node) {
    Drawing d;
    std::vector<IUnknown*> pending = {node};
    while (!pending.empty()) {
        IUnknown* object = pending.back();
        pending.pop_back();
        for (const auto& child : vnhost::Children(object))
            pending.push_back(child.child);
        long layer = -1;
        int draw = -1, fill = -1;
        for (const vnhost::Primitive& p : vnhost::DrawingOf(object)) {
            const std::vector<double>& n = p.numbers;
            auto at = [&](std::size_t i) { return Pt{n[i], n[i + 1]}; };
            const std::string linePen = std::to_string(layer) + " " + std::to_string(draw);
            const std::string areaPen = std::to_string(layer) + " " + std::to_string(fill);
            if (p.method == "AppendLayer") layer = static_cast<long>(n[0]);
            if (p.method == "AppendDrawColor1") draw = PaletteIndex(n);
            if (p.method == "AppendFillColor1") fill = PaletteIndex(n);
            if (p.method == "AppendLine") {
                d.segments.insert(linePen + " " + P(at(0)) + " " + P(at(2)));
                ++d.lines;
            }
            if (p.method == "AppendTextElement") ++d.texts;
            if (p.method == "AppendPolygon") {
                const auto count = static_cast<std::size_t>(n[0]);
                Ring r;
                for (std::size_t i = 0; i < count; ++i)
                    r.push_back(at(1 + 2 * i));
                const bool filled = n.back() != 0;
                if (filled)
                    d.polygons.push_back({r, areaPen});
                else
                    d.polylines.push_back({r, linePen});
            }
            if (p.method == "AppendPolyPolygon") {
                const auto rings = static_cast<std::size_t>(n[0]);
                std::size_t point = 1 + rings + 1;
                std::string area = areaPen;
                for (std::size_t r = 0; r < rings; ++r) {
                    const auto count = static_cast<std::size_t>(n[1 + r]);
                    Ring ring;
                    for (std::size_t i = 0; i < count; ++i)
                        ring.push_back(at(point + 2 * i));
                    area += " | " + RingText(ring);
                    point += 2 * count;
                }
                d.areas.insert(area);
            }
            if (p.method == "AppendArc3")
                d.curves.push_back({n[0], n[1], n[2], n[3], n[4], n[5], n[6], false, linePen});
            if (p.method == "AppendEllipse") {
                const bool filled = n[5] != 0;
                d.curves.push_back(
                    {n[0], n[1], n[2], n[3], 0, 360, n[4], filled, filled ? areaPen : linePen});
            }
        }
    }
    return d;
}

// The point of a curve at `degrees`.
Pt On(const Curve& c, double degrees) {
    const double a = c.ax * std::cos(degrees * kDegrees), b = c.ay * std::sin(degrees * kDegrees);
    const double r = c.rotation * kDegrees;
    return {c.cx + a * std::cos(r) - b * std::sin(r), c.cy + a * std::sin(r) + b * std::cos(r)};
}

bool Near(Pt a, Pt b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Whether the points are the export's stroke of the curve: one point per 6 degrees of the
// sweep (an ellipse 60 and its first again), from its start to its end, each on it.
bool IsStroke(const Ring& points, const Curve& c) {
    const double sweep = c.sweep == 0 ? 360 : std::min(std::fabs(c.sweep), 360.0);
    const std::size_t steps = std::max<std::size_t>(1, static_cast<std::size_t>(sweep / 6));
    if (points.size() != steps + 1) return false;
    // Angles reach the host in single precision, points are truncated to design units.
    const double tolerance = 2 + 1e-5 * (std::fabs(c.ax) + std::fabs(c.ay));
    const double signedSweep = c.sweep == 0 ? 360 : std::copysign(sweep, c.sweep);
    if (!Near(points.front(), On(c, c.start), tolerance)) return false;
    if (!Near(points[steps], On(c, c.start + signedSweep), tolerance)) return false;
    for (std::size_t i = 0; i <= steps; ++i)
        if (!Near(points[i], On(c, c.start + signedSweep * i / steps), tolerance)) return false;
    return true;
}

// The segments of a polyline between vertices that differ; one whose points all coincide
// is the segment of that point to itself, as a line of it is.
void AddSegments(std::multiset<std::string>* segments, const Ring& r, const std::string& pen) {
    bool any = false;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (r[i] == r[i - 1]) continue;
        segments->insert(pen + " " + P(r[i - 1]) + " " + P(r[i]));
        any = true;
    }
    if (!any && !r.empty()) segments->insert(pen + " " + P(r[0]) + " " + P(r[0]));
}

// How many of `a` are missing from `b` (a multiset difference).
std::size_t Missing(const std::multiset<std::string>& a, const std::multiset<std::string>& b,
                    std::string* first) {
    std::size_t missing = 0;
    for (auto it = a.begin(); it != a.end(); it = a.upper_bound(*it)) {
        const std::size_t have = b.count(*it), want = a.count(*it);
        if (have < want) {
            if (missing == 0) *first = *it;
            missing += want - have;
        }
    }
    return missing;
}

Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Samples2D() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(DGN_SAMPLES_DIR), ec)) {
        const Bytes head = Load(entry.path());
        if (entry.path().extension() == ".dgn" && !head.empty() && (head[0] & 0xC0) != 0xC0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class RoundTripTest : public HostTest {
protected:
    // The default node of the design loaded in 2-D mode.
    Drawing Import(const Bytes& bytes) {
        const interop::ImportedNode imported = interop::ImportDefaultNode(bytes);
        return imported.node ? DrawingOf(imported.node) : Drawing();
    }

    // Converts the design with dgnhost and expects the converted file to draw what it did.
    void ExpectTheSameDrawingBack(const fs::path& path) {
        SCOPED_TRACE(path.filename().string());
        const std::string out = dgntest::ProcessTempDir() + path.stem().string() + "-converted.dgn";
        const dgntest::ProcessResult convert = dgntest::RunProcess(
            {DGNHOST_PROGRAM, "convert", path.string(), out}, dgntest::kEndsOrHangs);
        ASSERT_EQ(convert.exitCode, 0) << convert.err;
        Drawing first = Import(Load(path));
        Drawing back = Import(Load(out));

        // Lines and unfilled polylines, by their segments. The converted polylines that
        // stroke a native curve of the first import are that curve.
        std::string miss;
        std::vector<bool> stroked(first.curves.size(), false);
        std::size_t strokes = 0;
        auto takeStroke = [&](const Ring& r, const std::string& pen, bool filled) {
            for (std::size_t i = 0; i < first.curves.size(); ++i) {
                const Curve& c = first.curves[i];
                if (stroked[i] || c.filled != filled || c.pen != pen || !IsStroke(r, c)) continue;
                stroked[i] = true;
                ++strokes;
                return true;
            }
            return false;
        };
        for (const auto& [ring, pen] : first.polylines)
            AddSegments(&first.segments, ring, pen);
        for (const auto& [ring, pen] : back.polylines)
            if (!takeStroke(ring, pen, false)) AddSegments(&back.segments, ring, pen);
        EXPECT_EQ(Missing(first.segments, back.segments, &miss), 0u) << "segment " << miss;
        EXPECT_EQ(Missing(back.segments, first.segments, &miss), 0u) << "segment " << miss;
        // Filled polygons, the filled ellipses among them, and areas with holes.
        std::multiset<std::string> polygons, backPolygons;
        for (const auto& [ring, pen] : first.polygons)
            polygons.insert(pen + " " + RingText(ring));
        for (const auto& [ring, pen] : back.polygons) {
            Ring closed = Normal(ring); // a filled ellipse's stroke as it was: closed once
            if (!closed.empty()) closed.push_back(closed.front());
            if (!takeStroke(closed, pen, true)) backPolygons.insert(pen + " " + RingText(ring));
        }
        EXPECT_EQ(Missing(polygons, backPolygons, &miss), 0u) << "polygon " << miss;
        EXPECT_EQ(Missing(backPolygons, polygons, &miss), 0u) << "polygon " << miss;
        EXPECT_EQ(first.areas, back.areas);
        EXPECT_EQ(strokes, first.curves.size()) << "native curves not found as their strokes";
        EXPECT_TRUE(back.curves.empty());

        // The table of kinds.
        std::printf("%s: %zu lines, %zu segments of lines and polylines, %zu filled polygons, "
                    "%zu areas, %zu arcs and ellipses stroked, %zu texts (not written); back: "
                    "%zu lines, %zu segments, %zu polygons, %zu areas\n",
                    path.filename().c_str(), first.lines, first.segments.size(),
                    first.polygons.size(), first.areas.size(), first.curves.size(), first.texts,
                    back.lines, back.segments.size(), backPolygons.size(), back.areas.size());

        const interop::OgrReport report = interop::ReadWithOgrInfo(out);
        if (report.ran) {
            EXPECT_EQ(report.exitCode, 0);
            EXPECT_EQ(report.warnings, "");
        }
        fs::remove(out);
    }
};

TEST_F(RoundTripTest, EverySample2DComesBackWithItsDrawingLevelsAndColours) {
    const std::vector<fs::path> samples = Samples2D();
    if (samples.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const fs::path& path : samples)
        ExpectTheSameDrawingBack(path);
    if (!interop::ReadWithOgrInfo(samples.front().string()).ran)
        std::printf("%s\n", interop::OgrInfoMissing());
}

// A line string whose two vertices coincide reaches the host as a two-point polyline and
// comes back from the export as a line of that point: the same segment, not a line more.
TEST_F(RoundTripTest, ALineStringOfTwoCoincidentVerticesComesBackAsTheSameSegment) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::LineString2D({{5000, 7000}, {5000, 7000}}).Level(2).Symbology(3));
    d.Add(dgntest::Line2D({0, 0}, {10000, 0}).Level(2));
    d.Add(dgntest::LineString2D({{0, 1000}, {4000, 3000}, {8000, 1000}}).Level(4).Symbology(1));
    const fs::path path =
        fs::path(dgntest::ProcessTempDir()) / "line-string-of-two-coincident-vertices.dgn";
    const Bytes bytes = d.ToBytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ExpectTheSameDrawingBack(path);
    fs::remove(path);
}

} // namespace

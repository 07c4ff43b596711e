// The design with one dimension of each of the fourteen kinds, read whole: every kind is
// drawn in the dimension colour through the points its layout names, leaves its blank spot
// bare, and puts each text inside its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dimension_kinds.h"
#include "pass_run.h"
#include "run_process.h"
#include "temp_dir.h"

namespace {

using namespace dgntest;

// Turns the recorded calls of a whole pass back into geometry and holds it against the layout
// table the design was built from. `Read` cuts every line, polyline and polygon into strokes that
// remember their colour and text, and the first test then measures distances from the layout's
// spots to those strokes. The other two tests look at the bytes: the element chain of the design,
// and the file written by the generator program, with its exit codes.
struct Stroke {
    double x1, y1, x2, y2;
    std::string color; // the line colour in force
    int text;          // index of its text, -1 for a line
};

// A stroke's text number is an index into `texts`, so the two vectors belong together and the
// order of the texts must not change.
struct Drawing {
    std::vector<Stroke> strokes;
    std::vector<std::string> texts;
};

// The segments of every line, polyline and polygon the pass drew, with their colour and
// the text they belong to.
Drawing Read(const Calls& calls) {
    Drawing d;
    // Colour and text are carried from call to call, since a drawing call names neither; each
    // stroke takes the values in force when it is reached.
    std::string color;
    int text = -1;
    for (const auto& call : calls) {
        std::istringstream in(call);
        std::string slot;
        int block = 0;
        in >> slot >> block;
        if (slot == "SetLineColor") {
            in >> color;
        } else if (slot == "BeginText") {
            // The search for the closing quote runs from the end, so a text that itself holds a
            // quote, such as an inch mark, is kept whole.
            const std::size_t open = call.find('"'), close = call.rfind('"');
            d.texts.push_back(call.substr(open + 1, close - open - 1));
            text = static_cast<int>(d.texts.size()) - 1;
        } else if (slot == "EndText") {
            text = -1;
        } else if (slot == "DrawLine") {
            Stroke s{0, 0, 0, 0, color, text};
            in >> s.x1 >> s.y1 >> s.x2 >> s.y2;
            d.strokes.push_back(s);
        } else if (slot == "DrawPolyline" || slot == "DrawPolygon") {
            int n = 0;
            in >> n;
            std::vector<std::pair<double, double>> points;
            for (int i = 0; i < n; ++i) {
                double x = 0, y = 0;
                char comma = 0;
                in >> x >> comma >> y;
                points.emplace_back(x, y);
            }
            // A polygon's closing edge is implied in its call. The first point is repeated so that
            // the edge becomes a stroke as well.
            if (slot == "DrawPolygon" && n > 0) points.push_back(points.front());
            for (std::size_t i = 1; i < points.size(); ++i)
                d.strokes.push_back({points[i - 1].first, points[i - 1].second, points[i].first,
                                     points[i].second, color, text});
        }
    }
    return d;
}

double Distance(const Stroke& s, dimkinds::Spot p) {
    // `length` is the squared length, which makes `t` the fraction along the stroke without a
    // square root. For a stroke from (0, 0) to (100, 0) and a spot at (150, 0), `t` is 1.5, is
    // clamped to 1, and the distance is 50. A stroke of no length keeps `t` at 0 and is measured
    // as a point.
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - s.x1) * dx + (p.y - s.y1) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(s.x1 + t * dx - p.x, s.y1 + t * dy - p.y);
}

bool Inside(double x, double y, const dimkinds::TextBox& box) {
    return x >= box.low.x && x <= box.high.x && y >= box.low.y && y <= box.high.y;
}

// The colour index 1 of the default colour table as the reader sends it.
constexpr const char* kBlue = "0x00FF0000";

TEST(DimensionKindsDesign, EveryKindIsDrawnWhereItsLayoutPutsIt) {
    PassRun r(dimkinds::Design());
    ASSERT_EQ(r.read, S_OK);
    EXPECT_TRUE(r.cb.BracketErrors().empty());
    const Drawing d = Read(r.cb.Calls());
    // A text is used up by the box it matches, so two boxes with the same string need two texts.
    std::vector<bool> used(d.texts.size(), false);

    ASSERT_EQ(dimkinds::Layout().size(), 14u);
    for (const auto& kind : dimkinds::Layout()) {
        SCOPED_TRACE(std::to_string(kind.kind) + " " + kind.name);
        for (const auto& spot : kind.inked) {
            double nearest = 1e300;
            for (const auto& s : d.strokes)
                if (s.text < 0 && s.color == kBlue) nearest = std::min(nearest, Distance(s, spot));
            EXPECT_LT(nearest, 60.0) << "at " << spot.x << ", " << spot.y;
        }
        // Unlike the inked spots, the blank one is measured against all strokes, those of texts
        // and other colours included.
        double nearest = 1e300;
        for (const auto& s : d.strokes)
            nearest = std::min(nearest, Distance(s, kind.blank));
        EXPECT_GT(nearest, 500.0) << "blank at " << kind.blank.x << ", " << kind.blank.y;

        for (const auto& box : kind.texts) {
            bool found = false;
            for (std::size_t t = 0; t < d.texts.size() && !found; ++t) {
                if (used[t] || d.texts[t] != box.text) continue;
                // `inside` starts true and would stay so for a text without strokes, so the
                // strokes are counted too.
                int strokes = 0;
                bool inside = true;
                for (const auto& s : d.strokes)
                    if (s.text == static_cast<int>(t)) {
                        ++strokes;
                        inside = inside && Inside(s.x1, s.y1, box) && Inside(s.x2, s.y2, box) &&
                                 s.color == kBlue;
                    }
                // An empty glyph set (a sign the font draws as a space) has no strokes.
                found = inside && (strokes > 0 || box.text.empty());
                // A text that matches the string but lies outside the box stays free for another
                // box.
                used[t] = found;
            }
            EXPECT_TRUE(found) << "text \"" << box.text << "\"";
        }
    }
    // The labels and nothing else beside the dimensions' texts.
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 14);
}

TEST(DimensionKindsDesign, WritesAWholeDesign) {
    const std::vector<std::uint8_t> bytes = dimkinds::Design().ToBytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF); // the end-of-design word
    EXPECT_EQ(bytes[bytes.size() - 1], 0xFF);
    // Each kind once, as type-33 elements.
    std::vector<int> kinds;
    std::size_t at = 0;
    // Steps from element to element by the header: the type is in the low seven bits of the second
    // byte, and the next word counts the words after the first four bytes. A count of 16 moves on
    // 4 + 32 = 36 bytes. The end word is tested first because it has no length to step by.
    while (at + 4 <= bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0xFF)) {
        const unsigned type = bytes[at + 1] & 0x7Fu;
        const std::size_t words = bytes[at + 2] | bytes[at + 3] << 8;
        if (type == 33) kinds.push_back(bytes[at + 47]);
        at += 4 + 2 * words;
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 5, 9, 11, 12, 15, 16, 17, 18, 19, 53}));
}

TEST(DimensionKindsDesign, TheGeneratorWritesItToAFile) {
    const std::string path = ProcessTempDir() + "dimension-kinds.dgn";
    const ProcessResult ran = RunProcess({DGN_DIMENSION_KINDS_PROGRAM, path});
    ASSERT_TRUE(ran.started);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> written;
    // `c` must be an int: the design ends in 0xFF bytes, which a char could confuse with EOF.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        written.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    std::remove(path.c_str());
    // The program pads its file to a whole block, so the design in memory is padded before the
    // comparison. The file is already removed by then, and a mismatch leaves nothing behind.
    EXPECT_EQ(written, dimkinds::Design().PadToBlock().ToBytes());

    const ProcessResult usage = RunProcess({DGN_DIMENSION_KINDS_PROGRAM});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "usage: dgn_dimension_kinds OUT.dgn\n");
    const ProcessResult unwritable =
        RunProcess({DGN_DIMENSION_KINDS_PROGRAM, ProcessTempDir() + "missing/kinds.dgn"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

} // namespace

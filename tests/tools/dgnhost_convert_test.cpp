// dgnhost convert on the showcase: the design it writes reads back through the project's
// reader with the showcase's lines, line strings and shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "dgn/dgn_api.h"
#include "dgnhost_run.h"
#include "recording_callback.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dgnhosttest::Ran;

using Drawing = std::vector<std::string>;

struct ReadBack {
    Drawing lines, polylines, polygons, rings;
    HRESULT read = E_FAIL;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// Points as "x,y x,y ...", without a last point that repeats the one before it (a shape the
// export closes on its first point repeats an already closed ring's last point).
std::string Points(std::vector<std::string>::const_iterator begin,
                   std::vector<std::string>::const_iterator end) {
    std::vector<std::string> points(begin, end);
    while (points.size() > 1 && points.back() == points[points.size() - 2])
        points.pop_back();
    std::string out;
    for (const std::string& p : points)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

// A whole read of the design through the reader, with arcs and ellipses offered natively
// so that what stays is what lines, line strings and shapes drew.
ReadBack Read(const std::vector<std::uint8_t>& bytes) {
    ReadBack back;
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    if (FAILED(DgnCreateParser(&cb, &parser))) return back;
    const DgnHandle file = cb.AddFile(bytes);
    DgnOpenDesign(parser, file);
    cb.FileOf(file).pos = 0;
    DgnSetOptions(parser, DGN_OPTION_NATIVE_ARCS);
    back.read = DgnReadDesign(parser, file, nullptr);
    DgnDestroyParser(parser);
    for (const std::string& call : cb.Calls()) {
        const std::vector<std::string> w = Words(call); // slot, block, then the arguments
        if (w.size() < 3) continue;
        if (w[0] == "DrawLine") back.lines.push_back(Points(w.begin() + 2, w.end()));
        if (w[0] == "DrawPolyline") back.polylines.push_back(Points(w.begin() + 3, w.end()));
        if (w[0] == "DrawPolygon") back.polygons.push_back(Points(w.begin() + 3, w.end()));
        if (w[0] == "DrawPolyPolygon") {
            // "DrawPolyPolygon block rings [x,y ...] [x,y ...]"
            const std::size_t open = call.find('[');
            std::string rest = call.substr(open == std::string::npos ? call.size() : open);
            for (std::size_t at = rest.find('['); at != std::string::npos;
                 at = rest.find('[', at)) {
                const std::size_t close = rest.find(']', at);
                const std::vector<std::string> ring = Words(rest.substr(at + 1, close - at - 1));
                back.rings.push_back(Points(ring.begin(), ring.end()));
                at = close;
            }
        }
    }
    return back;
}

std::vector<std::uint8_t> Load(const std::string& path) {
    const std::string text = dgnhosttest::ReadFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool Has(const Drawing& drawing, const std::string& item) {
    return std::find(drawing.begin(), drawing.end(), item) != drawing.end();
}

TEST(DgnhostConvert, TheShowcaseReadsBackWithItsLinesAndShapes) {
    const std::string out = dgntest::ProcessTempDir() + "showcase-converted.dgn";
    const Ran r = dgnhosttest::RunDgnhost({"convert", DGN_SHOWCASE, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const ReadBack original = Read(Load(DGN_SHOWCASE));
    const ReadBack converted = Read(Load(out));
    fs::remove(out);
    ASSERT_EQ(original.read, S_OK);
    ASSERT_EQ(converted.read, S_OK);

    // Lines (the showcase's own, its hatching and its text strokes) come back one for one.
    Drawing a = original.lines, b = converted.lines;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a.size(), 284u);
    EXPECT_EQ(a, b);
    // Line strings stay line strings, shapes stay filled shapes, and the cell with a hole
    // comes back as one area of the same two rings.
    for (const std::string& p : original.polylines)
        EXPECT_TRUE(Has(converted.polylines, p)) << p;
    for (const std::string& p : original.polygons)
        EXPECT_TRUE(Has(converted.polygons, p)) << p;
    EXPECT_EQ(original.rings.size(), 2u);
    EXPECT_EQ(converted.rings, original.rings);
    EXPECT_TRUE(Has(converted.polylines, "0,0 100000,0 100000,70000 0,70000 0,0")); // the frame
}

} // namespace

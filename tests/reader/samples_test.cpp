// Real design files from ../shared/samples, when present: their elements against the
// counts of the samples' manifest, every element read with the size an independent header
// walk gives, a whole pass with balanced brackets, and the exact calls a load of smalltest-2d
// makes, against a reference printout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_parser.h"
#include "element_walk.h"
#include "recording_callback.h"
#include "reference_text.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The error_code form of is_directory reports a missing directory as false instead of throwing, so
// the callers get an empty list and skip their test.
std::vector<fs::path> Samples() {
    std::vector<fs::path> files;
    const fs::path dir(DGN_SAMPLES_DIR);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".dgn") files.push_back(entry.path());
    // A directory iterator gives its entries in no fixed order; sorting makes the tests visit the
    // samples in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps the bytes as stored, with no line-end conversion. A file that can't be opened
// gives an empty vector, not an error.
Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using dgntest::WalkedElement;

// "type:count ..." in type order, as the manifest writes it.
std::string TypeCounts(const std::vector<WalkedElement>& elements) {
    // The map keeps the types in ascending numeric order, which gives the text its order: elements
    // of types 9, 8, 9 come out as "8:1 9:2". Deleted elements are counted like the rest.
    std::map<unsigned, int> counts;
    for (const WalkedElement& e : elements)
        ++counts[e.type];
    std::string out;
    for (const auto& [type, n] : counts)
        out += (out.empty() ? "" : " ") + std::to_string(type) + ":" + std::to_string(n);
    return out;
}

TEST(Samples, ContentMatchesTheManifest) {
    if (Samples().empty()) GTEST_SKIP() << "no samples beside the project";
    // From ../shared/samples/MANIFEST.md: size, dimension, elements by type, deleted; the
    // counts through the test kit's independent walk.
    const struct {
        const char* file;
        std::size_t bytes;
        int dimension;
        // In the form TypeCounts writes. The deleted elements are included here, so the deleted
        // count is a part of these numbers and not an addition to them.
        const char* types;
        int deleted;
    } manifest[] = {
        {"smalltest-2d.dgn", 10752, 2, "3:1 5:1 6:1 8:1 9:2 10:1 15:1 17:1 66:6", 0},
        {"seed-2d.dgn", 9216, 2, "8:1 9:1 10:1 66:9", 0},
        {"seed-3d.dgn", 2048, 3, "8:1 9:1 10:1", 0},
        {"malformed-knot-2d.dgn", 1578, 2, "9:1 26:1", 0},
        {"mapsheet-a-2d.dgn", 1796096, 2,
         "2:295 3:6055 4:2650 5:35 6:359 8:1 9:1 10:1 11:479 12:40 14:91 15:345 16:281 17:3672 "
         "34:206 35:4 56:1 66:12",
         6221},
        {"mapsheet-b-2d.dgn", 44032, 2,
         "2:9 4:1 5:15 6:16 8:1 9:2 10:1 11:12 15:10 17:21 56:1 66:33", 31},
        {"mapsheet-c-2d.dgn", 105472, 2,
         "3:10 4:68 5:42 6:2 8:1 9:2 10:1 11:12 12:11 17:32 56:1 66:33", 70},
        {"truss-2d.dgn", 359424, 2,
         "2:402 3:2758 4:404 5:1 7:133 8:1 9:1 10:1 11:17 12:15 14:7 15:89 16:325 17:1057 66:16",
         5},
        {"bspline-surfaces-3d.dgn", 238080, 3,
         "2:14 3:60 5:8 8:1 9:2 10:1 17:1 21:1002 24:196 25:7 26:112 28:907 66:13", 6},
        {"plant-seed-3d.dgn", 21504, 3, "3:8 5:1 6:4 8:1 9:2 10:1 19:2 22:2 61:2 62:2 63:8 66:12",
         0},
        {"peer-written-3d.dgn", 3170, 3, "2:1 3:1 4:5 8:1 9:1 10:1 14:1 15:1 16:1 17:3", 0},
    };
    for (const auto& m : manifest) {
        // The checks in this loop don't print the file themselves; the trace adds its name to each
        // failure.
        SCOPED_TRACE(m.file);
        const fs::path path = fs::path(DGN_SAMPLES_DIR) / m.file;
        if (!fs::exists(path)) continue; // a sample left out of this copy
        const Bytes bytes = Load(path);
        EXPECT_EQ(bytes.size(), m.bytes);
        // The size, type and deleted checks rest on the raw bytes and the walk alone. The parser
        // comes in only below, for the dimension.
        const std::vector<WalkedElement> elements = dgntest::WalkElements(bytes);
        EXPECT_EQ(TypeCounts(elements), m.types);
        EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                                [](const WalkedElement& e) { return e.deleted; }),
                  m.deleted);

        // A new callback and parser for each sample, so that no dimension is carried over from the
        // file before.
        dgntest::RecordingCallback cb;
        std::uint32_t parser = 0;
        ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
        EXPECT_EQ(DgnOpenDesign(parser, cb.AddFile(bytes)), 0);
        int dimension = 0;
        // The dimension is asked for straight after the open: it has to be known without a
        // DgnReadDesign call.
        EXPECT_EQ(DgnGetDimension(parser, &dimension), S_OK);
        EXPECT_EQ(dimension, m.dimension);
        DgnDestroyParser(parser);
    }
}

TEST(Samples, ElementsMatchAnIndependentWalk) {
    const auto files = Samples();
    if (files.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const auto& path : files) {
        const Bytes bytes = Load(path);
        dgntest::RecordingCallback cb;
        CDgnParser parser;
        parser.SetCallback(&cb);
        const DgnHandle file = cb.AddFile(bytes);
        DgnElementBuffer buffer;
        std::vector<std::pair<unsigned, std::size_t>> read;
        // ReadElement returns the element's length in words, and 0 ends the loop. The buffer is
        // reused for the next element, so type and length are noted at once.
        for (int n; (n = parser.ReadElement(file, buffer)) != 0;)
            read.push_back({buffer.View(n).Type(), static_cast<std::size_t>(n)});
        const auto walked = dgntest::WalkElements(bytes);
        // Must be an ASSERT: the loop below indexes both lists with one counter and would run past
        // the end of a shorter walk.
        ASSERT_EQ(read.size(), walked.size()) << path;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].first, walked[i].type) << path << " element " << i;
            EXPECT_EQ(read[i].second, walked[i].words) << path << " element " << i;
        }
    }
}

TEST(Samples, WholePassRunsClean) {
    const auto files = Samples();
    if (files.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const auto& path : files) {
        // Each file is read once with no options and once with both set, each time by a new
        // parser, so neither pass sees the state left by the other.
        for (std::uint32_t options : {0u, DGN_OPTION_DOUBLE_OUTPUT | DGN_OPTION_NATIVE_ARCS}) {
            dgntest::RecordingCallback cb;
            std::uint32_t parser = 0;
            ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
            const DgnHandle file = cb.AddFile(Load(path));
            EXPECT_EQ(DgnOpenDesign(parser, file), 0) << path;
            // The open reads through the same callback file, so its position is put back to 0 for
            // the pass to begin at the first element.
            cb.FileOf(file).pos = 0;
            DgnSetOptions(parser, options);
            EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK) << path;
            EXPECT_TRUE(cb.BracketErrors().empty()) << path;
            DgnDestroyParser(parser);
        }
    }
}

TEST(Samples, Smalltest2DCallsMatchTheReferencePrintout) {
    const fs::path path = fs::path(DGN_SAMPLES_DIR) / "smalltest-2d.dgn";
    // This test needs one particular sample, so it looks for that file and not for a non-empty
    // Samples() list.
    if (!fs::exists(path)) GTEST_SKIP() << "no samples beside the project";
    // As a 2-D load reads it: integer output, arcs and ellipses offered natively.
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(Load(path));
    ASSERT_EQ(DgnOpenDesign(parser, file), 0);
    cb.FileOf(file).pos = 0;
    DgnSetOptions(parser, DGN_OPTION_NATIVE_ARCS);
    ASSERT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    DgnDestroyParser(parser);
    std::string printout;
    // One call to a line, in the order received, so a missing, additional or reordered call shows
    // up as a difference in the text.
    for (const std::string& call : cb.Calls())
        printout += call + "\n";
    dgntest::ExpectMatchesReference(printout, DGN_REFERENCES_DIR "/smalltest-2d-calls.txt");
}

} // namespace

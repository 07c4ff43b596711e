// Real design files from ../shared/samples, when present: every element is read with the
// size an independent header walk gives, and a whole pass runs with balanced brackets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_parser.h"
#include "recording_callback.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::vector<fs::path> Samples() {
    std::vector<fs::path> files;
    const fs::path dir(DGN_SAMPLES_DIR);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".dgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Walked {
    unsigned type;
    int words;
};

// The header walk, on the bytes directly: type and size of each element to the end word.
std::vector<Walked> Walk(const Bytes& b) {
    std::vector<Walked> out;
    std::size_t pos = 0;
    while (pos + 4 <= b.size()) {
        const unsigned w0 = b[pos] | (b[pos + 1] << 8);
        const unsigned w1 = b[pos + 2] | (b[pos + 3] << 8);
        if (((w0 >> 8) & 0x7F) == 127 || w1 == 0) break;
        const std::size_t bytes = (w1 + 2) * 2u;
        if (bytes > b.size() - pos) break;
        out.push_back({(w0 >> 8) & 0x7F, static_cast<int>(w1 + 2)});
        pos += bytes;
    }
    return out;
}

TEST(Samples, ElementsMatchAnIndependentWalk) {
    const auto files = Samples();
    if (files.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const auto& path : files) {
        const Bytes bytes = Load(path);
        dgntest::RecordingCallback cb;
        CDgnParser parser;
        parser.callback = &cb;
        const DgnHandle file = cb.AddFile(bytes);
        DgnElementBuffer buffer;
        std::vector<Walked> read;
        for (int n; (n = parser.ReadElement(file, buffer)) != 0;)
            read.push_back({buffer.View(n).Type(), n});
        const auto walked = Walk(bytes);
        ASSERT_EQ(read.size(), walked.size()) << path;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].type, walked[i].type) << path << " element " << i;
            EXPECT_EQ(read[i].words, walked[i].words) << path << " element " << i;
        }
    }
}

TEST(Samples, WholePassRunsClean) {
    const auto files = Samples();
    if (files.empty()) GTEST_SKIP() << "no samples beside the project";
    for (const auto& path : files) {
        for (std::uint32_t options : {0u, DGN_OPTION_DOUBLE_OUTPUT | DGN_OPTION_NATIVE_ARCS}) {
            dgntest::RecordingCallback cb;
            std::uint32_t parser = 0;
            ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
            const DgnHandle file = cb.AddFile(Load(path));
            EXPECT_EQ(DgnOpenDesign(parser, file), 0) << path;
            cb.FileOf(file).pos = 0;
            DgnSetOptions(parser, options);
            EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK) << path;
            EXPECT_TRUE(cb.BracketErrors().empty()) << path;
            DgnDestroyParser(parser);
        }
    }
}

} // namespace

// dgn_stats: reads design files as the master pass does and reports, per element type,
// how many elements were read, how many drew something and how many primitives of each
// kind they drew. Primitives drawn when a complex shape is finished count for type 14,
// those of a hole group drawn at the end of its cell for type 2.
//
//     dgn_stats [-v] [file.dgn | folder]...   (no file: the project's sample folder)
//
// -v also lists every element that drew nothing, with its index and offset and whether a
// complex shape or hole group was collecting it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dgn_parser.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kLine, kPolyline, kPoint, kPolygon, kPolyPolygon, kArc, kEllipse, kText, kKinds };
const char* const kKindNames[kKinds] = {"lines",      "polylines", "points",   "polygons",
                                        "multipolys", "arcs",      "ellipses", "texts"};

using Tally = std::array<long long, kKinds>;

struct TypeStats {
    long long elements = 0;
    long long drawing = 0; // elements that drew at least one primitive
    Tally primitives = {};
};

// Serves one file from memory and counts the primitives drawn since the last Take().
class CountingCallback : public CParserCallbackClass {
public:
    explicit CountingCallback(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t ReadFile(DgnHandle, void* buffer, std::uint32_t n) override {
        const std::size_t left = bytes_.size() - pos_;
        const std::size_t got = std::min<std::size_t>(n, left);
        if (got > 0) std::memcpy(buffer, bytes_.data() + pos_, got);
        pos_ += got;
        return static_cast<std::uint32_t>(got);
    }
    std::uint32_t GetFileSize(DgnHandle) override {
        return static_cast<std::uint32_t>(bytes_.size());
    }
    std::uint32_t TellFile(DgnHandle) override { return static_cast<std::uint32_t>(pos_); }
    std::uint32_t SeekFile(DgnHandle, std::int32_t offset, int origin) override {
        const long long base = origin == DGN_SEEK_CUR ? static_cast<long long>(pos_) : 0;
        pos_ = static_cast<std::size_t>(
            std::clamp<long long>(base + offset, 0, static_cast<long long>(bytes_.size())));
        return static_cast<std::uint32_t>(pos_);
    }
    HRESULT BeginBlock(DgnHandle* block, int, const char*, const char*) override {
        *block = 1;
        return S_OK;
    }

    HRESULT DrawPoint(DgnHandle, std::int32_t, std::int32_t) override { return Count(kPoint); }
    HRESULT DrawLine(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return Count(kLine);
    }
    HRESULT DrawLine3D(DgnHandle, double, double, double, double, double, double) override {
        return Count(kLine);
    }
    HRESULT DrawEllipse(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                        std::uint8_t) override {
        return Count(kEllipse);
    }
    HRESULT DrawArc(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                    double, double) override {
        return Count(kArc);
    }
    HRESULT DrawPolyline(DgnHandle, std::int32_t, const std::int32_t*) override {
        return Count(kPolyline);
    }
    HRESULT DrawPolyline3D(DgnHandle, std::int32_t, const double*) override {
        return Count(kPolyline);
    }
    HRESULT DrawPolygon(DgnHandle, std::int32_t, const std::int32_t*) override {
        return Count(kPolygon);
    }
    HRESULT DrawPolygon3D(DgnHandle, std::int32_t, const double*) override {
        return Count(kPolygon);
    }
    HRESULT DrawPolyPolygon(DgnHandle, const std::int32_t*, const std::int32_t*,
                            std::int32_t) override {
        return Count(kPolyPolygon);
    }
    HRESULT DrawPolyPolygon3D(DgnHandle, const double*, const std::int32_t*,
                              std::int32_t) override {
        return Count(kPolyPolygon);
    }
    HRESULT BeginText(DgnHandle, const char*, double, int, int) override {
        ++inText_;
        return Count(kText);
    }
    HRESULT EndText(DgnHandle, const char*) override {
        --inText_;
        return S_OK;
    }

    // The primitives counted since the last call.
    Tally Take() {
        const Tally t = tally_;
        tally_ = {};
        return t;
    }

private:
    HRESULT Count(Kind kind) {
        // A text's strokes belong to the text.
        if (inText_ == 0 || kind == kText) ++tally_[kind];
        return S_OK;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    int inText_ = 0;
    Tally tally_ = {};
};

bool Any(const Tally& t) {
    return std::any_of(t.begin(), t.end(), [](long long n) { return n > 0; });
}

void Add(TypeStats& s, const Tally& t) {
    for (int k = 0; k < kKinds; ++k)
        s.primitives[k] += t[k];
    if (Any(t)) ++s.drawing;
}

// The master pass's element loop, with the primitives of each element tallied by type.
bool gVerbose = false;

bool Run(const fs::path& path, std::map<unsigned, TypeStats>& stats, bool& is3D) {
    std::ifstream in(path, std::ios::binary);
    CountingCallback cb(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    auto parser = std::make_unique<CDgnParser>();
    parser->callback = &cb;
    if (parser->CheckDesignFile(1) != 0) return false;
    is3D = parser->is3D != 0;
    cb.SeekFile(1, 0, DGN_SEEK_SET);

    auto buffer = std::make_unique<DgnElementBuffer>();
    CDgnScaleContext master(nullptr);
    parser->ResetForFile();
    parser->fileHandle = 1;
    master.callback = &cb;
    master.is3D = parser->is3D;
    master.fileHandle = 1;
    cb.BeginBlock(&master.block, 1, "Master", nullptr);

    long long index = -1;
    for (int words; (words = parser->ReadElement(1, *buffer)) != 0;) {
        ++index;
        const std::uint32_t offset = cb.TellFile(1) - 2u * static_cast<std::uint32_t>(words);
        const DgnElementView e = buffer->View(words);
        if (e.IsDeleted() || e.Class() == DGN_CLASS_LINEAR_PATTERNED) {
            if (e.Type() == DGN_TYPE_SHARED_CELL_DEF)
                parser->SkipWords(1, static_cast<long long>(e.Word(18)) + 19 - words);
            continue;
        }
        const bool complexBefore = parser->inComplexShape != 0;
        const int ringsBefore = parser->holeRingCount;
        ++stats[e.Type()].elements;
        parser->ApplyElementSymbology(master, e.Level(), e.Symbology());
        if (parser->DispatchElement(master, *buffer, words) < 0) break;
        const Tally drawn = cb.Take();
        unsigned owner = e.Type();
        if (complexBefore && !parser->inComplexShape && owner != DGN_TYPE_COMPLEX_SHAPE)
            owner = DGN_TYPE_COMPLEX_SHAPE;
        else if (ringsBefore > 0 && parser->holeRingCount == 0)
            owner = DGN_TYPE_CELL_HEADER;
        Add(stats[owner], drawn);
        if (gVerbose && !Any(drawn))
            std::printf("  element %lld at %u: type %u level %u%s%s%s\n", index, offset, e.Type(),
                        e.Level(), e.IsComplex() ? " complex-bit" : "",
                        parser->inComplexShape ? " (complex shape open)" : "",
                        parser->holeGroupWords > 0 ? " (hole group open)" : "");
    }
    parser->FlushHoleGroup(master);
    const Tally pending = cb.Take();
    if (Any(pending)) Add(stats[DGN_TYPE_CELL_HEADER], pending);
    return true;
}

void Report(const fs::path& path) {
    std::map<unsigned, TypeStats> stats;
    bool is3D = false;
    if (!Run(path, stats, is3D)) {
        std::printf("%s: not a design file\n\n", path.filename().c_str());
        return;
    }
    std::printf("%s (%s)\n", path.filename().c_str(), is3D ? "3-D" : "2-D");
    std::printf("%5s %9s %8s", "type", "elements", "drawing");
    for (const char* name : kKindNames)
        std::printf(" %10s", name);
    std::printf("\n");
    for (const auto& [type, s] : stats) {
        std::printf("%5u %9lld %8lld", type, s.elements, s.drawing);
        for (long long n : s.primitives)
            std::printf(" %10lld", n);
        std::printf("\n");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0)
            gVerbose = true;
        else
            inputs.emplace_back(argv[i]);
    }
    if (inputs.empty()) inputs.emplace_back(DGN_SAMPLES_DIR);
    std::vector<fs::path> files;
    for (const auto& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            for (const auto& entry : fs::directory_iterator(input, ec))
                if (entry.path().extension() == ".dgn") files.push_back(entry.path());
        } else {
            files.push_back(input);
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        Report(file);
    return 0;
}

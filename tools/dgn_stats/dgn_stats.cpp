// dgn_stats: reads design files through the reader's handle API, as a load does, and
// reports per element type how many elements the file holds, how many of them are
// deleted, how many drew something and how many primitives of each kind they drew.
//
//     dgn_stats [-v] file.dgn | folder ...
//
// A primitive counts for the element being read when it was drawn (the last element whose
// bytes the reader had taken from the file). Two kinds of area are drawn while a later
// element is in hand and count for the element that heads them instead: a complex shape
// (type 14) when its last component is in, and the multi-polygon of a grouped-hole cell
// (type 2) when its last ring is. What is drawn after the last element (pending hole
// groups) counts in the row "end".
//
// -v also lists every element that is not deleted and drew nothing, with its index,
// offset, type and level. A file that cannot be read or is not a design file is reported
// in one line on the error output, and the exit status is then 1.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn/dgn_element.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kLine, kPolyline, kPoint, kPolygon, kPolyPolygon, kArc, kEllipse, kText, kKinds };
const char* const kKindNames[kKinds] = {"lines",      "polylines", "points",   "polygons",
                                        "multipolys", "arcs",      "ellipses", "texts"};

using Tally = std::array<long long, kKinds>;

struct Options {
    bool verbose = false;
};

// One element of the file, from the header walk.
struct WalkedElement {
    std::size_t offset;
    DgnElementHeader header;
    // The complex shape and the cell whose components include this one, or -1.
    long shape = -1;
    long cell = -1;
    bool drew = false;
};

struct TypeStats {
    long long elements = 0;
    long long deleted = 0;
    long long drawing = 0; // elements that drew at least one primitive
    Tally primitives = {};
};

// The rows of the report: element types, and the end of the pass after them.
constexpr unsigned kEndRow = 1000;

// Serves one file from memory and counts each primitive for the element it belongs to.
class CountingCallback : public CParserCallbackClass {
public:
    CountingCallback(const std::vector<std::uint8_t>& bytes, std::vector<WalkedElement>& elements,
                     std::size_t walkEnd, std::map<unsigned, TypeStats>& stats)
        : bytes_(bytes), elements_(elements), walkEnd_(walkEnd), stats_(stats) {}

    std::uint32_t ReadFile(DgnHandle, void* buffer, std::uint32_t n) override {
        // A read from where the walk ended is the reader's last: it finds the end.
        if (pos_ >= walkEnd_) ended_ = true;
        const std::size_t got = std::min<std::size_t>(n, bytes_.size() - pos_);
        if (got > 0) std::memcpy(buffer, bytes_.data() + pos_, got);
        pos_ += got;
        return static_cast<std::uint32_t>(got);
    }
    std::uint32_t GetFileSize(DgnHandle) override {
        return static_cast<std::uint32_t>(bytes_.size());
    }
    std::uint32_t TellFile(DgnHandle) override { return static_cast<std::uint32_t>(pos_); }
    std::uint32_t SeekFile(DgnHandle, std::int32_t offset, int origin) override {
        const long long base = origin == DGN_SEEK_CUR   ? static_cast<long long>(pos_)
                               : origin == DGN_SEEK_END ? static_cast<long long>(bytes_.size())
                                                        : 0;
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

private:
    HRESULT Count(Kind kind) {
        // A text's strokes belong to the text.
        if (inText_ > 0 && kind != kText) return S_OK;
        const long owner = Owner(kind);
        if (owner < 0) {
            ++stats_[kEndRow].primitives[kind];
            return S_OK;
        }
        WalkedElement& e = elements_[static_cast<std::size_t>(owner)];
        TypeStats& s = stats_[e.header.type];
        ++s.primitives[kind];
        if (!e.drew) ++s.drawing;
        e.drew = true;
        return S_OK;
    }

    // The element whose bytes were read last, or its head for the areas drawn late; -1
    // after the last element.
    long Owner(Kind kind) const {
        if (ended_ || pos_ == 0) return -1;
        const auto after =
            std::upper_bound(elements_.begin(), elements_.end(), pos_ - 1,
                             [](std::size_t at, const WalkedElement& e) { return at < e.offset; });
        if (after == elements_.begin()) return -1;
        const long index = static_cast<long>(after - elements_.begin()) - 1;
        const WalkedElement& e = elements_[static_cast<std::size_t>(index)];
        if (e.cell >= 0 && kind == kPolyPolygon) return e.cell;
        if (e.shape >= 0) return e.shape;
        return index;
    }

    const std::vector<std::uint8_t>& bytes_;
    std::vector<WalkedElement>& elements_;
    std::size_t walkEnd_;
    std::map<unsigned, TypeStats>& stats_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    int inText_ = 0;
};

// The elements a complex shape or cell header heads: those with the complex bit within
// its extent (word 18 + 19 words).
struct OpenHead {
    long index = -1;
    std::size_t end = 0;

    long Of(const WalkedElement& e) const {
        return e.header.complex && e.offset < end ? index : -1;
    }
};

std::vector<WalkedElement> WalkElements(const std::vector<std::uint8_t>& bytes, std::size_t* end) {
    std::vector<WalkedElement> elements;
    DgnElementWalk walk(bytes.data(), bytes.size());
    std::size_t offset = 0;
    DgnElementHeader header{};
    OpenHead shape, cell;
    while (walk.Next(&offset, &header)) {
        WalkedElement e{offset, header};
        e.shape = shape.Of(e);
        e.cell = cell.Of(e);
        const std::size_t lengthAt = offset + 2 * DGN_WORD_CELL_LENGTH;
        if ((header.type == DGN_TYPE_COMPLEX_SHAPE || header.type == DGN_TYPE_CELL_HEADER) &&
            header.TotalWords() > DGN_WORD_CELL_LENGTH) {
            const std::size_t words =
                (bytes[lengthAt] | (bytes[lengthAt + 1] << 8)) + std::size_t{DGN_CELL_FIXED_WORDS};
            OpenHead& head = header.type == DGN_TYPE_COMPLEX_SHAPE ? shape : cell;
            head = OpenHead{static_cast<long>(elements.size()), offset + 2 * words};
        }
        elements.push_back(e);
    }
    *end = walk.Position();
    return elements;
}

// One file: the report on the standard output, or one line on the error output and false.
bool Report(const fs::path& path, const Options& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", path.string().c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::size_t walkEnd = 0;
    std::vector<WalkedElement> elements = WalkElements(bytes, &walkEnd);
    std::map<unsigned, TypeStats> stats;
    for (const WalkedElement& e : elements) {
        TypeStats& s = stats[e.header.type];
        ++s.elements;
        if (e.header.deleted) ++s.deleted;
    }

    CountingCallback cb(bytes, elements, walkEnd, stats);
    std::uint32_t parser = 0;
    if (FAILED(DgnCreateParser(&cb, &parser))) {
        std::fprintf(stderr, "%s: no parser\n", path.string().c_str());
        return false;
    }
    int dimension = 2;
    const bool isDesign = DgnOpenDesign(parser, 1) == 0;
    if (isDesign) {
        DgnGetDimension(parser, &dimension);
        cb.SeekFile(1, 0, DGN_SEEK_SET);
    }
    const HRESULT read = isDesign ? DgnReadDesign(parser, 1, nullptr) : E_FAIL;
    DgnDestroyParser(parser);
    if (!isDesign) {
        std::fprintf(stderr, "%s: not a design file\n", path.string().c_str());
        return false;
    }

    std::printf("%s (%d-D)\n", path.filename().string().c_str(), dimension);
    std::printf("%5s %9s %8s %8s", "type", "elements", "deleted", "drawing");
    for (const char* name : kKindNames)
        std::printf(" %10s", name);
    std::printf("\n");
    for (const auto& [type, s] : stats) {
        if (type == kEndRow)
            std::printf("%5s %9s %8s %8s", "end", "", "", "");
        else
            std::printf("%5u %9lld %8lld %8lld", type, s.elements, s.deleted, s.drawing);
        for (long long n : s.primitives)
            std::printf(" %10lld", n);
        std::printf("\n");
    }
    if (options.verbose)
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const WalkedElement& e = elements[i];
            if (e.drew || e.header.deleted) continue;
            std::printf("  element %zu at %zu: type %u level %u%s\n", i, e.offset, e.header.type,
                        e.header.level, e.header.complex ? " complex-bit" : "");
        }
    std::printf("\n");
    if (FAILED(read)) {
        std::fprintf(stderr, "%s: the read failed (0x%08X)\n", path.string().c_str(),
                     static_cast<unsigned>(read));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0)
            options.verbose = true;
        else
            inputs.emplace_back(argv[i]);
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: dgn_stats [-v] file.dgn | folder ...\n");
        return 2;
    }
    std::vector<fs::path> files;
    bool ok = true;
    for (const auto& input : inputs) {
        std::error_code ec;
        if (!fs::exists(input, ec)) {
            std::fprintf(stderr, "%s: no such file or folder\n", input.string().c_str());
            ok = false;
        } else if (fs::is_directory(input, ec)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(input, ec))
                if (entry.path().extension() == ".dgn") found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(input);
        }
    }
    for (const auto& file : files)
        ok = Report(file, options) && ok;
    return ok ? 0 : 1;
}

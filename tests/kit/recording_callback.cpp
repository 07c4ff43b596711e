/*
 * Stands in for the host that a drawing reader calls back: it serves files from memory and turns
 * calls into text lines that tests compare. Most slots end in `Record`, which appends the line and
 * decides whether the call returns a forced failure. Draw calls first pass through `Primitive`,
 * which notes a block that isn't open; such bracket errors are collected apart and don't change
 * the returned result. Files, blocks and rasters each have their own running handle counter, and
 * what is learned when one is created or opened serves the later calls that name it.
 */
#include "recording_callback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dgntest {
namespace {

// Ten significant digits hide rounding noise in the last places: 0.1 + 0.2 is logged as 0.3, and
// 100.0 as 100.
std::string Num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The quotes keep a null pointer apart from the text "null" and make an empty string visible.
std::string Str(const char* s) {
    return s ? std::string("\"") + s + "\"" : std::string("null");
}

// Adds the parts from left to right with one space between them. An empty last part still gets its
// space, so a polyline of no points on block 1 is logged as "DrawPolyline 1 0 " with a trailing
// space.
template <typename... T> std::string Join(const T&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : " "), out += parts), ...);
    return out;
}

// Widening to `long long` prints handles, counts and bytes alike as numbers; a `uint8_t` would
// otherwise risk being taken as a character.
std::string I(long long v) {
    return std::to_string(v);
}

} // namespace

// `count` is in points, not in numbers: {1, 2, 3, 4} with count 2 gives "1,2 3,4".
std::string FormatPoints(const std::int32_t* points, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += I(points[2 * i]) + "," + I(points[2 * i + 1]);
    }
    return out;
}

std::string FormatPoints3D(const double* points, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += Num(points[3 * i]) + "," + Num(points[3 * i + 1]) + "," + Num(points[3 * i + 2]);
    }
    return out;
}

// Handles only count up, so a closed file's handle is not given to a later one.
DgnHandle RecordingCallback::AddFile(std::vector<std::uint8_t> bytes) {
    const DgnHandle handle = nextFile_++;
    files_[handle].bytes = std::move(bytes);
    return handle;
}

// The bytes wait here until `OpenFile` asks for this path; adding the same path again replaces
// them.
void RecordingCallback::AddPathFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    pathFiles_[path] = std::move(bytes);
}

// A plain prefix match, so "DrawLine" also returns the "DrawLine3D" calls; `Count` does not mix
// them.
std::vector<std::string> RecordingCallback::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& call : calls_)
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    return out;
}

// Matches the slot name alone or followed by a space, so counting "DrawLine" leaves out
// "DrawLine3D 1 ...".
std::size_t RecordingCallback::Count(const std::string& slot) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) {
        return c == slot || c.compare(0, slot.size() + 1, slot + " ") == 0;
    }));
}

// Blocks and texts still open are judged at the moment of the call, so ask after the load has
// finished. They go into a copy, and asking twice doesn't double them.
std::vector<std::string> RecordingCallback::BracketErrors() const {
    std::vector<std::string> errors = bracketErrors_;
    if (!openBlocks_.empty()) errors.push_back(I(openBlocks_.size()) + " block(s) left open");
    if (openTexts_ != 0) errors.push_back("text bracket left open");
    return errors;
}

// The call is logged before its result is chosen, so a forced failure shows in the log too.
// Without an entry in `failSlotAfter` the slot fails from its first call; with 2 there, calls one
// and two succeed and the third and later ones fail.
HRESULT RecordingCallback::Record(const std::string& slot, const std::string& args) {
    calls_.push_back(args.empty() ? slot : slot + " " + args);
    const int n = ++slotCalls_[slot];
    const auto fail = failSlot.find(slot);
    if (fail == failSlot.end()) return S_OK;
    const auto after = failSlotAfter.find(slot);
    return (after == failSlotAfter.end() || n > after->second) ? fail->second : S_OK;
}

// Any open block will do, not just the innermost, so drawing to an outer block while an inner one
// is open is no error.
void RecordingCallback::Primitive(DgnHandle block, const char* slot) {
    if (std::find(openBlocks_.begin(), openBlocks_.end(), block) == openBlocks_.end())
        bracketErrors_.push_back(std::string(slot) + " to block " + I(block) + " not open");
}

// A closed file is treated like an unknown handle, though its entry stays in `files_`.
RecordingCallback::File* RecordingCallback::Find(DgnHandle file) {
    const auto it = files_.find(file);
    return (it == files_.end() || !it->second.open) ? nullptr : &it->second;
}

// Logged whatever `recordFileOps` says. A forced failure wins over a missing path, and `*file` is
// written only on success. Each successful open gets its own copy of the bytes and its own
// position, so one path can be open twice.
HRESULT RecordingCallback::OpenFile(const char* path, DgnHandle* file, int buffered) {
    const HRESULT forced = Record("OpenFile", Join(Str(path), I(buffered)));
    const auto it = path ? pathFiles_.find(path) : pathFiles_.end();
    if (FAILED(forced) || it == pathFiles_.end()) return FAILED(forced) ? forced : E_FAIL;
    *file = AddFile(it->second);
    // Read limits belong to the opened file, so changing the `opened...` settings later affects
    // only files opened after that.
    files_[*file].maxChunk = openedMaxChunk;
    files_[*file].failAt = openedFailAt;
    return S_OK;
}

void RecordingCallback::CloseFile(DgnHandle file) {
    if (recordFileOps) Record("CloseFile", I(file));
    if (File* f = Find(file)) f->open = false;
}

// Delivers the smallest of the request, `maxChunk` and the bytes left. With 25 bytes and a
// `maxChunk` of 10, requests of 100 return 10, 10, 5 and then 0. With `failAt` 12 they return 10,
// 2 and then 0.
std::uint32_t RecordingCallback::ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) {
    if (recordFileOps) Record("ReadFile", Join(I(file), I(bytes)));
    File* f = Find(file);
    // These checks also keep the unsigned subtractions below from wrapping, since a seek may have
    // moved the position past the end.
    if (f == nullptr || f->pos >= f->bytes.size() || f->pos >= f->failAt) return 0;
    std::size_t n = std::min<std::size_t>({bytes, f->maxChunk, f->bytes.size() - f->pos});
    if (f->failAt != SIZE_MAX) n = std::min(n, f->failAt - f->pos);
    std::memcpy(buffer, f->bytes.data() + f->pos, n);
    f->pos += n;
    return static_cast<std::uint32_t>(n);
}

std::uint32_t RecordingCallback::GetFileSize(DgnHandle file) {
    if (recordFileOps) Record("GetFileSize", I(file));
    File* f = Find(file);
    if (f == nullptr) return 0;
    // A `reportedSize` of 0 or more replaces the real size, while reads still follow the real
    // bytes.
    return static_cast<std::uint32_t>(f->reportedSize >= 0 ? f->reportedSize : f->bytes.size());
}

// A target before the start leaves the position as it was; one past the end is accepted, and reads
// there return 0. An origin other than set or current counts from the end.
std::uint32_t RecordingCallback::SeekFile(DgnHandle file, std::int32_t offset, int origin) {
    if (recordFileOps) Record("SeekFile", Join(I(file), I(offset), I(origin)));
    File* f = Find(file);
    if (f == nullptr) return 0;
    const long long base = origin == DGN_SEEK_SET   ? 0
                           : origin == DGN_SEEK_CUR ? static_cast<long long>(f->pos)
                                                    : static_cast<long long>(f->bytes.size());
    const long long target = base + offset;
    if (target >= 0) f->pos = static_cast<std::size_t>(target);
    return static_cast<std::uint32_t>(f->pos);
}

std::uint32_t RecordingCallback::TellFile(DgnHandle file) {
    if (recordFileOps) Record("TellFile", I(file));
    File* f = Find(file);
    return f ? static_cast<std::uint32_t>(f->pos) : 0;
}

HRESULT RecordingCallback::DrawPoint(DgnHandle block, std::int32_t x, std::int32_t y) {
    Primitive(block, "DrawPoint");
    return Record("DrawPoint", Join(I(block), I(x), I(y)));
}

HRESULT RecordingCallback::DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2) {
    Primitive(block, "DrawLine");
    return Record("DrawLine", Join(I(block), I(x1), I(y1), I(x2), I(y2)));
}

HRESULT RecordingCallback::Reserved8() {
    return Record("Reserved8", "");
}
HRESULT RecordingCallback::Reserved9() {
    return Record("Reserved9", "");
}

HRESULT RecordingCallback::DrawEllipse(DgnHandle block, std::int32_t cx, std::int32_t cy,
                                       std::int32_t ax, std::int32_t ay, double rotation,
                                       std::uint8_t filled) {
    Primitive(block, "DrawEllipse");
    return Record("DrawEllipse",
                  Join(I(block), I(cx), I(cy), I(ax), I(ay), Num(rotation), I(filled)));
}

// The rings lie end to end in one array, and each is logged in its own brackets.
HRESULT RecordingCallback::DrawPolyPolygon(DgnHandle block, const std::int32_t* points,
                                           const std::int32_t* ringCounts, std::int32_t ringCount) {
    Primitive(block, "DrawPolyPolygon");
    std::string args = Join(I(block), I(ringCount));
    int offset = 0;
    for (int r = 0; r < ringCount; ++r) {
        // `offset` counts points, hence the factor 2: with ring counts {4, 3} the second ring
        // starts at number 8.
        args += " [" + FormatPoints(points + 2 * offset, ringCounts[r]) + "]";
        offset += ringCounts[r];
    }
    return Record("DrawPolyPolygon", args);
}

HRESULT RecordingCallback::DrawPolyline(DgnHandle block, std::int32_t count,
                                        const std::int32_t* points) {
    Primitive(block, "DrawPolyline");
    return Record("DrawPolyline", Join(I(block), I(count), FormatPoints(points, count)));
}

HRESULT RecordingCallback::DrawPolygon(DgnHandle block, std::int32_t count,
                                       const std::int32_t* points) {
    Primitive(block, "DrawPolygon");
    return Record("DrawPolygon", Join(I(block), I(count), FormatPoints(points, count)));
}

HRESULT RecordingCallback::DrawArc(DgnHandle block, std::int32_t cx, std::int32_t cy,
                                   std::int32_t ax, std::int32_t ay, double start, double sweep,
                                   double rotation) {
    Primitive(block, "DrawArc");
    return Record("DrawArc", Join(I(block), I(cx), I(cy), I(ax), I(ay), Num(start), Num(sweep),
                                  Num(rotation)));
}

// The style setters don't go through `Primitive`, so setting a style on a block that isn't open is
// logged but is no bracket error.
HRESULT RecordingCallback::SetLineStyle(DgnHandle block, int style) {
    return Record("SetLineStyle", Join(I(block), I(style)));
}
HRESULT RecordingCallback::SetLineWeight(DgnHandle block, int weight) {
    return Record("SetLineWeight", Join(I(block), I(weight)));
}
HRESULT RecordingCallback::Reserved17() {
    return Record("Reserved17", "");
}
HRESULT RecordingCallback::SetLevel(DgnHandle block, int level) {
    return Record("SetLevel", Join(I(block), I(level)));
}
HRESULT RecordingCallback::SetLineColor(DgnHandle block, std::uint32_t color) {
    char hex[16];
    // Eight digits with leading zeros keep the text the same length for every color: 255 becomes
    // 0x000000FF.
    std::snprintf(hex, sizeof hex, "0x%08X", color);
    return Record("SetLineColor", Join(I(block), std::string(hex)));
}
HRESULT RecordingCallback::SetFillColor(DgnHandle block, std::uint32_t color) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", color);
    return Record("SetFillColor", Join(I(block), std::string(hex)));
}
HRESULT RecordingCallback::SetLineWidth(DgnHandle block, int width) {
    return Record("SetLineWidth", Join(I(block), I(width)));
}

HRESULT RecordingCallback::DrawLine3D(DgnHandle block, double x1, double y1, double z1, double x2,
                                      double y2, double z2) {
    Primitive(block, "DrawLine3D");
    return Record("DrawLine3D",
                  Join(I(block), Num(x1), Num(y1), Num(z1), Num(x2), Num(y2), Num(z2)));
}

// As the 2D form, with three numbers to a point: after a first ring of 4 points the second starts
// at number 12.
HRESULT RecordingCallback::DrawPolyPolygon3D(DgnHandle block, const double* points,
                                             const std::int32_t* ringCounts,
                                             std::int32_t ringCount) {
    Primitive(block, "DrawPolyPolygon3D");
    std::string args = Join(I(block), I(ringCount));
    int offset = 0;
    for (int r = 0; r < ringCount; ++r) {
        args += " [" + FormatPoints3D(points + 3 * offset, ringCounts[r]) + "]";
        offset += ringCounts[r];
    }
    return Record("DrawPolyPolygon3D", args);
}

HRESULT RecordingCallback::DrawPolyline3D(DgnHandle block, std::int32_t count,
                                          const double* points) {
    Primitive(block, "DrawPolyline3D");
    return Record("DrawPolyline3D", Join(I(block), I(count), FormatPoints3D(points, count)));
}

HRESULT RecordingCallback::DrawPolygon3D(DgnHandle block, std::int32_t count,
                                         const double* points) {
    Primitive(block, "DrawPolygon3D");
    return Record("DrawPolygon3D", Join(I(block), I(count), FormatPoints3D(points, count)));
}

// The log shows the handle the block would get. If the call is forced to fail, the number isn't
// used up, `*block` is left alone and the next attempt logs the same handle.
HRESULT RecordingCallback::BeginBlock(DgnHandle* block, int definitionState, const char* name,
                                      const char* sourcePath) {
    const DgnHandle handle = nextBlock_;
    const HRESULT hr =
        Record("BeginBlock", Join(I(handle), I(definitionState), Str(name), Str(sourcePath)));
    if (FAILED(hr)) return hr;
    ++nextBlock_;
    *block = handle;
    openBlocks_.push_back(handle);
    return S_OK;
}

// A block is removed wherever it stands, so one wrong order gives one error: with 1 and 2 open,
// ending 1 is reported, and ending 2 afterwards is not. The block counts as closed even when
// `Record` returns a forced failure.
HRESULT RecordingCallback::EndBlock(DgnHandle block) {
    const auto it = std::find(openBlocks_.begin(), openBlocks_.end(), block);
    if (it == openBlocks_.end())
        bracketErrors_.push_back("EndBlock " + I(block) + " not open");
    else if (it + 1 != openBlocks_.end())
        bracketErrors_.push_back("EndBlock " + I(block) + " while an inner block is open");
    if (it != openBlocks_.end()) openBlocks_.erase(it);
    return Record("EndBlock", I(block));
}

HRESULT RecordingCallback::CreateRasterBlock(DgnHandle* raster, std::int32_t width,
                                             std::int32_t height, int bitsPerPixel) {
    const DgnHandle handle = nextRaster_;
    const HRESULT hr =
        Record("CreateRasterBlock", Join(I(handle), I(width), I(height), I(bitsPerPixel)));
    if (FAILED(hr)) return hr;
    ++nextRaster_;
    *raster = handle;
    // `AddRasterRow` gets no size of its own and works out the row length from these two.
    rasterWidths[handle] = width;
    rasterBits[handle] = bitsPerPixel;
    return S_OK;
}

HRESULT RecordingCallback::SetRasterPalette(DgnHandle raster, int colorCount,
                                            const DgnColor* palette) {
    std::string args = Join(I(raster), I(colorCount));
    // Only the first color is logged, enough to see the order of its channels without a line of up
    // to hundreds of entries.
    if (colorCount > 0 && palette)
        args +=
            " first=" + I(palette[0].red) + "," + I(palette[0].green) + "," + I(palette[0].blue);
    return Record("SetRasterPalette", args);
}

HRESULT RecordingCallback::AddRasterRow(DgnHandle raster, std::int32_t row,
                                        const std::uint8_t* data) {
    // `count` comes first because `[]` would add an entry for an unknown raster. Its width then
    // stays 0 and no row is kept, though the call is still logged.
    const auto width = rasterWidths.count(raster) ? rasterWidths[raster] : 0;
    const auto bits = rasterBits.count(raster) ? rasterBits[raster] : 8;
    // The whole row the contract promises: rows padded to a multiple of 4 bytes.
    const std::size_t bytes = (static_cast<std::size_t>(bits) * width + 31) / 32 * 4;
    // Reads the padding too, so the caller's row must be that long: 10 pixels of 8 bits are 80
    // bits, (80 + 31) / 32 * 4 = 12 bytes. Rows are kept in order of arrival, whatever their `row`
    // number.
    if (data && width > 0) rasterRows[raster].emplace_back(data, data + bytes);
    return Record("AddRasterRow", Join(I(raster), I(row)));
}

HRESULT RecordingCallback::PlaceRasterBlock(DgnHandle raster, std::int32_t x1, std::int32_t y1,
                                            std::int32_t x2, std::int32_t y2) {
    return Record("PlaceRasterBlock", Join(I(raster), I(x1), I(y1), I(x2), I(y2)));
}

// Returns 1 from call number `progressStopAtCall` on, not just once; 0 there means it never does.
// The result of `Record` is dropped, so `failSlot` has no effect on this slot.
int RecordingCallback::Progress(int percent) {
    Record("Progress", I(percent));
    ++progressCalls_;
    return (progressStopAtCall > 0 && progressCalls_ >= progressStopAtCall) ? 1 : 0;
}

// `outPath` is written only for results other than skip and use-input, and must have room for
// `DGN_MAX_PATH` bytes; a longer path is cut and still ends in NUL.
int RecordingCallback::ResolveReferencePath(const char* path, char* outPath) {
    Record("ResolveReferencePath", Str(path));
    if (referencePathResult != DGN_PATH_SKIP && referencePathResult != DGN_PATH_USE_INPUT)
        std::snprintf(outPath, DGN_MAX_PATH, "%s", referencePathOut.c_str());
    return referencePathResult;
}

int RecordingCallback::ResolveFontPath(const char* fileName, char* outPath) {
    Record("ResolveFontPath", Str(fileName));
    if (fontPathResult != DGN_PATH_SKIP && fontPathResult != DGN_PATH_USE_INPUT)
        std::snprintf(outPath, DGN_MAX_PATH, "%s", fontPathOut.c_str());
    return fontPathResult;
}

// References are logged without a pairing check, so a test that cares about their nesting must
// look at the calls themselves.
void RecordingCallback::BeginReference(const char* path, int flag, int a, int b, int c, int d) {
    Record("BeginReference", Join(Str(path), I(flag), I(a), I(b), I(c), I(d)));
}

void RecordingCallback::EndReference(const char* path) {
    Record("EndReference", Str(path));
}

HRESULT RecordingCallback::AddTagValue(DgnHandle block, const char* tagName, const char* value) {
    return Record("AddTagValue", Join(I(block), Str(tagName), Str(value)));
}

// One counter serves all blocks, so a text begun in another block while one is open is an error
// too. It is still counted and needs its own `EndText`.
HRESULT RecordingCallback::BeginText(DgnHandle block, const char* text, double value, int height,
                                     int flags) {
    if (openTexts_ != 0) bracketErrors_.push_back("BeginText inside a text");
    ++openTexts_;
    return Record("BeginText", Join(I(block), Str(text), Num(value), I(height), I(flags)));
}

HRESULT RecordingCallback::EndText(DgnHandle block, const char* text) {
    // An end without a begin leaves the counter at 0; going below would make the next proper text
    // look nested.
    if (openTexts_ == 0)
        bracketErrors_.push_back("EndText without BeginText");
    else
        --openTexts_;
    return Record("EndText", Join(I(block), Str(text)));
}

} // namespace dgntest

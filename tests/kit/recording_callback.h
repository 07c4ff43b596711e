// A callback for tests: serves in-memory files by handle and by path, writes every slot
// call as one line of text, answers from settings a test chooses, and checks that the
// block and text brackets balance.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dgn/parser_callback.h"

namespace dgntest {

class RecordingCallback : public CParserCallbackClass {
public:
    struct File {
        std::vector<std::uint8_t> bytes;
        std::size_t pos = 0;
        std::uint32_t maxChunk = 0xFFFFFFFFu; // the most one ReadFile call delivers
        std::size_t failAt = SIZE_MAX;        // reads deliver nothing from this offset on
        std::int64_t reportedSize = -1;       // GetFileSize answer; -1: the real size
        bool open = true;
    };

    RecordingCallback() = default;
    RecordingCallback(const RecordingCallback&) = delete;
    RecordingCallback& operator=(const RecordingCallback&) = delete;
    virtual ~RecordingCallback() = default;

    // A file open from the start; its handle is returned.
    DgnHandle AddFile(std::vector<std::uint8_t> bytes);
    // A file that OpenFile finds by path.
    void AddPathFile(const std::string& path, std::vector<std::uint8_t> bytes);
    File& FileOf(DgnHandle handle) { return files_.at(handle); }

    // Recorded calls, one line each ("DrawLine 101 0 0 10 10").
    const std::vector<std::string>& Calls() const { return calls_; }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    std::size_t Count(const std::string& slot) const;
    void ClearCalls() { calls_.clear(); }
    // Bracket faults seen so far (unbalanced blocks or texts, primitives outside a block).
    std::vector<std::string> BracketErrors() const;

    // Settings.
    bool recordFileOps = false;               // also record the six file slots
    std::map<std::string, HRESULT> failSlot;  // slot name -> result to answer
    std::map<std::string, int> failSlotAfter; // slot name -> calls that succeed first
    int progressStopAtCall = 0;               // answer 1 from the n-th Progress call (1-based)
    int referencePathResult = DGN_PATH_USE_INPUT;
    std::string referencePathOut;
    int fontPathResult = DGN_PATH_USE_INPUT;
    std::string fontPathOut;
    // Reads of the files that OpenFile opens by path: the most one call delivers, and the
    // offset from which they deliver nothing.
    std::uint32_t openedMaxChunk = 0xFFFFFFFFu;
    std::size_t openedFailAt = SIZE_MAX;

    // Slots.
    HRESULT OpenFile(const char* path, DgnHandle* file, int buffered) override;
    void CloseFile(DgnHandle file) override;
    std::uint32_t ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) override;
    std::uint32_t GetFileSize(DgnHandle file) override;
    std::uint32_t SeekFile(DgnHandle file, std::int32_t offset, int origin) override;
    std::uint32_t TellFile(DgnHandle file) override;
    HRESULT DrawPoint(DgnHandle block, std::int32_t x, std::int32_t y) override;
    HRESULT DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override;
    HRESULT Reserved8() override;
    HRESULT Reserved9() override;
    HRESULT DrawEllipse(DgnHandle block, std::int32_t cx, std::int32_t cy, std::int32_t ax,
                        std::int32_t ay, double rotation, std::uint8_t filled) override;
    HRESULT DrawPolyPolygon(DgnHandle block, const std::int32_t* points,
                            const std::int32_t* ringCounts, std::int32_t ringCount) override;
    HRESULT DrawPolyline(DgnHandle block, std::int32_t count, const std::int32_t* points) override;
    HRESULT DrawPolygon(DgnHandle block, std::int32_t count, const std::int32_t* points) override;
    HRESULT DrawArc(DgnHandle block, std::int32_t cx, std::int32_t cy, std::int32_t ax,
                    std::int32_t ay, double start, double sweep, double rotation) override;
    HRESULT SetLineStyle(DgnHandle block, int style) override;
    HRESULT SetLineWeight(DgnHandle block, int weight) override;
    HRESULT Reserved17() override;
    HRESULT SetLevel(DgnHandle block, int level) override;
    HRESULT SetLineColor(DgnHandle block, std::uint32_t color) override;
    HRESULT SetFillColor(DgnHandle block, std::uint32_t color) override;
    HRESULT SetLineWidth(DgnHandle block, int width) override;
    HRESULT DrawLine3D(DgnHandle block, double x1, double y1, double z1, double x2, double y2,
                       double z2) override;
    HRESULT DrawPolyPolygon3D(DgnHandle block, const double* points, const std::int32_t* ringCounts,
                              std::int32_t ringCount) override;
    HRESULT DrawPolyline3D(DgnHandle block, std::int32_t count, const double* points) override;
    HRESULT DrawPolygon3D(DgnHandle block, std::int32_t count, const double* points) override;
    HRESULT BeginBlock(DgnHandle* block, int definitionState, const char* name,
                       const char* sourcePath) override;
    HRESULT EndBlock(DgnHandle block) override;
    HRESULT CreateRasterBlock(DgnHandle* raster, std::int32_t width, std::int32_t height,
                              int bitsPerPixel) override;
    HRESULT SetRasterPalette(DgnHandle raster, int colorCount, const DgnColor* palette) override;
    HRESULT AddRasterRow(DgnHandle raster, std::int32_t row, const std::uint8_t* data) override;
    HRESULT PlaceRasterBlock(DgnHandle raster, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2) override;
    int Progress(int percent) override;
    int ResolveReferencePath(const char* path, char* outPath) override;
    int ResolveFontPath(const char* fileName, char* outPath) override;
    void BeginReference(const char* path, int flag, int a, int b, int c, int d) override;
    void EndReference(const char* path) override;
    HRESULT AddTagValue(DgnHandle block, const char* tagName, const char* value) override;
    HRESULT BeginText(DgnHandle block, const char* text, double value, int height,
                      int flags) override;
    HRESULT EndText(DgnHandle block, const char* text) override;

    // Raster rows kept per raster handle (each the whole padded row), for checks on pixel
    // data.
    std::map<DgnHandle, std::vector<std::vector<std::uint8_t>>> rasterRows;
    std::map<DgnHandle, std::int32_t> rasterWidths;
    std::map<DgnHandle, int> rasterBits;

private:
    HRESULT Record(const std::string& slot, const std::string& args);
    void Primitive(DgnHandle block, const char* slot);
    File* Find(DgnHandle file);

    std::map<DgnHandle, File> files_;
    std::map<std::string, std::vector<std::uint8_t>> pathFiles_;
    DgnHandle nextFile_ = 1;
    DgnHandle nextBlock_ = 101;
    DgnHandle nextRaster_ = 501;
    std::vector<DgnHandle> openBlocks_;
    std::vector<std::string> bracketErrors_;
    int openTexts_ = 0;
    int progressCalls_ = 0;
    std::map<std::string, int> slotCalls_;
    std::vector<std::string> calls_;
};

// Formats an integer point list as "x,y x,y ..." and a double one as "x,y,z ...".
std::string FormatPoints(const std::int32_t* points, int count);
std::string FormatPoints3D(const double* points, int count);

} // namespace dgntest

// The reader's one window on the world. The reader opens no file, draws nothing and
// touches no host object itself: everything it needs and everything it produces passes
// through the 41 operations of CParserCallbackClass below.
//
// Contract
// - Ownership. The caller creates the callback, hands it to DgnCreateParser and keeps it
//   alive until after DgnDestroyParser. The reader never copies or deletes it.
// - Thread. Every call comes on the thread that called the handle API, one at a time.
// - Handles. Files, blocks and raster images are named by unsigned 32-bit handles that
//   the implementation issues (OpenFile, BeginBlock, CreateRasterBlock) and interprets.
//   0 names no object. The reader stores handles and passes them back unexamined.
// - Arrays and strings passed in belong to the reader and are valid only during the
//   call; an implementation copies what it keeps. Integer points are consecutive (x, y)
//   pairs of signed 32-bit design units, double points consecutive (x, y, z) triples.
//   Angles are radians. Texts and paths are NUL-terminated 8-bit strings in the ANSI
//   code page. A text the design stores in 16-bit characters (the marker 0xFF 0xFD, then
//   16-bit codes) reaches BeginText and EndText as the multi-byte string of its codes in
//   the double-byte code page it was written in, without the marker: a code below 256 as
//   one byte, any other as two bytes, high byte first, and a code with a low byte of 0
//   (which no such code page holds) as "?"; so it holds no zero byte before its end. The
//   output buffers of the two resolvers hold DGN_MAX_PATH characters including the NUL.
// - Colours: 0x00BBGGRR from the colour table, 0x01000000 | index when indexes are
//   passed, or DGN_HOLE_COLOR (0xFFFFFFFF, line or fill), which selects the
//   implementation's default fill colour.
// - Order for one element: pen state first (SetLevel, SetLineStyle, SetLineColor, then
//   SetLineWidth and SetLineWeight when they apply), then the element's primitives.
// - Brackets. Every model (the master, each reference attachment, each shared-cell
//   instance) is drawn between BeginBlock and EndBlock; blocks nest, so several block
//   handles may be live at once, and every primitive goes to the handle of the model
//   that draws it. The strokes of one text string come between BeginText and EndText;
//   a 2-D text of which no character has strokes (such as 16-bit codes in the built-in
//   font) sends TextPlacement there instead, so that its place is still known.
//   A raster lives from CreateRasterBlock to PlaceRasterBlock, with SetRasterPalette
//   and one AddRasterRow per row between. Rows come in any order, each row's data
//   holding ((bits per pixel x width + 31) / 32) x 4 bytes; PlaceRasterBlock follows the
//   row with the last index. At most one raster is open at a time: a CreateRasterBlock
//   while one is open means the reader has dropped that one, which is never placed (nor
//   is a raster whose last row never comes), so an implementation may let it go.
// - Results. A negative result of a drawing or text operation stops the read pass (a
//   line's own result is not looked at); the results of the pen operations, EndBlock,
//   SetRasterPalette, AddRasterRow and PlaceRasterBlock are ignored. A failing OpenFile or
//   CreateRasterBlock makes the reader skip what it was opening; a failing BeginBlock
//   for the master ends the read with E_FAIL. A non-zero Progress result asks the reader
//   to stop after the element in hand; the end of the pass then runs as usual.
// - After a failed element. When an element fails (a negative result of an operation
//   above, or memory the reader cannot have), nothing more is called: no EndBlock for
//   the blocks that are open, no drawing of a pending hole group, no drawing of the
//   deferred dimensions. DgnReadDesign answers the element's result; ending the blocks it
//   began is then the implementation's own affair.
// - Slots 8, 9 and 17 are never called; they keep the slot order.
#pragma once

#include <cstdint>

#include "platform/types.h"

using DgnHandle = std::uint32_t;

// A colour-table entry: red, green, blue and a zero byte.
struct DgnColor {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t reserved;
};

constexpr std::uint32_t DGN_HOLE_COLOR = 0xFFFFFFFFu;
constexpr std::uint32_t DGN_NO_FILL = 0xFF000000u;
constexpr std::uint32_t DGN_COLOR_INDEX_FLAG = 0x01000000u;

// Results of the two path resolvers.
constexpr int DGN_PATH_SKIP = 0;
constexpr int DGN_PATH_USE_INPUT = 1;
constexpr int DGN_PATH_USE_OUTPUT = 2;

// Path buffers hold this many characters including the terminating NUL.
constexpr int DGN_MAX_PATH = 260;

// Origins of SeekFile.
constexpr int DGN_SEEK_SET = 0;
constexpr int DGN_SEEK_CUR = 1;
constexpr int DGN_SEEK_END = 2;

// The buffered flag of OpenFile: read ahead, or read exactly what is asked.
constexpr int DGN_FILE_UNBUFFERED = 0;
constexpr int DGN_FILE_BUFFERED = 1;

class CParserCallbackClass {
public:
    // 0-5: file access.
    virtual HRESULT OpenFile(const char* path, DgnHandle* file, int buffered);
    virtual void CloseFile(DgnHandle file);
    virtual std::uint32_t ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes);
    virtual std::uint32_t GetFileSize(DgnHandle file);
    virtual std::uint32_t SeekFile(DgnHandle file, std::int32_t offset, int origin);
    virtual std::uint32_t TellFile(DgnHandle file);

    // 6-14: drawing in integer design units.
    virtual HRESULT DrawPoint(DgnHandle block, std::int32_t x, std::int32_t y);
    virtual HRESULT DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2);
    virtual HRESULT Reserved8();
    virtual HRESULT Reserved9();
    virtual HRESULT DrawEllipse(DgnHandle block, std::int32_t cx, std::int32_t cy, std::int32_t ax,
                                std::int32_t ay, double rotation, std::uint8_t filled);
    virtual HRESULT DrawPolyPolygon(DgnHandle block, const std::int32_t* points,
                                    const std::int32_t* ringCounts, std::int32_t ringCount);
    virtual HRESULT DrawPolyline(DgnHandle block, std::int32_t count, const std::int32_t* points);
    virtual HRESULT DrawPolygon(DgnHandle block, std::int32_t count, const std::int32_t* points);
    virtual HRESULT DrawArc(DgnHandle block, std::int32_t cx, std::int32_t cy, std::int32_t ax,
                            std::int32_t ay, double start, double sweep, double rotation);

    // 15-21: pen state.
    virtual HRESULT SetLineStyle(DgnHandle block, int style);
    virtual HRESULT SetLineWeight(DgnHandle block, int weight);
    virtual HRESULT Reserved17();
    virtual HRESULT SetLevel(DgnHandle block, int level);
    virtual HRESULT SetLineColor(DgnHandle block, std::uint32_t color);
    virtual HRESULT SetFillColor(DgnHandle block, std::uint32_t color);
    virtual HRESULT SetLineWidth(DgnHandle block, int width);

    // 22-25: drawing in doubles (3-D models and double output).
    virtual HRESULT DrawLine3D(DgnHandle block, double x1, double y1, double z1, double x2,
                               double y2, double z2);
    virtual HRESULT DrawPolyPolygon3D(DgnHandle block, const double* points,
                                      const std::int32_t* ringCounts, std::int32_t ringCount);
    virtual HRESULT DrawPolyline3D(DgnHandle block, std::int32_t count, const double* points);
    virtual HRESULT DrawPolygon3D(DgnHandle block, std::int32_t count, const double* points);

    // 26-27: blocks. definitionState is 0 for a model drawn directly; sourcePath is null
    // for the master and names the file of a reference attachment.
    virtual HRESULT BeginBlock(DgnHandle* block, int definitionState, const char* name,
                               const char* sourcePath);
    virtual HRESULT EndBlock(DgnHandle block);

    // 28-31: raster images (1 or 8 bits per pixel; palette of 2 or 256 entries).
    virtual HRESULT CreateRasterBlock(DgnHandle* raster, std::int32_t width, std::int32_t height,
                                      int bitsPerPixel);
    virtual HRESULT SetRasterPalette(DgnHandle raster, int colorCount, const DgnColor* palette);
    virtual HRESULT AddRasterRow(DgnHandle raster, std::int32_t row, const std::uint8_t* data);
    virtual HRESULT PlaceRasterBlock(DgnHandle raster, std::int32_t x1, std::int32_t y1,
                                     std::int32_t x2, std::int32_t y2);

    // 32: progress, 0-100 for the file being read; non-zero asks the reader to stop.
    virtual int Progress(int percent);

    // 33-34: path resolution; answer DGN_PATH_SKIP, DGN_PATH_USE_INPUT or
    // DGN_PATH_USE_OUTPUT (outPath then holds the path, DGN_MAX_PATH characters at most).
    virtual int ResolveReferencePath(const char* path, char* outPath);
    virtual int ResolveFontPath(const char* fileName, char* outPath);

    // 35-36: a reference attachment is announced and finished.
    virtual void BeginReference(const char* path, int flag, int a, int b, int c, int d);
    virtual void EndReference(const char* path);

    // 37: a tag value attached to an element of the block.
    virtual HRESULT AddTagValue(DgnHandle block, const char* tagName, const char* value);

    // 38-39: the strokes of one text string follow, and are complete.
    virtual HRESULT BeginText(DgnHandle block, const char* text, double value, int height,
                              int flags);
    virtual HRESULT EndText(DgnHandle block, const char* text);

    // 40: the place of a 2-D text that drew no strokes, between BeginText and EndText: the
    // corners of its placement (origin, one advance per character along the baseline, then
    // up by the text height; turned with the text) as four (x, y) pairs in that order.
    virtual HRESULT TextPlacement(DgnHandle block, const std::int32_t corners[8]);

protected:
    CParserCallbackClass() = default;
    CParserCallbackClass(const CParserCallbackClass&) = default;
    CParserCallbackClass& operator=(const CParserCallbackClass&) = default;
    // Not virtual: the reader never deletes a callback; its owner deletes the derived type.
    ~CParserCallbackClass() = default;
};

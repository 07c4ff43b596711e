// CParserCallback: the import filter's implementation of the reader's callback. It reads
// the design and its reference and font files through host streams, and turns the blocks,
// primitives and pen changes the reader reports into host vector blocks under the node
// being loaded, its rasters into host raster blocks and its tag values into block
// attributes.
//
// One object serves one OpenDocument or GetNode call and lives as long as that call. It is
// built from the load's settings (the node, the design folder, the load mode and the font
// and reference settings), which stay as they were given for its whole life, and reports
// text seen, progress and reference-path questions to the sink it is given.
//
// Handles. File handles name the readers the object owns, block handles the blocks it has
// created, raster handles its raster blocks; all come from tables of this object (never
// pointers), 0 names nothing, and a handle that is 0, unknown, of another kind or closed
// makes a slot answer a failure (E_FAIL, or 0 bytes / position 0 for the file slots)
// without touching anything. A block's handle holds the block of the load mode it was
// made in: a 2-D operation on a 3-D block, or the other way round, fails the same way.
//
// Lifetime. The object holds a reference on every block it has handed out a handle for,
// and every reader it has opened, until it is destroyed; EndBlock closes a block's handle
// (the master block's stays open until EndMasterBlock). A raster block is held until it
// is placed; one the reader drops unplaced (a new CreateRasterBlock while it is open) is
// let go then, and one still open after the read by ReleaseUnplacedRaster.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dgn/parser_callback.h"
#include "handle_table.h"
#include "host/vn_interfaces.h"
#include "load_settings.h"
#include "load_sink.h"
#include "platform/atl/atlbase.h"
#include "raster_budget.h"
#include "stream_reader.h"

class CParserCallbackProbe;

class CParserCallback final : public CParserCallbackClass {
public:
    // Names of blocks opened without a source that are remembered (see BeginBlock).
    static constexpr std::size_t kMaxBlockNames = 1023;
    // Child index of the 2-D master block; the other blocks count from 1000.
    static constexpr std::int32_t kMasterIndex2D = 2000;
    static constexpr std::int32_t kFirstBlockIndex = 1000;

    // The sink outlives the callback.
    CParserCallback(LoadSettings settings, LoadSink& sink);
    ~CParserCallback() = default;
    CParserCallback(const CParserCallback&) = delete;
    CParserCallback& operator=(const CParserCallback&) = delete;

    // --- Files (callback_files.cpp) ---------------------------------------------------------
    HRESULT OpenFile(const char* path, DgnHandle* file, int buffered) override;
    void CloseFile(DgnHandle file) override;
    std::uint32_t ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) override;
    std::uint32_t GetFileSize(DgnHandle file) override;
    std::uint32_t SeekFile(DgnHandle file, std::int32_t offset, int origin) override;
    std::uint32_t TellFile(DgnHandle file) override;
    // A reader over a stream the caller holds (the document's own stream), with a file
    // handle the file slots find like those of OpenFile; CloseFile ends it.
    HRESULT OpenStream(IStream* stream, int buffered, DgnHandle* file);

    // --- Drawing and pen state (callback_drawing.cpp) ---------------------------------------
    // Integer operations address 2-D blocks; the double ones, and the pen operations in
    // 3-D mode, address 3-D blocks.
    HRESULT DrawPoint(DgnHandle block, std::int32_t x, std::int32_t y) override;
    HRESULT DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override;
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

    // True in 3-D mode: 3-D blocks and double coordinates.
    bool Is3D() const { return settings.mode3D; }

    // --- Blocks (callback_blocks.cpp) ------------------------------------------------------
    HRESULT BeginBlock(DgnHandle* block, int definitionState, const char* name,
                       const char* sourcePath) override;
    HRESULT EndBlock(DgnHandle block) override;
    // Ends the master block after the read (EndBlock leaves it open); S_FALSE when there is
    // none or it has been ended.
    HRESULT EndMasterBlock();
    // Makes the block-reference collection every later block (and placed raster) is added
    // to, in place of any earlier one; the host's result. Without one no block is added.
    HRESULT CreateBlockRefs();
    IVnBlockRefs* BlockRefs() const { return blockRefs; }
    // The open block a handle names, in that block kind; null otherwise (no reference).
    IVnVectorBlock* Block2D(DgnHandle block) const;
    IVnVectorBlock3D* Block3D(DgnHandle block) const;

    // --- Raster images (callback_raster.cpp) ---------------------------------------------
    // A raster handle holds the one reference on its raster block from CreateRasterBlock
    // until PlaceRasterBlock hands the block to the node and closes the handle. One raster
    // is open at a time: CreateRasterBlock first lets go of one left open. Each raster
    // keeps its own size and row stride: rows are read for the stride it was created with.
    // Only 1 and 8 bits per pixel are taken. SetRasterPalette keeps the colours (2 to 256;
    // other counts are clamped); the block's storage is made with them when the first row
    // arrives, from the load's raster budget: an image larger than the whole budget is
    // refused at once, one larger than what is left at its first row, and then neither its
    // rows nor its placement reach the host. PlaceRasterBlock answers the first failing
    // host call.
    static constexpr int kMaxRasterColors = 256;
    HRESULT CreateRasterBlock(DgnHandle* raster, std::int32_t width, std::int32_t height,
                              int bitsPerPixel) override;
    HRESULT SetRasterPalette(DgnHandle raster, int colorCount, const DgnColor* palette) override;
    HRESULT AddRasterRow(DgnHandle raster, std::int32_t row, const std::uint8_t* data) override;
    HRESULT PlaceRasterBlock(DgnHandle raster, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2) override;
    // Lets go of a raster whose last row never came (S_FALSE when there is none).
    HRESULT ReleaseUnplacedRaster();
    // The raster bytes this load may make and what it left out at that bound; GetNode
    // reads the counts.
    RasterBudget& Budget() { return rasterBudget; }
    // Notes the file handle of the design being read, whose bytes read so far grow the
    // raster budget (0: none).
    void SetDesignFile(DgnHandle file) { designFile = file; }
    // Grows the raster budget with the bytes of the design read so far.
    void GrowBudgetWithDesign();
    // The index of the next raster child of the node, for the rasters of the design and
    // the raster files it references alike: a name ("Raster 0", "Raster 1", ...), so that
    // no number of rasters reaches the vector blocks' numbered indexes. Empty when the
    // counter has run out.
    CComVariant NextRasterChild();

    // --- Tag values (callback_tags.cpp) ----------------------------------------------------
    // Puts the value on the block's "BlockAttributes" set, made by the block's first tag.
    HRESULT AddTagValue(DgnHandle block, const char* tagName, const char* value) override;

    // DrawPoint aside (it only checks its handle: single points are dropped), the reserved
    // slots and BeginReference / EndReference keep the base bodies for good.

    // --- Text bracket and progress (callback_text.cpp) ------------------------------------
    // BeginText starts a fresh text box and tells the sink; EndText puts the
    // string on a 2-D block over the box (nothing in 3-D mode) and stops the tracking.
    HRESULT BeginText(DgnHandle block, const char* text, double value, int height,
                      int flags) override;
    HRESULT EndText(DgnHandle block, const char* text) override;
    // Keeps the placement of a text that drew no strokes, for EndText's box.
    HRESULT TextPlacement(DgnHandle block, const std::int32_t corners[8]) override;
    // Reports progress to the sink; E_FAIL (stop) when it set the abort flag.
    int Progress(int percent) override;
    bool IsAborted() const;

    // --- Path resolution (callback_paths.cpp) ---------------------------------------------
    int ResolveReferencePath(const char* path, char* outPath) override;
    int ResolveFontPath(const char* fileName, char* outPath) override;
    // The search by file name: the design folder, then each folder of referenceFolders.
    // True when a candidate exists (out holds it); else out holds the design-folder
    // candidate, or is empty when that does not fit.
    bool FindReferenceFile(const char* path, char* out);

private:
    friend class CParserCallbackProbe; // tests read the text box and block bookkeeping

    struct BlockEntry {
        CComPtr<IVnVectorBlock> block2D; // exactly one of the two is set
        CComPtr<IVnVectorBlock3D> block3D;
        bool ended = false;
    };
    struct RasterEntry {
        CComPtr<IVnRasterBlock> block; // released when the raster is placed or dropped
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t bitsPerPixel = 0;
        std::uint32_t stride = 0;
        std::uint64_t bytes = 0; // stride x height
        bool colors = false;     // SetRasterPalette has given its colours
        bool storage = false;    // the host has made its storage
        bool refused = false;    // the storage was not made: its first row found no budget
        bool failed = false;     // the host failed to make its storage
    };

    CStreamReader* Reader(DgnHandle file);
    HRESULT AddReader(std::unique_ptr<CStreamReader> reader, DgnHandle* file);

    bool IsRememberedName(const char* name) const;
    HRESULT CreateBlock(DgnHandle* block, int definitionState, const char* name,
                        const char* sourcePath, bool isMaster);

    void WidenTextBox(std::int32_t x, std::int32_t y);
    void WidenTextBox(const std::int32_t* points, std::int64_t count);
    HRESULT AppendPolygon2D(DgnHandle block, std::int32_t count, const std::int32_t* points,
                            VARIANT_BOOL filled);
    HRESULT AppendPolygon3D(DgnHandle block, std::int32_t count, const double* points, LONG mode);
    RasterEntry* OpenRaster(DgnHandle raster);
    HRESULT MakeRasterStorage(RasterEntry& entry);
    HRESULT PlaceOnDescriptor(IVnDescriptorNative* descriptor, const RasterEntry& entry,
                              std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // Offers out to the XrefPath event and applies the sinks' answer.
    int AskForReferencePath(char* out);

    LoadSettings settings;
    LoadSink& sink;
    CComPtr<IVnBlockRefs> blockRefs; // every new block is added to it when there is one
    RasterBudget rasterBudget;
    DgnHandle designFile = 0;
    VARIANT_BOOL abortFlag = VARIANT_FALSE;         // set by the sink through Progress
    std::int32_t nextBlockIndex = kFirstBlockIndex; // child index of the next block
    std::int32_t nextRasterIndex = 0;               // child index of the next raster block
    // Names of the blocks opened without a source, whole, at most kMaxBlockNames.
    std::vector<std::string> blockNames;
    DgnHandle masterBlock = 0;
    // Bounding box of the text being drawn, widened while trackText is set.
    std::int32_t textMinX = 0;
    std::int32_t textMinY = 0;
    std::int32_t textMaxX = 0;
    std::int32_t textMaxY = 0;
    std::int32_t trackText = 0;
    // The placement corners TextPlacement gave the text being drawn; textPlaced tells.
    std::int32_t textCorners[8] = {};
    bool textPlaced = false;
    // The reader's points as the host's LONG points, where the two types differ.
    std::vector<LONG> pointScratch;
    std::vector<LONG> ringScratch;
    HandleTable<std::unique_ptr<CStreamReader>> files{HandleKind::File};
    HandleTable<BlockEntry> blocks{HandleKind::Block};
    HandleTable<RasterEntry> rasters{HandleKind::Raster};
    DgnHandle openRaster = 0; // the raster being built, 0 when none
    // The host palette of the open raster, kept until its storage is made.
    LONG rasterColors[kMaxRasterColors] = {};
    LONG rasterColorCount = 0;
};

// Records the parser keeps across elements: fill data, the association table, tag-set
// definitions, cached fonts and stored shared-cell definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Fill kinds of a fill linkage.
constexpr std::uint32_t DGN_FILL_SOLID = 1;
constexpr std::uint32_t DGN_FILL_HATCH = 2;

// Fill data of an element's linkages: a colour index for a solid fill, or spacing (design
// units) and angle (radians) of one or two hatch directions (spacing 0: no direction).
struct DgnFillInfo {
    std::uint32_t colorIndex;
    double spacing1;
    double angle1;
    double spacing2;
    double angle2;
};

// One registered element of the association table; one allocation holds the record and
// its pointCount (x, y, z) key points.
struct DgnAssocRecord {
    DgnAssocRecord* next;
    std::uint32_t assocId;
    std::uint32_t elementType;
    std::uint32_t pointCount;
    std::int32_t points[1];
};

// A crossing of a hatch line with a polygon edge: the sort key along the line, the point
// and the edge's index (which keeps equal keys in edge order).
struct DgnCrossing {
    double key;
    double x;
    double y;
    int order;
};

// An edge of a polygon being hatched and the range of hatch lines it may cross.
struct DgnHatchEdge {
    double firstLine;
    double lastLine;
    int edge;
};

// Level symbology: whether it is in effect, which parts of an element's own symbology it
// replaces, and the symbology words of levels 1-63 (the bit layout of element word 17).
struct DgnLevelSymbology {
    std::uint8_t on = 0;
    std::uint8_t weightOverride = 0;
    std::uint8_t styleOverride = 0;
    std::uint8_t colorOverride = 0;
    std::uint16_t words[63] = {};
};

struct DgnTagDef {
    char tagName[34];
    std::uint16_t tagNumber;
    char prompt[256];
    std::uint16_t valueType; // 1 text, 2 16-bit integer, 3 32-bit integer, 4 double
    char defaultText[64];
};

constexpr int DGN_MAX_TAG_SETS = 100;
constexpr int DGN_MAX_TAGS_PER_SET = 20;

struct DgnTagSet {
    std::uint16_t setNumber; // 0xFFFF without an association-ID linkage
    char setName[33];
    std::int32_t tagCount;
    DgnTagDef tags[DGN_MAX_TAGS_PER_SET];
};

// One cached font of the font resource. The glyph table and the vector offsets are kept
// as decoded records; glyphsByCode finds a glyph by its code without a walk of the table.
struct DgnGlyph {
    std::uint16_t code;
    std::uint16_t advance;
};
struct DgnGlyphOffset {
    std::uint32_t offset; // of the glyph's program within the vector data
    std::uint32_t size;   // in bytes, its 12-byte header included
};
struct DgnFontRecord {
    std::uint32_t fontNumber = 0;
    std::uint8_t header[96] = {};
    char name[64] = {};
    std::vector<DgnGlyph> glyphs;             // G records of the glyph table
    std::vector<DgnGlyphOffset> glyphOffsets; // G records of the vector offsets
    std::vector<std::uint32_t> glyphsByCode;  // code << 16 | index, by code, first index only
    std::vector<std::uint8_t> vectors;        // the vector data when held in memory
    std::uint32_t vectorsLoaded = 0;
    std::uint32_t vectorOffset = 0; // file offset of the vector data
    std::uint32_t vectorSize = 0;   // its size, limited to what the file holds
};

// The glyph being drawn: its program as read from the file, and its points (at most one
// per two words of the program, three coordinates each) with the sizes of its outline parts.
constexpr int DGN_GLYPH_BUFFER_BYTES = 4096;
constexpr int DGN_GLYPH_MAX_POINTS = DGN_GLYPH_BUFFER_BYTES / 4;
constexpr int DGN_GLYPH_MAX_PARTS = 52;
struct DgnGlyphScratch {
    std::uint8_t program[DGN_GLYPH_BUFFER_BYTES];
    std::int32_t points[3 * DGN_GLYPH_MAX_POINTS];
    std::int32_t partCounts[DGN_GLYPH_MAX_PARTS];
};

// A stored shared-cell definition: its words exactly as they stand in the file, the
// definition element followed by its components (words of an over-long definition element
// that the element buffer could not hold are zero), and its name.
constexpr std::size_t DGN_SHARED_CELL_NAME_CHARS = 255;
// A definition met again inside the copy of the one before it (whose first component it
// is) shares that copy instead of holding one of its own.
struct DgnStoredCell {
    std::shared_ptr<const std::vector<std::uint8_t>> storage;
    std::size_t offset = 0; // of the definition's first byte in storage
    std::size_t size = 0;   // bytes of the definition and its components
    char name[DGN_SHARED_CELL_NAME_CHARS + 1] = {};
    std::size_t nameLength = 0;

    const std::uint8_t* Data() const { return storage->data() + offset; }
    std::size_t Size() const { return size; }
    std::string_view Name() const { return std::string_view(name, nameLength); }
};

constexpr int DGN_MAX_FONTS = 127;
constexpr int DGN_MAX_VIEWS = 19;
constexpr int DGN_MAX_RASTER_REFS = 31;
// Reference attachments followed in one read: every attachment of the master beyond these
// is passed over, so a design that attaches itself or another design many times cannot
// multiply the work of a read past this factor (attachments inside a reference are never
// followed).
constexpr int DGN_MAX_REFERENCES_FOLLOWED = 255;
// A pass reports its progress every this many elements of the read.
constexpr unsigned DGN_PROGRESS_INTERVAL = 256;
constexpr int DGN_MAX_DEFERRED_DIMENSIONS = 256;
constexpr int DGN_SHARED_CELL_STEP = 1024;
// Shared-cell instances nest at most this deep (an instance drawn directly is depth 1);
// an instance deeper than that is passed over.
constexpr int DGN_MAX_SHARED_CELL_DEPTH = 16;
// The component words one instance placed by its model (with every instance nested in it)
// may walk; once they are spent, the instance ends where it is. It bounds nesting and
// fan-out only: each instance of the model starts afresh, so a flat design draws every
// instance it holds. Real definitions walk a small part of this.
constexpr long long DGN_SHARED_CELL_WORD_BUDGET = 16LL * 1024 * 1024;
// The drawing budget of one read, shared by the master pass, every reference pass and
// every instance: the work sent to the callback (one for each primitive and one for each
// of its points) may reach a floor plus so much for each byte of the files read (each
// file counted once). The largest real map sheet draws about 45,000 primitives from
// 1.8 MB, far below the floor; a hostile design of 1 MB stops near 34 million, which the
// host holds in about 300 MB (2-D) or 650 MB (3-D, in doubles). Past it, instances and reference passes are not drawn
// (or end at an element's edge) and hatch patterns are left out; every other element of
// the master goes on being drawn.
// The fuzz build lowers both (DGN_SMALL_DRAW_BUDGET): under its sanitizers a budget's
// worth of drawing takes seconds, and an input's bounded work must stay far below the
// fuzzer's hang timeout on any machine; the budget's paths are the same, only reached sooner.
#ifdef DGN_SMALL_DRAW_BUDGET
constexpr std::uint64_t DGN_DRAW_BUDGET_FLOOR = std::uint64_t{1} << 20;
constexpr std::uint64_t DGN_DRAW_BUDGET_PER_BYTE = 2;
#else
constexpr std::uint64_t DGN_DRAW_BUDGET_FLOOR = std::uint64_t{1} << 24;
constexpr std::uint64_t DGN_DRAW_BUDGET_PER_BYTE = 16;
#endif
// What expanding draws besides its primitives, in the same units: an instance (its block
// at the host) costs 16, and each component walked 1 more for each 64 of its words, so an
// instance that draws nothing still spends the budget.
constexpr std::uint64_t DGN_INSTANCE_WORK = 16;
constexpr unsigned DGN_COMPONENT_WORDS_PER_WORK = 64;
constexpr int DGN_COMPLEX_MAX_POINTS = 4096;
constexpr int DGN_HOLE_RING_STEP = 100;

// Design-file element layout: the header words every element starts with, the
// graphic header of drawable elements, and the element type numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_units.h"

// Word 0 of every element: level, bit 6, complex bit, type and deleted bit.
constexpr unsigned DGN_LEVEL_MASK = 0x003F;
constexpr unsigned DGN_BIT6 = 0x0040;
constexpr unsigned DGN_COMPLEX_BIT = 0x0080;
constexpr unsigned DGN_TYPE_SHIFT = 8;
constexpr unsigned DGN_TYPE_MASK = 0x007F; // after the shift
constexpr unsigned DGN_DELETED_BIT = 0x8000;
// The words before an element's body that every element has: word 0 and word 1 (the words
// to follow).
constexpr unsigned DGN_HEADER_WORDS = 2;

struct DgnElementHeader {
    unsigned level; // bits 0-5
    bool bit6;      // bit 6
    bool complex;   // bit 7
    unsigned type;  // bits 8-14
    bool deleted;   // bit 15
    unsigned wordsToFollow;

    static DgnElementHeader FromWords(std::uint16_t w0, std::uint16_t w1) {
        return DgnElementHeader{w0 & DGN_LEVEL_MASK,         (w0 & DGN_BIT6) != 0,
                                (w0 & DGN_COMPLEX_BIT) != 0, (w0 >> DGN_TYPE_SHIFT) & DGN_TYPE_MASK,
                                (w0 & DGN_DELETED_BIT) != 0, w1};
    }
    unsigned TotalWords() const { return wordsToFollow + DGN_HEADER_WORDS; }
    // The end-of-design word (type 127) and a header with no words to follow both end
    // the design.
    bool EndsDesign() const;
};

enum DgnElementType : unsigned {
    DGN_TYPE_CELL_HEADER = 2,
    DGN_TYPE_LINE = 3,
    DGN_TYPE_LINE_STRING = 4,
    DGN_TYPE_GROUP_DATA = 5,
    DGN_TYPE_SHAPE = 6,
    DGN_TYPE_TEXT_NODE = 7,
    DGN_TYPE_DIGITIZER_SETUP = 8,
    DGN_TYPE_DESIGN_HEADER = 9,
    DGN_TYPE_LEVEL_SYMBOLOGY = 10,
    DGN_TYPE_CURVE = 11,
    DGN_TYPE_COMPLEX_CHAIN = 12,
    DGN_TYPE_COMPLEX_SHAPE = 14,
    DGN_TYPE_ELLIPSE = 15,
    DGN_TYPE_ARC = 16,
    DGN_TYPE_TEXT = 17,
    DGN_TYPE_BSPLINE_POLE = 21,
    DGN_TYPE_CONE = 23,
    DGN_TYPE_BSPLINE_SURFACE = 24,
    DGN_TYPE_BSPLINE_KNOT = 26,
    DGN_TYPE_BSPLINE_CURVE = 27,
    DGN_TYPE_DIMENSION = 33,
    DGN_TYPE_SHARED_CELL_DEF = 34,
    DGN_TYPE_SHARED_CELL = 35,
    DGN_TYPE_MULTILINE = 36,
    DGN_TYPE_TAG_VALUE = 37,
    DGN_TYPE_APPLICATION = 66,
    DGN_TYPE_RASTER_HEADER = 87,
    DGN_TYPE_RASTER_COMPONENT = 88,
    DGN_TYPE_RASTER_REFERENCE = 90,
    DGN_TYPE_END_OF_DESIGN = 127,
};

inline bool DgnElementHeader::EndsDesign() const {
    return type == DGN_TYPE_END_OF_DESIGN || wordsToFollow == 0;
}

// The elements of a design held in memory, by their headers alone: each Next gives the
// byte offset and header of one element. The walk ends where a read ends the design: at
// the end-of-design word, at a header with no words to follow, with fewer than the two
// header words left, or at an element the bytes cut short.
class DgnElementWalk {
public:
    DgnElementWalk(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Next(std::size_t* offset, DgnElementHeader* header) {
        if (size_ - pos_ < 2 * DGN_HEADER_WORDS) return false;
        const DgnElementHeader h = DgnElementHeader::FromWords(WordAt(pos_), WordAt(pos_ + 2));
        const std::size_t bytes = 2 * static_cast<std::size_t>(h.TotalWords());
        if (h.EndsDesign() || bytes > size_ - pos_) return false;
        *offset = pos_;
        *header = h;
        pos_ += bytes;
        return true;
    }
    // Where the walk stopped, or will go on.
    std::size_t Position() const { return pos_; }

private:
    std::uint16_t WordAt(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The design header check: the first element of a design file is a type-9 element on
// level 8, not deleted, with 766 words to follow, whose word 2 is 0 or above 68. The check
// reads the first 28 bytes (words 0-13) and needs at least 6 of them. Bits 6 and 7 of
// word 0 both set mark a 3-D design.
constexpr unsigned DGN_DESIGN_HEADER_LEVEL = 8;
constexpr unsigned DGN_DESIGN_HEADER_WORDS_TO_FOLLOW = 766;
constexpr unsigned DGN_DESIGN_HEADER_WORD2_REFUSED_MAX = 68; // word 2 of 1 to 68 fails
constexpr unsigned DGN_DESIGN_PROBE_BYTES = 28;
constexpr unsigned DGN_DESIGN_PROBE_MIN_BYTES = 6;

// Word offsets of the graphic element header.
constexpr unsigned DGN_WORD_RANGE = 2; // six 32-bit values, words 2-13
constexpr unsigned DGN_WORD_GRAPHIC_GROUP = 14;
constexpr unsigned DGN_WORD_ATTR_INDEX = 15; // signed offset from word 16 to the linkages
constexpr unsigned DGN_WORD_PROPERTIES = 16;
constexpr unsigned DGN_WORD_SYMBOLOGY = 17;
constexpr unsigned DGN_WORD_BODY = 18;

// Cell headers (type 2) and shared-cell definitions (type 34): word 18 counts the words
// after the first 19, so the cell with its components takes word 18 + 19 words.
constexpr unsigned DGN_WORD_CELL_LENGTH = 18;
constexpr unsigned DGN_CELL_FIXED_WORDS = 19;
// Complex shape and chain headers (types 12 and 14): word 19 the number of components.
constexpr unsigned DGN_WORD_COMPLEX_COMPONENTS = 19;
// The words of a complex header that the reader keeps while the shape is collected.
constexpr unsigned DGN_COMPLEX_HEADER_WORDS = 24;

// Properties word.
constexpr std::uint16_t DGN_PROP_CLASS_MASK = 0x000F;
constexpr std::uint16_t DGN_PROP_HAS_LINKAGES = 0x0800;
constexpr std::uint16_t DGN_PROP_HOLE = 0x8000;

// Element classes the reader filters.
constexpr unsigned DGN_CLASS_PATTERN = 1;
constexpr unsigned DGN_CLASS_CONSTRUCTION = 2;
constexpr unsigned DGN_CLASS_LINEAR_PATTERNED = 5;

// The element buffer: one per pass, holding the first 4,096 words of an element.
constexpr unsigned DGN_MAX_ELEMENT_WORDS = 4096;
constexpr unsigned DGN_ELEMENT_BUFFER_BYTES = DGN_MAX_ELEMENT_WORDS * 2;

// Design levels run from 1 to 63.
constexpr unsigned DGN_LOWEST_LEVEL = 1;
constexpr unsigned DGN_HIGHEST_LEVEL = 63;

// Properties word: the new and modified flags, which a writer sets on every element it
// writes.
constexpr std::uint16_t DGN_PROP_NEW = 0x0200;
constexpr std::uint16_t DGN_PROP_MODIFIED = 0x0400;

// Symbology word: the colour index in bits 8-15, the line weight in bits 3-7 and the line
// style in bits 0-2.
constexpr unsigned DGN_SYMBOLOGY_COLOR_SHIFT = 8;
constexpr unsigned DGN_SYMBOLOGY_COLOR_MASK = 0xFF; // after the shift
constexpr unsigned DGN_SYMBOLOGY_WEIGHT_SHIFT = 3;
constexpr unsigned DGN_SYMBOLOGY_WEIGHT_MASK = 0x1F; // after the shift
constexpr unsigned DGN_SYMBOLOGY_STYLE_MASK = 0x07;

// Line strings, shapes and curves (types 4, 6 and 11): word 18 the vertex count, the
// vertices from word 19, a 2-D vertex x and y as two 32-bit values.
constexpr unsigned DGN_WORD_VERTEX_COUNT = 18;
constexpr unsigned DGN_WORD_VERTICES = 19;
constexpr unsigned DGN_WORDS_PER_VERTEX_2D = 4;

// Complex shape and chain headers (types 12 and 14): word 18 counts the words after the
// first 19 (DGN_CELL_FIXED_WORDS), as a cell header's does; the attribute words follow the
// component count from word 20 up to DGN_COMPLEX_HEADER_WORDS.
constexpr unsigned DGN_WORD_COMPLEX_LENGTH = 18;
constexpr unsigned DGN_WORD_COMPLEX_ATTRIBUTES = 20;

// 2-D cell header (type 2), 46 words: word 21 the class bitmap, words 22-25 the levels of
// its components (bit i of word 22 + k: level 16k + i + 1), the components' range about
// the origin (x, y low, x, y high) from word 26, the transformation (four 32-bit entries)
// from word 34 and the origin from word 42.
constexpr unsigned DGN_WORD_CELL_CLASSES = 21;
constexpr unsigned DGN_WORD_CELL_LEVELS = 22;
constexpr unsigned DGN_WORD_CELL_RANGE_2D = 26;
constexpr unsigned DGN_WORD_CELL_TRANSFORM_2D = 34;
constexpr unsigned DGN_WORD_CELL_ORIGIN_2D = 42;
constexpr unsigned DGN_CELL_HEADER_WORDS_2D = 46;

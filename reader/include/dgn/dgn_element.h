// Design-file element layout: the header words every element starts with, the
// graphic header of drawable elements, and the element type numbers.
#pragma once

#include <cstdint>

// Word 0 of every element: level, bit 6, complex bit, type and deleted bit.
struct DgnElementHeader {
    unsigned level; // bits 0-5
    bool bit6;      // bit 6
    bool complex;   // bit 7
    unsigned type;  // bits 8-14
    bool deleted;   // bit 15
    unsigned wordsToFollow;

    static DgnElementHeader FromWords(std::uint16_t w0, std::uint16_t w1) {
        return DgnElementHeader{w0 & 0x3Fu,        (w0 & 0x40u) != 0,   (w0 & 0x80u) != 0,
                                (w0 >> 8) & 0x7Fu, (w0 & 0x8000u) != 0, w1};
    }
    unsigned TotalWords() const { return wordsToFollow + 2; }
};

enum DgnElementType : unsigned {
    DGN_TYPE_CELL_HEADER = 2,
    DGN_TYPE_LINE = 3,
    DGN_TYPE_LINE_STRING = 4,
    DGN_TYPE_GROUP_DATA = 5,
    DGN_TYPE_SHAPE = 6,
    DGN_TYPE_TEXT_NODE = 7,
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

// Word offsets of the graphic element header.
constexpr unsigned DGN_WORD_RANGE = 2; // six 32-bit values, words 2-13
constexpr unsigned DGN_WORD_GRAPHIC_GROUP = 14;
constexpr unsigned DGN_WORD_ATTR_INDEX = 15; // signed offset from word 16 to the linkages
constexpr unsigned DGN_WORD_PROPERTIES = 16;
constexpr unsigned DGN_WORD_SYMBOLOGY = 17;
constexpr unsigned DGN_WORD_BODY = 18;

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

// Angles: 1/360,000 degree in elements; degrees to radians with this factor.
constexpr double DGN_DEG_TO_RAD = 0.01745329252;
constexpr double DGN_ANGLE_UNITS_PER_DEGREE = 360000.0;

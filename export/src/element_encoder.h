// The encoder core that both vector sinks share: an element buffer with its words in file
// order, the working range, and the header words every written element carries (range,
// level, properties and symbology), in the element layout the reader reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_element.h"

namespace vnexport {

// The drawing state of a vector sink: written into every element's header. The level
// starts on the level of the host's first layer. The colour index is the line colour of
// every element; the fill colour index, that of a filled element's fill linkage, follows
// the line colour until the host sets a fill colour of its own.
struct DrawingState {
    std::int32_t level = static_cast<std::int32_t>(DGN_LOWEST_LEVEL);
    std::int32_t colorIndex = 0;
    std::int32_t fillColorIndex = -1; // -1: as the line colour
    std::int32_t lineStyle = 0;
    std::int32_t lineWeight = 0;

    std::int32_t FillColor() const { return fillColorIndex < 0 ? colorIndex : fillColorIndex; }
};

// The drawing-state changes both sinks make: the nearest palette colour to the low 8 bits
// of each component, as the line or the fill colour, and a host line style (0-4) as a
// design-file style (others solid).
void SetColorFromRgb(DrawingState& state, std::int32_t red, std::int32_t green, std::int32_t blue);
void SetFillColorFromRgb(DrawingState& state, std::int32_t red, std::int32_t green,
                         std::int32_t blue);
void SetHostLineStyle(DrawingState& state, std::int32_t hostStyle);
// The level of host layer `layer`: layer + 1 for layers 0-62 (the import hands the host
// level - 1), other layers clamped to the lowest or the highest level.
void SetHostLayer(DrawingState& state, std::int32_t layer);

// The extent of an element's points while they are stored, as plain signed values.
struct ElementRange {
    std::int32_t xLow = INT32_MAX, yLow = INT32_MAX;
    std::int32_t xHigh = INT32_MIN, yHigh = INT32_MIN;
};

// One element being built: zeroed words, little-endian, 32-bit values high word first.
class ElementBuffer {
public:
    // Large enough for the longest element the writers produce (a shape of 101 vertices
    // with its fill linkage).
    static constexpr std::size_t kMaxWords = 512;

    // Zeroes the element's words and sets its type and words to follow; the range starts
    // empty.
    void Start(unsigned type, std::size_t wordsToFollow);
    void SetWord(std::size_t index, std::uint16_t value);
    std::uint16_t Word(std::size_t index) const;
    // A 32-bit value in the element's word order: high word first.
    void SetInt32(std::size_t wordIndex, std::int32_t value);
    void SetUInt32(std::size_t wordIndex, std::uint32_t value);

    const std::uint8_t* Bytes() const { return bytes_; }
    std::size_t ByteCount() const { return words_ * 2; }

    ElementRange range;

private:
    std::uint8_t bytes_[kMaxWords * 2] = {};
    std::size_t words_ = 0;
};

// Widens the element's working range by one point.
void ExtendRange(ElementBuffer& element, std::int32_t x, std::int32_t y);
// Stores the working range in offset-binary form (z as the whole axis) and sets the level
// bits of word 0 from the drawing state.
void FinishElementHeader(ElementBuffer& element, const DrawingState& state);
// Sets the new and modified bits of the properties word (keeping the writer's bits) and
// writes the symbology word from the drawing state.
void SetSymbology(ElementBuffer& element, const DrawingState& state);

} // namespace vnexport

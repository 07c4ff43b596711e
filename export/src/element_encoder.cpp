// The element buffer and the header words of every written element.
#include "element_encoder.h"

#include <cassert>
#include <cstring>

#include "export_numbers.h"
#include "palette.h"

namespace vnexport {

namespace {
// Components are cut to their low byte, not clamped: 256 counts as 0 and -1 as 255.
std::int32_t NearestOfLow8(std::int32_t red, std::int32_t green, std::int32_t blue) {
    auto low8 = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    return NearestColor(low8(red), low8(green), low8(blue));
}
} // namespace

void SetColorFromRgb(DrawingState& state, std::int32_t red, std::int32_t green, std::int32_t blue) {
    state.colorIndex = NearestOfLow8(red, green, blue);
}

void SetFillColorFromRgb(DrawingState& state, std::int32_t red, std::int32_t green,
                         std::int32_t blue) {
    state.fillColorIndex = NearestOfLow8(red, green, blue);
}

void SetHostLineStyle(DrawingState& state, std::int32_t hostStyle) {
    // Indexed by host style, so host style 1 becomes 2, 2 becomes 1, 3 becomes 4 and 4 becomes 6.
    // A negative value or one above 4 misses the table and gives 0.
    static const std::int32_t kStyles[5] = {0, 2, 1, 4, 6};
    state.lineStyle = hostStyle >= 0 && hostStyle < 5 ? kStyles[hostStyle] : 0;
}

void SetHostLayer(DrawingState& state, std::int32_t layer) {
    constexpr auto kLowest = static_cast<std::int32_t>(DGN_LOWEST_LEVEL);
    constexpr auto kHighest = static_cast<std::int32_t>(DGN_HIGHEST_LEVEL);
    // The clamp comes before the + 1 below, so even INT32_MAX cannot overflow.
    if (layer < kLowest - 1) layer = kLowest - 1;
    if (layer > kHighest - 1) layer = kHighest - 1;
    state.level = layer + 1;
}

void ElementBuffer::Start(unsigned type, std::size_t wordsToFollow) {
    assert(wordsToFollow + DGN_HEADER_WORDS <= kMaxWords);
    // The length has to be set before the SetWord calls below, which assert their index against
    // it.
    words_ = wordsToFollow + DGN_HEADER_WORDS;
    // Words a writer never sets therefore go out as 0. The finishing steps also rely on this,
    // since they read word 0 and the properties word before adding their own bits.
    std::memset(bytes_, 0, words_ * 2);
    SetWord(0, static_cast<std::uint16_t>((type & DGN_TYPE_MASK) << DGN_TYPE_SHIFT));
    SetWord(1, static_cast<std::uint16_t>(wordsToFollow));
    range = ElementRange{};
}

void ElementBuffer::SetWord(std::size_t index, std::uint16_t value) {
    assert(index < words_);
    PutWord(bytes_ + index * 2, value);
}

std::uint16_t ElementBuffer::Word(std::size_t index) const {
    assert(index < words_);
    // Low byte first, the reverse of what PutWord stored: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes_[index * 2] | (bytes_[index * 2 + 1] << 8));
}

void ElementBuffer::SetUInt32(std::size_t wordIndex, std::uint32_t value) {
    // The value fills wordIndex and the word after it, so both must lie inside the element.
    assert(wordIndex + 1 < words_);
    PutUInt32(bytes_ + wordIndex * 2, value);
}

void ElementBuffer::SetInt32(std::size_t wordIndex, std::int32_t value) {
    SetUInt32(wordIndex, static_cast<std::uint32_t>(value));
}

void ExtendRange(ElementBuffer& element, std::int32_t x, std::int32_t y) {
    ElementRange& r = element.range;
    // Four separate tests, with no else: the empty range starts inverted, so the first point has
    // to set the low and the high end of each axis.
    if (x < r.xLow) r.xLow = x;
    if (y < r.yLow) r.yLow = y;
    if (x > r.xHigh) r.xHigh = x;
    if (y > r.yHigh) r.yHigh = y;
}

namespace {
// Flipping the sign bit keeps signed order under unsigned comparison: INT32_MIN becomes 0, -1
// becomes 0x7FFFFFFF and 0 becomes 0x80000000.
std::uint32_t OffsetBinary(std::int32_t v) {
    return static_cast<std::uint32_t>(v) ^ 0x80000000u;
}
} // namespace

// Call it once the range is complete, because later points would not reach the stored words.
void FinishElementHeader(ElementBuffer& element, const DrawingState& state) {
    const ElementRange& r = element.range;
    element.SetUInt32(DGN_WORD_RANGE + 0, OffsetBinary(r.xLow));
    element.SetUInt32(DGN_WORD_RANGE + 2, OffsetBinary(r.yLow));
    element.SetUInt32(DGN_WORD_RANGE + 4, 0); // z low: the bottom of the axis
    element.SetUInt32(DGN_WORD_RANGE + 6, OffsetBinary(r.xHigh));
    element.SetUInt32(DGN_WORD_RANGE + 8, OffsetBinary(r.yHigh));
    element.SetUInt32(DGN_WORD_RANGE + 10, 0xFFFFFFFFu); // z high: the top of the axis
    // Only the level bits are replaced. The type from Start stays, and the mask keeps a large
    // level from spilling into it.
    const auto word0 =
        static_cast<std::uint16_t>((element.Word(0) & ~DGN_LEVEL_MASK) |
                                   (static_cast<unsigned>(state.level) & DGN_LEVEL_MASK));
    element.SetWord(0, word0);
}

void SetSymbology(ElementBuffer& element, const DrawingState& state) {
    element.SetWord(DGN_WORD_PROPERTIES,
                    static_cast<std::uint16_t>(element.Word(DGN_WORD_PROPERTIES) | DGN_PROP_NEW |
                                               DGN_PROP_MODIFIED));
    // Each value is masked before it is shifted, so an out-of-range colour or weight loses its
    // high bits instead of changing the neighbouring field.
    const auto bits = [](std::int32_t v, unsigned mask) { return static_cast<unsigned>(v) & mask; };
    const auto symbology = static_cast<std::uint16_t>(
        (bits(state.colorIndex, DGN_SYMBOLOGY_COLOR_MASK) << DGN_SYMBOLOGY_COLOR_SHIFT) |
        (bits(state.lineWeight, DGN_SYMBOLOGY_WEIGHT_MASK) << DGN_SYMBOLOGY_WEIGHT_SHIFT) |
        bits(state.lineStyle, DGN_SYMBOLOGY_STYLE_MASK));
    element.SetWord(DGN_WORD_SYMBOLOGY, symbology);
}

} // namespace vnexport

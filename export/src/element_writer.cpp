/*
 * Builds each element in a local ElementBuffer and hands it to the output stream in a single
 * write, whose HRESULT goes back to the caller. The writers share one sequence: Start with the
 * final length, fill the body and gather the range, then stamp range, level and symbology from the
 * drawing state. Lines, line strings and shapes find their range from their points. The complex
 * shape and cell headers are given the extent and word total of their components instead, so the
 * caller must know both before writing the header. No state is kept between calls.
 */
#include "element_writer.h"

#include <algorithm>

#include "platform/boundary.h"

namespace vnexport {
namespace {

// The fill-colour linkage: 8 words, user ID 0x0041, then the colour index.
constexpr std::uint16_t kFillLinkage[kFillLinkageWords] = {0x1007, 0x0041, 0x0802, 0x0001,
                                                           0,      0,      0,      0};
// Index within the linkage of the word that StoreFillLinkage overwrites with the colour; the other
// words go out as in the table.
constexpr std::size_t kFillLinkageColorWord = 4;

// Of a cell header's class bitmap, the primary class.
constexpr std::uint16_t kCellPrimaryClass = 1;
// A transformation entry of 1, as unturned, unscaled cells carry it.
constexpr std::int32_t kCellUnitScale = 214748;

// The + 1 is the closing vertex that WriteShape adds to the caller's points. These checks cover
// the declared maximum counts only, so callers must keep n within them.
static_assert(DGN_WORD_VERTICES + kWordsPerVertex * (kMaxShapePoints + 1) + kFillLinkageWords <=
                  ElementBuffer::kMaxWords,
              "the longest shape fits the element buffer");
static_assert(DGN_WORD_VERTICES + kWordsPerVertex * kMaxLineStringPoints <=
                  ElementBuffer::kMaxWords,
              "the longest line string fits the element buffer");
static_assert(kCellHeaderWords <= ElementBuffer::kMaxWords &&
                  kComplexHeaderWords + kFillLinkageWords <= ElementBuffer::kMaxWords,
              "the headers fit the element buffer");

// Also widens the range, so every vertex has to be stored before Finish writes the range into the
// header.
void StoreVertex(ElementBuffer& e, std::size_t i, DesignPoint p) {
    e.SetInt32(DGN_WORD_VERTICES + kWordsPerVertex * i, p.x);
    e.SetInt32(DGN_WORD_VERTICES + kWordsPerVertex * i + 2, p.y);
    ExtendRange(e, p.x, p.y);
}

void StoreFillLinkage(ElementBuffer& e, std::size_t word, const DrawingState& state) {
    for (std::size_t i = 0; i < kFillLinkageWords; ++i)
        e.SetWord(word + i, kFillLinkage[i]);
    // FillColor gives the line colour while no fill colour is set; only its low 8 bits are stored.
    e.SetWord(word + kFillLinkageColorWord, static_cast<std::uint16_t>(state.FillColor() & 0xFF));
}

// The range, level and symbology every element takes; components carry the complex bit.
HRESULT Finish(OutputStream& out, ElementBuffer& e, const DrawingState& state, bool component) {
    // Body, properties and linkage must be in place by now, as the element is written out at the
    // end of this function.
    FinishElementHeader(e, state);
    SetSymbology(e, state);
    if (component) e.SetWord(0, static_cast<std::uint16_t>(e.Word(0) | DGN_COMPLEX_BIT));
    return out.Write(e.Bytes(), e.ByteCount());
}

std::uint16_t AreaProperties(AreaRole role) {
    return static_cast<std::uint16_t>((role.filled ? DGN_PROP_HAS_LINKAGES : 0) |
                                      (role.hole ? DGN_PROP_HOLE : 0));
}

// A value that fits 16 bits, held at 0xFFFF otherwise (the callers check their lengths).
std::uint16_t Word16(std::size_t v) {
    // The minimum is taken before the cast, so 70000 is held at 65535 and does not wrap to 4464.
    return static_cast<std::uint16_t>(std::min<std::size_t>(v, 0xFFFF));
}

std::int32_t Clamped32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

HRESULT WriteLine(OutputStream& out, const DrawingState& state, DesignPoint a, DesignPoint b) {
    ElementBuffer e;
    e.Start(DGN_TYPE_LINE, 24);
    // The end points may come in any order: (10, 5) to (2, 8) gives low (2, 5) and high (10, 8).
    // Start empties the range, so it is set after that call.
    e.range = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    FinishElementHeader(e, state);
    SetSymbology(e, state);
    e.SetInt32(DGN_WORD_BODY + 0, a.x);
    e.SetInt32(DGN_WORD_BODY + 2, a.y);
    e.SetInt32(DGN_WORD_BODY + 4, b.x);
    e.SetInt32(DGN_WORD_BODY + 6, b.y);
    return out.Write(e.Bytes(), e.ByteCount());
}

// Writes the n points from index first on, so a long chain can go out as several elements. n must
// be at least 1, or the range stays inverted, and at most kMaxLineStringPoints.
HRESULT WriteLineString(OutputStream& out, const DrawingState& state, const PointSource& points,
                        std::size_t first, std::size_t n, bool component) {
    ElementBuffer e;
    e.Start(DGN_TYPE_LINE_STRING, kLineStringBaseWords - DGN_HEADER_WORDS + kWordsPerVertex * n);
    e.SetWord(DGN_WORD_VERTEX_COUNT, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        StoreVertex(e, i, points.At(first + i));
    return Finish(out, e, state, component);
}

HRESULT WriteShape(OutputStream& out, const DrawingState& state, const PointSource& points,
                   std::size_t n, AreaRole role) {
    // The outline is closed by repeating point 0: 4 points make 5 vertices, and a fill linkage
    // starts right after the fifth. n must be at least 1, since point 0 is read in any case.
    const std::size_t vertices = n + 1;
    const std::size_t linkage = DGN_WORD_VERTICES + kWordsPerVertex * vertices;
    ElementBuffer e;
    e.Start(DGN_TYPE_SHAPE, linkage - DGN_HEADER_WORDS + (role.filled ? kFillLinkageWords : 0));
    // The index counts from the properties word, not from the start of the element. Without a fill
    // it stays 0.
    if (role.filled)
        e.SetWord(DGN_WORD_ATTR_INDEX, static_cast<std::uint16_t>(linkage - DGN_WORD_PROPERTIES));
    // Set before Finish, where SetSymbology adds its bits to this word and keeps these.
    e.SetWord(DGN_WORD_PROPERTIES, AreaProperties(role));
    e.SetWord(DGN_WORD_VERTEX_COUNT, static_cast<std::uint16_t>(vertices));
    for (std::size_t i = 0; i < n; ++i)
        StoreVertex(e, i, points.At(i));
    StoreVertex(e, n, points.At(0));
    if (role.filled) StoreFillLinkage(e, linkage, state);
    return Finish(out, e, state, role.component);
}

HRESULT WriteComplexShapeHeader(OutputStream& out, const DrawingState& state,
                                const ElementRange& extent, std::size_t componentWords,
                                std::size_t components, AreaRole role) {
    const std::size_t words = kComplexHeaderWords + (role.filled ? kFillLinkageWords : 0);
    ElementBuffer e;
    e.Start(DGN_TYPE_COMPLEX_SHAPE, words - DGN_HEADER_WORDS);
    // Assigned after Start, which would reset it. No vertices are stored here, so this extent is
    // the range that gets written.
    e.range = extent;
    // The attribute words count as a linkage of four words, the fill linkage follows them.
    e.SetWord(DGN_WORD_ATTR_INDEX,
              static_cast<std::uint16_t>(DGN_WORD_COMPLEX_ATTRIBUTES - DGN_WORD_PROPERTIES));
    e.SetWord(DGN_WORD_PROPERTIES, AreaProperties(role));
    // The length covers what follows the fixed words: the rest of this header, its fill linkage if
    // there is one, and all the components.
    e.SetWord(DGN_WORD_COMPLEX_LENGTH, Word16(words - DGN_CELL_FIXED_WORDS + componentWords));
    e.SetWord(DGN_WORD_COMPLEX_COMPONENTS, Word16(components));
    if (role.filled) StoreFillLinkage(e, kComplexHeaderWords, state);
    return Finish(out, e, state, role.component);
}

HRESULT WriteHoleCellHeader(OutputStream& out, const DrawingState& state,
                            const ElementRange& extent, std::size_t componentWords) {
    ElementBuffer e;
    e.Start(DGN_TYPE_CELL_HEADER, kCellHeaderWords - DGN_HEADER_WORDS);
    e.range = extent;
    e.SetWord(DGN_WORD_PROPERTIES, DGN_PROP_HOLE);
    e.SetWord(DGN_WORD_CELL_LENGTH,
              Word16(kCellHeaderWords - DGN_CELL_FIXED_WORDS + componentWords));
    e.SetWord(DGN_WORD_CELL_CLASSES, kCellPrimaryClass);
    // Levels count from 1 and bits from 0: level 20 gives 19, which is bit 3 of the second level
    // word. A masked level of 0 gives -1 and sets no bit.
    const int level = static_cast<int>(static_cast<unsigned>(state.level) & DGN_LEVEL_MASK) - 1;
    if (level >= 0)
        e.SetWord(DGN_WORD_CELL_LEVELS + static_cast<std::size_t>(level / 16),
                  static_cast<std::uint16_t>(1u << (level % 16)));
    // The origin is the middle of the extent, summed in 64 bits because two large 32-bit
    // coordinates can overflow. Halves are cut toward zero: 10 and 21 give 15.
    const std::int64_t originX = (std::int64_t{extent.xLow} + extent.xHigh) / 2;
    const std::int64_t originY = (std::int64_t{extent.yLow} + extent.yHigh) / 2;
    // The cell's own range is relative to that origin: for 10 and 21 it runs from -5 to 6.
    e.SetInt32(DGN_WORD_CELL_RANGE_2D + 0, Clamped32(extent.xLow - originX));
    e.SetInt32(DGN_WORD_CELL_RANGE_2D + 2, Clamped32(extent.yLow - originY));
    e.SetInt32(DGN_WORD_CELL_RANGE_2D + 4, Clamped32(extent.xHigh - originX));
    e.SetInt32(DGN_WORD_CELL_RANGE_2D + 6, Clamped32(extent.yHigh - originY));
    // These are the two diagonal entries of the 2 x 2 matrix; the entries between them keep the
    // zeros from Start.
    e.SetInt32(DGN_WORD_CELL_TRANSFORM_2D + 0, kCellUnitScale);
    e.SetInt32(DGN_WORD_CELL_TRANSFORM_2D + 6, kCellUnitScale);
    // The midpoint of two 32-bit values fits 32 bits again, so the cast loses nothing.
    e.SetInt32(DGN_WORD_CELL_ORIGIN_2D + 0, static_cast<std::int32_t>(originX));
    e.SetInt32(DGN_WORD_CELL_ORIGIN_2D + 2, static_cast<std::int32_t>(originY));
    // A cell header stands on no level of its own: its components' levels are its bits.
    DrawingState header = state;
    // Cleared in a copy, so the caller's state keeps its level for the elements that follow. The
    // level bits above were taken from the real level.
    header.level = 0;
    return Finish(out, e, header, false);
}

} // namespace vnexport

// The optional blocks and the string area of a dimension element. Blocks follow the point
// records, each stepped over by twice its length byte (a length of 0 does not move on); the
// string area follows the last of them. A block or text outside the element is absent.
#include <algorithm>
#include <cstring>

#include "dgn_parser.h"
#include "dimension_element.h"

namespace {

// Copies the first block of `type` among the element's blocks into out (`bytes` bytes
// from its first byte, whatever its length byte says): 1, or 0 when there is none or
// when the bytes to copy do not lie inside the element.
int FindBlock(const DgnElementView& e, unsigned type, std::uint8_t* out, std::size_t bytes) {
    const DgnDimensionView d(e);
    std::size_t at = d.FirstBlock();
    for (unsigned i = 0; i < d.BlockCount() && at < e.ByteCount(); ++i) {
        if (e.Byte(at + 1) == type) {
            if (!e.Has(at, bytes)) return 0;
            std::memcpy(out, e.Data() + at, bytes);
            return 1;
        }
        at += 2u * e.Byte(at);
    }
    return 0;
}

} // namespace

int CDgnParser::FindToleranceBlock(const DgnElementView& e, std::uint8_t out[32]) {
    return FindBlock(e, dimlayout::kBlockTolerance, out, dimlayout::kToleranceBlockBytes);
}

int CDgnParser::FindSymbolFontBlock(const DgnElementView& e, std::uint8_t out[4]) {
    return FindBlock(e, dimlayout::kBlockSymbolFont, out, dimlayout::kSymbolFontBlockBytes);
}

int CDgnParser::FindSymbolBlock(const DgnElementView& e, std::uint8_t out[8]) {
    return FindBlock(e, dimlayout::kBlockSymbol, out, dimlayout::kSymbolBlockBytes);
}

int CDgnParser::GetDimensionString(const DgnElementView& e, int offset, char* out, std::size_t size,
                                   std::size_t* length) {
    if (length != nullptr) *length = 0;
    if (size == 0) return 1;
    out[0] = '\0';
    const DgnDimensionView d(e);
    std::size_t at = d.FirstBlock();
    for (unsigned i = 0; i < d.BlockCount() && at < e.ByteCount(); ++i)
        at += 2u * e.Byte(at);
    if (offset < 0 || at >= e.ByteCount() || static_cast<std::size_t>(offset) >= e.ByteCount() - at)
        return 1; // no string area, or the text lies outside it
    // The text up to its NUL or the element's end; out keeps what fits.
    const std::uint8_t* text = e.Data() + at + offset;
    const std::size_t held = e.ByteCount() - at - static_cast<std::size_t>(offset);
    const std::size_t n =
        static_cast<std::size_t>(std::find(text, text + held, std::uint8_t{0}) - text);
    const std::size_t kept = std::min(n, size - 1);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    if (length != nullptr) *length = n;
    return 1;
}

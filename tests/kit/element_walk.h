// The element headers of a design, walked on its bytes directly (an independent walk, not
// the reader's): type, class, complex bit and size of each element up to the end word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dgntest {

struct WalkedElement {
    unsigned type;
    unsigned elementClass; // bits 0-3 of the properties word; 0 when the element has none
    bool complex;          // a component of a cell or a complex element
    bool deleted;
    std::size_t words;
};

inline std::vector<WalkedElement> WalkElements(const std::vector<std::uint8_t>& b) {
    std::vector<WalkedElement> out;
    std::size_t pos = 0;
    while (b.size() >= 4 && pos <= b.size() - 4) {
        const unsigned w0 = b[pos] | (b[pos + 1] << 8);
        const unsigned w1 = b[pos + 2] | (b[pos + 3] << 8);
        if (((w0 >> 8) & 0x7F) == 127 || w1 == 0) break;
        const std::size_t bytes = (w1 + 2) * 2u;
        if (bytes > b.size() - pos) break;
        const unsigned properties = bytes >= 34 ? (b[pos + 32] | (b[pos + 33] << 8)) : 0;
        out.push_back(
            {(w0 >> 8) & 0x7F, properties & 0xF, (w0 & 0x80) != 0, (w0 & 0x8000) != 0, w1 + 2u});
        pos += bytes;
    }
    return out;
}

} // namespace dgntest

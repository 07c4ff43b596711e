// The element buffer, the reader context's element reading (through its element reader),
// and the number decoders on element bytes.
#include <algorithm>
#include <cstring>

#include "dgn_parser.h"

DgnElementView DgnElementBuffer::Load(const std::uint8_t* element, unsigned declaredWords) {
    const unsigned held = std::min(declaredWords, DGN_MAX_ELEMENT_WORDS);
    // The source must hold `held` * 2 readable bytes and must not overlap this buffer.
    std::memcpy(bytes, element, held * 2u);
    // Clears only what a longer previous element left: 40 words loaded after 100 zero bytes 80 to
    // 199.
    if (usedWords > held) std::memset(bytes + held * 2, 0, (usedWords - held) * 2u);
    usedWords = held;
    return DgnElementView(bytes, held, declaredWords);
}

unsigned CDgnParser::ReadWords(DgnHandle file, unsigned count, std::uint8_t* destination) {
    return elements.ReadWords(file, count, destination);
}

// A result of 0 can be a zero word or the end of the file.
std::uint16_t CDgnParser::SkipWord(DgnHandle file) {
    return elements.SkipWord(file);
}

// Returns the element's full word count, which can exceed what the buffer keeps, or 0 where the
// design ends.
int CDgnParser::ReadElement(DgnHandle file, DgnElementBuffer& buffer) {
    return elements.ReadElement(file, buffer);
}

std::int32_t CDgnParser::GetInt32(const std::uint8_t* p) {
    return dgn::Int32HighFirst(p);
}
std::uint32_t CDgnParser::GetUInt32(const std::uint8_t* p) {
    return dgn::UInt32HighFirst(p);
}
std::int32_t CDgnParser::GetSignMagnitudeInt32(const std::uint8_t* p) {
    return dgn::SignMagnitude32(p);
}
double CDgnParser::VaxDToDouble(const std::uint8_t* p) {
    return dgn::VaxD(p);
}

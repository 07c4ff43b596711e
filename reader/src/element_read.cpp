// Reading one element from the file, and the number decoders on element bytes.
#include <algorithm>
#include <cstring>

#include "dgn_parser.h"

DgnElementView DgnElementBuffer::Load(const std::uint8_t* element, unsigned declaredWords) {
    const unsigned held = std::min(declaredWords, DGN_MAX_ELEMENT_WORDS);
    std::memcpy(bytes, element, held * 2u);
    if (usedWords > held) std::memset(bytes + held * 2, 0, (usedWords - held) * 2u);
    usedWords = held;
    return DgnElementView(bytes, held, declaredWords);
}

unsigned CDgnParser::ReadWords(DgnHandle file, unsigned count, std::uint8_t* destination) {
    const std::uint32_t wanted = count * 2u;
    const std::uint32_t got = std::min(callback->ReadFile(file, destination, wanted), wanted);
    bytesConsumed += got; // a callback never gets credit for more than was asked
    return got;
}

std::uint16_t CDgnParser::SkipWord(DgnHandle file) {
    std::uint8_t word[2] = {0, 0};
    if (ReadWords(file, 1, word) < 2) return 0;
    return dgn::Word(word);
}

int CDgnParser::ReadElement(DgnHandle file, DgnElementBuffer& buffer) {
    std::uint8_t* const bytes = buffer.bytes;
    const unsigned before = buffer.usedWords;
    int result = 0;
    unsigned held = 0;

    // A header cut short (0 to 3 bytes left) ends the design like a missing one.
    if (ReadWords(file, DGN_HEADER_WORDS, bytes) == 2 * DGN_HEADER_WORDS) {
        held = DGN_HEADER_WORDS;
        const DgnElementHeader header =
            DgnElementHeader::FromWords(dgn::Word(bytes), dgn::Word(bytes + 2));
        if (!header.EndsDesign()) {
            const unsigned total = header.TotalWords();
            const unsigned kept = std::min(total, DGN_MAX_ELEMENT_WORDS);
            const unsigned body = kept - DGN_HEADER_WORDS;
            const unsigned got = ReadWords(file, body, bytes + 2 * DGN_HEADER_WORDS);
            held = DGN_HEADER_WORDS + got / 2;
            // Pass over the words of an over-long element that the buffer cannot keep.
            const bool complete = got == body * 2 && SkipWords(file, total - kept);
            // A body cut short by the end of the file is dropped: the design ends there.
            if (complete) result = static_cast<int>(total);
        }
    }

    // Whatever this call did not fill is zero, up to what earlier elements used.
    const unsigned valid = result > 0 ? std::min<unsigned>(result, DGN_MAX_ELEMENT_WORDS) : 0;
    const unsigned written = std::max(held, valid);
    if (before > valid) std::memset(bytes + valid * 2, 0, (before - valid) * 2u);
    if (written > valid) std::memset(bytes + valid * 2, 0, (written - valid) * 2u);
    buffer.usedWords = valid;
    return result;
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

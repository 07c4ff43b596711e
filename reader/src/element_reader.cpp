// Reading elements, and the bodies behind them, from a design file.
#include "element_reader.h"

#include <algorithm>
#include <cstring>

#include "dgn/dgn_element.h"
#include "dgn_numbers.h"
#include "dgn_parser.h"

namespace {

// The bytes of the leading elements that carry the complex bit: a definition's components,
// which the first element without it (or one the bytes cut short) ends.
std::size_t ComponentBytes(const std::uint8_t* bytes, std::size_t size) {
    DgnElementWalk walk(bytes, size);
    std::size_t offset = 0;
    std::size_t end = 0;
    DgnElementHeader header{};
    while (walk.Next(&offset, &header) && header.complex)
        end = walk.Position();
    return end;
}

} // namespace

unsigned DgnElementReader::ReadWords(DgnHandle file, unsigned count, std::uint8_t* destination) {
    const std::uint32_t wanted = count * 2u;
    const std::uint32_t got = std::min(callback_->ReadFile(file, destination, wanted), wanted);
    bytesConsumed_ += got; // a callback never gets credit for more than was asked
    return got;
}

std::uint16_t DgnElementReader::SkipWord(DgnHandle file) {
    std::uint8_t word[2] = {0, 0};
    if (ReadWords(file, 1, word) < 2) return 0;
    return dgn::Word(word);
}

void DgnElementReader::PassRequestedBody() {
    const PendingSkip skip = pending_;
    pending_ = {};
    if (skip.cellWords > 0) SkipCellComponents(skip.file, skip.cellWords);
    if (skip.bytes > 0) {
        callback_->SeekFile(skip.file, static_cast<std::int32_t>(skip.bytes), DGN_SEEK_CUR);
        if (skip.counted) bytesConsumed_ += skip.bytes;
    }
}

int DgnElementReader::ReadElement(DgnHandle file, DgnElementBuffer& buffer) {
    if (pending_.cellWords > 0 || pending_.bytes > 0) PassRequestedBody();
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

bool DgnElementReader::SkipWords(DgnHandle file, long long count) {
    // Read in runs of a buffer's worth, not word by word: an element's tail can hold up to
    // 61,441 words.
    constexpr unsigned kRunWords = 2048;
    std::uint8_t run[2 * kRunWords];
    while (count > 0) {
        const unsigned n = count < kRunWords ? static_cast<unsigned>(count) : kRunWords;
        if (ReadWords(file, n, run) < 2 * n) return false; // the file has ended
        count -= n;
    }
    return true;
}

void DgnElementReader::SkipCellComponents(DgnHandle file, long long words) {
    while (words > 0) {
        std::uint8_t head[2 * DGN_HEADER_WORDS];
        if (ReadWords(file, DGN_HEADER_WORDS, head) < sizeof head) return; // the file has ended
        const DgnElementHeader header =
            DgnElementHeader::FromWords(dgn::Word(head), dgn::Word(head + 2));
        if (header.EndsDesign() || !header.complex) {
            // Not a component: the read meets it as an element of its own.
            GiveBack(file, sizeof head);
            return;
        }
        // A component that runs past the cell's words ends the skip at the cell's end.
        const long long total = std::min<long long>(header.TotalWords(), words);
        if (!SkipWords(file, total - DGN_HEADER_WORDS)) return;
        words -= total;
    }
}

DgnCellBody DgnElementReader::ReadCellBody(DgnHandle file, std::uint32_t bytes,
                                           std::uint8_t* room) {
    DgnCellBody body;
    body.bytes = room;
    const unsigned got = ReadWords(file, bytes / 2, room);
    body.read = got;
    GiveBack(file, got); // read ahead: the handler says what it takes
    // Whatever its length claims, the body ends at the first element that is no
    // component: the file goes back to it, and the read meets it as an element.
    const auto kept = static_cast<std::uint32_t>(ComponentBytes(room, got));
    const bool endOfDesign = kept + 2 <= got && dgn::Word(room + kept) == 0xFFFF;
    const bool noComponent =
        endOfDesign || (kept + 2 * DGN_HEADER_WORDS <= got && !(room[kept] & DGN_COMPLEX_BIT));
    if (got < bytes && !noComponent) {
        body.cutShort = true;
        return body;
    }
    body.size = kept < bytes ? kept : bytes;
    return body;
}

void DgnElementReader::GiveBack(DgnHandle file, std::uint32_t bytes) {
    callback_->SeekFile(file, -static_cast<std::int32_t>(bytes), DGN_SEEK_CUR);
    bytesConsumed_ -= bytes;
}

std::uint32_t DgnElementReader::ReadHead(DgnHandle file, std::uint8_t* out, std::uint32_t bytes) {
    return std::min(callback_->ReadFile(file, out, bytes), bytes);
}

void DgnElementReader::Rewind(DgnHandle file) {
    callback_->SeekFile(file, 0, DGN_SEEK_SET);
}

std::uint32_t DgnElementReader::Position(DgnHandle file) {
    return callback_->TellFile(file);
}

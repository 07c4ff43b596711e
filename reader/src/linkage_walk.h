// The walk over an element's user-data linkages. The area starts at word 16 + the
// attribute index (word 15) and a linkage is looked at only while its offset is below the
// words to follow; every linkage the walk yields lies whole inside the words the element
// buffer really holds, so its header and user ID can be read without further checks.
#pragma once

#include <cstdint>

#include "element_view.h"

// User IDs of the linkages the reader uses.
constexpr std::uint16_t DGN_USER_ID_FILL_COLOR = 0x0041;
constexpr std::uint16_t DGN_USER_ID_PATTERN = 0x7D28;
constexpr std::uint16_t DGN_USER_ID_ASSOC = 0x7D2F;

struct DgnLinkage {
    unsigned offset; // word offset from the start of the element
    unsigned length; // words
    std::uint16_t header;
    std::uint16_t userId;
};

class DgnLinkageWalk {
public:
    explicit DgnLinkageWalk(const DgnElementView& e) : e_(e) {
        const auto index = static_cast<std::int16_t>(e.Word(DGN_WORD_ATTR_INDEX));
        const unsigned wordsToFollow = e.Word(1);
        const unsigned total = wordsToFollow + 2;
        end_ = total < e.WordCount() ? total : static_cast<unsigned>(e.WordCount());
        limit_ = wordsToFollow;
        // A negative index points into the element header: there is no linkage area.
        if (index < 0)
            ended_ = true;
        else
            next_ = DGN_WORD_PROPERTIES + static_cast<unsigned>(index);
    }

    // The next linkage, or false once the walk has ended: at the words-to-follow bound,
    // at the end of the held words, or at a linkage that would run past them.
    bool Next(DgnLinkage* out) {
        if (ended_ || next_ >= limit_ || next_ >= end_ || end_ - next_ < 2) return Stop();
        const std::uint16_t header = e_.Word(next_);
        const unsigned length = (header == 0 || header == 0x8000) ? 4u : (header & 0xFFu) + 1u;
        if (length > end_ - next_) return Stop();
        *out = DgnLinkage{next_, length, header, e_.Word(next_ + 1)};
        next_ += length;
        return true;
    }

    // True when `words` words from word offset `offset` lie inside the held element.
    bool Holds(unsigned offset, unsigned words) const {
        return offset <= end_ && words <= end_ - offset;
    }

private:
    bool Stop() {
        ended_ = true;
        return false;
    }

    const DgnElementView& e_;
    unsigned next_ = 0;
    unsigned limit_ = 0;
    unsigned end_ = 0;
    bool ended_ = false;
};

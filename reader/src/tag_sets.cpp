// Tag-set definitions (type 66 level 24): the set's number and name and up to 20 tag
// definitions, read from a packed run of NUL-terminated texts and little-endian fields
// that must end inside the element.
#include <cstdio>
#include <cstring>

#include "dgn_parser.h"
#include "dgn_text.h"
#include "linkage_walk.h"

namespace {

constexpr std::int16_t kTagSetSubType = 0x0F81;
constexpr std::size_t kPackedStart = 48;

// A cursor over the packed fields. Once a field runs past the element's end the cursor
// fails and stays failed.
class PackedCursor {
public:
    PackedCursor(const DgnElementView& e, std::size_t at) : e_(e), at_(at) {}
    bool Ok() const { return ok_; }

    // A text, of which at most size - 1 characters are kept (the rest is read past).
    void Text(char* out, std::size_t size) {
        std::size_t n = 0;
        while (ok_ && at_ < e_.ByteCount() && e_.Byte(at_) != 0) {
            if (n + 1 < size) out[n++] = static_cast<char>(e_.Byte(at_));
            ++at_;
        }
        if (size > 0) out[n] = '\0';
        if (at_ >= e_.ByteCount())
            ok_ = false; // no NUL before the end
        else
            ++at_;
    }
    void SkipText() {
        char none[1];
        Text(none, sizeof none);
    }
    std::uint16_t Word() { return Take(2) ? e_.WordAt(at_ - 2) : 0; }
    std::int32_t Int32LE() { return Take(4) ? e_.Int32LEAt(at_ - 4) : 0; }
    double DFloat() { return Take(8) ? e_.DoubleAt(at_ - 8) : 0.0; }

private:
    bool Take(std::size_t n) {
        if (!ok_ || !e_.Has(at_, n)) return ok_ = false;
        at_ += n;
        return true;
    }

    const DgnElementView& e_;
    std::size_t at_;
    bool ok_ = true;
};

// One tag definition; false when the element ends inside it.
bool ReadTag(PackedCursor& c, DgnTagDef& tag) {
    c.Text(tag.tagName, sizeof tag.tagName);
    tag.tagNumber = c.Word();
    c.Text(tag.prompt, sizeof tag.prompt);
    tag.valueType = c.Word();
    c.SkipText();
    c.Word();
    c.Word();
    switch (tag.valueType) {
    case 1:
        c.Text(tag.defaultText, sizeof tag.defaultText);
        break;
    case 2: {
        const auto v = static_cast<std::int16_t>(c.Word());
        std::snprintf(tag.defaultText, sizeof tag.defaultText, "%d", v);
        break;
    }
    case 3: {
        const std::int32_t v = c.Int32LE();
        std::snprintf(tag.defaultText, sizeof tag.defaultText, "%d", static_cast<int>(v));
        break;
    }
    case 4:
        FormatFixed(c.DFloat(), 6, tag.defaultText, sizeof tag.defaultText);
        break;
    default:
        break; // no default follows
    }
    return c.Ok();
}

} // namespace

int CDgnParser::ReadTagSetDefinition(CDgnScaleContext&, const DgnElementView& e) {
    if (tagSetCount >= DGN_MAX_TAG_SETS - 1) return 1;
    if (!e.Has(kPackedStart, 0) || e.Int16At(38) != kTagSetSubType) return 1;

    // The sets take 7 KB each: they are made as definitions arrive, not with the parser.
    if (tagSets.size() <= static_cast<std::size_t>(tagSetCount)) tagSets.emplace_back();
    DgnTagSet& set = tagSets[static_cast<std::size_t>(tagSetCount)];
    set = DgnTagSet{};
    set.setNumber = 0xFFFF;
    DgnLinkageWalk walk(e);
    DgnLinkage first;
    if (walk.Next(&first) && first.header == 0x1003 && first.userId == DGN_USER_ID_ASSOC)
        set.setNumber = e.Word(first.offset + 2);

    PackedCursor c(e, kPackedStart);
    c.Text(set.setName, sizeof set.setName);
    c.SkipText();
    if (!c.Ok()) {
        set = DgnTagSet{};
        return 1;
    }
    const int declared = e.Int16At(44);
    int kept = 0;
    while (kept < declared && kept < DGN_MAX_TAGS_PER_SET) {
        if (!ReadTag(c, set.tags[kept])) {
            set.tags[kept] = DgnTagDef{};
            break;
        }
        ++kept;
    }
    set.tagCount = kept;
    ++tagSetCount;
    return 0;
}

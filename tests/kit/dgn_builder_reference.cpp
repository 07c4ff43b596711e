// The maker of reference attachment elements, laid out at the byte offsets the reader
// decodes.
#include <stdexcept>

#include "dgn_builder.h"

namespace dgntest {

namespace {

constexpr size_t kBodyStart = 36;
constexpr size_t kFileField = 38;
constexpr size_t kFileFieldEnd = 106;
constexpr size_t kNameField = 318;
constexpr size_t kNameFieldEnd = 360;
constexpr size_t kClipPoints = 494;

// The element's bytes from byte 36 on, written at their offsets from the element's start.
class Body {
public:
    // The size counts from the element's start, so 510 gives 474 bytes. The zero fill supplies the
    // NUL after a text and the value of a field left unwritten.
    explicit Body(size_t size) : bytes_(size - kBodyStart, 0) {}
    void Bytes(size_t at, const std::string& text) {
        Grow(at + text.size());
        for (size_t i = 0; i < text.size(); ++i)
            bytes_[at - kBodyStart + i] = static_cast<uint8_t>(text[i]);
    }
    template <size_t N> void Words(size_t at, const std::array<uint16_t, N>& words) {
        for (size_t i = 0; i < N; ++i)
            Word(at + 2 * i, words[i]);
    }
    void Word(size_t at, uint16_t w) {
        Grow(at + 2);
        bytes_[at - kBodyStart] = static_cast<uint8_t>(w & 0xFF);
        bytes_[at - kBodyStart + 1] = static_cast<uint8_t>(w >> 8);
    }
    // Int32Words puts the high word first and Word stores the low byte first, so 10 becomes the
    // bytes 0, 0, 10, 0.
    void Int32(size_t at, int32_t v) { Words(at, Int32Words(v)); }
    void DFloat(size_t at, double v) { Words(at, DFloatWords(v)); }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    // Takes the end of a write, counted from the element's start. The body only gets longer, so a
    // write inside it keeps the bytes behind.
    void Grow(size_t end) {
        if (end - kBodyStart > bytes_.size()) bytes_.resize(end - kBodyStart, 0);
    }
    std::vector<uint8_t> bytes_;
};

} // namespace

Element ReferenceAttachment(const ReferenceSpec& spec) {
    // The field has 42 bytes and one must stay zero as the NUL, so 41 characters is the limit.
    if (spec.name.size() >= kNameFieldEnd - kNameField)
        throw std::invalid_argument("attachment name too long for its field");
    // 63 words from byte 362 end at byte 488, where clipHalfDepth starts.
    if (spec.levelSymbology.size() > 63)
        throw std::invalid_argument("more than 63 level symbology words");
    Body body(kClipPoints + 8 * spec.clip.size());
    // 68 characters still fit, filling bytes 38-105 with no NUL.
    const bool longFile = kFileField + spec.file.size() > kFileFieldEnd;
    // A set fileLength replaces the stored count without changing the characters written.
    body.Word(36, static_cast<uint16_t>(
                      spec.fileLength.value_or(static_cast<int16_t>(spec.file.size()))));
    if (!longFile) body.Bytes(kFileField, spec.file);
    body.Word(106, static_cast<uint16_t>(spec.stateFlag));
    body.Words(124, spec.levels);
    body.Int32(188, spec.origin.x);
    body.Int32(192, spec.origin.y);
    body.Int32(196, spec.origin.z);
    if (spec.master3D) {
        for (size_t i = 0; i < 9; ++i)
            body.DFloat(200 + 8 * i, spec.rotation[i]);
    } else {
        // A 2-D master packs m0, m1, m3 and m4 into bytes 200-231 and leaves bytes 232-271 zero.
        const size_t slots[4] = {0, 1, 3, 4};
        for (size_t i = 0; i < 4; ++i)
            body.DFloat(200 + 8 * i, spec.rotation[slots[i]]);
    }
    body.DFloat(272, spec.scale);
    body.Int32(280, spec.offset.x);
    body.Int32(284, spec.offset.y);
    body.Int32(288, spec.offset.z);
    body.Bytes(kNameField, spec.name);
    body.Word(360, spec.symbologyMask);
    for (size_t i = 0; i < spec.levelSymbology.size(); ++i)
        body.Word(362 + 2 * i, spec.levelSymbology[i]);
    body.Int32(488, spec.clipHalfDepth);
    // The override changes only the stored count; the loop below still writes each point in
    // spec.clip.
    body.Word(492, static_cast<uint16_t>(
                       spec.clipCount.value_or(static_cast<int16_t>(spec.clip.size()))));
    for (size_t j = 0; j < spec.clip.size(); ++j) {
        body.Int32(kClipPoints + 8 * j, spec.clip[j].x);
        body.Int32(kClipPoints + 8 * j + 4, spec.clip[j].y);
    }
    // A long file name goes in last so that it wins over the fields it covers: 300 characters
    // reach byte 337, past the start of the name at 318.
    if (longFile) body.Bytes(kFileField, spec.file);

    Element e(spec.application ? 66 : 5);
    e.Level(spec.application ? 5 : 9);
    e.Raw(body.Data());
    return e;
}

} // namespace dgntest

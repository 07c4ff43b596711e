// Tag values (type 37): a named value attached to another element by its association ID.
// Each visible tag is reported to the callback under the name its tag-set definition
// gives, and drawn as text beside the tagged element's first key point.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dgn_parser.h"
#include "dgn_text.h"
#include "geometry.h"

namespace {

// Byte offsets of the fields; the 32-bit values are plain little-endian.
constexpr std::size_t kFlagsWord = 21;
constexpr std::uint16_t kHidden = 0x0004;
constexpr std::size_t kTaggedId = 44;
constexpr std::size_t kOffset = 56; // x, y, and z at 64 in 3-D
constexpr std::size_t kSetNumber = 68;
constexpr std::size_t kTagNumber = 72;
constexpr std::size_t kValueType = 74;
constexpr std::size_t kCharWidth = 108;
constexpr std::size_t kCharHeight = 112;
constexpr std::size_t kRotation = 116; // 2-D: an angle; 3-D: a quaternion w, x, y, z
constexpr std::size_t kFont = 144;
constexpr std::size_t kJustification = 145;
constexpr std::size_t kValue = 154;

// Value types.
constexpr std::uint16_t kText = 1;
constexpr std::uint16_t kInt16 = 2;
constexpr std::uint16_t kInt32 = 3;
constexpr std::uint16_t kDouble = 4;

// Character sizes are scaled by the format's single-precision factor.
const double kSizeFactor = static_cast<double>(0.006f);

// Room for the longest text an element can hold after the value's offset.
constexpr std::size_t kValueChars = DGN_ELEMENT_BUFFER_BYTES - kValue + 1;

// The value as text: the element's text up to its NUL or the element's end, or the number
// formatted. False for a value type outside 1-4.
bool MakeValueText(const DgnElementView& e, char* out, std::size_t size) {
    switch (e.WordAt(kValueType)) {
    case kText: {
        std::size_t n = 0;
        for (std::size_t at = kValue; n + 1 < size && at < e.ByteCount() && e.Byte(at) != 0; ++at)
            out[n++] = static_cast<char>(e.Byte(at));
        out[n] = '\0';
        return true;
    }
    case kInt16:
        std::snprintf(out, size, "%u", static_cast<unsigned>(e.WordAt(kValue)));
        return true;
    case kInt32:
        std::snprintf(out, size, "%d", static_cast<int>(e.Int32LEAt(kValue)));
        return true;
    case kDouble:
        FormatFixed(e.DoubleAt(kValue), 4, out, size);
        TrimNumberText(out);
        return true;
    default:
        return false;
    }
}

// How a justification code moves the text from its origin before rotation: none, half or
// all of the text's length to the left, and none, half or all of its height down. Codes
// not listed leave the origin where it is.
struct Justification {
    unsigned code;
    int lengthParts; // halves of the length to the left: 0, 1 or 2
    int heightParts; // halves of the height down
};
constexpr Justification kJustifications[] = {{0, 0, 2}, {1, 0, 1},  {6, 1, 2},  {7, 1, 1},
                                             {8, 1, 0}, {12, 2, 2}, {13, 2, 1}, {14, 2, 0}};

void JustificationOffset(unsigned code, long long length, double height, double v[3]) {
    // Half the length in integer division, toward zero; half the height exactly.
    const long long lengthParts[3] = {0, length / 2, length};
    v[0] = v[1] = v[2] = 0.0;
    for (const Justification& j : kJustifications) {
        if (j.code != code) continue;
        v[0] = -static_cast<double>(lengthParts[j.lengthParts]);
        v[1] = -height * j.heightParts / 2;
    }
}

// A character size field rounded to whole design units.
double CharacterSize(const DgnElementView& e, std::size_t at) {
    return static_cast<double>(dgn::ToDesignUnits(e.Int32LEAt(at) * kSizeFactor + 0.5));
}

} // namespace

int CDgnParser::DecodeTag2D(CDgnScaleContext& sc, const DgnElementView& e) {
    return DecodeTag(sc, e, false);
}

int CDgnParser::DecodeTag3D(CDgnScaleContext& sc, const DgnElementView& e) {
    return DecodeTag(sc, e, true);
}

int CDgnParser::DecodeTag(CDgnScaleContext& sc, const DgnElementView& e, bool in3D) {
    if (e.Word(kFlagsWord) & kHidden) return 0;
    char value[kValueChars];
    if (!MakeValueText(e, value, sizeof value)) return 0;
    ReportTagValue(sc, e, value);

    std::uint32_t keyCount = 0;
    const std::int32_t* key = nullptr;
    const auto id = static_cast<std::uint32_t>(e.Int32LEAt(kTaggedId));
    if (!FindAssocRecord(id, &keyCount, &key, nullptr) || keyCount == 0) return 0;

    double m[9];
    MatrixIdentity3(m);
    if (in3D) {
        const std::int32_t q[4] = {e.Int32LEAt(kRotation), e.Int32LEAt(kRotation + 4),
                                   e.Int32LEAt(kRotation + 8), e.Int32LEAt(kRotation + 12)};
        QuaternionToMatrix(q, m);
    } else if (const double r = dgn::AngleUnitsToRadians(e.Int32LEAt(kRotation)); r != 0.0) {
        m[0] = std::cos(-r);
        m[1] = std::sin(-r);
        m[3] = -std::sin(-r);
        m[4] = std::cos(-r);
    }

    const double height = CharacterSize(e, kCharHeight);
    const double width = CharacterSize(e, kCharWidth);
    const auto length = static_cast<long long>(std::trunc(std::strlen(value) * width));
    double v[3];
    JustificationOffset(e.Byte(kJustification), length, height, v);
    MatrixTransform3(m, v);

    // The tagged point and the tag's offset are added as integers, in 64 bits.
    double origin[3] = {
        static_cast<double>(static_cast<long long>(key[0]) + e.Int32LEAt(kOffset)) + v[0],
        static_cast<double>(static_cast<long long>(key[1]) + e.Int32LEAt(kOffset + 4)) + v[1], 0.0};
    if (in3D)
        origin[2] =
            static_cast<double>(static_cast<long long>(key[2]) + e.Int32LEAt(kOffset + 8)) + v[2];

    SetFillColor(sc, (e.Symbology() >> 8) & 0xFFu, e.Level());
    DrawStrokeText(sc, origin, m, width, height, e.Byte(kFont), value);
    return 0;
}

// The element's own value under the name of its tag definition; the definition's default
// only when the element's value is empty. Without a definition the name is "tag".
void CDgnParser::ReportTagValue(CDgnScaleContext& sc, const DgnElementView& e, const char* value) {
    const char* name = "tag";
    const char* reported = value;
    const auto setNumber = static_cast<std::uint32_t>(e.Int32LEAt(kSetNumber));
    const std::uint16_t tagNumber = e.WordAt(kTagNumber);
    for (int s = 0; s < tagSetCount; ++s) {
        const DgnTagSet& set = tagSets[static_cast<std::size_t>(s)];
        if (set.setNumber != setNumber) continue;
        for (int t = 0; t < set.tagCount; ++t) {
            const DgnTagDef& tag = set.tags[t];
            if (tag.tagNumber != tagNumber) continue;
            name = tag.tagName;
            if (*value == '\0') reported = tag.defaultText;
            break;
        }
        break; // only the first set of the number
    }
    if (*reported != '\0') callback->AddTagValue(sc.block, name, reported);
}

// Number encoders, linkage words, the element builder and the design builder.
#include "dgn_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dgntest {

namespace {

// The high word comes first, but AppendWord later stores each word low byte first, so 0x00012345
// becomes the words 0x0001, 0x2345 and the bytes 01 00 45 23.
Words2 Split(uint32_t value) {
    return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFF)};
}

// Codes run from 0 to 39, so three of them in base 40 reach at most 63,999 and fit one 16-bit
// word. Lower-case letters throw.
uint16_t Rad50Code(char c) {
    if (c == ' ') return 0;
    if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(c - 'A' + 1);
    if (c == '$') return 27;
    if (c == '.') return 28;
    if (c == '_') return 29;
    if (c >= '0' && c <= '9') return static_cast<uint16_t>(c - '0' + 30);
    throw std::invalid_argument(std::string("Radix-50 cannot hold '") + c + "'");
}

void AppendWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

// `index` counts words, not bytes. There is no bounds check here: the buffer must already hold the
// word, which is why Element::ToBytes lays out the whole element before it fills in the header.
void PutWord(std::vector<uint8_t>& out, size_t index, uint16_t w) {
    out[2 * index] = static_cast<uint8_t>(w & 0xFF);
    out[2 * index + 1] = static_cast<uint8_t>(w >> 8);
}

void Require(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

} // namespace

Words2 Int32Words(int32_t value) {
    return Split(static_cast<uint32_t>(value));
}

Words2 UInt32Words(uint32_t value) {
    return Split(value);
}

Words2 AngleWords(int32_t units) {
    // Widened to 64 bits because negating INT32_MIN in 32 bits would overflow. The sign then goes
    // into the top bit: -1 gives 0x8000, 0x0001, not the two's complement 0xFFFF, 0xFFFF.
    const int64_t v = units;
    const uint32_t magnitude = static_cast<uint32_t>(std::min<int64_t>(v < 0 ? -v : v, 0x7FFFFFFF));
    return Split(v < 0 ? (magnitude | 0x80000000u) : magnitude);
}

Words2 AngleWordsDegrees(double degrees) {
    Require(!std::isnan(degrees), "angle is NaN");
    const double units = std::round(degrees * 360000.0);
    // Clamped while still a double, since converting an out-of-range double to int32_t is
    // undefined. Infinities end at the limits too; 90 degrees gives 32,400,000 units.
    const double clamped = std::fmax(-2147483647.0, std::fmin(2147483647.0, units));
    return AngleWords(static_cast<int32_t>(clamped));
}

Words4 DFloatWords(double value) {
    Require(!std::isnan(value), "D-float cannot hold NaN");
    if (value == 0.0) return {0, 0, 0, 0};
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    const double magnitude = std::fabs(value);
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    // Infinity is tested on its own because frexp leaves its exponent unspecified. An exponent of
    // 128 would make the biased field 256, which spills out of its 8 bits into the sign bit.
    if (std::isinf(magnitude) || exponent > 127)
        return {static_cast<uint16_t>(sign | 0x7FFF), 0xFFFF, 0xFFFF, 0xFFFF};
    // At -128 the biased exponent would be 0, the field that zero itself uses, so such values
    // become zero and lose their sign.
    if (exponent < -127) return {0, 0, 0, 0};
    // fraction lies in [0.5, 1) and has at most 53 significant bits, so this is exact.
    const uint64_t bits = static_cast<uint64_t>(std::ldexp(fraction, 56));
    const uint64_t rest = bits & ((uint64_t{1} << 55) - 1); // drop the hidden bit
    // Sign in bit 15, exponent plus 128 in bits 7-14, then the top 7 fraction bits. For 10.0,
    // frexp gives 0.625 and 4: the exponent field is 132 (0x4200), the remaining fraction adds
    // 0x20, and the first word is 0x4220 with the other three zero.
    return {static_cast<uint16_t>(sign | ((exponent + 128) << 7) | (rest >> 48)),
            static_cast<uint16_t>((rest >> 32) & 0xFFFF),
            static_cast<uint16_t>((rest >> 16) & 0xFFFF), static_cast<uint16_t>(rest & 0xFFFF)};
}

Words2 Int32LEWords(uint32_t value) {
    return {static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16)};
}

std::vector<uint16_t> Rad50Words(const std::string& text, size_t wordCount) {
    // Rounds up to whole words: 4 characters take 2 words, and an empty text without a word count
    // takes none.
    const size_t words = wordCount ? wordCount : (text.size() + 2) / 3;
    if (text.size() > 3 * words) throw std::invalid_argument("Radix-50 text longer than its words");
    std::vector<uint16_t> out;
    for (size_t i = 0; i < words; ++i) {
        uint16_t w = 0;
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = 3 * i + k;
            // The first character is the most significant: "AB1" gives (1 * 40 + 2) * 40 + 31 =
            // 1711. Positions past the text count as blanks, code 0.
            w = static_cast<uint16_t>(w * 40 + (at < text.size() ? Rad50Code(text[at]) : 0));
        }
        out.push_back(w);
    }
    return out;
}

std::vector<uint16_t> FillColorLinkage(uint16_t colorIndex) {
    return {0x1007, 0x0041, 0x0802, 0x0001, colorIndex, 0, 0, 0};
}

std::vector<uint16_t> HatchLinkage(uint16_t subId, double spacing1, double angle1, double spacing2,
                                   double angle2) {
    std::vector<double> values;
    // These sub-IDs carry a single spacing and angle, so the second pair of arguments is ignored.
    if (subId == 0x1B83 || subId == 0x1B81 || subId == 0x1F83 || subId == 0x0F83)
        values = {spacing1, angle1};
    else if (subId == 0x1B8D)
        values = {spacing1, spacing2, angle1, angle2};
    else
        values = {spacing1, angle1, spacing2, angle2};
    const auto length = static_cast<uint16_t>(4 + 4 * values.size());
    // The low bits of the first word count the words after it: two values make 12 words and
    // 0x100B, four make 20 words and 0x1013.
    std::vector<uint16_t> out{static_cast<uint16_t>(0x1000 | (length - 1)), 0x7D28, subId, 0x4000};
    for (double v : values)
        for (uint16_t w : DFloatWords(v))
            out.push_back(w);
    return out;
}

std::vector<uint16_t> AssocIdLinkage(uint32_t id) {
    const Words2 le = Int32LEWords(id);
    return {0x1003, 0x7D2F, le[0], le[1]};
}

// ---- Element ----

Element::Element(int type, bool graphic) : type_(type), graphic_(graphic) {
    // The type has 7 bits of word 0, just below the deleted bit; a larger value would set that
    // bit.
    Require(type >= 0 && type <= 127, "element type outside 0-127");
}

Element& Element::Level(int level) {
    Require(level >= 0 && level <= 63, "level outside 0-63");
    level_ = level;
    return *this;
}

Element& Element::Complex(bool on) {
    complex_ = on;
    return *this;
}

Element& Element::Deleted(bool on) {
    deleted_ = on;
    return *this;
}

Element& Element::Bit6(bool on) {
    bit6_ = on;
    return *this;
}

Element& Element::WordsToFollow(uint16_t value) {
    // Changes only the number written in word 1. The element keeps its real size, and ToBytes
    // skips its length check.
    wordsToFollow_ = value;
    return *this;
}

void Element::RequireGraphic() const {
    Require(graphic_, "element has no graphic header");
}

Element& Element::Range(const std::array<uint32_t, 6>& lowXyzHighXyz) {
    RequireGraphic();
    range_ = lowXyzHighXyz;
    return *this;
}

Element& Element::GraphicGroup(uint16_t group) {
    RequireGraphic();
    graphicGroup_ = group;
    return *this;
}

Element& Element::AttributeIndex(int16_t index) {
    RequireGraphic();
    attributeIndex_ = index;
    return *this;
}

Element& Element::Class(int cls) {
    RequireGraphic();
    Require(cls >= 0 && cls <= 15, "class outside 0-15");
    class_ = cls;
    return *this;
}

Element& Element::Hole(bool on) {
    RequireGraphic();
    hole_ = on;
    return *this;
}

Element& Element::LinkageBit(bool on) {
    RequireGraphic();
    linkageBit_ = on;
    return *this;
}

Element& Element::PropertyBits(uint16_t bits) {
    RequireGraphic();
    // Bits accumulate over calls and cannot be cleared again, unlike the other header setters,
    // which replace the earlier value.
    propertyBits_ = static_cast<uint16_t>(propertyBits_ | bits);
    return *this;
}

Element& Element::Symbology(int color, int weight, int style) {
    RequireGraphic();
    Require(color >= 0 && color <= 255 && weight >= 0 && weight <= 31 && style >= 0 && style <= 7,
            "symbology outside colour 0-255, weight 0-31, style 0-7");
    // Colour is the high byte, weight bits 3-7 and style bits 0-2: colour 3, weight 2, style 1
    // gives 0x0311.
    symbology_ = static_cast<uint16_t>(color << 8 | weight << 3 | style);
    return *this;
}

Element& Element::Word(uint16_t value) {
    // Appended at the current end of the body with no alignment, so after an odd number of bytes
    // the word straddles two file words.
    AppendWord(body_, value);
    return *this;
}

Element& Element::Words(const std::vector<uint16_t>& values) {
    for (uint16_t w : values)
        Word(w);
    return *this;
}

Element& Element::Int32(int32_t value) {
    for (uint16_t w : Int32Words(value))
        Word(w);
    return *this;
}

Element& Element::UInt32(uint32_t value) {
    for (uint16_t w : UInt32Words(value))
        Word(w);
    return *this;
}

Element& Element::Angle(int32_t units) {
    for (uint16_t w : AngleWords(units))
        Word(w);
    return *this;
}

Element& Element::AngleDegrees(double degrees) {
    for (uint16_t w : AngleWordsDegrees(degrees))
        Word(w);
    return *this;
}

Element& Element::DFloat(double value) {
    for (uint16_t w : DFloatWords(value))
        Word(w);
    return *this;
}

Element& Element::Int32LE(uint32_t value) {
    for (uint16_t w : Int32LEWords(value))
        Word(w);
    return *this;
}

Element& Element::Rad50(const std::string& text, size_t wordCount) {
    return Words(Rad50Words(text, wordCount));
}

Element& Element::Byte(uint8_t value) {
    body_.push_back(value);
    return *this;
}

Element& Element::Raw(const std::vector<uint8_t>& bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
}

Element& Element::Text(const std::string& text) {
    body_.insert(body_.end(), text.begin(), text.end());
    // The parity is that of the whole body, not of this text: three characters after a single Byte
    // need no padding.
    if (body_.size() % 2) body_.push_back(0);
    return *this;
}

Element& Element::ComponentWords(uint32_t componentWords) {
    componentWords_ = componentWords;
    return *this;
}

Element& Element::Linkage(const std::vector<uint16_t>& words) {
    // Kept apart from the body, so body fields added after this call still come before the
    // linkages in the output.
    linkages_.insert(linkages_.end(), words.begin(), words.end());
    return *this;
}

Element& Element::SetWord(size_t index, uint16_t value) {
    pokes_.emplace_back(index, value);
    return *this;
}

size_t Element::WordCount() const {
    const size_t header = graphic_ ? 18 : 2;
    // Must round the body up just as ToBytes pads it, because AddGroup sums these counts for the
    // group's length word.
    return header + (body_.size() + 1) / 2 + linkages_.size();
}

std::vector<uint8_t> Element::ToBytes() const {
    const size_t header = graphic_ ? 18 : 2;
    const size_t linkageStart = header + (body_.size() + 1) / 2;
    const size_t total = WordCount();
    // Words 0 and 1 are not counted in words to follow, hence the 2. An override lifts the limit,
    // as the computed count is then not written.
    if (!wordsToFollow_ && total - 2 > 0xFFFF)
        throw std::invalid_argument("element too long for its words-to-follow");

    std::vector<uint8_t> out(2 * header, 0);
    out.insert(out.end(), body_.begin(), body_.end());
    if (out.size() % 2) out.push_back(0);
    for (uint16_t w : linkages_)
        AppendWord(out, w);

    // Level in bits 0-5, bit 6, complex bit 7, type in bits 8-14, deleted bit 15: a complex type 6
    // on level 1 gives 0x0681.
    PutWord(
        out, 0,
        static_cast<uint16_t>(level_ | bit6_ << 6 | complex_ << 7 | type_ << 8 | deleted_ << 15));
    PutWord(out, 1, wordsToFollow_ ? *wordsToFollow_ : static_cast<uint16_t>(total - 2));
    if (graphic_) {
        for (size_t i = 0; i < 6; ++i) {
            const Words2 w = UInt32Words(range_[i]);
            PutWord(out, 2 + 2 * i, w[0]);
            PutWord(out, 3 + 2 * i, w[1]);
        }
        PutWord(out, 14, graphicGroup_);
        const auto index =
            attributeIndex_ ? *attributeIndex_ : static_cast<int16_t>(linkageStart - 16);
        PutWord(out, 15, static_cast<uint16_t>(index));
        const bool linked = linkageBit_ ? *linkageBit_ : !linkages_.empty();
        PutWord(out, 16,
                static_cast<uint16_t>(propertyBits_ | class_ | (linked ? 0x0800 : 0) |
                                      (hole_ ? 0x8000 : 0)));
        PutWord(out, 17, symbology_);
    }
    if (componentWords_) {
        // Word 18 has to exist before it is written, and a smaller total would wrap the
        // subtraction below. A graphic element with an empty body has only 18 words and throws.
        if (total < 19)
            throw std::invalid_argument("length word needs an element of 19 words or more");
        // The header's own words past word 18, linkages included, count as well: a 23-word header
        // with 40 component words gives 4 + 40 = 44.
        const uint64_t length = total - 19 + uint64_t{*componentWords_};
        if (length > 0xFFFF) throw std::invalid_argument("group too long for its length word");
        PutWord(out, 18, static_cast<uint16_t>(length));
    }
    // Applied last, in call order, so a poke can replace any computed header word and the latest
    // poke of a word wins.
    for (const auto& [index, value] : pokes_) {
        if (index >= total) throw std::out_of_range("SetWord past the end of the element");
        PutWord(out, index, value);
    }
    return out;
}

// ---- Design ----

Design& Design::Add(const Element& element) {
    // The element is turned into bytes here, so later changes to it do not reach the design, and
    // its layout errors are thrown from this call.
    items_.push_back(element.ToBytes());
    return *this;
}

Design& Design::AddGroup(Element header, std::vector<Element> components) {
    uint64_t words = 0;
    // Uses the components' real sizes, whatever WordsToFollow override they carry.
    for (const Element& c : components)
        words += c.WordCount();
    if (words > 0xFFFFFFFFu) throw std::invalid_argument("group too long");
    Add(header.ComponentWords(static_cast<uint32_t>(words)));
    // Only the components get the complex bit, on this method's own copies. Each becomes a
    // separate item, so Offset can find it.
    for (Element& c : components)
        Add(c.Complex());
    return *this;
}

Design& Design::AddRaw(const std::vector<uint8_t>& bytes) {
    items_.push_back(bytes);
    return *this;
}

Design& Design::EndWord(bool on) {
    endWord_ = on;
    return *this;
}

Design& Design::PadToBlock(bool on) {
    pad_ = on;
    return *this;
}

Design& Design::CutAt(size_t bytes) {
    cut_ = bytes;
    return *this;
}

size_t Design::Offset(size_t index) const {
    if (index > items_.size()) throw std::out_of_range("no such item");
    size_t offset = 0;
    // An index equal to the item count is allowed and gives the total size of the items. Padding
    // and cutting play no part here.
    for (size_t i = 0; i < index; ++i)
        offset += items_[i].size();
    return offset;
}

std::vector<uint8_t> Design::ToBytes() const {
    std::vector<uint8_t> out;
    for (const auto& item : items_)
        out.insert(out.end(), item.begin(), item.end());
    if (endWord_) AppendWord(out, 0xFFFF);
    // Pads after the end word, so that word is inside the last block: 1,538 bytes grow to 2,048,
    // while an exact multiple of 512 stays as it is.
    if (pad_ && out.size() % 512) out.resize(out.size() + 512 - out.size() % 512, 0);
    // A cut at or beyond the output's size changes nothing; it never lengthens the file.
    if (cut_ && *cut_ < out.size()) out.resize(*cut_);
    return out;
}

} // namespace dgntest

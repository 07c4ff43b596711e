// Makers for the raster elements of 2-D designs, laid out at the byte offsets the reader
// decodes.
#include <stdexcept>

#include "dgn_builder.h"

namespace dgntest {

namespace {

constexpr size_t kNameField = 72;      // bytes 42-113
// One byte less than kNameField, because a zero takes byte 42 and the name starts after it.
constexpr size_t kLongFirstField = 71; // bytes 43-113

// The text and its NUL in a field of `size` bytes, zero-padded.
std::vector<uint8_t> Field(const std::string& text, size_t size) {
    // The longest text for a 72-byte field is 71 characters, since the NUL needs a byte of its
    // own.
    if (text.size() + 1 > size) throw std::invalid_argument("raster name too long for its field");
    std::vector<uint8_t> out(text.begin(), text.end());
    out.resize(size, 0);
    return out;
}

// Both name forms share this body. nameBytes must be exactly 72 bytes long, or the five doubles
// after it miss their offsets from byte 114 on.
Element Reference(uint8_t marker, const std::vector<uint8_t>& nameBytes, double originX,
                  double originY, double extentX, double extentY) {
    Element e(90);
    e.Raw({0, 0, 0, 0, 0, marker}); // bytes 36-41
    e.Raw(nameBytes);               // to byte 113
    e.DFloat(originX).DFloat(originY).DFloat(0.0).DFloat(extentX).DFloat(extentY);
    return e;
}

} // namespace

Element RasterHeader(uint8_t format, uint16_t width, uint16_t height, double pixelSize,
                     Point3 origin) {
    if (format > 0x1F) throw std::invalid_argument("raster format outside 0-31");
    Element e(87);
    // The format sits in bits 3-7, hence the five-bit limit above: format 9 gives 0x48.
    e.Word(0).Word(0).Word(static_cast<uint16_t>(format << 3)).Word(0); // words 18-21
    e.Word(width).Word(height);                                         // words 22-23
    e.Words(std::vector<uint16_t>(6, 0));                               // bytes 48-59
    e.DFloat(pixelSize).Int32(origin.x).Int32(origin.y).Int32(origin.z);
    return e;
}

Element RasterComponent(uint16_t row, const std::vector<uint8_t>& pixels) {
    Element e(88);
    e.Word(0).Word(0).Word(0).Word(row).Word(0); // words 18-22
    e.Raw(pixels);                               // from byte 46
    return e;
}

Element RasterReference(const std::string& name, double originX, double originY, double extentX,
                        double extentY) {
    return Reference(0, Field(name, kNameField), originX, originY, extentX, extentY);
}

Element LongNameRasterReference(const std::string& first, const std::string& rest, double originX,
                                double originY, double extentX, double extentY) {
    std::vector<uint8_t> name{0};
    const std::vector<uint8_t> tail = Field(first, kLongFirstField);
    name.insert(name.end(), tail.begin(), tail.end());
    Element e = Reference(1, name, originX, originY, extentX, extentY);
    // The rest of the name starts at word 12 of the linkage, after 0x007F and eleven zero words.
    std::vector<uint16_t> linkage(12, 0);
    linkage[0] = 0x007F;
    std::vector<uint8_t> text(rest.begin(), rest.end());
    // An odd length takes one zero and an even length two, so "abc" and "ab" both end at 4 bytes
    // and the loop below can always read text[i + 1].
    text.resize(text.size() + (text.size() % 2 ? 1 : 2), 0); // a NUL, whole words
    for (size_t i = 0; i < text.size(); i += 2)
        linkage.push_back(static_cast<uint16_t>(text[i] | (text[i + 1] << 8)));
    return e.Linkage(linkage);
}

} // namespace dgntest

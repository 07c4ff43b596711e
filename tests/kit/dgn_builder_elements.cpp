// Makers for the common elements, laid out at the byte offsets the reader decodes.
#include "dgn_builder.h"

#include <stdexcept>

namespace dgntest {

namespace {

// A zeroed element image that fields are written into at absolute byte offsets.
class Block {
public:
    // The size fixes the whole element, counting from byte 0 of its header, so the offsets used by
    // the makers are absolute and not relative to the body.
    explicit Block(size_t size) : bytes_(size, 0) {}

    // The other writers all end up here, and `at()` checks the index. A field that runs past the
    // block throws std::out_of_range instead of growing the element.
    void Byte(size_t at, uint8_t value) { bytes_.at(at) = value; }
    // Low byte first: 0x1234 at offset 10 puts 0x34 in byte 10 and 0x12 in byte 11.
    void Word(size_t at, uint16_t w) {
        Byte(at, static_cast<uint8_t>(w & 0xFF));
        Byte(at + 1, static_cast<uint8_t>(w >> 8));
    }
    // Each word advances the offset by two. The order of the words within a wider value is settled
    // by the helper that split it, so UInt32, Int32LE and DFloat differ only in the helper they
    // call.
    template <typename Container> void Words(size_t at, const Container& words) {
        for (uint16_t w : words) {
            Word(at, w);
            at += 2;
        }
    }
    void UInt32(size_t at, uint32_t value) { Words(at, UInt32Words(value)); }
    void Int32LE(size_t at, int32_t value) {
        Words(at, Int32LEWords(static_cast<uint32_t>(value)));
    }
    void Raw(size_t at, const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes)
            Byte(at++, byte);
    }
    void DFloat(size_t at, double value) { Words(at, DFloatWords(value)); }
    // Copies the characters only. A terminator or padding after them comes from the zeroed block,
    // so the block must be sized to include it.
    void Text(size_t at, const std::string& text) {
        for (char c : text)
            Byte(at++, static_cast<uint8_t>(c));
    }
    // The bytes from `start` on, as an element body.
    std::vector<uint8_t> From(size_t start) const {
        // `start` must not exceed the block size, as this iterator arithmetic is unchecked. Makers
        // that pass `false` to Element cut at byte 4, while the others cut at byte 36 and leave
        // those leading bytes to Element.
        return std::vector<uint8_t>(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                                    bytes_.end());
    }

private:
    std::vector<uint8_t> bytes_;
};

void Require(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

uint16_t VertexCount(size_t n) {
    // The limit keeps the count positive even when the word is read as a signed 16-bit value.
    Require(n <= 0x7FFF, "too many vertices for the count word");
    return static_cast<uint16_t>(n);
}

Element Vertices2D(int type, const std::vector<Point2>& vertices) {
    Element e(type);
    // The count goes in ahead of the coordinates and is taken from the list itself, so the two
    // agree. An empty list gives a count of zero and no coordinates.
    e.Word(VertexCount(vertices.size()));
    for (const Point2& p : vertices)
        e.Int32(p.x).Int32(p.y);
    return e;
}

Element Vertices3D(int type, const std::vector<Point3>& vertices) {
    Element e(type);
    e.Word(VertexCount(vertices.size()));
    for (const Point3& p : vertices)
        e.Int32(p.x).Int32(p.y).Int32(p.z);
    return e;
}

uint8_t CharacterCount(const std::string& text) {
    // The count is stored in one byte, so a longer text would wrap: 256 would be written as 0.
    Require(text.size() <= 255, "text longer than 255 characters");
    return static_cast<uint8_t>(text.size());
}

// The rotation slots of a view record: nine values in 3-D, m0, m1, m3, m4 in 2-D.
void PutRotation(Block& b, size_t at, const std::array<double, 9>& m, bool is3D) {
    if (is3D) {
        for (size_t i = 0; i < 9; ++i)
            b.DFloat(at + 8 * i, m[i]);
        return;
    }
    // Drops the third row and third column of the row-major matrix. The four doubles are packed
    // together and take 32 bytes, against 72 for the 3-D form.
    const double four[] = {m[0], m[1], m[3], m[4]};
    for (size_t i = 0; i < 4; ++i)
        b.DFloat(at + 8 * i, four[i]);
}

Element CellHeader(const std::string& name, const std::array<uint16_t, 4>& levels) {
    Element e(2);
    // The order of these calls is the layout, since each one appends to the element. Both cell
    // makers add their range, transformation and origin after this common start.
    e.Word(0).Rad50(name, 2).Word(0).Words({levels.begin(), levels.end()});
    return e.ComponentWords(0);
}

Element ComplexHeader(int type, uint16_t components) {
    Element e(type);
    // The component count is written as given and is not checked against the elements that the
    // caller places after the header.
    e.Word(0).Word(components).Words({0, 0, 0, 0});
    return e.AttributeIndex(4).ComponentWords(0);
}

} // namespace

HeaderOptions::HeaderOptions() {
    // Only the first view gets these flags. The other seven keep whatever ViewRecord gives them by
    // default.
    views[0].flags = 0xB2FC;
}

Element DesignHeader(const HeaderOptions& options) {
    Block b(1536);
    b.Word(4, options.word2);
    b.Byte(44, options.activeView);
    for (size_t v = 0; v < 8; ++v) {
        // View records are 118 bytes apart: view 0 starts at 46, view 7 at 872, and the last one
        // ends at 990. Within a record the rotation starts 34 bytes in, and its 72 bytes in 3-D
        // end at 106, inside the stride.
        const size_t at = 46 + 118 * v;
        const ViewRecord& view = options.views[v];
        b.Word(at, view.flags);
        b.Words(at + 2, view.levels);
        PutRotation(b, at + 34, view.rotation, options.is3D);
    }
    b.UInt32(1112, options.subPerMaster);
    b.UInt32(1116, options.uorPerSub);
    b.Text(1120, "musu");
    b.DFloat(1240, options.globalOrigin.x);
    b.DFloat(1248, options.globalOrigin.y);
    b.DFloat(1256, options.globalOrigin.z);

    Element e(9, false);
    // The block is filled at whole-element offsets, so its first four bytes are cut off here and
    // the body starts with the word at offset 4.
    e.Level(8).Raw(b.From(4));
    // A 3-D header differs in these two header marks as well as in the size of its rotation slots,
    // so both must follow the same `is3D` option.
    if (options.is3D) e.Bit6().Complex();
    return e;
}

Element Line2D(Point2 start, Point2 end) {
    // A line has a fixed two points and so carries no count word, unlike the vertex lists.
    return Element(3).Int32(start.x).Int32(start.y).Int32(end.x).Int32(end.y);
}

Element LineString2D(const std::vector<Point2>& vertices) {
    return Vertices2D(4, vertices);
}
Element Shape2D(const std::vector<Point2>& vertices) {
    return Vertices2D(6, vertices);
}
Element Curve2D(const std::vector<Point2>& vertices) {
    // The vertices go out just as given. No extra points are added at the ends, so any that a
    // curve needs must already be in the list.
    return Vertices2D(11, vertices);
}

Element Arc2D(double originX, double originY, double primary, double secondary, double startDeg,
              double sweepDeg, double rotationDeg) {
    Element e(16);
    // Both angles come before the axes, and the rotation comes between the axes and the origin. An
    // ellipse has the same tail without the two leading angles.
    e.AngleDegrees(startDeg).AngleDegrees(sweepDeg).DFloat(primary).DFloat(secondary);
    return e.AngleDegrees(rotationDeg).DFloat(originX).DFloat(originY);
}

Element Ellipse2D(double originX, double originY, double primary, double secondary,
                  double rotationDeg) {
    Element e(15);
    e.DFloat(primary).DFloat(secondary).AngleDegrees(rotationDeg);
    return e.DFloat(originX).DFloat(originY);
}

std::string WideText(const std::vector<uint16_t>& codes) {
    // The two-byte prefix marks the text as wide, and each code follows low byte first: {0x4E2D}
    // becomes FF FD 2D 4E. The prefix and both bytes of a code count towards the 255 limit of the
    // text makers, so at most 126 codes fit (2 + 252 = 254).
    std::string text = "\xFF\xFD";
    for (uint16_t c : codes) {
        text += static_cast<char>(c & 0xFF);
        text += static_cast<char>(c >> 8);
    }
    return text;
}

Element Text2D(Point2 origin, const std::string& text, double rotationDeg, int32_t lengthMult,
               int32_t heightMult, uint8_t font) {
    Element e(17);
    e.Byte(font).Byte(0).Int32(lengthMult).Int32(heightMult).AngleDegrees(rotationDeg);
    e.Int32(origin.x).Int32(origin.y);
    // The count is in bytes, not in displayed characters, and is followed by a zero byte before
    // the text. CharacterCount throws if the text is too long for it.
    return e.Byte(CharacterCount(text)).Byte(0).Text(text);
}

Element CellHeader2D(const std::string& name, Point2 origin,
                     const std::array<uint16_t, 4>& levels) {
    Element e = CellHeader(name, levels);
    // These 32 bytes must be present even though they are zero, because the origin is found by its
    // offset after them. The 3-D header needs 15 values, or 60 bytes, for the same reason.
    for (int i = 0; i < 8; ++i) // range and transformation, not read
        e.Int32(0);
    return e.Int32(origin.x).Int32(origin.y);
}

Element CellHeader3D(const std::string& name, Point3 origin,
                     const std::array<uint16_t, 4>& levels) {
    Element e = CellHeader(name, levels);
    for (int i = 0; i < 15; ++i) // range and transformation, not read
        e.Int32(0);
    return e.Int32(origin.x).Int32(origin.y).Int32(origin.z);
}

Element ComplexChainHeader(uint16_t components) {
    return ComplexHeader(12, components);
}
Element ComplexShapeHeader(uint16_t components) {
    return ComplexHeader(14, components);
}

Element Line3D(Point3 start, Point3 end) {
    Element e(3);
    e.Int32(start.x).Int32(start.y).Int32(start.z);
    return e.Int32(end.x).Int32(end.y).Int32(end.z);
}

Element LineString3D(const std::vector<Point3>& vertices) {
    return Vertices3D(4, vertices);
}
Element Shape3D(const std::vector<Point3>& vertices) {
    return Vertices3D(6, vertices);
}

Element Curve3D(const std::vector<Point3>& vertices) {
    return Vertices3D(11, vertices);
}

namespace {

// Returns the element it was given, so calls can be nested or chained. The values are appended in
// array order, with no normalising or scaling.
Element& Quaternion(Element& e, const std::array<int32_t, 4>& q) {
    for (int32_t v : q)
        e.Int32(v);
    return e;
}
Element& DPoint(Element& e, DPoint3 p) {
    return e.DFloat(p.x).DFloat(p.y).DFloat(p.z);
}

} // namespace

Element Arc3D(DPoint3 origin, double primary, double secondary, double startDeg, double sweepDeg,
              const std::array<int32_t, 4>& quaternion) {
    Element e(16);
    e.AngleDegrees(startDeg).AngleDegrees(sweepDeg).DFloat(primary).DFloat(secondary);
    // The inner call runs first, so the quaternion is written before the origin. Swapping the
    // nesting would swap the fields.
    return DPoint(Quaternion(e, quaternion), origin);
}

Element Ellipse3D(DPoint3 origin, double primary, double secondary,
                  const std::array<int32_t, 4>& quaternion) {
    Element e(15);
    e.DFloat(primary).DFloat(secondary);
    return DPoint(Quaternion(e, quaternion), origin);
}

Element Cone3D(DPoint3 centre1, double radius1, DPoint3 centre2, double radius2,
               const std::array<int32_t, 4>& quaternion) {
    Element e(23);
    e.Word(0);
    // Each centre is followed directly by its own radius, and the quaternion is written once,
    // ahead of the first pair.
    DPoint(Quaternion(e, quaternion), centre1).DFloat(radius1);
    return DPoint(e, centre2).DFloat(radius2);
}

Element Text3D(Point3 origin, const std::string& text, const std::array<int32_t, 4>& quaternion,
               int32_t lengthMult, int32_t heightMult, uint8_t font) {
    Element e(17);
    e.Byte(font).Byte(0).Int32(lengthMult).Int32(heightMult);
    // The quaternion takes the place of the single rotation angle in the 2-D text, which moves the
    // origin and the text further along.
    for (int32_t q : quaternion)
        e.Int32(q);
    e.Int32(origin.x).Int32(origin.y).Int32(origin.z);
    return e.Byte(CharacterCount(text)).Byte(0).Text(text);
}

Element ColorTable(const std::vector<Rgb>& triplets, int16_t screenFlag) {
    // The 256 triplets fill bytes 38 to 805, well inside the block. A shorter table leaves the
    // remaining entries zero, and the element keeps its full length.
    Require(triplets.size() <= 256, "more than 256 colour triplets");
    Block b(872); // 434 words to follow, as real colour tables have
    // The cast keeps the bit pattern, so a flag of -1 is stored as 0xFFFF.
    b.Word(36, static_cast<uint16_t>(screenFlag));
    for (size_t i = 0; i < triplets.size(); ++i) {
        b.Byte(38 + 3 * i, triplets[i].r);
        b.Byte(39 + 3 * i, triplets[i].g);
        b.Byte(40 + 3 * i, triplets[i].b);
    }
    Element e(5);
    return e.Level(1).Raw(b.From(36));
}

Element NamedView(const std::string& name, const std::array<double, 9>& rotation, bool is3D) {
    // The rotation at offset 90 is the last field, and the size is exactly enough for it: 90 + 72
    // = 162 in 3-D and 90 + 32 = 122 in 2-D.
    Block b(is3D ? 162 : 122);
    b.Words(36, Rad50Words(name, 9));
    b.Byte(56, 0x80);
    PutRotation(b, 90, rotation, is3D);
    Element e(5);
    return e.Level(3).Raw(b.From(36));
}

Element LevelSymbology(uint8_t overrideCode, const std::vector<uint16_t>& words) {
    Require(words.size() <= 63, "more than 63 level symbology words");
    // The block keeps this size however many words are given. The largest list, 63 words, ends at
    // byte 154, and unused words stay zero.
    Block b(156);
    b.Byte(24, overrideCode);
    b.Words(28, words);
    // This element is built with `false`, so its body starts at byte 4. That is why a field at
    // offset 24 can be written here, below the byte 36 where most bodies start.
    Element e(10, false);
    return e.Raw(b.From(4));
}

Element LevelNames(const std::vector<std::pair<int16_t, std::string>>& entries, int16_t word38) {
    Require(entries.size() <= 0x7FFF, "too many level-name entries");
    // Each entry takes 104 bytes: a level word and 102 bytes of name. Entry 1 has its level at 146
    // and its name at 148.
    Block b(42 + 104 * entries.size());
    b.Word(38, static_cast<uint16_t>(word38));
    b.Word(40, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [level, name] = entries[i];
        // A longer name would run into the next entry's level word. A shorter one is padded with
        // zeros, but a name of exactly 102 characters has no zero after it.
        Require(name.size() <= 102, "level name longer than its entry");
        b.Word(42 + 104 * i, static_cast<uint16_t>(level));
        b.Text(44 + 104 * i, name);
    }
    Element e(66);
    return e.Level(6).Raw(b.From(36));
}

Element ViewFill(uint8_t viewMask) {
    Block b(1200); // 598 words to follow, as real view-fill elements have
    // Bit v of the mask becomes a byte of 0 or 1 in the record of view v. A mask of 0x05 sets the
    // bytes at 52 and 292, for views 0 and 2.
    for (size_t v = 0; v < 8; ++v)
        b.Byte(52 + 120 * v, (viewMask >> v) & 1);
    Element e(66);
    return e.Level(9).Raw(b.From(36));
}

Element TagSetDefinition(const std::string& setName, const std::vector<TagSpec>& tags,
                         std::optional<uint16_t> setNumber, uint16_t subType,
                         std::optional<int16_t> tagCount) {
    Require(tags.size() <= 0x7FFF, "too many tags");
    // Tag records vary in length and cannot have fixed offsets, so they are packed here and
    // appended after the fixed 48-byte part.
    std::vector<uint8_t> packed;
    auto text = [&](const std::string& t) {
        packed.insert(packed.end(), t.begin(), t.end());
        packed.push_back(0);
    };
    auto word = [&](uint16_t w) {
        packed.push_back(static_cast<uint8_t>(w & 0xFF));
        packed.push_back(static_cast<uint8_t>(w >> 8));
    };
    text(setName);
    text("");
    for (const TagSpec& t : tags) {
        // The reader finds each field by walking past the ones before it, so this order must hold
        // and even empty strings need their zero byte. A tag "A" with number 1, no prompt, type 2
        // and value 5 packs to 14 bytes: 41 00, 01 00, 00, 02 00, 00, 00 00 00 00, 05 00.
        text(t.name);
        word(t.number);
        text(t.prompt);
        word(t.valueType);
        text("");
        word(0);
        word(0);
        // The value type decides how the default is stored: 1 is a zero-terminated string, 2 a
        // 16-bit word, 3 a 32-bit integer and 4 a double. Another type writes no default at all.
        // Type 2 keeps just the low 16 bits, so 70000 is stored as 4464.
        if (t.valueType == 1) text(t.text);
        if (t.valueType == 2) word(static_cast<uint16_t>(t.integer));
        if (t.valueType == 3) {
            for (uint16_t w : Int32LEWords(static_cast<uint32_t>(t.integer)))
                word(w);
        }
        if (t.valueType == 4) {
            for (uint16_t w : DFloatWords(t.real))
                word(w);
        }
    }
    Block b(48);
    b.Word(38, subType);
    // A given `tagCount` replaces the real count without changing the packed records, so the two
    // can be made to disagree on purpose.
    b.Word(44, static_cast<uint16_t>(tagCount ? *tagCount : static_cast<int16_t>(tags.size())));
    Element e(66);
    e.Level(24).Raw(b.From(36)).Raw(packed);
    if (setNumber) e.Linkage(AssocIdLinkage(*setNumber));
    return e;
}

Element BsplineCurveHeader(int order) {
    Require(order >= 2 && order <= 17, "B-spline order outside 2-17");
    Block b(42);
    // The order is stored less two, so the range 2 to 17 becomes 0 to 15 and a cubic curve, order
    // 4, is stored as 2.
    b.Word(40, static_cast<uint16_t>(order - 2));
    return Element(27).Raw(b.From(36));
}

Element BsplinePoles2D(const std::vector<Point2>& poles) {
    return Vertices2D(21, poles);
}

Element BsplinePoles3D(const std::vector<Point3>& poles) {
    return Vertices3D(21, poles);
}

Element BsplineSurfaceHeader(int uOrder, int vOrder) {
    Require(uOrder >= 2 && uOrder <= 17 && vOrder >= 2 && vOrder <= 17,
            "B-spline order outside 2-17");
    Block b(48);
    // The U and V orders sit in separate words, each stored less two as in the curve header.
    b.Word(40, static_cast<uint16_t>(uOrder - 2));
    b.Word(42, static_cast<uint16_t>(vOrder - 2));
    return Element(24).Raw(b.From(36));
}

namespace {

Element TagValue(const TagValueSpec& spec, bool is3D) {
    // The fixed part ends at byte 154, where the value starts. A value type other than 1 to 4
    // leaves the element with no value.
    size_t size = 154;
    if (spec.valueType == 1) size += spec.text.size() + (spec.terminate ? 1 : 0);
    if (spec.valueType == 2) size += 2;
    if (spec.valueType == 3) size += 4;
    if (spec.valueType == 4) size += 8;
    // Elements are measured in 16-bit words, so an odd size is rounded up. An unterminated text of
    // odd length therefore still gets a zero after it: "ABC" gives 157, rounded to 158. To get a
    // text with no zero following, its length must be even.
    Block b(size + size % 2);
    b.Word(42, spec.hidden ? 0x0004 : 0);
    b.Int32LE(44, static_cast<int32_t>(spec.taggedId));
    b.Int32LE(56, spec.offset.x);
    b.Int32LE(60, spec.offset.y);
    // In 2-D the four bytes at 64 stay zero, so the fields after them keep the same offsets in
    // both forms.
    if (is3D) b.Int32LE(64, spec.offset.z);
    b.Int32LE(68, static_cast<int32_t>(spec.setNumber));
    b.Word(72, spec.tagNumber);
    b.Word(74, spec.valueType);
    b.Int32LE(108, spec.width);
    b.Int32LE(112, spec.height);
    // The same place holds four quaternion values in 3-D, bytes 116 to 131, or one rotation value
    // in 2-D with the rest left zero.
    if (is3D) {
        for (size_t i = 0; i < 4; ++i)
            b.Int32LE(116 + 4 * i, spec.quaternion[i]);
    } else {
        b.Int32LE(116, spec.rotation);
    }
    b.Byte(144, spec.font);
    b.Byte(145, spec.justification);
    if (spec.valueType == 1) b.Text(154, spec.text);
    if (spec.valueType == 2) b.Word(154, static_cast<uint16_t>(spec.integer));
    if (spec.valueType == 3) b.Int32LE(154, spec.integer);
    if (spec.valueType == 4) b.DFloat(154, spec.real);
    return Element(37).Raw(b.From(36));
}

} // namespace

Element TagValue2D(const TagValueSpec& spec) {
    return TagValue(spec, false);
}

Element TagValue3D(const TagValueSpec& spec) {
    return TagValue(spec, true);
}

MultilinePoint PlainMlinePoint(int32_t x, int32_t y, int32_t z) {
    return MultilinePoint{x, y, z, 0};
}

MultilinePoint AssocMlinePoint(uint32_t id, uint16_t vertex, uint16_t highHalf, uint8_t marker) {
    // An associated point reuses the coordinate fields: the id goes in x, the vertex and high half
    // share y, and the marker fills the top byte of z. Vertex 3 with high half 1 gives y =
    // 0x00010003. The flag of 1 tells it from a plain point, which has 0.
    return MultilinePoint{static_cast<int32_t>(id),
                          static_cast<int32_t>(vertex | static_cast<uint32_t>(highHalf) << 16),
                          static_cast<int32_t>(static_cast<uint32_t>(marker) << 24), 1};
}

Element Multiline(const MultilineSpec& spec) {
    Require(spec.lines.size() <= 255 && spec.points.size() <= 255, "too many records");
    Block b(108 + 8 * spec.lines.size() + 16 * spec.points.size());
    b.DFloat(36, spec.startCap);
    b.DFloat(44, spec.endCap);
    // The override changes the count byte only. The records written and the element size still
    // follow the real list, and the same holds for the point count.
    b.Byte(55, spec.lineCount.value_or(static_cast<uint8_t>(spec.lines.size())));
    b.Byte(56, spec.pointCount.value_or(static_cast<uint8_t>(spec.points.size())));
    // Lines come first and points directly after them, so the number of lines decides where the
    // points begin: with two lines they start at 124.
    size_t at = 108;
    for (const MultilineLine& line : spec.lines) {
        b.Int32LE(at, line.offset);
        b.Int32LE(at + 4, static_cast<int32_t>(line.flags));
        at += 8;
    }
    for (const MultilinePoint& p : spec.points) {
        b.Int32LE(at, p.x);
        b.Int32LE(at + 4, p.y);
        b.Int32LE(at + 8, p.z);
        b.Word(at + 12, p.flags);
        // A point record is 16 bytes but its fields fill 14, and the last two stay zero.
        at += 16;
    }
    return Element(36).Raw(b.From(36));
}

DimPoint PlainPoint(int32_t x, int32_t y, int32_t z, int32_t offset) {
    // The string offset and flags are not set here and keep the defaults of DimPoint.
    DimPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.offset = offset;
    return p;
}

DimPoint AssocPoint(uint32_t id, uint8_t kind, int32_t data, uint8_t keyPoint) {
    DimPoint p;
    p.x = static_cast<int32_t>(id);
    p.y = data;
    // The kind fills the top byte of z and the key point the lowest: kind 2 with key point 5 gives
    // 0x02000005. The unsigned cast comes before the shift so that a kind of 0x80 or more does not
    // overflow a signed int.
    p.z = static_cast<int32_t>((static_cast<uint32_t>(kind) << 24) | keyPoint);
    p.flags = 1;
    return p;
}

int16_t DimensionSpec::AddString(const std::string& text) {
    // The strict limit leaves room for the terminator and keeps the returned offset within
    // int16_t. It is tested before anything is appended, so a failure leaves the string area
    // unchanged.
    Require(strings.size() + text.size() < 0x7FFF, "string area too long");
    const auto offset = static_cast<int16_t>(strings.size());
    strings.insert(strings.end(), text.begin(), text.end());
    strings.push_back(0);
    // The offset counts from the start of the string area, not of the element, and is meant for a
    // point's `stringOffset`. Adding "AB" and then "C" returns 0 and 3.
    return offset;
}

Element Dimension(const DimensionSpec& spec) {
    Require(spec.points.size() <= 255 && spec.blocks.size() <= 255, "too many records");
    // This sum must match what is written below: the fixed part, 20 bytes per point, the optional
    // blocks and then the strings. Any byte left by rounding up to a whole word is zero at the
    // end.
    size_t size = 136 + 20 * spec.points.size() + spec.strings.size();
    for (const auto& block : spec.blocks)
        size += block.size();
    Block b(size + size % 2);
    b.DFloat(36, spec.scale);
    b.Byte(47, spec.kind);
    b.Byte(48, spec.viewNumber);
    // As with multilines, an override alters just the count byte, so a count can be tested against
    // a different number of records.
    b.Byte(49, spec.pointCount.value_or(static_cast<uint8_t>(spec.points.size())));
    b.Byte(50, spec.blockCount.value_or(static_cast<uint8_t>(spec.blocks.size())));
    b.Int32LE(56, spec.textWidth);
    b.Int32LE(60, spec.textHeight);
    b.Byte(64, spec.font);
    b.Byte(65, spec.textColor);
    b.Word(66, spec.textFlags);
    b.Byte(68, spec.accuracy);
    b.Byte(69, spec.altAccuracy);
    b.Word(70, spec.unitFlags);
    // The array order is the field order in the element, from the witness offset at 72 to the
    // terminator size at 92.
    const int32_t lengths[] = {spec.witnessOffset, spec.witnessExtension, spec.textLift,
                               spec.textMargin,    spec.minLeader,        spec.terminatorSize};
    for (size_t i = 0; i < 6; ++i)
        b.Int32LE(72 + 4 * i, lengths[i]);
    b.Int32LE(100, spec.stackOffset);
    b.Int32LE(104, spec.centerMarkSize);
    b.Word(108, spec.flags);
    b.Word(110, spec.flags2);
    b.Word(112, spec.terminatorFlags);
    for (size_t i = 0; i < 4; ++i)
        b.Int32LE(120 + 4 * i, spec.rotation[i]);
    // The offset runs on through all three areas. With one point and one 32-byte block, the point
    // starts at 136, the block at 156 and the strings at 188.
    size_t at = 136;
    for (const DimPoint& p : spec.points) {
        b.Int32LE(at, p.x);
        b.Int32LE(at + 4, p.y);
        b.Int32LE(at + 8, p.z);
        b.Int32LE(at + 12, p.offset);
        b.Word(at + 16, static_cast<uint16_t>(p.stringOffset));
        b.Word(at + 18, p.flags);
        at += 20;
    }
    for (const auto& block : spec.blocks) {
        b.Raw(at, block);
        at += block.size();
    }
    // The strings must come last, since their start is known only once the points and blocks have
    // been passed.
    b.Raw(at, spec.strings);
    Element e(33);
    return e.Raw(b.From(36));
}

std::vector<uint8_t> ToleranceBlock(int32_t width, int32_t height, int32_t lower, int32_t upper,
                                    uint8_t font) {
    Block b(32);
    // The first byte of an optional block is its length in 16-bit words, here 16 for 32 bytes, and
    // the second is its kind. The length must change along with the block size, or a reader
    // stepping by it would lose its place.
    b.Byte(0, 16);
    b.Byte(1, 1);
    b.Int32LE(4, width);
    b.Int32LE(8, height);
    b.Int32LE(12, lower);
    b.Int32LE(16, upper);
    b.Byte(29, font);
    return b.From(0);
}

std::vector<uint8_t> SymbolFontBlock(uint8_t character, uint8_t font) {
    // Two words, or four bytes, with the same length and kind bytes in front.
    return {2, 7, character, font};
}

std::vector<uint8_t> SymbolBlock(uint8_t character) {
    // Four words, or eight bytes. The zeros are part of that length and cannot be dropped.
    return {4, 8, 0, 0, character, 0, 0, 0};
}

} // namespace dgntest

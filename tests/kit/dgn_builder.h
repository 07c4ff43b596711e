// Design-file builder for tests: writes V7 design files element by element.
//
// Every number is written the other way round from how the reader decodes it, so a
// fixture states its elements and values plainly:
//
//     dgntest::Design d;
//     d.Add(dgntest::DesignHeader());
//     d.Add(dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
//               .Symbology(3)
//               .Linkage(dgntest::FillColorLinkage(5)));
//     std::vector<uint8_t> file = d.PadToBlock().ToBytes();
//
// Computed header words (words to follow, attribute index, linkage bit, a cell's or
// complex header's length word) have overrides so a test can write hostile values on
// purpose. Misuse of the builder itself (a level of 70, a character Radix-50 cannot hold,
// an element too long for its header) throws std::invalid_argument or std::out_of_range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dgntest {

using Words2 = std::array<uint16_t, 2>;
using Words4 = std::array<uint16_t, 4>;

// ---- Number encoders: the 16-bit words in file order. ----

// 32-bit integer, high word first.
Words2 Int32Words(int32_t value);
Words2 UInt32Words(uint32_t value);
// Sign-magnitude angle in 1/360,000 degree, high word first. The magnitude is clamped
// to 0x7FFFFFFF (INT32_MIN cannot be held otherwise).
Words2 AngleWords(int32_t units);
// Degrees rounded to the nearest 1/360,000 degree, clamped as above; NaN throws.
Words2 AngleWordsDegrees(double degrees);
// VAX D-float. 0.0 and -0.0 give all zeros; magnitudes below 2^-128 give 0.0;
// magnitudes of 2^127 and above (and infinities) clamp to the largest D-float with the
// value's sign; NaN throws.
Words4 DFloatWords(double value);
// Plain little-endian 32-bit integer (low word first).
Words2 Int32LEWords(uint32_t value);
// Radix-50, three characters per word: blank, A-Z, $, ., _, 0-9; other characters
// throw. The text is padded with blanks to whole words, or to `wordCount` words when
// that is given (a longer text throws).
std::vector<uint16_t> Rad50Words(const std::string& text, size_t wordCount = 0);

// ---- User-data linkages, as raw words for Element::Linkage. ----

// Fill colour: 0x1007, 0x0041, 0x0802, 0x0001, colour, 0, 0, 0.
std::vector<uint16_t> FillColorLinkage(uint16_t colorIndex);
// Pattern (hatch): header, 0x7D28, sub-ID, 0x4000, then D-floats placed as the sub-ID
// says: 0x1B83/0x1B81/0x1F83/0x0F83 spacing1, angle1 (12 words); 0x1B8D spacing1,
// spacing2, angle1, angle2; 0x1B8F and any other sub-ID spacing1, angle1, spacing2,
// angle2 (20 words). Angles are written as given (radians).
std::vector<uint16_t> HatchLinkage(uint16_t subId, double spacing1, double angle1,
                                   double spacing2 = 0.0, double angle2 = 0.0);
// Association ID: 0x1003, 0x7D2F, then the ID as a little-endian 32-bit value.
std::vector<uint16_t> AssocIdLinkage(uint32_t id);

// ---- One element. ----

class Element {
public:
    // A graphic element has words 2-17 (range, graphic group, attribute index,
    // properties, symbology) and its body starts at byte 36; a non-graphic one (the
    // design header, level symbology) has its body right after word 1.
    explicit Element(int type, bool graphic = true);

    // Word 0.
    Element& Level(int level);
    Element& Complex(bool on = true);
    Element& Deleted(bool on = true);
    Element& Bit6(bool on = true);
    // Word 1 is the element's words after word 1 unless overridden here.
    Element& WordsToFollow(uint16_t value);

    // Graphic header; these throw on a non-graphic element.
    Element& Range(const std::array<uint32_t, 6>& lowXyzHighXyz);
    Element& GraphicGroup(uint16_t group);
    // Word 15 is (start of the linkage area, in words) - 16 unless overridden here.
    Element& AttributeIndex(int16_t index);
    Element& Class(int cls);
    Element& Hole(bool on = true);
    // Bit 0x0800 is set exactly when linkages were appended, unless overridden here.
    Element& LinkageBit(bool on);
    // Further property bits OR-ed into word 16 (for instance 0x0600).
    Element& PropertyBits(uint16_t bits);
    Element& Symbology(int color, int weight = 0, int style = 0);

    // Body fields, appended in order after the header.
    Element& Word(uint16_t value);
    Element& Words(const std::vector<uint16_t>& values);
    Element& Int32(int32_t value);
    Element& UInt32(uint32_t value);
    Element& Angle(int32_t units);
    Element& AngleDegrees(double degrees);
    Element& DFloat(double value);
    Element& Int32LE(uint32_t value);
    Element& Rad50(const std::string& text, size_t wordCount = 0);
    Element& Byte(uint8_t value);
    Element& Raw(const std::vector<uint8_t>& bytes);
    // Text bytes, then a zero byte when needed to end on a word boundary.
    Element& Text(const std::string& text);
    // Marks word 18 as the length word of a cell or complex header: the element's
    // words after its first 19 plus `componentWords`. Design::AddGroup sets it.
    Element& ComponentWords(uint32_t componentWords);

    // User-data linkage words, appended after the body (which is padded to a word).
    Element& Linkage(const std::vector<uint16_t>& words);

    // Writes `value` into word `index` after everything else is laid out.
    Element& SetWord(size_t index, uint16_t value);

    int Type() const { return type_; }
    size_t WordCount() const;
    std::vector<uint8_t> ToBytes() const;

private:
    void RequireGraphic() const;

    int type_;
    bool graphic_;
    int level_ = 0;
    bool complex_ = false;
    bool deleted_ = false;
    bool bit6_ = false;
    std::optional<uint16_t> wordsToFollow_;
    std::array<uint32_t, 6> range_{};
    uint16_t graphicGroup_ = 0;
    std::optional<int16_t> attributeIndex_;
    int class_ = 0;
    bool hole_ = false;
    std::optional<bool> linkageBit_;
    uint16_t propertyBits_ = 0;
    uint16_t symbology_ = 0;
    std::vector<uint8_t> body_;
    std::vector<uint16_t> linkages_;
    std::optional<uint32_t> componentWords_;
    std::vector<std::pair<size_t, uint16_t>> pokes_;
};

// ---- Element makers. Coordinates are design units; angles are degrees. ----

struct Point2 {
    int32_t x;
    int32_t y;
};
struct Point3 {
    int32_t x;
    int32_t y;
    int32_t z;
};
// A point of D-floats (origins and centres of 3-D arcs, ellipses and cones).
struct DPoint3 {
    double x;
    double y;
    double z;
};
struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// View flags of a design-header view record.
constexpr uint16_t kViewPatterns = 0x0010;
constexpr uint16_t kViewOn = 0x0080;
constexpr uint16_t kViewLevelSymbology = 0x0400;
constexpr uint16_t kViewConstructions = 0x1000;
constexpr uint16_t kViewDimensions = 0x2000;

constexpr std::array<uint16_t, 4> kAllLevels{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr std::array<double, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
// Quaternion (w, x, y, z) of no rotation.
constexpr std::array<int32_t, 4> kNoRotation{0x7FFFFFFF, 0, 0, 0};

struct ViewRecord {
    uint16_t flags = 0xB27C; // off; patterns, constructions, dimensions shown
    // Bit i of word k: level 16k + i + 1 displayed.
    std::array<uint16_t, 4> levels = kAllLevels;
    // Row-major 3x3; a 2-D header stores m0, m1, m3, m4 only.
    std::array<double, 9> rotation = kIdentity;
};

struct HeaderOptions {
    HeaderOptions();         // view 1 on (flags 0xB2FC), views 2-8 off (0xB27C)
    bool is3D = false;       // first byte 0xC8 instead of 0x08
    uint16_t word2 = 0x0801; // the header check refuses 1-68
    uint8_t activeView = 0;  // byte 44: 1-8, 0 none
    uint32_t subPerMaster = 10;
    uint32_t uorPerSub = 1000;
    // The global origin in design units: D-floats at bytes 1240, 1248 and 1256.
    DPoint3 globalOrigin{0, 0, 0};
    std::array<ViewRecord, 8> views;
};

// Type 9, level 8, 766 words to follow (1,536 bytes).
Element DesignHeader(const HeaderOptions& options = HeaderOptions());

Element Line2D(Point2 start, Point2 end);
Element LineString2D(const std::vector<Point2>& vertices);
Element Shape2D(const std::vector<Point2>& vertices);
Element Curve2D(const std::vector<Point2>& vertices);
Element Arc2D(double originX, double originY, double primary, double secondary, double startDeg,
              double sweepDeg, double rotationDeg = 0.0);
Element Ellipse2D(double originX, double originY, double primary, double secondary,
                  double rotationDeg = 0.0);
// The characters of a text of 16-bit codes, for Text2D and Text3D: the marker 0xFF 0xFD,
// then each code as a little-endian word (the element counts their bytes, as real files do).
std::string WideText(const std::vector<uint16_t>& codes);
// Font byte 36, character count byte 58, characters from byte 60 (at most 255).
Element Text2D(Point2 origin, const std::string& text, double rotationDeg = 0.0,
               int32_t lengthMult = 1000, int32_t heightMult = 1000, uint8_t font = 0);
// The length word 18 counts no components until Design::AddGroup (or
// Element::ComponentWords) says otherwise. The name takes 6 Radix-50 characters.
Element CellHeader2D(const std::string& name, Point2 origin,
                     const std::array<uint16_t, 4>& levels = kAllLevels);
Element CellHeader3D(const std::string& name, Point3 origin,
                     const std::array<uint16_t, 4>& levels = kAllLevels);
// Types 12 and 14, 2-D and 3-D alike: word 18 length, word 19 component count, words
// 20-23 zero and the attribute index pointing at them, as real files have.
Element ComplexChainHeader(uint16_t components);
Element ComplexShapeHeader(uint16_t components);

Element Line3D(Point3 start, Point3 end);
Element LineString3D(const std::vector<Point3>& vertices);
Element Shape3D(const std::vector<Point3>& vertices);
Element Curve3D(const std::vector<Point3>& vertices);
// Angles at 36 and 40, axes at 44 and 52, quaternion at 60, origin at 76 (D-floats).
Element Arc3D(DPoint3 origin, double primary, double secondary, double startDeg, double sweepDeg,
              const std::array<int32_t, 4>& quaternion = kNoRotation);
// Axes at 36 and 44, quaternion at 52, origin at 68 (D-floats).
Element Ellipse3D(DPoint3 origin, double primary, double secondary,
                  const std::array<int32_t, 4>& quaternion = kNoRotation);
// Word 18 zero, quaternion at 38, then per circle its centre and radius (D-floats): at 54
// and 78, at 86 and 110.
Element Cone3D(DPoint3 centre1, double radius1, DPoint3 centre2, double radius2,
               const std::array<int32_t, 4>& quaternion = kNoRotation);
// Quaternion at byte 46 (the default is the identity), origin at 62, count at 74,
// characters from 76.
Element Text3D(Point3 origin, const std::string& text,
               const std::array<int32_t, 4>& quaternion = {0x7FFFFFFF, 0, 0, 0},
               int32_t lengthMult = 1000, int32_t heightMult = 1000, uint8_t font = 0);

// Type 5 level 1: screen flag at byte 36, triplets in file order from byte 38 (the
// first is the background; triplet i + 1 is colour index i); at most 256, the rest 0.
Element ColorTable(const std::vector<Rgb>& triplets, int16_t screenFlag = 0);
// Type 5 level 3: 27-character Radix-50 name, the "holds a view" bit, rotation at 90
// (nine D-floats in 3-D, m0, m1, m3, m4 in 2-D). No short-name linkage.
Element NamedView(const std::string& name, const std::array<double, 9>& rotation, bool is3D);
// Type 10: override code at byte 24, symbology words for levels 1-63 from byte 28.
Element LevelSymbology(uint8_t overrideCode, const std::vector<uint16_t>& words);
// Type 66 level 6: entries of 104 bytes (level number, NUL-terminated name of at most
// 101 characters; a name of 102 fills the entry without its NUL).
Element LevelNames(const std::vector<std::pair<int16_t, std::string>>& entries, int16_t word38 = 0);
// Type 66 level 9: bit v of `viewMask` sets the fill bit of view record v.
Element ViewFill(uint8_t viewMask);

// One tag of a tag-set definition. The default is written by value type: 1 `text`,
// 2 `integer` as 16 bits, 3 `integer` as 32 bits (little-endian), 4 `real` as a D-float,
// any other type nothing.
struct TagSpec {
    std::string name;
    uint16_t number = 0;
    std::string prompt;
    uint16_t valueType = 1;
    std::string text;
    int32_t integer = 0;
    double real = 0.0;
};
// Type 66 level 24: sub-type at byte 38, tag count at 44 (`tagCount` overrides the
// number of tags given), then from byte 48 the packed set name, a second text, and per
// tag its name, number, prompt, value type, a further text, two words and the default.
// With a set number, an association-ID linkage carrying it follows.
Element TagSetDefinition(const std::string& setName, const std::vector<TagSpec>& tags,
                         std::optional<uint16_t> setNumber = std::nullopt,
                         uint16_t subType = 0x0F81, std::optional<int16_t> tagCount = std::nullopt);

// ---- Shared cells (types 34 and 35). Their 32-bit fields are little-endian. ----

// A definition of 90 words (longer when the name needs it): word 18 its length, which
// Design::AddGroup makes count the components that follow; the origin at 148; the name at
// 164, NUL-terminated.
Element SharedCellDefinition(const std::string& name, Point3 origin = {0, 0, 0});

// Flags of an instance's word 18.
constexpr uint16_t kCellLevelOverride = 0x0001;
constexpr uint16_t kCellColorOverride = 0x0008;
constexpr uint16_t kCellWeightOverride = 0x0010;
constexpr uint16_t kCellStyleOverride = 0x0020;
constexpr uint16_t kCellAssociativeOrigin = 0x0040;

// An instance origin on a key point of another element: its ID at 148, the key point as
// two halves at 152 and 154 (the reader adds them), and a value at 156 whose top byte is
// `kind` (1 for a key point).
struct AssocOrigin {
    uint32_t id = 0;
    uint16_t low = 0;
    uint16_t high = 0;
    uint8_t kind = 1;
};
struct CellPlacement {
    Point3 origin{0, 0, 0};
    // Row-major 3x3 with the scale in it; a 2-D instance stores m0, m1, m3, m4 only.
    std::array<double, 9> matrix = kIdentity;
    uint16_t flags = 0;
    uint32_t assocId = 0; // the instance's own association ID, at 160
    // Takes the place of the origin and sets kCellAssociativeOrigin.
    std::optional<AssocOrigin> assocOrigin;
};
// An instance of 90 words (longer when the name needs it): flags at 36, the matrix at 76,
// the origin at 148, the name at 164. The level and colour are the element's own (Level,
// Symbology).
Element SharedCellInstance(const std::string& name, const CellPlacement& placement = {},
                           bool is3D = false);
// ---- B-splines, tag values and multilines. ----

// Type 27: word 20 holds the order less 2 (orders 2-17); words 18 and 19 are zero.
Element BsplineCurveHeader(int order);
// Type 21: the pole count at byte 36 (signed 16-bit), then the poles as a line string's
// vertices are laid out.
Element BsplinePoles2D(const std::vector<Point2>& poles);
Element BsplinePoles3D(const std::vector<Point3>& poles);
// Type 24 (3-D models): words 20 and 21 hold the orders in u and v less 2.
Element BsplineSurfaceHeader(int uOrder = 4, int vOrder = 4);

// Type 37. From byte 44 on every 32-bit field is little-endian.
struct TagValueSpec {
    uint32_t taggedId = 0;                           // 44: association ID of the tagged element
    Point3 offset{0, 0, 0};                          // 56, 60, and 64 (z, read in 3-D)
    uint32_t setNumber = 0;                          // 68
    uint16_t tagNumber = 0;                          // 72
    uint16_t valueType = 1;                          // 74: 1 text, 2 16-bit, 3 32-bit, 4 D-float
    int32_t width = 1000;                            // 108
    int32_t height = 1000;                           // 112
    int32_t rotation = 0;                            // 116, 2-D: 1/360,000 degree
    std::array<int32_t, 4> quaternion = kNoRotation; // 116, 3-D (w, x, y, z)
    uint8_t font = 0;                                // 144
    uint8_t justification = 2;                       // 145
    bool hidden = false;                             // word 21, bit 2
    // The value at 154 by its type: `text` with its NUL (type 1), `integer` as 16 or 32 bits,
    // `real` as a D-float, nothing for other types. `terminate` false leaves the NUL out, so
    // that a text of even length runs to the element's end.
    std::string text;
    int32_t integer = 0;
    double real = 0.0;
    bool terminate = true;
};
Element TagValue2D(const TagValueSpec& spec);
Element TagValue3D(const TagValueSpec& spec);

// Type 36 (2-D). One line: its offset and flags (0x10000 | style: its own style, 0x40000 |
// colour << 8: its own colour).
struct MultilineLine {
    int32_t offset = 0;
    uint32_t flags = 0;
};
// One work-line point record (16 bytes): x, y, z at 0, 4, 8 and the flags word at 12.
struct MultilinePoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t flags = 0;
};
MultilinePoint PlainMlinePoint(int32_t x, int32_t y, int32_t z = 0);
// An associative point: the ID at 0, the vertex index as two halves at 4 and 6 (which the
// reader adds), the marker byte at 11 (1 when valid), flag bit 0 set.
MultilinePoint AssocMlinePoint(uint32_t id, uint16_t vertex, uint16_t highHalf = 0,
                               uint8_t marker = 1);
struct MultilineSpec {
    double startCap = 1.5707963268;   // 36, D-float radians
    double endCap = 1.5707963268;     // 44
    std::vector<MultilineLine> lines; // table from 108
    std::vector<MultilinePoint> points;
    // Overrides of the line count (byte 55) and the point count (byte 56).
    std::optional<uint8_t> lineCount;
    std::optional<uint8_t> pointCount;
};
Element Multiline(const MultilineSpec& spec);

// ---- Dimension elements (type 33). From byte 36 on every field is little-endian. ----

// One point record (20 bytes): x, y, z, the offset, the string offset and the point flags.
// An associative point holds the target's association ID in x, the data word in y, and
// the key point (bits 0-7) and association kind (bits 24-31) in z.
struct DimPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t offset = 0;
    int16_t stringOffset = -1;
    uint16_t flags = 0;
};
DimPoint PlainPoint(int32_t x, int32_t y, int32_t z = 0, int32_t offset = 0);
// Association kinds: 1 vertex, 2 intersection, 3 arc point, 6 fraction, 7 origin point.
// Point flag bit 0 is set.
DimPoint AssocPoint(uint32_t id, uint8_t kind, int32_t data = 0, uint8_t keyPoint = 0);

// The 2-D rotation of no turn: r0 and r3 at 2^31 - 1. A 3-D model reads a quaternion
// there instead (kNoRotation).
constexpr std::array<int32_t, 4> kDimNoRotation2D{0x7FFFFFFF, 0, 0, 0x7FFFFFFF};

struct DimensionSpec {
    uint8_t kind = 1;                                   // byte 47
    uint8_t viewNumber = 0;                             // 48
    double scale = 1.0;                                 // 36, D-float
    int32_t textWidth = 0;                              // 56
    int32_t textHeight = 0;                             // 60
    uint8_t font = 0;                                   // 64
    uint8_t textColor = 0;                              // 65
    uint16_t textFlags = 0;                             // 66
    uint8_t accuracy = 0;                               // 68
    uint8_t altAccuracy = 0;                            // 69
    uint16_t unitFlags = 0;                             // 70
    int32_t witnessOffset = 0;                          // 72
    int32_t witnessExtension = 0;                       // 76
    int32_t textLift = 0;                               // 80
    int32_t textMargin = 0;                             // 84
    int32_t minLeader = 0;                              // 88
    int32_t terminatorSize = 0;                         // 92
    int32_t stackOffset = 0;                            // 100
    int32_t centerMarkSize = 0;                         // 104
    uint16_t flags = 0;                                 // 108
    uint16_t flags2 = 0;                                // 110
    uint16_t terminatorFlags = 0;                       // 112
    std::array<int32_t, 4> rotation = kDimNoRotation2D; // 120
    std::vector<DimPoint> points;                       // from 136
    // Optional blocks after the points, each as it stands (ToleranceBlock and the rest).
    std::vector<std::vector<uint8_t>> blocks;
    // The string area after the blocks.
    std::vector<uint8_t> strings;
    // Overrides of the point count (byte 49) and the block count (byte 50).
    std::optional<uint8_t> pointCount;
    std::optional<uint8_t> blockCount;

    // Appends text and its NUL to the string area; the offset a point names it by.
    int16_t AddString(const std::string& text);
};
// The element is padded to a whole word after the string area.
Element Dimension(const DimensionSpec& spec);

// Optional blocks: byte 0 the length in words, byte 1 the type. Tolerance (type 1, 32
// bytes): text width at 4, height at 8, lower and upper tolerance at 12 and 16, font at 29.
std::vector<uint8_t> ToleranceBlock(int32_t width, int32_t height, int32_t lower, int32_t upper,
                                    uint8_t font);
// Symbol font (type 7, 4 bytes): the character at 2, its font at 3.
std::vector<uint8_t> SymbolFontBlock(uint8_t character, uint8_t font);
// Symbol (type 8, 8 bytes): the character at 4.
std::vector<uint8_t> SymbolBlock(uint8_t character);

// ---- Raster elements (types 87, 88 and 90). ----

// Raster header: format code in bits 3-7 of word 20 (1 and 9: 1 bit per pixel, 2: 8 bits),
// width word 22, height word 23, pixel size at 60 (D-float), origin (the top-left corner)
// at 68, 72, 76.
Element RasterHeader(uint8_t format, uint16_t width, uint16_t height, double pixelSize,
                     Point3 origin);
// Raster component: the row index in word 21, the row's bytes from byte 46.
Element RasterComponent(uint16_t row, const std::vector<uint8_t>& pixels);
// Raster reference attachment: the name from byte 42 (at most 71 characters, with its NUL
// before the origin), origin x, y at 114, 122 and extent x, y at 138, 146 (D-floats).
Element RasterReference(const std::string& name, double originX, double originY, double extentX,
                        double extentY);
// The same with a long name: byte 41 set, byte 42 zero, `first` from byte 43 (at most 70
// characters), and `rest` in a user-data linkage whose first word is 0x007F and whose
// text starts 12 words after it.
Element LongNameRasterReference(const std::string& first, const std::string& rest, double originX,
                                double originY, double extentX, double extentY);

// ---- Reference attachments (type 5 level 9, or type 66 level 5). ----

// Every field of an attachment at the byte offsets the reader decodes; 32-bit integers high
// word first, D-floats.
struct ReferenceSpec {
    bool application = false; // type 66 level 5 instead of type 5 level 9
    // The referenced file's name from byte 38, its length at 36 (the override writes another).
    // One longer than its field (bytes 38-105) is written last, over the fields behind it.
    std::string file;
    std::optional<int16_t> fileLength;
    int16_t stateFlag = 0;                       // 106
    std::array<uint16_t, 4> levels = kAllLevels; // 124: bit i of word k, level 16k + i + 1
    Point3 origin{0, 0, 0};                      // 188, in the reference's units
    // 200: nine D-floats row-major for a 3-D master; a 2-D master's holds m0, m1, m3, m4.
    std::array<double, 9> rotation = kIdentity;
    bool master3D = false;
    double scale = 1.0;                   // 272
    Point3 offset{0, 0, 0};               // 280, in the master's units
    std::string name;                     // 318, NUL-terminated (at most 41 characters)
    uint16_t symbologyMask = 0;           // 360
    std::vector<uint16_t> levelSymbology; // 362: the words of levels 1-63
    int32_t clipHalfDepth = 0;            // 488
    std::vector<Point2> clip;             // 494: x, y of each point
    std::optional<int16_t> clipCount;     // 492; the number of points when not given
};
Element ReferenceAttachment(const ReferenceSpec& spec);

// ---- A whole design file. ----

class Design {
public:
    Design& Add(const Element& element);
    // A cell or complex header followed by its components: the header's length word
    // counts the components, and the components get the complex bit.
    Design& AddGroup(Element header, std::vector<Element> components);
    Design& AddRaw(const std::vector<uint8_t>& bytes);
    // The end-of-design word 0xFFFF after the last item (on by default).
    Design& EndWord(bool on = true);
    // Zeros up to a multiple of 512 bytes (off by default).
    Design& PadToBlock(bool on = true);
    // Cut the output after `bytes` bytes (applied last).
    Design& CutAt(size_t bytes);

    // Byte offset of item `index` (the end word's offset for index == item count).
    size_t Offset(size_t index) const;
    std::vector<uint8_t> ToBytes() const;

private:
    std::vector<std::vector<uint8_t>> items_;
    bool endWord_ = true;
    bool pad_ = false;
    std::optional<size_t> cut_;
};

} // namespace dgntest

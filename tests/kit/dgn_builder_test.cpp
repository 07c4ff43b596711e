/*
 * Checks the design-file builders byte by byte against literal values. The tests go from the word
 * encoders, through the element class and its linkages, to the makers of whole elements and last
 * to a complete design with its end word and padding. Expected bytes are written out by hand, and
 * the small readers at the top decode words, D-floats and element headers without calling the
 * builders, so an encoder error cannot cancel itself out. Each test builds its own data, but
 * several go on to change the same element, spec or design, so the order of steps within a test
 * matters.
 */
#include "dgn_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace dgntest;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the low byte first: bytes 0xFC, 0xB2 give 0xB2FC. at() throws past the end, so a short
// element fails the test instead of reading stray memory.
uint16_t WordAt(const Bytes& b, size_t byteOffset) {
    return static_cast<uint16_t>(b.at(byteOffset) | b.at(byteOffset + 1) << 8);
}

// The D-float decode written out from the format's definition, independent of the encoder.
double DecodeDFloat(const Words4& w) {
    // The exponent is bits 7-14 of the first word, biased by 128. Zero there means the value 0
    // whatever the other bits hold.
    const int e = (w[0] >> 7) & 0xFF;
    if (e == 0) return 0.0;
    // The leading 0.5 is not stored. The first word adds 7 fraction bits and each later word 16
    // more, hence the divisors 2^8, 2^24, 2^40 and 2^56. For 0x4080 the exponent is 129 and m is
    // 0.5, which gives 0.5 * 2 = 1.0.
    const double m = 0.5 + (w[0] & 0x7F) / 256.0 + w[1] / 16777216.0 + w[2] / 1099511627776.0 +
                     w[3] / 72057594037927936.0;
    return ((w[0] & 0x8000) ? -m : m) * std::ldexp(1.0, e - 128);
}

// The four words lie in the file with the most significant first, though each word has its low
// byte first.
double DFloatAt(const Bytes& b, size_t at) {
    return DecodeDFloat({WordAt(b, at), WordAt(b, at + 2), WordAt(b, at + 4), WordAt(b, at + 6)});
}

// One element as its header describes it; bytes is the full size, including the two words that the
// length word leaves out.
struct Walked {
    int type;
    size_t bytes;
};

// Walks element headers until the end word or the end of the bytes.
std::vector<Walked> WalkHeaders(const Bytes& b) {
    std::vector<Walked> out;
    size_t pos = 0;
    // Four bytes are needed to read both the type word and the length word, so a lone end word at
    // the very end also stops the walk.
    while (b.size() - pos >= 4 && WordAt(b, pos) != 0xFFFF) {
        // The length word counts the words after itself, so two are added: 766 gives 1536 bytes.
        // The size is at least 4, which keeps the walk moving.
        const size_t size = 2 * (size_t{WordAt(b, pos + 2)} + 2);
        // The type is the low seven bits of the high byte; the bit above them is the deleted flag
        // and is masked off.
        out.push_back({(WordAt(b, pos) >> 8) & 0x7F, size});
        pos += size;
    }
    return out;
}

} // namespace

// Pins the word order of each integer form. Int32Words puts the high word first, Int32LEWords the
// low word first, and angles use a sign bit with a magnitude instead of two's complement.
TEST(DgnBuilderEncoders, IntegerAndAngleWords) {
    EXPECT_EQ(Int32Words(-2), (Words2{0xFFFF, 0xFFFE}));
    EXPECT_EQ(Int32Words(0x12345678), (Words2{0x1234, 0x5678}));
    EXPECT_EQ(Int32Words(INT32_MIN), (Words2{0x8000, 0x0000}));
    EXPECT_EQ(UInt32Words(4294967294u), (Words2{0xFFFF, 0xFFFE}));
    EXPECT_EQ(Int32LEWords(0x00020001), (Words2{0x0001, 0x0002}));

    EXPECT_EQ(AngleWords(-5), (Words2{0x8000, 0x0005}));
    EXPECT_EQ(AngleWords(5), (Words2{0x0000, 0x0005}));
    // The magnitude 2^31 does not fit in 31 bits, so it becomes 0x7FFFFFFF with the sign bit set.
    EXPECT_EQ(AngleWords(INT32_MIN), (Words2{0xFFFF, 0xFFFF}));   // magnitude clamped
    // Angles count 1/360000 of a degree: 90 * 360,000 = 32,400,000 = 0x01EE6280.
    EXPECT_EQ(AngleWordsDegrees(90.0), (Words2{0x01EE, 0x6280})); // 32,400,000
    EXPECT_EQ(AngleWordsDegrees(-1.5), (Words2{0x8008, 0x3D60})); // -540,000
    // Finite angles out of range are clamped, while a NaN has no nearest value and must throw.
    EXPECT_EQ(AngleWordsDegrees(1e10), (Words2{0x7FFF, 0xFFFF}));
    EXPECT_THROW(AngleWordsDegrees(std::nan("")), std::invalid_argument);
}

// Fixes the exact words, which a round trip alone would not do. For 4.0 the exponent is 131, and
// 131 << 7 is 0x4180; for 0.75 it is 128 with fraction bit 0x40, which gives 0x4040. Negative zero
// must lose its sign, and out-of-range values go to zero or to the largest magnitude.
TEST(DgnBuilderEncoders, DFloatLiteralWords) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        Words4 words;
    } cases[] = {
        {1.0, {0x4080, 0, 0, 0}},
        {-1.0, {0xC080, 0, 0, 0}},
        {4.0, {0x4180, 0, 0, 0}},
        {0.75, {0x4040, 0, 0, 0}},
        {0.0, {0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0}},
        {1e-300, {0, 0, 0, 0}},                    // below the smallest D-float
        {1e300, {0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}}, // clamped to the largest
        {-inf, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    };
    // The failing value is printed because the cases share one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(DFloatWords(c.value), c.words) << c.value;
    EXPECT_THROW(DFloatWords(std::nan("")), std::invalid_argument);
}

// Exact equality is fair here: a double has 53 significant bits and a D-float 56, so no in-range
// value needs rounding.
TEST(DgnBuilderEncoders, DFloatRoundTrips) {
    // The last two entries are the edges of the range: 2^-128 has exponent 1 and no fraction bits,
    // and the other is the largest double below 2^127.
    const double values[] = {1.0,
                             -1.0,
                             0.1,
                             -3.141592653589793,
                             1e-30,
                             -2.5e37,
                             123456789.123,
                             std::ldexp(1.0, -128), // smallest D-float
                             std::nextafter(std::ldexp(1.0, 127), 0.0)};
    for (double v : values)
        EXPECT_EQ(DecodeDFloat(DFloatWords(v)), v) << v;
}

// Three characters share a word in base 40, with blank as 0, A-Z as 1-26, $ . _ as 27-29 and
// digits as 30-39. "AB " is 1 * 1600 + 2 * 40 + 0 = 1680 = 0x0690.
TEST(DgnBuilderEncoders, Rad50Words) {
    const struct {
        const char* text;
        // Zero asks for as many words as the text needs; a larger count than needed is filled with
        // blank words, as "A" with 2 shows.
        size_t wordCount;
        std::vector<uint16_t> words;
    } cases[] = {
        {"AB ", 0, {0x0690}},
        {"AB", 0, {0x0690}},
        {"$._", 0, {27 * 1600 + 28 * 40 + 29}},
        {"09Z", 0, {30 * 1600 + 39 * 40 + 26}},
        {"ABCD", 0, {1683, 6400}},
        {"A", 2, {1600, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rad50Words(c.text, c.wordCount), c.words) << c.text;
    // Lower case has no code in the set, and four characters cannot fit in one word; both must
    // throw and not be altered silently.
    EXPECT_THROW(Rad50Words("ab"), std::invalid_argument);
    EXPECT_THROW(Rad50Words("ABCD", 1), std::invalid_argument);
}

TEST(DgnBuilderElement, HeaderWords) {
    Element e(17);
    // The values are chosen so that swapped words or fields show up: the range mixes small numbers
    // with ones that use only the top bit or all bits.
    e.Level(5).Bit6().Complex().Deleted().Range({1, 2, 3, 0x80000000u, 5, 0xFFFFFFFFu});
    e.GraphicGroup(7).Class(2).Hole().Symbology(200, 31, 7).Int32(-2);
    const Bytes b = e.ToBytes();
    // 36 bytes of header and 4 of the Int32. The assertion must stop the test, since the reads
    // below depend on the size.
    ASSERT_EQ(b.size(), 40u);
    // From the top: 0x8000 deleted, 0x1100 type 17, 0x80 complex, 0x40 bit 6, and 5 in the low six
    // bits.
    EXPECT_EQ(WordAt(b, 0), 0x91C5); // level 5, bit 6, complex, type 17, deleted
    EXPECT_EQ(WordAt(b, 2), 18);
    // Range values go high word first, so the first value, 1, has its zero word at byte 4 and its
    // 1 at byte 6.
    EXPECT_EQ(WordAt(b, 4), 0x0000);
    EXPECT_EQ(WordAt(b, 6), 0x0001);
    EXPECT_EQ(WordAt(b, 16), 0x8000);
    EXPECT_EQ(WordAt(b, 26), 0xFFFF);
    EXPECT_EQ(WordAt(b, 28), 7);
    // The index counts from word 16, so 4 points at word 20, which is byte 40.
    EXPECT_EQ(WordAt(b, 30), 4);      // no linkage: the area starts at the end
    EXPECT_EQ(WordAt(b, 32), 0x8002); // hole, class 2, no linkage bit
    // 200 is 0xC8 in the high byte; 31 << 3 with 7 below it makes the low byte 0xFF.
    EXPECT_EQ(WordAt(b, 34), 0xC8FF);
    EXPECT_EQ(WordAt(b, 36), 0xFFFF);
    EXPECT_EQ(WordAt(b, 38), 0xFFFE);

    // The level has six bits, so 63 is the highest. An element made with false refuses symbology.
    EXPECT_THROW(Element(3).Level(64), std::invalid_argument);
    EXPECT_THROW(Element(10, false).Symbology(1), std::invalid_argument);
}

TEST(DgnBuilderElement, LinkagesAndOverrides) {
    // 3 vertices: words 18-30; an odd byte is padded so the linkage starts at word 32.
    Element e = Shape2D({{0, 0}, {10, 0}, {0, 0}});
    // The stray byte lands at byte 62 and takes a zero after it, because a linkage has to start on
    // a whole word.
    e.Byte(0xAB).Linkage(FillColorLinkage(0x53));
    Bytes b = e.ToBytes();
    ASSERT_EQ(b.size(), 2u * 40);
    // The element is 32 words plus a linkage of 8, and the length word leaves out the first two:
    // 38.
    EXPECT_EQ(WordAt(b, 2), 38);
    EXPECT_EQ(WordAt(b, 30), 32 - 16);
    EXPECT_EQ(WordAt(b, 32), 0x0800);
    EXPECT_EQ(WordAt(b, 62), 0x00AB);
    // The low byte of a linkage's first word counts the words after it, so 0x1007 stands for 8
    // words.
    EXPECT_EQ(WordAt(b, 64), 0x1007);
    EXPECT_EQ(WordAt(b, 72), 0x0053);

    // These setters replace values that ToBytes would otherwise work out, which lets a test write
    // a malformed element on purpose. Word 18 is the vertex count at byte 36.
    e.WordsToFollow(500).AttributeIndex(-3).LinkageBit(false).SetWord(18, 0x7FFF);
    b = e.ToBytes();
    EXPECT_EQ(b.size(), 2u * 40); // the override writes a wrong size, it adds no bytes
    EXPECT_EQ(WordAt(b, 2), 500);
    EXPECT_EQ(WordAt(b, 30), 0xFFFD);
    EXPECT_EQ(WordAt(b, 32), 0x0000);
    EXPECT_EQ(WordAt(b, 36), 0x7FFF);
    // With no body the element ends at word 17, so word 18 does not exist.
    EXPECT_THROW(Element(3).SetWord(18, 1).ToBytes(), std::out_of_range);
}

TEST(DgnBuilderElement, LinkageMakers) {
    // The arguments pair each spacing with its angle, but the words hold both spacings first and
    // then both angles. Four different values make a swap visible.
    const std::vector<uint16_t> twoWay = HatchLinkage(0x1B8D, 1.0, 4.0, -1.0, 0.75);
    ASSERT_EQ(twoWay.size(), 20u);
    EXPECT_EQ(twoWay[0], 0x1013);
    EXPECT_EQ(twoWay[1], 0x7D28);
    EXPECT_EQ(twoWay[3], 0x4000);
    EXPECT_EQ(twoWay[4], 0x4080);  // spacing1
    EXPECT_EQ(twoWay[8], 0xC080);  // spacing2
    EXPECT_EQ(twoWay[12], 0x4180); // angle1
    EXPECT_EQ(twoWay[16], 0x4040); // angle2
    // Without a second pair its 8 words are left out, so the angle moves up from word 12 to word 8
    // and the count drops from 0x13 to 0x0B.
    const std::vector<uint16_t> oneWay = HatchLinkage(0x1B83, 1.0, 4.0);
    ASSERT_EQ(oneWay.size(), 12u);
    EXPECT_EQ(oneWay[0], 0x100B);
    EXPECT_EQ(oneWay[8], 0x4180);
    // The ID is stored low word first: 0x00020001 gives 1, then 2.
    EXPECT_EQ(AssocIdLinkage(0x00020001), (std::vector<uint16_t>{0x1003, 0x7D2F, 1, 2}));
}

TEST(DgnBuilderMakers, DesignHeaders) {
    HeaderOptions options;
    options.activeView = 3;
    options.subPerMaster = 12;
    options.uorPerSub = 0x00012345;
    options.views[2].flags = kViewOn | kViewLevelSymbology;
    options.views[2].levels = {0x0001, 0, 0, 0x8000};
    // The 7 and 9 sit in m2 and m5, which a 2-D header drops, so a wrong choice of elements would
    // show in the checks below.
    options.views[2].rotation = {0.5, -1, 7, 2, 3, 9, 0, 0, 1};
    // View records are 118 bytes each and start at byte 46, so view 2 starts at 282.
    const size_t view2 = 46 + 2 * 118;

    const Bytes flat = DesignHeader(options).ToBytes();
    ASSERT_EQ(flat.size(), 1536u);
    // Level 8, type 9 and 0x02FE = 766 words to follow, which with the two uncounted words makes
    // 1536 bytes.
    EXPECT_EQ(Bytes(flat.begin(), flat.begin() + 6), (Bytes{0x08, 0x09, 0xFE, 0x02, 0x01, 0x08}));
    EXPECT_EQ(flat[44], 3);
    EXPECT_EQ(WordAt(flat, 46), 0xB2FC);
    // The default flags of views 0 and 1 differ only in bit 0x80.
    EXPECT_EQ(WordAt(flat, 46 + 118), 0xB27C);
    EXPECT_EQ(WordAt(flat, view2), 0x0480);
    EXPECT_EQ(WordAt(flat, view2 + 2), 0x0001);
    EXPECT_EQ(WordAt(flat, view2 + 8), 0x8000);
    const double flatRotation[] = {0.5, -1, 2, 3, 0}; // m0, m1, m3, m4, then unused
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(DFloatAt(flat, view2 + 34 + 8 * i), flatRotation[i]) << i;
    // Two integers, high word first: 12, and then 0x00012345 as the words 0x0001 and 0x2345.
    EXPECT_EQ(Bytes(flat.begin() + 1112, flat.begin() + 1120),
              (Bytes{0, 0, 12, 0, 0x01, 0x00, 0x45, 0x23}));

    options.is3D = true;
    const Bytes solid = DesignHeader(options).ToBytes();
    ASSERT_EQ(solid.size(), 1536u);
    // Only the first byte of the header differs in 3-D: 0x08 gains 0xC0.
    EXPECT_EQ(Bytes(solid.begin(), solid.begin() + 4), (Bytes{0xC8, 0x09, 0xFE, 0x02}));
    // All nine rotation values are kept in 3-D, in the room where the 2-D record had unused zeros.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(DFloatAt(solid, view2 + 34 + 8 * i), options.views[2].rotation[i]) << i;
}

// One row per field: an element, its full size and a few bytes at an offset. The inputs are mostly
// small distinct numbers, so a field shifted by a word gives a mismatch. Integers go high word
// first: an end y of -4 is 0xFFFF, 0xFFFC, in bytes FF FF FC FF.
TEST(DgnBuilderMakers, FieldOffsets) {
    const struct {
        const char* name;
        Element element;
        size_t size;
        size_t at;
        // The bytes as stored, which may differ from the argument: a B-spline order is stored less
        // 2, so 5 becomes 3, and the length word of a bare complex header is 24 - 19 = 5.
        Bytes bytes;
    } cases[] = {
        {"line 2-D end y", Line2D({1, 2}, {3, -4}), 52, 48, {0xFF, 0xFF, 0xFC, 0xFF}},
        {"line string count", LineString2D({{1, 2}, {3, 4}}), 54, 36, {2, 0}},
        {"curve last y", Curve2D({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}), 78, 74, {0, 0, 10, 0}},
        {"arc sweep", Arc2D(0, 0, 1, 1, 0, -5.0 / 360000), 80, 40, {0, 0x80, 5, 0}},
        {"arc origin x", Arc2D(4, 0, 1, 1, 0, 90), 80, 64, {0x80, 0x41, 0, 0}},
        {"ellipse origin y", Ellipse2D(0, -1, 2, 1), 72, 64, {0x80, 0xC0, 0, 0}},
        {"text 2-D count, characters", Text2D({0, 0}, "Demo"), 64, 58, {4, 0, 'D', 'e'}},
        {"text 2-D origin x", Text2D({0x10002, 0}, "A"), 62, 50, {1, 0, 2, 0}},
        {"cell 2-D origin", CellHeader2D("AB", {5, 6}), 92, 84, {0, 0, 5, 0, 0, 0, 6, 0}},
        {"cell 2-D name", CellHeader2D("AB", {5, 6}), 92, 38, {0x90, 0x06, 0, 0}},
        {"cell 3-D origin z", CellHeader3D("X", {0, 0, 9}), 124, 120, {0, 0, 9, 0}},
        {"complex count", ComplexShapeHeader(3), 48, 36, {5, 0, 3, 0}},
        {"complex attribute index", ComplexChainHeader(3), 48, 30, {4, 0}},
        {"line 3-D end z", Line3D({0, 0, 0}, {0, 0, 7}), 60, 56, {0, 0, 7, 0}},
        {"shape 3-D second x", Shape3D({{1, 2, 3}, {4, 5, 6}}), 62, 50, {0, 0, 4, 0}},
        {"text 3-D origin z, count", Text3D({0, 0, 3}, "Hi"), 78, 70, {0, 0, 3, 0, 2, 0, 'H', 'i'}},
        {"text 3-D quaternion", Text3D({0, 0, 0}, ""), 76, 46, {0xFF, 0x7F, 0xFF, 0xFF}},
        {"curve 3-D count", Curve3D({{1, 2, 3}}), 50, 36, {1, 0}},
        {"arc 3-D sweep", Arc3D({0, 0, 0}, 1, 1, 0, -5.0 / 360000), 100, 40, {0, 0x80, 5, 0}},
        {"arc 3-D quaternion x",
         Arc3D({0, 0, 0}, 1, 1, 0, 90, {0, -2, 0, 0}),
         100,
         64,
         {0xFF, 0xFF, 0xFE, 0xFF}},
        {"arc 3-D origin z", Arc3D({0, 0, 4}, 1, 1, 0, 90), 100, 92, {0x80, 0x41, 0, 0}},
        {"ellipse 3-D quaternion w", Ellipse3D({0, 0, 0}, 2, 1), 92, 52, {0xFF, 0x7F, 0xFF, 0xFF}},
        {"ellipse 3-D origin y", Ellipse3D({0, -1, 0}, 2, 1), 92, 76, {0x80, 0xC0, 0, 0}},
        {"cone quaternion w", Cone3D({0, 0, 0}, 1, {0, 0, 0}, 1), 118, 36, {0, 0, 0xFF, 0x7F}},
        {"cone first radius", Cone3D({0, 0, 0}, 4, {0, 0, 0}, 1), 118, 78, {0x80, 0x41, 0, 0}},
        {"cone second centre z", Cone3D({0, 0, 0}, 1, {0, 0, -1}, 1), 118, 102, {0x80, 0xC0}},
        {"cone second radius", Cone3D({0, 0, 0}, 1, {0, 0, 0}, 4), 118, 110, {0x80, 0x41}},
        {"colour table entry 0", ColorTable({{1, 2, 3}, {4, 5, 6}}), 872, 38, {1, 2, 3, 4, 5, 6}},
        {"named view flag", NamedView("TOP", kIdentity, false), 122, 54, {0, 0, 0x80}},
        {"named view m4",
         NamedView("", {0, 0, 0, 0, 4, 0, 0, 0, 0}, false),
         122,
         114,
         {0x80, 0x41}},
        {"level symbology", LevelSymbology(6, {0x0102, 0x0304}), 156, 24, {6, 0, 0, 0, 2, 1, 4, 3}},
        {"level name 2", LevelNames({{1, "A"}, {64, "Wall"}}), 250, 146, {64, 0, 'W', 'a'}},
        {"view fill record 3", ViewFill(0x08), 1200, 52 + 3 * 120, {1}},
        {"B-spline curve order", BsplineCurveHeader(5), 42, 40, {3, 0}},
        {"B-spline poles 3-D count", BsplinePoles3D({{1, 2, 3}}), 50, 36, {1, 0}},
        {"B-spline poles 2-D last y",
         BsplinePoles2D({{1, 2}, {3, -4}}),
         54,
         50,
         {0xFF, 0xFF, 0xFC, 0xFF}},
        {"B-spline surface orders", BsplineSurfaceHeader(3, 5), 48, 40, {1, 0, 3, 0}},
    };
    for (const auto& c : cases) {
        const Bytes b = c.element.ToBytes();
        // A wrong size ends the test here, because the slice below would otherwise run past the
        // end of the bytes.
        ASSERT_EQ(b.size(), c.size) << c.name;
        // Half the size gives words, less the two not counted: 52 bytes give 24.
        EXPECT_EQ(WordAt(b, 2), c.size / 2 - 2) << c.name;
        EXPECT_EQ(Bytes(b.begin() + c.at, b.begin() + c.at + c.bytes.size()), c.bytes) << c.name;
    }
}

TEST(DgnBuilderMakers, DimensionLayout) {
    DimensionSpec s;
    s.kind = 2;
    s.viewNumber = 3;
    s.textWidth = -2;
    s.accuracy = 0x84;
    s.witnessExtension = 0x01020304;
    s.terminatorFlags = 0x8010;
    s.rotation = {1, 2, 3, -1};
    s.points = {PlainPoint(5, -6, 7, 8), AssocPoint(0x01020304, 6, 9, 2)};
    // AddString returns the offset of the text within the string area, 0 for the first one. The
    // point must keep it and carry flag 0x0100, or nothing ties the text to that point.
    s.points[1].stringOffset = s.AddString("AB");
    s.points[1].flags |= 0x0100;
    s.blocks = {SymbolBlock('Q')};
    const Bytes b = Dimension(s).Level(4).ToBytes();
    // The fixed part, two points of 20 bytes, one symbol block of 8, and "AB" padded to 4.
    ASSERT_EQ(b.size(), 136u + 40 + 8 + 4);
    EXPECT_EQ(b[1] & 0x7F, 33);
    EXPECT_EQ(DFloatAt(b, 36), 1.0);
    EXPECT_EQ(Bytes(b.begin() + 47, b.begin() + 51), (Bytes{2, 3, 2, 1}));
    // Dimension integers are plain little-endian, low word first, unlike the coordinates of lines
    // and shapes.
    EXPECT_EQ(Bytes(b.begin() + 56, b.begin() + 60), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(b[68], 0x84);
    EXPECT_EQ(Bytes(b.begin() + 76, b.begin() + 80), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(WordAt(b, 112), 0x8010);
    // The last of the four rotation values, -1, ends just before the first point at byte 136.
    EXPECT_EQ(Bytes(b.begin() + 132, b.begin() + 136), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // Point 0: x, y, z, offset, no string, no flags.
    EXPECT_EQ(
        Bytes(b.begin() + 136, b.begin() + 156),
        (Bytes{5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    // Point 1: ID, data word, key point and kind, string offset 0, flags 0x0101.
    EXPECT_EQ(Bytes(b.begin() + 156, b.begin() + 176),
              (Bytes{4, 3, 2, 1, 9, 0, 0, 0, 2, 0, 0, 6, 0, 0, 0, 0, 0, 0, 1, 1}));
    // The symbol block comes first and the strings follow it, so string offsets count from the end
    // of the blocks.
    EXPECT_EQ(Bytes(b.begin() + 176, b.end()), (Bytes{4, 8, 0, 0, 'Q', 0, 0, 0, 'A', 'B', 0, 0}));
    EXPECT_EQ(ToleranceBlock(1, 2, 3, 4, 5).size(), 32u);
}

TEST(DgnBuilderMakers, TagSetDefinitionLayout) {
    const Bytes b = TagSetDefinition("SET", {{"T", 7, "P", 2, "", -5, 0.0}}, 0x1234).ToBytes();
    EXPECT_EQ(b[1] & 0x7F, 66);
    EXPECT_EQ(b[0] & 0x3F, 24);
    EXPECT_EQ(WordAt(b, 38), 0x0F81);
    // Strings are packed with their NULs and no alignment, so the numbers after them may start at
    // odd offsets. An empty string still takes one byte.
    EXPECT_EQ(WordAt(b, 44), 1);
    // "SET", "", "T", 7, "P", 2, "", 0, 0, -5
    const Bytes packed = {'S', 'E', 'T', 0, 0, 'T', 0, 7, 0,    'P',
                          0,   2,   0,   0, 0, 0,   0, 0, 0xFB, 0xFF};
    EXPECT_EQ(Bytes(b.begin() + 48, b.begin() + 68), packed);
    // The packed data ends at byte 68, which is word 34, so the index from word 16 must be 18.
    const size_t linkage = 2 * (16 + WordAt(b, 30));
    EXPECT_EQ(linkage, 68u);
    EXPECT_EQ(WordAt(b, linkage), 0x1003);
    // The ID's low word comes right after the linkage's two leading words.
    EXPECT_EQ(WordAt(b, linkage + 4), 0x1234);
    EXPECT_EQ(WordAt(b, 32) & 0x0800, 0x0800);
}

TEST(DgnBuilderMakers, SharedCellLayout) {
    Design d;
    // AddGroup sets the complex bit on the component and adds the component's words to the
    // definition's length at byte 36.
    d.AddGroup(SharedCellDefinition("SYM", {1, -2, 3}), {Line2D({0, 0}, {1, 1})});
    const Bytes def = d.ToBytes();
    EXPECT_EQ(def[1] & 0x7F, 34);
    EXPECT_EQ(WordAt(def, 2), 88);
    EXPECT_EQ(WordAt(def, 36), 90 - 19 + 26); // the definition's words after 19, components in
    EXPECT_EQ(Bytes(def.begin() + 148, def.begin() + 160),
              (Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
    EXPECT_EQ(Bytes(def.begin() + 164, def.begin() + 168), (Bytes{'S', 'Y', 'M', 0}));
    // The definition is 180 bytes long, so byte 180 is the first byte of the line inside it.
    EXPECT_EQ(def[180] & 0x80, 0x80); // the component carries the complex bit

    CellPlacement p;
    p.origin = {100, 200, -1};
    p.matrix = {1, 2, 0, 3, 4, 0, 0, 0, 5};
    p.flags = kCellColorOverride;
    p.assocId = 0x01020304;
    const Bytes flat = SharedCellInstance("SYM", p).ToBytes();
    EXPECT_EQ(flat.size(), 180u);
    EXPECT_EQ(flat[1] & 0x7F, 35);
    EXPECT_EQ(WordAt(flat, 36), kCellColorOverride);
    EXPECT_EQ(DFloatAt(flat, 76), 1.0);
    // A 2-D matrix leaves out m2, so m3 is the third double: 76 + 2 * 8 = 92.
    EXPECT_EQ(DFloatAt(flat, 92), 3.0); // m3 follows m0, m1 in 2-D
    EXPECT_EQ(Bytes(flat.begin() + 148, flat.begin() + 164),
              (Bytes{100, 0, 0, 0, 200, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
    // The full matrix keeps its places in 3-D: m8 is at 76 + 8 * 8 = 140.
    EXPECT_EQ(DFloatAt(SharedCellInstance("SYM", p, true).ToBytes(), 140), 5.0); // m8 in 3-D

    CellPlacement on;
    on.assocOrigin = AssocOrigin{7, 2, 3};
    const Bytes assoc = SharedCellInstance(std::string(20, 'N'), on).ToBytes();
    // The name starts at byte 164; 20 characters and a NUL make 185 bytes, rounded up to a whole
    // word.
    EXPECT_EQ(assoc.size(), 186u); // room for the long name and its NUL
    // The caller set no flag, so the maker has to add this one itself when assocOrigin is present.
    EXPECT_EQ(WordAt(assoc, 36), kCellAssociativeOrigin);
    EXPECT_EQ(Bytes(assoc.begin() + 148, assoc.begin() + 160),
              (Bytes{7, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 1}));
    EXPECT_EQ(assoc[184], 0);
}

// Uses a different value in nearly every field of one spec, then changes the spec to check the 3-D
// application form and an overlong file name.
TEST(DgnBuilderMakers, ReferenceAttachmentLayout) {
    ReferenceSpec spec;
    spec.file = "C:\\a.dgn";
    spec.stateFlag = 1;
    spec.levels = {0x0005, 0, 0, 0x8000};
    spec.origin = {10, -1, 0};
    spec.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    spec.scale = 2;
    spec.offset = {1000, 0, 7};
    spec.name = "SITE";
    spec.symbologyMask = 0x00FF;
    spec.levelSymbology = {0x0328};
    spec.clipHalfDepth = 50;
    spec.clip = {{0, 0}, {100, -100}};
    const Bytes flat = ReferenceAttachment(spec).ToBytes();
    // Two clip points of 8 bytes follow the fixed 494 bytes.
    EXPECT_EQ(flat.size(), 494u + 16);
    EXPECT_EQ(flat[0], 9); // level 9 of type 5
    EXPECT_EQ(flat[1] & 0x7F, 5);
    EXPECT_EQ(WordAt(flat, 36), 8);
    // The ninth byte is the zero fill behind the name, since the maker writes no NUL of its own.
    EXPECT_EQ(Bytes(flat.begin() + 38, flat.begin() + 47),
              (Bytes{'C', ':', '\\', 'a', '.', 'd', 'g', 'n', 0}));
    EXPECT_EQ(WordAt(flat, 106), 1);
    EXPECT_EQ(WordAt(flat, 124), 0x0005);
    EXPECT_EQ(WordAt(flat, 130), 0x8000);
    EXPECT_EQ(Bytes(flat.begin() + 188, flat.begin() + 196),
              (Bytes{0, 0, 10, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A 2-D master's rotation: m0, m1, m3, m4.
    EXPECT_EQ(DFloatAt(flat, 200), 0.0);
    EXPECT_EQ(DFloatAt(flat, 208), -1.0);
    EXPECT_EQ(DFloatAt(flat, 216), 1.0);
    EXPECT_EQ(DFloatAt(flat, 272), 2.0);
    // The offset goes high word first: 1000 is 0x03E8, stored as 0, 0, 0xE8, 0x03.
    EXPECT_EQ(Bytes(flat.begin() + 280, flat.begin() + 292),
              (Bytes{0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 7, 0}));
    EXPECT_EQ(Bytes(flat.begin() + 318, flat.begin() + 323), (Bytes{'S', 'I', 'T', 'E', 0}));
    EXPECT_EQ(WordAt(flat, 360), 0x00FF);
    EXPECT_EQ(WordAt(flat, 362), 0x0328);
    // The low word of the clip half depth, whose high word is at byte 488.
    EXPECT_EQ(WordAt(flat, 490), 50);
    EXPECT_EQ(WordAt(flat, 492), 2);
    EXPECT_EQ(Bytes(flat.begin() + 502, flat.begin() + 510),
              (Bytes{0, 0, 100, 0, 0xFF, 0xFF, 0x9C, 0xFF}));

    spec.application = true;
    spec.master3D = true;
    const Bytes deep = ReferenceAttachment(spec).ToBytes();
    EXPECT_EQ(deep[0], 5); // level 5 of type 66
    EXPECT_EQ(deep[1] & 0x7F, 66);
    // In 3-D m3 is at 200 + 3 * 8 = 224, where the packed 2-D form holds m4.
    EXPECT_EQ(DFloatAt(deep, 224), 1.0); // m3 in its own place
    EXPECT_EQ(DFloatAt(deep, 264), 1.0); // m8
    // A file name longer than its field is written over the fields behind it.
    spec.file = std::string(300, 'x');
    const Bytes longName = ReferenceAttachment(spec).ToBytes();
    EXPECT_EQ(WordAt(longName, 36), 300);
    // The last of 300 characters, at 38 + 299. It lies inside the name field, so it shows that the
    // file name is written after the name.
    EXPECT_EQ(longName[337], 'x');
}

TEST(DgnBuilderMakers, TagValueLayout) {
    TagValueSpec t;
    t.taggedId = 0x01020304;
    t.offset = {-1, 2, 3};
    t.setNumber = 7;
    t.tagNumber = 9;
    t.valueType = 1;
    t.width = 5;
    t.height = 6;
    t.rotation = -2;
    t.font = 3;
    t.justification = 12;
    t.hidden = true;
    t.text = "AB";
    const Bytes b = TagValue2D(t).Level(2).ToBytes();
    ASSERT_EQ(b.size(), 158u); // 154 + "AB" and its NUL, padded to a word
    EXPECT_EQ(b[1] & 0x7F, 37);
    EXPECT_EQ(WordAt(b, 42), 0x0004);
    EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 48), (Bytes{4, 3, 2, 1}));
    // The z offset of 3 must come out as zero, which keeps the later fields at the same offsets in
    // both forms.
    EXPECT_EQ(Bytes(b.begin() + 56, b.begin() + 68),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0})); // no z in 2-D
    EXPECT_EQ(Bytes(b.begin() + 68, b.begin() + 76), (Bytes{7, 0, 0, 0, 9, 0, 1, 0}));
    // The rotation of -2 is plain two's complement here, not the sign and magnitude used for arc
    // sweeps.
    EXPECT_EQ(Bytes(b.begin() + 108, b.begin() + 120),
              (Bytes{5, 0, 0, 0, 6, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(b.begin() + 144, b.begin() + 146), (Bytes{3, 12}));
    EXPECT_EQ(Bytes(b.begin() + 154, b.end()), (Bytes{'A', 'B', 0, 0}));

    // The same spec is reused with a real value: text no longer counts, and the 8-byte double
    // after byte 154 makes 162 bytes.
    t.valueType = 4;
    t.real = 2.5;
    t.quaternion = {1, 2, 3, 4};
    const Bytes d = TagValue3D(t).ToBytes();
    ASSERT_EQ(d.size(), 162u);
    EXPECT_EQ(Bytes(d.begin() + 64, d.begin() + 68), (Bytes{3, 0, 0, 0}));
    // The quaternion starts at byte 116, where the 2-D form keeps its single rotation.
    EXPECT_EQ(Bytes(d.begin() + 116, d.begin() + 132),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(DFloatAt(d, 154), 2.5);
}

TEST(DgnBuilderMakers, MultilineLayout) {
    MultilineSpec m;
    m.startCap = 1.0;
    m.endCap = -2.0;
    // The second value packs several fields: 0x40000 | 3 << 8 is 0x00040300, stored as the bytes
    // 0, 3, 4, 0.
    m.lines = {{-50, 0}, {50, 0x40000 | 3u << 8}};
    m.points = {PlainMlinePoint(1, -2, 3), AssocMlinePoint(0x0A0B0C0D, 4, 5)};
    const Bytes b = Multiline(m).ToBytes();
    // Two line records of 8 bytes and two points of 16 follow the fixed 108 bytes.
    ASSERT_EQ(b.size(), 108u + 16 + 32);
    EXPECT_EQ(b[1] & 0x7F, 36);
    EXPECT_EQ(DFloatAt(b, 36), 1.0);
    EXPECT_EQ(DFloatAt(b, 44), -2.0);
    // One byte each for the number of lines and the number of points.
    EXPECT_EQ(Bytes(b.begin() + 55, b.begin() + 57), (Bytes{2, 2}));
    EXPECT_EQ(Bytes(b.begin() + 108, b.begin() + 124),
              (Bytes{0xCE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 50, 0, 0, 0, 0, 3, 4, 0}));
    EXPECT_EQ(Bytes(b.begin() + 124, b.begin() + 140),
              (Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0}));
    // ID, vertex halves 4 and 5, the marker in the top byte of the third value, flag bit 0.
    EXPECT_EQ(Bytes(b.begin() + 140, b.end()),
              (Bytes{0x0D, 0x0C, 0x0B, 0x0A, 4, 0, 5, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST(DgnBuilderDesign, WritesElementsEndWordAndPadding) {
    Design d;
    d.Add(DesignHeader()).Add(Line2D({0, 0}, {10, 0}));
    // The header and its two components take three places in the design, so they are elements 2, 3
    // and 4 for Offset.
    d.AddGroup(ComplexShapeHeader(2), {Line2D({0, 0}, {10, 0}), LineString2D({{10, 0}, {0, 0}})});
    d.Add(Text2D({0, 0}, "Hello")).PadToBlock();
    const Bytes b = d.ToBytes();

    const std::vector<Walked> walked = WalkHeaders(b);
    const int types[] = {9, 3, 14, 3, 4, 17};
    const size_t sizes[] = {1536, 52, 48, 52, 54, 66};
    // The loop below indexes walked up to 5, so a wrong count has to stop the test.
    ASSERT_EQ(walked.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(walked[i].type, types[i]) << i;
        EXPECT_EQ(walked[i].bytes, sizes[i]) << i;
        // Offset(6) is one past the last element, which is where the end word goes.
        EXPECT_EQ(d.Offset(i + 1) - d.Offset(i), sizes[i]) << i;
    }
    const size_t complex = d.Offset(2);
    // The header has 24 words, of which those after word 18 count, and the line and line string
    // add 26 and 27: 58 in all.
    EXPECT_EQ(WordAt(b, complex + 36), 24 - 19 + 26 + 27); // length word counts the components
    EXPECT_EQ(b[d.Offset(3)] & 0x80, 0x80);                // components carry the complex bit
    EXPECT_EQ(WordAt(b, d.Offset(6)), 0xFFFF);
    // The elements take 1808 bytes and the end word 2, and 1810 rounds up to four blocks of 512.
    EXPECT_EQ(b.size(), 2048u);
    for (size_t i = d.Offset(6) + 2; i < b.size(); ++i)
        ASSERT_EQ(b[i], 0) << i;

    // These three calls change the same design in turn, so each size builds on the one before:
    // 1810 without padding, 1808 without the end word as well, and then a cut.
    EXPECT_EQ(d.PadToBlock(false).ToBytes().size(), d.Offset(6) + 2);
    EXPECT_EQ(d.EndWord(false).ToBytes().size(), d.Offset(6));
    // The cut falls one byte into the second element, which leaves the 1536-byte header and a
    // single byte.
    EXPECT_EQ(d.CutAt(d.Offset(1) + 1).ToBytes().size(), 1537u);
}

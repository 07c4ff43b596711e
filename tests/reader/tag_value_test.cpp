// Tag values: the value text of each type, the name and value reported from the tag-set
// definitions, hidden tags, missing sets, tags and tagged elements, and the placement of
// the drawn text (justification, rotation, offset, 3-D).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct_run.h"
#include "pass_run.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Element;
using dgntest::PassRun;
using dgntest::TagSpec;
using dgntest::TagValueSpec;

constexpr std::uint32_t kTagged = 42;

// Set 5: ROOM (text, default "none"), AREA (double), COUNT (32-bit, default 7), CODE
// (16-bit, default -5); a second set of number 5 that is never looked at, and set 6.
Element Definitions() {
    return dgntest::TagSetDefinition("DOOR",
                                     {{"ROOM", 1, "Room?", 1, "none", 0, 0.0},
                                      {"AREA", 2, "", 4, "", 0, 1.5},
                                      {"COUNT", 3, "", 3, "", 7, 0.0},
                                      {"CODE", 4, "", 2, "", -5, 0.0}},
                                     5);
}

Design Tagged(const std::vector<Element>& tags) {
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(Definitions());
    d.Add(dgntest::TagSetDefinition("SHADOW", {{"OTHER", 1, "", 1, "x", 0, 0.0}}, 5));
    d.Add(dgntest::TagSetDefinition("WINDOW", {{"PANE", 1, "", 1, "", 0, 0.0}}, 6));
    d.Add(dgntest::Line2D({100, 200}, {300, 200}).Linkage(dgntest::AssocIdLinkage(kTagged)));
    for (const auto& t : tags)
        d.Add(t);
    return d;
}

TagValueSpec Spec(std::uint16_t tagNumber, std::uint16_t valueType) {
    TagValueSpec s;
    s.taggedId = kTagged;
    s.setNumber = 5;
    s.tagNumber = tagNumber;
    s.valueType = valueType;
    return s;
}

TagValueSpec Text(std::uint16_t tagNumber, const std::string& text) {
    TagValueSpec s = Spec(tagNumber, 1);
    s.text = text;
    return s;
}

TagValueSpec Integer(std::uint16_t tagNumber, std::uint16_t valueType, std::int32_t v) {
    TagValueSpec s = Spec(tagNumber, valueType);
    s.integer = v;
    return s;
}

TagValueSpec Real(double v) {
    TagValueSpec s = Spec(2, 4);
    s.real = v;
    return s;
}

TEST(TagValue, ValuesAndNamesReported) {
    TagValueSpec otherSet = Text(1, "A");
    otherSet.setNumber = 9;
    TagValueSpec wideSet = Text(1, "B");
    wideSet.setNumber = 0x10005; // the whole 32 bits are compared with the set's number
    TagValueSpec set6 = Text(1, "");
    set6.setNumber = 6;
    struct Case {
        const char* name;
        TagValueSpec tag;
        Calls reported; // AddTagValue calls, then the text drawn
        std::string drawn;
    } const cases[] = {
        {"a text: the element's own value, not the default",
         Text(1, "101"),
         {"AddTagValue 101 \"ROOM\" \"101\""},
         "101"},
        {"an empty text: the definition's default",
         Text(1, ""),
         {"AddTagValue 101 \"ROOM\" \"none\""},
         ""},
        {"a double of 2.5", Real(2.5), {"AddTagValue 101 \"AREA\" \"2.5\""}, "2.5"},
        {"a double of 3.0", Real(3.0), {"AddTagValue 101 \"AREA\" \"3\""}, "3"},
        {"a double of -0.00004", Real(-0.00004), {"AddTagValue 101 \"AREA\" \"-0\""}, "-0"},
        {"a 16-bit value with every bit set stays unsigned",
         Integer(4, 2, 0xFFFF),
         {"AddTagValue 101 \"CODE\" \"65535\""},
         "65535"},
        {"a 32-bit value of 65,536 is its own value",
         Integer(3, 3, 65536),
         {"AddTagValue 101 \"COUNT\" \"65536\""},
         "65536"},
        {"a negative 32-bit value",
         Integer(3, 3, -12),
         {"AddTagValue 101 \"COUNT\" \"-12\""},
         "-12"},
        {"a tag number the set lacks: the name tag",
         Text(9, "C"),
         {"AddTagValue 101 \"tag\" \"C\""},
         "C"},
        {"a set number no definition has: the name tag",
         otherSet,
         {"AddTagValue 101 \"tag\" \"A\""},
         "A"},
        {"a set number beyond 16 bits matches no set",
         wideSet,
         {"AddTagValue 101 \"tag\" \"B\""},
         "B"},
        {"an empty text without a default: nothing reported", set6, {}, ""},
    };
    for (const auto& c : cases) {
        PassRun r(Tagged({dgntest::TagValue2D(c.tag)}));
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("AddTagValue"), c.reported) << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("BeginText"),
                  Calls{"BeginText 101 \"" + c.drawn + "\" 0 6 0"})
            << c.name;
    }
}

TEST(TagValue, TheFirstOfTwoTagsOfOneNumberNamesTheValue) {
    // Set 7 defines tag number 1 twice: the first definition gives the name and default.
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::TagSetDefinition(
        "TWICE", {{"FIRST", 1, "", 1, "one", 0, 0.0}, {"SECOND", 1, "", 1, "two", 0, 0.0}}, 7));
    d.Add(dgntest::Line2D({100, 200}, {300, 200}).Linkage(dgntest::AssocIdLinkage(kTagged)));
    TagValueSpec own = Text(1, "X"), empty = Text(1, "");
    own.setNumber = empty.setNumber = 7;
    d.Add(dgntest::TagValue2D(own));
    d.Add(dgntest::TagValue2D(empty));
    PassRun r(d);
    EXPECT_EQ(r.cb.CallsStartingWith("AddTagValue"),
              (Calls{"AddTagValue 101 \"FIRST\" \"X\"", "AddTagValue 101 \"FIRST\" \"one\""}));
}

TEST(TagValue, WhatIsNeitherReportedNorDrawn) {
    TagValueSpec hidden = Text(1, "101");
    hidden.hidden = true;
    TagValueSpec untagged = Text(1, "101");
    untagged.taggedId = 43;
    const struct {
        const char* name;
        TagValueSpec tag;
        std::size_t reported;
    } cases[] = {
        {"a hidden tag", hidden, 0},
        {"a value type outside 1-4", Integer(3, 5, 1), 0},
        {"a tagged element without association record: reported, not drawn", untagged, 1},
    };
    for (const auto& c : cases) {
        PassRun r(Tagged({dgntest::TagValue2D(c.tag)}));
        EXPECT_EQ(r.read, S_OK) << c.name;
        EXPECT_EQ(r.cb.Count("AddTagValue"), c.reported) << c.name;
        EXPECT_EQ(r.cb.Count("BeginText"), 0u) << c.name;
        EXPECT_EQ(r.cb.CallsStartingWith("DrawLine").size(), 1u) << c.name; // the tagged line
    }
}

TEST(TagValue, AnUnterminatedTextRunsToTheElementsEnd) {
    TagValueSpec s = Text(1, "ABCD");
    s.terminate = false;
    PassRun r(Tagged({dgntest::TagValue2D(s)}));
    EXPECT_EQ(r.cb.CallsStartingWith("AddTagValue"), Calls{"AddTagValue 101 \"ROOM\" \"ABCD\""});
}

TEST(TagValue, ATagOfAnElementWithoutKeyPointsIsNotDrawn) {
    // No decoder registers an element without key points; the table takes such a record.
    dgntest::DirectRun run;
    run.Dispatch(Definitions());
    ASSERT_EQ(run.parser.AddAssocRecord2D(kTagged, DGN_TYPE_CELL_HEADER, 0, nullptr), 1);
    EXPECT_EQ(run.Dispatch(dgntest::TagValue2D(Text(1, "101"))), 0);
    EXPECT_EQ(run.cb.CallsStartingWith("AddTagValue"), Calls{"AddTagValue 101 \"ROOM\" \"101\""});
    EXPECT_EQ(run.cb.Count("BeginText"), 0u);
}

// The text "I" is one stroke from the origin up the text's height: the stroke's start is
// where the text was placed.
TagValueSpec Placed(unsigned justification, std::int32_t widthField, std::int32_t heightField) {
    TagValueSpec s = Text(1, "I");
    s.justification = static_cast<std::uint8_t>(justification);
    s.width = widthField;
    s.height = heightField;
    s.offset = {10, 20, 0};
    return s;
}

TEST(TagValue, JustificationMovesTheOrigin) {
    // Width field 6,750 gives W = 41 and so L = 41 for one character; height 1,600 gives
    // H = 10. The tagged point is (100, 200), the offset (10, 20).
    const struct {
        unsigned code;
        const char* stroke;
    } cases[] = {
        {0, "DrawLine 101 110 210 110 220"},   {1, "DrawLine 101 110 215 110 225"},
        {2, "DrawLine 101 110 220 110 230"},   {6, "DrawLine 101 90 210 90 220"},
        {7, "DrawLine 101 90 215 90 225"},     {8, "DrawLine 101 90 220 90 230"},
        {12, "DrawLine 101 69 210 69 220"},    {13, "DrawLine 101 69 215 69 225"},
        {14, "DrawLine 101 69 220 69 230"},    {3, "DrawLine 101 110 220 110 230"},
        {255, "DrawLine 101 110 220 110 230"},
    };
    for (const auto& c : cases) {
        PassRun r(Tagged({dgntest::TagValue2D(Placed(c.code, 6750, 1600))}));
        const Calls lines = r.cb.CallsStartingWith("DrawLine");
        ASSERT_EQ(lines.size(), 2u) << c.code;
        EXPECT_EQ(lines[1], c.stroke) << "justification " << c.code;
    }
    // An odd height is halved exactly: H = 11 moves the origin down by 5.5.
    PassRun odd(Tagged({dgntest::TagValue2D(Placed(1, 6750, 1750))}));
    EXPECT_EQ(odd.cb.CallsStartingWith("DrawLine").back(), "DrawLine 101 110 214 110 225");
}

TEST(TagValue, RotationTurnsTheOffsetAndTheText) {
    // 90 degrees with justification 0: the offset (0, -H) becomes (H, 0), and the stroke
    // of "I" runs from there to the left.
    TagValueSpec s = Placed(0, 6750, 1600);
    s.rotation = 32400000;
    PassRun r(Tagged({dgntest::TagValue2D(s)}));
    const Calls lines = r.cb.CallsStartingWith("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "DrawLine 101 120 220 110 220");
}

TEST(TagValue, SumsBeyond32BitsAreKeptApart) {
    // The tagged point near the top of the range plus an offset, and a length of 200
    // characters at the widest width, are summed in 64 bits: the strokes land beyond the
    // design-unit range and get the conversion's -2147483648, with no overflow on the way.
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(Definitions());
    d.Add(dgntest::Line2D({2147483000, 0}, {0, 0}).Linkage(dgntest::AssocIdLinkage(kTagged)));
    TagValueSpec far = Text(1, "I");
    far.offset = {1000, 0, 0};
    d.Add(dgntest::TagValue2D(far));
    TagValueSpec wide = Text(1, std::string(200, 'I'));
    wide.width = 2147483647;
    wide.justification = 14;
    wide.offset = {-2147483000, 0, 0};
    d.Add(dgntest::TagValue2D(wide));
    PassRun r(d);
    EXPECT_EQ(r.read, S_OK);
    const Calls lines = r.cb.CallsStartingWith("DrawLine");
    ASSERT_EQ(lines.size(), 1u + 1 + 200);
    EXPECT_EQ(lines[1], "DrawLine 101 -2147483648 0 -2147483648 6");
    EXPECT_EQ(lines[2], "DrawLine 101 -2147483648 0 -2147483648 6");
}

TEST(TagValue, ColourAndPenOfTheDrawnText) {
    TagValueSpec s = Text(1, "I");
    PassRun r(Tagged({dgntest::TagValue2D(s).Level(4).Symbology(3)}));
    const Calls from = r.From("AddTagValue");
    ASSERT_GE(from.size(), 4u);
    EXPECT_EQ(from[1], "SetFillColor 101 0x000000FF");
    EXPECT_EQ(from[2], "SetLineStyle 101 0");
    EXPECT_EQ(from[3], "BeginText 101 \"I\" 0 6 0");
}

TEST(TagValue, ThreeDimensionalTags) {
    // In 3-D the offset has a z and the rotation is a quaternion (here none).
    Design d = dgntest::Design3D({Definitions()});
    d.Add(dgntest::Line3D({100, 200, 300}, {0, 0, 0}).Linkage(dgntest::AssocIdLinkage(kTagged)));
    TagValueSpec s = Placed(2, 6750, 1600);
    s.offset = {10, 20, 30};
    d.Add(dgntest::TagValue3D(s));
    PassRun r(d, DGN_OPTION_DOUBLE_OUTPUT);
    EXPECT_EQ(r.cb.CallsStartingWith("AddTagValue"), Calls{"AddTagValue 101 \"ROOM\" \"I\""});
    const Calls lines = r.cb.CallsStartingWith("DrawLine3D");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "DrawLine3D 101 110 220 330 110 230 330");
}

} // namespace

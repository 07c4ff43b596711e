// Hostile dimension elements of every kind: counts, offsets, sizes and numbers at their
// extremes, degenerate rotations and views. Each whole read finishes at once, stays inside
// the element (the sanitizer run checks every access), and ends its brackets.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cpu_time.h"
#include "pass_run.h"

namespace {

using namespace dgntest;

// The fourteen kinds with drawers.
constexpr std::uint8_t kKinds[] = {1, 2, 3, 4, 5, 9, 11, 12, 15, 16, 17, 18, 19, 53};

DimensionSpec Base(std::uint8_t kind = 1) {
    DimensionSpec s;
    s.kind = kind;
    s.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 0)};
    s.textWidth = s.textHeight = 10;
    s.witnessOffset = 10;
    s.witnessExtension = 20;
    s.minLeader = 5;
    s.terminatorSize = 8;
    s.accuracy = 0x82;
    s.centerMarkSize = 7;
    s.stackOffset = 9;
    return s;
}

// The header has a default, so a case that needs no special units lists just a name and its
// elements, which are read in the order given.
struct Case {
    const char* name;
    std::vector<Element> elements;
    HeaderOptions header = HeaderOptions();
};

// Builds the same list of cases for whichever kind is passed in, since each kind's drawer has to
// cope with the same broken input.
std::vector<Case> Cases(std::uint8_t kind) {
    const std::int32_t big = INT32_MAX, small = INT32_MIN;
    // Starts from a fresh Base on each call, so a change made for one element can't leak into the
    // next. The change runs before With returns.
    const auto With = [kind](const std::function<void(DimensionSpec&)>& change) {
        DimensionSpec s = Base(kind);
        change(s);
        return s;
    };
    std::vector<Case> cases;
    // The count says 255 while the element still holds the two points of Base, so a reader that
    // trusts the count alone would run past them.
    cases.push_back({"a point count beyond the records held",
                     {Dimension(With([](DimensionSpec& s) { s.pointCount = 255; }))}});
    // Two blocks are held against a count of 255. Flag 0x0080 asks for a tolerance, which sends
    // the drawer looking through the blocks, and point 1 asks for two texts although no string was
    // added.
    cases.push_back({"a block count beyond the blocks held", {Dimension(With([](DimensionSpec& s) {
                         s.blocks = {{0, 1}, {255, 8}};
                         s.blockCount = 255;
                         s.flags = 0x0080;
                         s.points[1].stringOffset = 0;
                         s.points[1].flags = 0x0300;
                     }))}});
    // Three of the offsets miss the four-byte area: both 16-bit ends and -2. Offset 3 is its last
    // byte, 'D', and with no NUL behind it the scan has to stop at the end of the area.
    for (const std::int16_t offset :
         {std::int16_t{0x7FFF}, std::int16_t{-32768}, std::int16_t{-2}, std::int16_t{3}}) {
        cases.push_back(
            {"string offsets outside the string area", {Dimension(With([offset](DimensionSpec& s) {
                 s.strings = {'A', 'B', 'C', 'D'}; // no NUL
                 s.points[1].stringOffset = offset;
                 s.points[1].flags = 0x0300;
                 // Bits 7 and 8 together ask for limits, so the second text is looked up as well
                 // as the first.
                 s.flags = 0x0180;
             }))}});
    }
    cases.push_back({"extreme coordinates and sizes", {Dimension(With([=](DimensionSpec& s) {
                         // The points sit at the corners of the 32-bit range, so even a plain
                         // difference overflows: 2147483647 - (-2147483648) = 4294967295.
                         s.points = {PlainPoint(small, small, small, small),
                                     PlainPoint(big, big, big, big), PlainPoint(small, big, 0, big),
                                     PlainPoint(big, small, 0, small)};
                         s.textWidth = big;
                         s.textHeight = small;
                         s.witnessOffset = small;
                         s.witnessExtension = big;
                         s.textLift = big;
                         s.textMargin = small;
                         s.minLeader = small;
                         s.terminatorSize = big;
                         s.flags = 0x0095 | 0x0602 | 0x0800 | 0x4000;
                         s.stackOffset = big;
                         s.centerMarkSize = small;
                         s.viewNumber = 255;
                         s.blocks.push_back(SymbolFontBlock(0xB4, 255));
                         s.blocks.push_back(SymbolBlock(0xFF));
                         // This has to come after the points are assigned, because that assignment
                         // replaces their flags and offsets.
                         for (auto& p : s.points) {
                             p.flags = 0x03D6; // relative, no witness, centred, two texts
                             p.stringOffset = 0;
                         }
                         // 200 stars and no NUL: every point's text starts at offset 0, is far
                         // longer than the 63 characters a text keeps, and has its value put in at
                         // the first star.
                         s.strings.assign(200, '*');
                         s.flags2 = 0x0004;
                         // The shifts bind tighter than the ors, giving 0x7090; the two shifted
                         // values select strokes instead of arrowheads at both ends.
                         s.terminatorFlags = 0x7000 | 2u << 3 | 2u << 6;
                         s.unitFlags = 0x00E0;
                         s.blocks = {ToleranceBlock(big, small, small, big, 255)};
                     }))}});
    // A length of 2147483647 times 1.7e38 is about 3.65e47, which a double holds but a float
    // doesn't, and which takes 48 digits to write out. The negative scale adds a sign, and 1e-38
    // brings the value down to practically nothing.
    for (const double scale : {1.7e38, -1.7e38, 1e-38}) {
        cases.push_back({"extreme scales",
                         {Dimension(With([scale](DimensionSpec& s) {
                              s.scale = scale;
                              s.accuracy = 0x80;
                              // Assign the point first: doing it after the next two lines would
                              // wipe out the text offset and flag.
                              s.points[1] = PlainPoint(INT32_MAX, 0);
                              s.points[1].stringOffset = s.AddString(std::string(60, '*'));
                              s.points[1].flags = 0x0100;
                          })),
                          Dimension(With([scale](DimensionSpec& s) {
                              // The same scale goes through the feet-and-inches path (flag bit 11
                              // with the unit flags), and the third element takes it through a
                              // plain fraction.
                              s.scale = scale;
                              s.accuracy = 32;
                              s.flags = 0x0800;
                              s.unitFlags = 0x00E0;
                          })),
                          Dimension(With([scale](DimensionSpec& s) {
                              s.scale = scale;
                              s.accuracy = 16;
                          }))}});
    }
    HeaderOptions noUnits;
    // With no sub-units in a master unit, converting a length to master units has zero to divide
    // by.
    noUnits.subPerMaster = 0;
    cases.push_back({"no master units", {Dimension(Base(kind))}, noUnits});
    HeaderOptions hugeUnits;
    // 2147483647 UORs are just under half of this master unit, so the feet-and-inches text has
    // 2147483647 sub-units to show, and counting those even in halves passes a signed 32-bit
    // integer.
    hugeUnits.subPerMaster = 0xFFFFFFFFu;
    hugeUnits.uorPerSub = 1;
    cases.push_back({"sub-units beyond 32 bits",
                     {Dimension(With([](DimensionSpec& s) {
                         s.accuracy = 32;
                         s.flags = 0x0800;
                         s.unitFlags = 0x00E0;
                         s.points[1] = PlainPoint(2147483647, 0);
                     }))},
                     hugeUnits});
    // The four numbers are a 2-D matrix in which 2147483647 stands for one. All zeros leave no
    // axes, four equal values make both axes parallel, and the last set is skewed and holds
    // INT32_MIN, which can't be negated in 32 bits.
    for (const auto& rotation :
         {std::array<std::int32_t, 4>{0, 0, 0, 0},
          std::array<std::int32_t, 4>{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
          std::array<std::int32_t, 4>{INT32_MIN, INT32_MIN, INT32_MIN, 1}}) {
        cases.push_back({"degenerate rotations", {Dimension(With([rotation](DimensionSpec& s) {
                             s.rotation = rotation;
                             // The third point adds a segment that isn't parallel to the first, so
                             // chained kinds meet the bad matrix twice.
                             s.points.push_back(PlainPoint(3000, 700));
                         }))}});
    }
    cases.push_back(
        {"associative points on records too short",
         {Line2D({0, 0}, {10, 10}).Linkage(AssocIdLinkage(1)), Dimension(With([](DimensionSpec& s) {
              // The points name id 1, the id linked to the line, so the extremes lie in the
              // numbers that follow it: negative ones and both ends of the 32-bit range.
              s.points = {AssocPoint(1, 1, -1),     AssocPoint(1, 3, small, 3),
                          AssocPoint(1, 6, small),  AssocPoint(1, 2, 1),
                          AssocPoint(1, 3, big, 0), AssocPoint(1, 3, 0, 200)};
          })),
          Dimension(With([](DimensionSpec& s) {
              s.points = {AssocPoint(1, 6, small), AssocPoint(1, 3, big, 0), AssocPoint(1, 7),
                          AssocPoint(1, 6, big)};
          }))}});
    std::vector<Element> chain;
    chain.push_back(Dimension(With([](DimensionSpec& s) {
        s.points.clear();
        // y alternates between -1500 and 1500. With the first point's offset of 700, a linear
        // chain's line lies at -800, so all 254 segments cross it.
        for (int i = 0; i < 255; ++i)
            s.points.push_back(PlainPoint(i * 1000, (i % 2) * 3000 - 1500, 0, 700));
        s.flags2 = 0x0004;
        s.terminatorFlags = 0x1000;
    })));
    cases.push_back({"a zigzag chain of 255 points", chain});
    std::vector<Element> flood;
    // No element in this design carries id 77, so none of the 5000 references can be resolved as
    // the elements arrive.
    for (int i = 0; i < 5000; ++i)
        flood.push_back(Dimension(With([](DimensionSpec& s) { s.points[1] = AssocPoint(77, 7); })));
    cases.push_back({"more waiting dimensions than the queue holds", flood});
    Element cut = Dimension(Base(kind));
    cut.WordsToFollow(20); // the element ends before its kind byte
    Element longOne = Dimension(With([](DimensionSpec& s) {
        s.points.clear();
        for (int i = 0; i < 255; ++i)
            s.points.push_back(PlainPoint(i, i * i, 0, 3));
        // The string area has no NUL, and the last point's text starts 1000 bytes before its end.
        s.strings.assign(7000, 'S');
        s.points[254].stringOffset = 6000;
        s.points[254].flags = 0x0100;
    }));
    // An ordinary line follows the two bad elements, so the reader has to find its place again
    // after them.
    cases.push_back(
        {"elements cut short and longer than the buffer", {cut, longOne, Line2D({0, 0}, {1, 1})}});
    // Arcs and texts about a point: no radius, a radius far below the minimum leader, legs
    // on the vertex, the text point on the centre, points relative to a far centre.
    cases.push_back(
        {"degenerate circles and angles",
         {Dimension(With([](DimensionSpec& s) {
              s.points = {PlainPoint(5, 5), PlainPoint(5, 5), PlainPoint(5, 5)};
          })),
          Dimension(With([=](DimensionSpec& s) {
              s.points = {PlainPoint(0, 0), PlainPoint(1, 0, 0, 0), PlainPoint(0, 1, 0, big)};
              s.minLeader = big;
              s.flags = 0x0001;
          })),
          Dimension(With([=](DimensionSpec& s) {
              s.points = {PlainPoint(big, big), PlainPoint(big, small, 0, small),
                          PlainPoint(small, big, 0, big)};
              // The two points are offsets from the first, so point 1 has x = 2147483647 +
              // 2147483647 = 4294967294, beyond 32 bits.
              s.points[1].flags = s.points[2].flags = 0x0006;
              s.minLeader = small;
          }))}});
    // Notes that take their text matrix from a view: singular and enormous view matrices,
    // and view numbers past the list.
    std::vector<Element> notes{NamedView("FLAT", {1, 0, 0, 0, 0, 0, 0, 0, 1}, false),
                               NamedView("HUGE", {1e38, 0, 0, 0, 1e38, 0, 0, 0, 1e38}, false),
                               NamedView("TINY", {1e-38, 0, 0, 0, 1e-38, 0, 0, 0, 1e-38}, false)};
    // Three views are stored ahead of the notes, so numbers from 4 up lie past the list whether it
    // is counted from 0 or from 1.
    for (const std::uint8_t view : {0, 1, 2, 3, 4, 19, 20, 255}) {
        notes.push_back(Dimension(With([view](DimensionSpec& s) {
            s.viewNumber = view;
            s.points.push_back(PlainPoint(2000, -300));
            for (auto& p : s.points) {
                p.stringOffset = s.AddString("NOTE");
                p.flags = 0x0100;
            }
            s.flags = 0x0602;
        })));
    }
    cases.push_back({"views singular, enormous and missing", notes});
    return cases;
}

TEST(HostileDimensions, FinishFastAndClean) {
    for (const std::uint8_t kind : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Each case gets its own design and pass, so a failure belongs to the case named in the
        // message.
        for (const Case& c : Cases(kind)) {
            Design d;
            d.Add(DesignHeader(c.header));
            for (const auto& e : c.elements)
                d.Add(e);
            // The clock starts once the design is built, so only the pass is timed. Thread CPU
            // time keeps a busy machine from failing the limit.
            const double start = dgntest::ThreadCpuSeconds();
            PassRun r(d);
            const double seconds = dgntest::ThreadCpuSeconds() - start;
            EXPECT_EQ(r.read, S_OK) << c.name;
            EXPECT_LT(seconds, 2.0) << c.name;
            EXPECT_TRUE(r.cb.BracketErrors().empty()) << c.name;
            // Ending on the outer block's close shows that the read got to the end and didn't stop
            // at the bad element.
            EXPECT_EQ(r.cb.Calls().back(), "EndBlock 101") << c.name;
        }
    }
}

TEST(HostileDimensions, ThreeDModels) {
    HeaderOptions options;
    options.is3D = true;
    Design d;
    d.Add(DesignHeader(options));
    // Four equal parts make a third of a turn that swaps the axes round. Four zeros have no length
    // to normalise by, and the last set has a length of only about 3.9, against 2147483647 for a
    // full unit.
    for (const auto& q :
         {std::array<std::int32_t, 4>{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
          std::array<std::int32_t, 4>{0, 0, 0, 0}, std::array<std::int32_t, 4>{1, -1, 2, 3}}) {
        DimensionSpec s = Base();
        s.rotation = q;
        // The depths are 4294967295 apart while the points are 1000 apart in plan.
        s.points = {PlainPoint(0, 0, INT32_MIN, 500), PlainPoint(1000, 0, INT32_MAX)};
        d.Add(Dimension(s));
    }
    PassRun r(d, DGN_OPTION_DOUBLE_OUTPUT);
    EXPECT_EQ(r.read, S_OK);
    EXPECT_TRUE(r.cb.BracketErrors().empty());
    // The first quaternion turns the dimension's x axis out of the plan, parallel to its
    // witness lines there: that dimension has no line to draw.
    EXPECT_EQ(r.cb.Count("BeginText"), 2u);

    // Every kind with depths at both ends of the range and a turned quaternion.
    Design all;
    // All fourteen kinds share one design here, so anything a drawer leaves behind would reach the
    // next one.
    all.Add(DesignHeader(options));
    for (const std::uint8_t kind : kKinds) {
        DimensionSpec s = Base(kind);
        s.rotation = {1, -1, 2, 3};
        s.points = {PlainPoint(0, 0, INT32_MIN, 500), PlainPoint(1000, 0, INT32_MAX),
                    PlainPoint(-300, 900, INT32_MIN)};
        for (auto& p : s.points) {
            p.stringOffset = s.AddString("T");
            p.flags |= 0x0100;
        }
        all.Add(Dimension(s));
    }
    PassRun each(all, DGN_OPTION_DOUBLE_OUTPUT);
    EXPECT_EQ(each.read, S_OK);
    EXPECT_TRUE(each.cb.BracketErrors().empty());
    // A division of zero by zero would show up as "nan" in the recorded coordinates without
    // failing the read, so the text of the calls is searched.
    for (const auto& call : each.cb.CallsStartingWith("DrawPolyline3D"))
        EXPECT_EQ(call.find("nan"), std::string::npos) << call;
}

} // namespace

// Segments, arrowheads and stroke terminators: truncation, the wings' angles, the three
// arrowhead styles, strokes, and the 3-D route.
#include <gtest/gtest.h>

#include "dimension_fixture.h"

namespace {

using namespace dgntest;

constexpr double kPi = 3.141592653589793;

// The expected points follow from size 100 and each figure's tilt: 100*cos(pi/16) is 98.08 and
// 100*sin(pi/16) is 19.51, so a wing at 98,19 also proves truncation, since rounding would give
// 20. The stroke's ends are 92.39 and 38.27 before truncation.
TEST(Terminators, Primitives) {
    struct Case {
        const char* name;
        // A plain function pointer can hold these lambdas because none of them captures; a case
        // that uses a local variable would not convert.
        void (*draw)(CDgnScaleContext&);
        std::string call;
    } const cases[] = {
        {"a segment is truncated, not rounded",
         [](CDgnScaleContext& sc) { CDgnParser::DrawSegment(sc, 0.9, -0.9, 0, 10.99, 5.5, 2.7); },
         "DrawLine 101 0 0 10 5"},
        {"an open arrowhead along +x",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 0, 0, 0, 100, 0, 0); },
         "DrawPolyline 101 3 98,19 0,0 98,-19"},
        {"turned by pi",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 0, 0, 0, 100, kPi, 0); },
         "DrawPolyline 101 3 -98,-19 0,0 -98,19"},
        {"a closed arrowhead repeats its first wing",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 0, 0, 0, 100, 0, 1); },
         "DrawPolyline 101 4 98,19 0,0 98,-19 98,19"},
        {"a filled arrowhead",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 0, 0, 0, 100, 0, 2); },
         "DrawPolygon 101 3 98,19 0,0 98,-19"},
        {"style 3 is open",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 0, 0, 0, 100, 0, 3); },
         "DrawPolyline 101 3 98,19 0,0 98,-19"},
        {"a stroke, tilted pi/8",
         [](CDgnScaleContext& sc) { CDgnParser::DrawStrokeTerminator(sc, 0, 0, 0, 100, 0); },
         "DrawPolyline 101 2 92,38 -92,-38"},
        {"the reverse direction gives the same stroke",
         [](CDgnScaleContext& sc) { CDgnParser::DrawStrokeTerminator(sc, 0, 0, 0, 100, kPi); },
         "DrawPolyline 101 2 -92,-38 92,38"},
        {"size 0 puts every point at the tip",
         [](CDgnScaleContext& sc) { CDgnParser::DrawArrowhead(sc, 5, 6, 0, 0, 1, 0); },
         "DrawPolyline 101 3 5,6 5,6 5,6"},
        {"coordinates outside 32 bits",
         [](CDgnScaleContext& sc) { CDgnParser::DrawSegment(sc, 1e300, 0, 0, -1e300, 0, 0); },
         "DrawLine 101 -2147483648 0 -2147483648 0"},
    };
    for (const auto& c : cases) {
        // A fresh run for each case, so the recorded calls are those of one primitive alone.
        DimensionRun r;
        c.draw(r.sc);
        EXPECT_EQ(r.cb.Calls(), Calls{c.call}) << c.name;
    }
    EXPECT_EQ(CDgnParser::Square(-3.0), 9.0);
}

// In a 3-D model each primitive goes to the 3D form of its call, and z is truncated toward zero
// like x and y: 7.9 gives 7, -3.5 gives -3, 4.5 gives 4 and -1.2 gives -1. An arrowhead or stroke
// lies flat, with its one z repeated at every vertex.
TEST(Terminators, ThreeDModelsKeepZ) {
    DimensionRun r(1.0, true);
    r.sc.SetDoubleOutput(true);
    CDgnParser::DrawSegment(r.sc, 0, 0, 7.9, 10, 0, -3.5);
    CDgnParser::DrawArrowhead(r.sc, 0, 0, 4.5, 100, 0, 2);
    CDgnParser::DrawStrokeTerminator(r.sc, 0, 0, -1.2, 100, 0);
    EXPECT_EQ(r.cb.Calls(),
              (Calls{"DrawLine3D 101 0 0 7 10 0 -3", "DrawPolygon3D 101 3 98,19,4 0,0,4 98,-19,4",
                     "DrawPolyline3D 101 2 92,38,-1 -92,-38,-1"}));
}

} // namespace

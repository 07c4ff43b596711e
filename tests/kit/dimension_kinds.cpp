/*
 * Builds a sheet of sample dimensions and, separately, a table of where their strokes, gaps and
 * texts should appear. Design() fills one DimensionSpec per kind from Base() and adds it along
 * with the geometry it measures and a label, each placed relative to its Cell(). Layout() holds
 * positions worked out by hand from the same numbers; nothing computes one from the other, so a
 * changed size, point or offset in Design() or Base() needs the matching change in Layout(). The
 * order of elements matters too, because associative points refer to elements that come before or
 * after their dimension.
 */
#include "dimension_kinds.h"

#include <cmath>

namespace dimkinds {

namespace {

using dgntest::AssocIdLinkage;
using dgntest::AssocPoint;
using dgntest::DimensionSpec;
using dgntest::DimPoint;
using dgntest::Element;
using dgntest::PlainPoint;

// These belong to different words: kHasText goes into a point's flags, kStrokes into
// terminatorFlags, the other three into the dimension's flags. Each is a value shifted to its
// place, so kStrokes is 0x10 | 0x80 = 0x90.
constexpr std::uint16_t kHasText = 0x0100;
constexpr std::uint16_t kFilledArrows = 2u << 14;
constexpr std::uint16_t kShoulder = 1u << 10;
constexpr std::uint16_t kTolerance = 1u << 7;
constexpr std::uint16_t kStrokes = 2u << 3 | 2u << 6;
// Association IDs of the measured elements.
constexpr std::uint32_t kLinearTarget = 101;
constexpr std::uint32_t kCentreMarkCircle = 102;
constexpr std::uint32_t kNoteTarget = 103;

// Row 0 is the bottom row, as y grows upward: Cell(6, 1) is (120000, 30000).
Spot Cell(int column, int row) {
    return {column * kCellWidth, row * kCellHeight};
}

// The sizes every dimension of the sheet shares.
DimensionSpec Base(std::uint8_t kind) {
    // The text boxes in Layout() follow from these sizes: a character is 1200 wide and 1500 high,
    // the text stands 500 off its line, and the box leaves 200 around it. "1.4" started at x 8200
    // over a line at 16000 covers 8200 to 11800 and 16500 to 18000, hence the box (8000, 16300) to
    // (12000, 18200).
    DimensionSpec s;
    s.kind = kind;
    s.textWidth = 1200;
    s.textHeight = 1500;
    s.textLift = 500;
    s.witnessOffset = 800;
    s.witnessExtension = 1500;
    s.minLeader = 1500;
    s.terminatorSize = 1200;
    s.accuracy = 0x81;
    s.flags = kFilledArrows;
    return s;
}

DimPoint At(Spot cell, std::int32_t x, std::int32_t y, std::int32_t offset = 0) {
    return PlainPoint(cell.x + x, cell.y + y, 0, offset);
}

// The string goes into s, but the point is a copy: the caller has to store the result back into
// s.points.
DimPoint WithText(DimensionSpec& s, DimPoint p, const std::string& text) {
    p.stringOffset = s.AddString(text);
    p.flags |= kHasText;
    return p;
}

Element Dim(const DimensionSpec& s) {
    return dgntest::Dimension(s).Level(kDimensionLevel).Symbology(kDimensionColor);
}

Element Geometry(Element e) {
    return e.Level(kGeometryLevel).Symbology(kGeometryColor);
}

Element Line(Spot cell, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return Geometry(dgntest::Line2D({cell.x + x1, cell.y + y1}, {cell.x + x2, cell.y + y2}));
}

Element Circle(Spot cell, std::int32_t x, std::int32_t y, std::int32_t r) {
    return Geometry(dgntest::Ellipse2D(cell.x + x, cell.y + y, r, r));
}

Element Label(Spot cell, const std::string& text) {
    // The builder takes text sizes in multiples of 0.006 units: 1000 / 0.006 gives a height of
    // 166666 and, at three quarters, a width of 124999.
    constexpr double kHeight = 1000.0, kUnitsPerMultiple = 0.006;
    const auto height = static_cast<std::int32_t>(kHeight / kUnitsPerMultiple);
    return dgntest::Text2D({cell.x + 1000, cell.y + 1500}, text, 0.0, height * 3 / 4, height)
        .Level(kLabelLevel)
        .Symbology(kLabelColor);
}

Spot P(Spot cell, std::int32_t x, std::int32_t y) {
    return {cell.x + x, cell.y + y};
}

TextBox Box(Spot cell, const std::string& text, std::int32_t x1, std::int32_t y1, std::int32_t x2,
            std::int32_t y2) {
    return {text, P(cell, x1, y1), P(cell, x2, y2)};
}

} // namespace

const std::vector<KindLayout>& Layout() {
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const std::vector<KindLayout> layout = [] {
        std::vector<KindLayout> l;
        // The witness lines start 800 above the measured point and end 1500 beyond the dimension
        // line, here from 8800 to 17500, so the points at 12000 lie on them. The points at 16000
        // lie on the dimension line, and the blank one between both witness lines.
        Spot c = Cell(0, 1);
        // Between (3000, 8000) and (17000, 8000), the line 8000 above: 1.4.
        l.push_back({1,
                     "linear",
                     c,
                     {P(c, 3000, 12000), P(c, 17000, 12000), P(c, 4500, 16000), P(c, 16000, 16000)},
                     P(c, 10000, 12000),
                     {Box(c, "1.4", 8000, 16300, 12000, 18200)}});
        // The tolerance is set smaller than the value: after "1.4" ends at 9600 and one sign of
        // 800 follows, "0.1000" covers 10400 to 15200.
        c = Cell(1, 1);
        // The same with strokes and a tolerance of 0.1 either way.
        l.push_back(
            {2,
             "linear, strokes",
             c,
             {P(c, 3000, 12000), P(c, 17000, 12000), P(c, 4500, 16000), P(c, 16000, 16000)},
             P(c, 10000, 12000),
             {Box(c, "1.4", 5800, 16300, 9800, 18200), Box(c, "\x80", 9400, 16300, 10500, 17700),
              Box(c, "0.1000", 10200, 16300, 15400, 17700)}});
        c = Cell(2, 1);
        // From (2000, 8000) to (9000, 8000) and (18000, 8000) on one line: 0.7 and 1.6.
        l.push_back(
            {3,
             "location",
             c,
             {P(c, 2000, 12000), P(c, 9000, 12000), P(c, 18000, 12000), P(c, 8000, 16000)},
             P(c, 13000, 12000),
             {Box(c, "0.7", 3300, 16300, 7300, 18200), Box(c, "1.6", 11300, 16300, 15300, 18200)}});
        // Both texts start at x 3500, since the stacked lines both begin at the first point; only
        // their heights differ, by the 5000 of stackOffset.
        c = Cell(3, 1);
        // The same points stacked: lines at 14000 and 19000.
        l.push_back(
            {4,
             "stacked location",
             c,
             {P(c, 2000, 11000), P(c, 8000, 14000), P(c, 15000, 19000), P(c, 18000, 17000)},
             P(c, 13000, 11000),
             {Box(c, "0.7", 3300, 14300, 7300, 16200), Box(c, "1.6", 3300, 19300, 7300, 21200)}});
        c = Cell(4, 1);
        // (2000, 8000), (10000, 10000), (18000, 8000) on one line at 16000, a symbol C.
        l.push_back({15,
                     "custom linear",
                     c,
                     {P(c, 2000, 12000), P(c, 10000, 13000), P(c, 18000, 12000), P(c, 9000, 16000)},
                     P(c, 6000, 12000),
                     {Box(c, "C0.8", 3300, 16300, 8500, 18200),
                      Box(c, "C0.8", 11300, 16300, 16500, 18200)}});
        // The leader ends at 3000 + 14000 = 17000 and the text ends there with it: two characters
        // start at 14600.
        c = Cell(5, 1);
        // A leader of 14000 from (3000, 10000), its text at the far end.
        l.push_back({16,
                     "single point",
                     c,
                     {P(c, 8000, 10000), P(c, 16000, 10000)},
                     P(c, 8000, 14000),
                     {Box(c, "PT", 14400, 10300, 17200, 12200)}});
        // The arms reach 3000 from the centre (10000, 14000), so the points 2000 and 2500 away are
        // on them, while the blank one lies between two arms.
        c = Cell(6, 1);
        // A cross of 3000 on the centre of a circle read before it.
        l.push_back({19,
                     "centre mark",
                     c,
                     {P(c, 8000, 14000), P(c, 10000, 16000), P(c, 12500, 14000)},
                     P(c, 12000, 16000),
                     {}});
        // The inked points are polar ones about the vertex: 9000 out at 0 degrees and at 60
        // degrees on the witness lines, and 10000 out at 15 degrees on the arc, where 3000 + 9659
        // = 12659 and 6000 + 2588 = 8588.
        c = Cell(0, 0);
        // Legs at 0 and 60 degrees about (3000, 6000), the arc at 10000: 60 degrees.
        l.push_back({5,
                     "angle size",
                     c,
                     {P(c, 12000, 6000), P(c, 12659, 8588), P(c, 7500, 13794)},
                     P(c, 7330, 8500),
                     {Box(c, "60^", 10000, 11000, 13600, 15400)}});
        // Both inked points are on the arc, at 60 and 120 degrees: 7000 times 0.5 and 0.866 gives
        // 3500 and 6062. They keep clear of the text, which ends above the arc's top at x 10000.
        c = Cell(1, 0);
        // Legs at 30 and 150 degrees about (10000, 6000), the arc at 7000: 120 degrees.
        l.push_back({9,
                     "angle lines",
                     c,
                     {P(c, 13500, 12062), P(c, 6500, 12062)},
                     P(c, 10000, 9500),
                     {Box(c, "120\x7F", 5000, 13300, 10200, 15200)}});
        // Both inked points are outside the circle, which the diagonal leaves near (11536, 15536).
        // The blank point is the centre, which this kind does not draw through, unlike kind 17.
        c = Cell(2, 0);
        // A circle of 5000 about (8000, 12000), the text up and right at 45 degrees.
        l.push_back({11,
                     "radius",
                     c,
                     {P(c, 12500, 16500), P(c, 15000, 19000)},
                     P(c, 8000, 12000),
                     {Box(c, "R0.5", 11000, 16700, 16000, 21700)}});
        c = Cell(3, 0);
        // The same circle, the text to the right after the diameter symbol.
        l.push_back({12,
                     "diameter",
                     c,
                     {P(c, 14000, 12000), P(c, 15400, 12000)},
                     P(c, 8000, 12000),
                     {Box(c, "\xB4", 15400, 12300, 16900, 14200),
                      Box(c, "1", 16600, 12300, 18200, 14200)}});
        // The text is turned by 90 degrees, so its box is tall: four characters run from y 19200
        // to 24000, and the lift of 500 goes to the left of the line.
        c = Cell(4, 0);
        // From the centre up through the circle to the text, which runs upwards.
        l.push_back({17,
                     "radius from the centre",
                     c,
                     {P(c, 8000, 14000), P(c, 8000, 18500)},
                     P(c, 10000, 10000),
                     {Box(c, "R0.5", 5800, 19000, 7700, 24200)}});
        c = Cell(5, 0);
        // Across the circle about (9000, 12000) to the text at the right.
        l.push_back({18,
                     "diameter across",
                     c,
                     {P(c, 9000, 12000), P(c, 6000, 12000), P(c, 16000, 12000)},
                     P(c, 9000, 15000),
                     {Box(c, "1", 17100, 12300, 18700, 14200)}});
        // (6000, 10000) is halfway along the leader from (4000, 6000) to (8000, 14000). The text
        // is centred on the shoulder's height, 14000 plus and minus 750, instead of being lifted
        // above it.
        c = Cell(6, 0);
        // A leader from the end of a line read after it, a shoulder and the text NOTE.
        l.push_back({53,
                     "note",
                     c,
                     {P(c, 6000, 10000), P(c, 9500, 14000), P(c, 12500, 14000)},
                     P(c, 14000, 8000),
                     {Box(c, "NOTE", 13300, 13050, 18500, 14950)}});
        return l;
    }();
    return layout;
}

dgntest::Design Design() {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::Shape2D(
              {{0, 0}, {kSheetWidth, 0}, {kSheetWidth, kSheetHeight}, {0, kSheetHeight}, {0, 0}})
              .Level(1)
              .Symbology(8));

    // Kind 1: vertices of a line that comes after it, so it waits for the end of the pass.
    Spot c = Cell(0, 1);
    DimensionSpec s = Base(1);
    s.points = {AssocPoint(kLinearTarget, 1, 0), AssocPoint(kLinearTarget, 1, 1)};
    // The first point's offset is the distance up to the dimension line, 8000 + 8000 = 16000; the
    // second's is where the text starts along it, 3000 + 5200 = 8200.
    s.points[0].offset = 8000;
    s.points[1].offset = 5200;
    d.Add(Dim(s));
    d.Add(Label(c, "1 LINEAR"));

    c = Cell(1, 1);
    s = Base(2);
    s.points = {At(c, 3000, 8000, 8000), At(c, 17000, 8000, 3000)};
    s.terminatorFlags = kStrokes;
    s.flags |= kTolerance;
    s.blocks = {dgntest::ToleranceBlock(800, 1000, 1000, 1000, 0)};
    d.Add(Line(c, 3000, 8000, 17000, 8000));
    d.Add(Dim(s));
    d.Add(Label(c, "2 LINEAR"));

    for (const std::uint8_t kind : {3, 4}) {
        c = Cell(kind == 3 ? 2 : 3, 1);
        s = Base(kind);
        // The location kinds place one text per later point: on the single line of kind 3 the
        // second starts at 9000 + 2500 = 11500, on the stacked lines of kind 4 at 2000 + 1500 =
        // 3500. The first line is at 16000 for kind 3 and at 14000 for kind 4.
        s.points = {At(c, 2000, 8000, kind == 3 ? 8000 : 6000), At(c, 9000, 8000, 1500),
                    At(c, 18000, 8000, kind == 3 ? 2500 : 1500)};
        s.stackOffset = 5000;
        d.Add(Geometry(dgntest::LineString2D(
            {{c.x + 2000, c.y + 8000}, {c.x + 9000, c.y + 8000}, {c.x + 18000, c.y + 8000}})));
        d.Add(Dim(s));
        d.Add(Label(c, kind == 3 ? "3 LOCATION" : "4 STACKED"));
    }

    c = Cell(4, 1);
    s = Base(15);
    s.points = {At(c, 2000, 8000, 8000), At(c, 10000, 10000, 1500), At(c, 18000, 8000, 1500)};
    s.blocks = {dgntest::SymbolBlock('C')};
    d.Add(Geometry(dgntest::LineString2D(
        {{c.x + 2000, c.y + 8000}, {c.x + 10000, c.y + 10000}, {c.x + 18000, c.y + 8000}})));
    d.Add(Dim(s));
    d.Add(Label(c, "15 CUSTOM"));

    c = Cell(5, 1);
    s = Base(16);
    s.points = {At(c, 3000, 10000, 14000)};
    s.points[0].stringOffset = s.AddString("PT");
    d.Add(Circle(c, 3000, 10000, 800));
    d.Add(Dim(s));
    d.Add(Label(c, "16 POINT"));

    // Kind 19: the centre of a circle read before it.
    c = Cell(6, 1);
    // The ID in the linkage has to equal the one in the AssocPoint below, and the circle has to be
    // added first for this case.
    d.Add(Circle(c, 10000, 14000, 6000).Linkage(AssocIdLinkage(kCentreMarkCircle)));
    s = Base(19);
    s.points = {AssocPoint(kCentreMarkCircle, 3, 0, 1)};
    s.centerMarkSize = 3000;
    d.Add(Dim(s));
    d.Add(Label(c, "19 CENTRE"));

    c = Cell(0, 0);
    // The second point's offset carries the arc past the leg's end, 8000 + 2000 = 10000 from the
    // vertex. The third's is a length along the arc: 5236 at that radius is 30 degrees, the middle
    // of the angle.
    s = Base(5);
    // 5042 / 2911 is the square root of 3 to eight digits: the legs lie 60 degrees apart to
    // far better than the four decimals shown.
    s.points = {At(c, 3000, 6000), At(c, 11000, 6000, 2000), At(c, 5911, 11042, 5236)};
    d.Add(Line(c, 3000, 6000, 11000, 6000));
    d.Add(Line(c, 3000, 6000, 5911, 11042));
    d.Add(Dim(s));
    d.Add(Label(c, "5 ANGLE"));

    c = Cell(1, 0);
    s = Base(9);
    // The legs are 5822 long, so 1178 more puts the arc at 7000; 7330 along it is 60 degrees,
    // which from the leg at 30 leads to the top.
    s.points = {At(c, 10000, 6000), At(c, 15042, 8911, 1178), At(c, 4958, 8911, 7330)};
    d.Add(Line(c, 10000, 6000, 15042, 8911));
    d.Add(Line(c, 10000, 6000, 4958, 8911));
    d.Add(Dim(s));
    d.Add(Label(c, "9 ANGLE LINES"));

    // The four kinds share one circle shape and three points: centre, a point on the circle and
    // the text point. Coordinates are relative to the cell, and onCircle must stay 5000 from (cx,
    // 12000), the radius drawn below.
    const struct {
        std::uint8_t kind;
        int column;
        std::int32_t cx;
        Spot onCircle, textPoint;
        const char* label;
    } radial[] = {
        {11, 2, 8000, {13000, 12000}, {16000, 20000}, "11 RADIUS"},
        {12, 3, 8000, {8000, 7000}, {18000, 12000}, "12 DIAMETER"},
        {17, 4, 8000, {3000, 12000}, {8000, 24000}, "17 RADIUS EXT"},
        {18, 5, 9000, {14000, 12000}, {18500, 12000}, "18 DIAMETER EXT"},
    };
    for (const auto& r : radial) {
        c = Cell(r.column, 0);
        s = Base(r.kind);
        s.points = {At(c, r.cx, 12000), At(c, r.onCircle.x, r.onCircle.y),
                    At(c, r.textPoint.x, r.textPoint.y)};
        d.Add(Circle(c, r.cx, 12000, 5000));
        d.Add(Dim(s));
        d.Add(Label(c, r.label));
    }

    // Kind 53: its arrowhead on the end of a line that comes after it.
    c = Cell(6, 0);
    s = Base(53);
    s.minLeader = 1000;
    s.textMargin = 500;
    s.flags |= kShoulder;
    // Vertex 1 of the target line is its second end, (4000, 6000) in this cell.
    s.points = {AssocPoint(kNoteTarget, 1, 1), At(c, 8000, 14000), At(c, 11000, 14000)};
    s.points[2] = WithText(s, s.points[2], "NOTE");
    d.Add(Dim(s));
    d.Add(Line(c, 1000, 3000, 4000, 6000).Linkage(AssocIdLinkage(kNoteTarget)));
    d.Add(Label(c, "53 NOTE"));

    // The line kind 1 measures.
    c = Cell(0, 1);
    d.Add(Line(c, 3000, 8000, 17000, 8000).Linkage(AssocIdLinkage(kLinearTarget)));
    return d;
}

} // namespace dimkinds

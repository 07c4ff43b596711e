// Writes the showcase design with the project's design builder: lines in several colours,
// weights and styles, a line string, a filled, a hatched and a complex shape, arcs,
// ellipses, text in the built-in font, a cell with a hole, named levels and two views.
//
//     dgn_showcase OUT.dgn
//     dgn_showcase --elements N OUT.dgn   (a large design of N mixed elements on a grid,
//                                          for checking speed by hand)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "showcase_layout.h"

namespace {

using namespace dgntest;
using namespace showcase;

constexpr double kPi = 3.14159265358979323846;

// Style numbers of the design format.
constexpr int kSolid = 0;
constexpr int kDotted = 1;
constexpr int kDashed = 2;
constexpr int kDotDash = 4;

std::vector<Point2> Rectangle(Spot low, Spot high) {
    return {{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}, {low.x, low.y}};
}

// Text of the given height (design units) in the built-in font; the element stores
// height and length as multiples the reader scales by 0.006.
Element Label(Spot origin, const std::string& text, double height, double rotationDeg = 0.0) {
    const auto mult = static_cast<std::int32_t>(height / 0.006);
    return Text2D({origin.x, origin.y}, text, rotationDeg, mult * 3 / 4, mult);
}

HeaderOptions TwoWindows() {
    HeaderOptions options;
    options.activeView = 1;
    options.views[0].flags = kViewOn | 0xB27C;
    options.views[1].flags = kViewOn | 0xB27C;
    return options;
}

std::array<double, 9> Turned(double degrees) {
    const double a = degrees * kPi / 180.0;
    return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

void AddSettings(Design& d) {
    d.Add(DesignHeader(TwoWindows()));
    d.Add(NamedView("ROTATED", Turned(kRotatedViewDegrees), false));
    d.Add(LevelNames({{kLevelFrame, "Frame"},
                      {kLevelLines, "Lines"},
                      {kLevelAreas, "Areas"},
                      {kLevelCurves, "Curves"},
                      {kLevelText, "Text"},
                      {kLevelCells, "Cells"}}));
    d.Add(ViewFill(0x03)); // fills shown in both windows
}

Design Showcase() {
    Design d;
    AddSettings(d);

    // The frame, and the title in colour 0 (white: drawn dark on a white page).
    d.Add(LineString2D(Rectangle({0, 0}, {kSheetWidth, kSheetHeight}))
              .Level(kLevelFrame)
              .Symbology(kDarkGrey, 2));
    d.Add(Label(kTitleOrigin, "DGN SHOWCASE", 4000).Level(kLevelText).Symbology(kWhite, 1));
    d.Add(Label({6000, 56500}, "LINES, AREAS, CURVES, TEXT AND A CELL", 1600)
              .Level(kLevelText)
              .Symbology(kBlue));

    // Lines in four colours, weights and styles; a line string.
    const struct {
        std::int32_t y;
        int color, weight, style;
    } lines[] = {{28000, kBlue, 0, kSolid},
                 {25000, kGreen, 3, kDashed},
                 {22000, kMagenta, 1, kDotted},
                 {19000, kRed, 5, kDotDash}};
    for (const auto& l : lines)
        d.Add(Line2D({6000, l.y}, {30000, l.y})
                  .Level(kLevelLines)
                  .Symbology(l.color, l.weight, l.style));
    d.Add(LineString2D({{6000, 6000}, {12000, 14000}, {18000, 6000}, {24000, 14000}, {30000, 6000}})
              .Level(kLevelLines)
              .Symbology(kOrange, 2));

    // Areas: solid red, hatched green, a cyan complex shape (a rectangle closed by a
    // half-circle), and an orange cell with a square hole.
    d.Add(Shape2D(Rectangle(kRedSquareLow, kRedSquareHigh))
              .Level(kLevelAreas)
              .Symbology(kRed)
              .Linkage(FillColorLinkage(kRed)));
    d.Add(Shape2D(Rectangle(kHatchedLow, kHatchedHigh))
              .Level(kLevelAreas)
              .Symbology(kGreen)
              .Linkage(HatchLinkage(0x1B81, 1200.0, kPi / 4)));
    d.AddGroup(
        ComplexShapeHeader(2).Level(kLevelAreas).Symbology(kCyan).Linkage(FillColorLinkage(kCyan)),
        {LineString2D({{72000, 43000}, {72000, 36000}, {54000, 36000}, {54000, 43000}})
             .Level(kLevelAreas)
             .Symbology(kCyan),
         Arc2D(63000, 43000, 9000, 9000, 180, -180).Level(kLevelAreas).Symbology(kCyan)});
    d.AddGroup(
        CellHeader2D("HOLE", {kHoleCellLow.x, kHoleCellLow.y}).Level(kLevelCells).Hole(),
        {Shape2D(Rectangle(kHoleCellLow, kHoleCellHigh))
             .Level(kLevelCells)
             .Symbology(kOrange)
             .Linkage(FillColorLinkage(kOrange)),
         Shape2D(Rectangle(kHoleLow, kHoleHigh)).Level(kLevelCells).Symbology(kOrange).Hole()});

    // Curves: arcs, a turned ellipse and a filled yellow circle.
    d.Add(Arc2D(45000, 14000, 8000, 8000, 0, 270).Level(kLevelCurves).Symbology(kMagenta, 2));
    d.Add(Arc2D(45000, 14000, 5000, 3000, 30, 180, 20)
              .Level(kLevelCurves)
              .Symbology(kBlue, 1, kDashed));
    d.Add(Ellipse2D(66000, 15000, 9000, 5000, 30).Level(kLevelCurves).Symbology(kBlue, 1));
    d.Add(Ellipse2D(kYellowCircleCentre.x, kYellowCircleCentre.y, kYellowCircleRadius,
                    kYellowCircleRadius)
              .Level(kLevelCurves)
              .Symbology(kYellow)
              .Linkage(FillColorLinkage(kYellow)));
    d.Add(Label({56000, 26000}, "TURNED TEXT", 1400, 15).Level(kLevelText).Symbology(kDarkGrey));
    return d;
}

// Writes a design of `count` elements (lines, line strings, filled shapes, texts and arcs in
// turn) on a grid, element by element.
bool WriteLarge(const std::string& path, long count) {
    std::ofstream out(path, std::ios::binary);
    Design settings;
    AddSettings(settings);
    const std::vector<std::uint8_t> head = settings.EndWord(false).ToBytes();
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    constexpr std::int32_t kCell = 1000;
    constexpr long kColumns = 1000;
    std::size_t written = head.size();
    for (long i = 0; i < count && out; ++i) {
        const std::int32_t x = static_cast<std::int32_t>(i % kColumns) * kCell;
        const std::int32_t y = static_cast<std::int32_t>(i / kColumns) * kCell;
        const int level = 1 + static_cast<int>(i % 5);
        const int color = 1 + static_cast<int>(i % 7);
        Element e = Line2D({x, y}, {x + 800, y + 800});
        switch (i % 5) {
        case 1:
            e = LineString2D({{x, y}, {x + 400, y + 800}, {x + 800, y}});
            break;
        case 2:
            e = Shape2D(Rectangle({x, y}, {x + 700, y + 700})).Linkage(FillColorLinkage(color));
            break;
        case 3:
            e = Text2D({x, y}, "AB12", 0, 20000, 40000);
            break;
        case 4:
            e = Arc2D(x + 400, y + 400, 350, 350, 0, 180);
            break;
        default:
            break;
        }
        const std::vector<std::uint8_t> bytes = e.Level(level).Symbology(color).ToBytes();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        written += bytes.size();
    }
    const std::uint8_t end[2] = {0xFF, 0xFF};
    out.write(reinterpret_cast<const char*>(end), 2);
    written += 2;
    const std::vector<char> pad((512 - written % 512) % 512, 0);
    out.write(pad.data(), static_cast<std::streamsize>(pad.size()));
    return static_cast<bool>(out);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr, "usage: dgn_showcase [--elements N] OUT.dgn\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        if (WriteFile(argv[1], Showcase().PadToBlock().ToBytes())) return 0;
    } else if (argc == 4 && std::strcmp(argv[1], "--elements") == 0) {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || count < 0 || count > 100000000) return Usage();
        if (WriteLarge(argv[3], count)) return 0;
    } else {
        return Usage();
    }
    std::fprintf(stderr, "dgn_showcase: cannot write %s\n", argv[argc - 1]);
    return 1;
}

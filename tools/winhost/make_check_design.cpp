// make_check_design: writes the design that the Windows check loads through both builds of
// the module, made with the project's design-file builder: a 2-D design with named levels
// and a colour table, lines, a line string and filled shape, an arc and an ellipse (native
// arcs in a 2-D load), a text in the built-in font, a cell and a complex shape.
//
//   make_check_design OUT.dgn
#include <cstdio>
#include <exception>
#include <vector>

#include "dgn_builder.h"

namespace {

std::vector<uint8_t> CheckDesign() {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    d.Add(ColorTable({{0, 0, 0}, {255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {200, 120, 40}}));
    d.Add(LevelNames({{1, "OUTLINE"}, {2, "DETAIL"}, {3, "NOTES"}}));
    d.Add(Line2D({0, 0}, {40000, 0}).Level(1).Symbology(1, 2));
    d.Add(Line2D({40000, 0}, {40000, 30000}).Level(1).Symbology(1, 2, 1));
    d.Add(LineString2D({{0, 5000}, {10000, 15000}, {20000, 5000}, {30000, 15000}})
              .Level(2)
              .Symbology(2));
    d.Add(Shape2D({{5000, 20000}, {15000, 20000}, {15000, 28000}, {5000, 28000}, {5000, 20000}})
              .Level(2)
              .Symbology(3)
              .Linkage(FillColorLinkage(4)));
    d.Add(Arc2D(30000, 22000, 5000, 5000, 0.0, 135.0).Level(2).Symbology(4));
    d.Add(Ellipse2D(22000, 10000, 6000, 3000, 30.0).Level(2).Symbology(3, 1));
    d.Add(Text2D({2000, 32000}, "WINDOWS CHECK").Level(3).Symbology(1));
    d.AddGroup(CellHeader2D("MARK", {35000, 5000}),
               {Line2D({34000, 4000}, {36000, 6000}).Level(2).Symbology(1),
                Line2D({34000, 6000}, {36000, 4000}).Level(2).Symbology(1)});
    d.AddGroup(ComplexShapeHeader(2).Level(1).Symbology(2),
               {LineString2D({{20000, 25000}, {26000, 25000}, {26000, 29000}}).Level(1),
                LineString2D({{26000, 29000}, {20000, 29000}, {20000, 25000}}).Level(1)});
    return d.PadToBlock().ToBytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_check_design OUT.dgn\n", stderr);
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = CheckDesign();
        std::FILE* out = std::fopen(argv[1], "wb");
        if (!out) {
            std::fprintf(stderr, "make_check_design: %s cannot be written\n", argv[1]);
            return 1;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fclose(out) != 0 || !written) {
            std::fprintf(stderr, "make_check_design: %s cannot be written\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_check_design: %s\n", e.what());
        return 1;
    }
    return 0;
}

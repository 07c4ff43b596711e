// Writes the fuzz targets' seed corpora: small designs of every element kind the builder
// makes, in 2-D and 3-D, into the first folder named on the command line (for the reader
// and import targets); font resources the test kit's writer makes into the second (for the
// font target), and programs of host calls into the third (for the export target), when
// they are named.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "budget_designs.h"
#include "dgn_builder.h"
#include "dimension_kinds.h"
#include "export_program.h"
#include "font_builder.h"

namespace {

using namespace dgntest;

void WriteBytes(const std::string& dir, const std::string& name,
                const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string& dir, const std::string& name, const Design& design) {
    WriteBytes(dir, name, design.ToBytes());
}

// Fonts in each format under the numbers the font target draws: the sample font, and a
// font of every glyph kind (strokes, outlines with many parts, no strokes, 16-bit codes, a
// space glyph) whose vector data stays in the file.
void WriteFonts(const std::string& dir) {
    for (std::uint32_t format : {1u, 6u, 10u, 20u}) {
        const std::string suffix = std::to_string(format) + ".rsc";
        WriteBytes(dir, "sample-" + suffix, SampleFont(format, {0, 1}).ToBytes());

        FontSpec kinds;
        kinds.numbers = {2, 3};
        kinds.name = "KINDS";
        kinds.defaultChar = '?';
        kinds.blankAdvance = 30;
        GlyphProgram parts;
        for (int i = 0; i < 55; ++i)
            parts.Part({{i, 0}, {i, 10}, {i + 1, 10}}, static_cast<int16_t>(2 + i % 4));
        kinds.glyphs = {
            {'A',
             100,
             GlyphProgram()
                 .Stroke({{0, 0}, {50, 100}, {100, 0}})
                 .Part({{20, 40}, {80, 40}, {50, 60}}),
             {},
             {}},
            {'B', 90, parts, {}, {}},
            {'?', 80, GlyphProgram().Stroke({{0, 0}, {0, 100}}).End(7).Stroke({{1, 1}}), {}, {}},
            {' ', 0, GlyphProgram(), {}, {}},
            {0x4E2D,
             120,
             GlyphProgram()
                 .Part({{0, 0}, {100, 0}, {100, 100}})
                 .Part({{10, 10}, {20, 10}, {20, 20}}),
             {},
             {}},
        };
        FontSpec inFile = kinds;
        inFile.numbers = {1000};
        inFile.name = "IN FILE";
        inFile.vectorPadding = 66000;
        WriteBytes(dir, "kinds-" + suffix, FontResource(format).Add(kinds).ToBytes());
        WriteBytes(dir, "in-file-" + suffix, FontResource(format).Add(kinds).Add(inFile).ToBytes());
    }
}

Design With(bool is3D) {
    HeaderOptions options;
    options.is3D = is3D;
    options.activeView = 1;
    Design d;
    d.Add(DesignHeader(options));
    return d;
}

using exportfuzz::ProgramWriter;

// A document in slot 0 and a sink of `type` made by it in slot 1.
ProgramWriter StartSink(int typeIndex) {
    ProgramWriter w;
    w.Op(exportfuzz::kCreateDocument).Byte(0);
    w.Op(exportfuzz::kCreateObject).Byte(0).Byte(static_cast<std::uint8_t>(typeIndex)).Byte(1);
    return w;
}

// A polygon of `n` points on a circle of radius 10,000.
void Polygon(ProgramWriter& w, int n, bool filled) {
    w.Op(exportfuzz::kPolygon).Byte(1).Byte(exportfuzz::kCount16);
    w.Byte(static_cast<std::uint8_t>(n)).Byte(static_cast<std::uint8_t>(n >> 8)).Byte(0);
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double x = 10000 * std::cos(a), y = 10000 * std::sin(a);
        w.Double(x).Double(y);
    }
    w.Byte(filled ? 1 : 0);
}

void WritePrograms(const std::string& dir) {
    // Object type indexes of the target's table.
    constexpr int kRaster = 3, kVector = 4, kVectorD = 5, kContainer = 2;
    for (const bool doubles : {false, true}) {
        ProgramWriter w = StartSink(doubles ? kVectorD : kVector);
        w.Op(exportfuzz::kLayer).Byte(1).Long(4);
        w.Op(exportfuzz::kColor).Byte(1).Byte(0).Long(255).Long(0).Long(0);
        w.Op(exportfuzz::kLine).Byte(1).Long(0).Long(0).Long(1000).Long(500);
        w.Op(exportfuzz::kPoint).Byte(1).Long(7).Long(-7);
        w.Op(exportfuzz::kRectangle).Byte(1).Long(0).Long(0).Long(100).Long(50).Byte(1);
        w.Op(exportfuzz::kCircle).Byte(1).Long(500).Long(500).Long(250).Byte(0);
        w.Op(exportfuzz::kEllipse).Byte(1).Long(0).Long(0).Long(300).Long(100).Double(30).Byte(1);
        w.Op(exportfuzz::kArc).Byte(1).Long(0).Long(0).Long(300).Long(300).Double(10).Double(-90);
        w.Double(0);
        for (const int n : {1, 100, 101, 102, 250})
            for (const bool filled : {false, true})
                Polygon(w, n, filled);
        // A filled area of an outer ring and two holes.
        w.Op(exportfuzz::kPolyPolygon).Byte(1).Count(3).Count(5).Count(4).Count(4).Long(13);
        const std::int32_t rings[13][2] = {
            {0, 0},     {1000, 0},  {1000, 1000}, {0, 1000},  {0, 0},     {100, 100}, {200, 100},
            {200, 200}, {100, 100}, {500, 500},   {600, 500}, {600, 600}, {500, 500}};
        for (const auto& p : rings)
            w.Long(p[0]).Long(p[1]);
        w.Byte(1);
        w.Op(exportfuzz::kLine).Byte(1).Nan().Long(0).Long(0).Long(0);
        w.Op(exportfuzz::kEndObject).Byte(1).Op(exportfuzz::kCloseDocument);
        WriteBytes(dir, doubles ? "double-sink.prog" : "integer-sink.prog", w.bytes);
    }

    // Attributes on a container's structure sink: the flip off, a Y maximum.
    ProgramWriter flip;
    flip.Op(exportfuzz::kCreateDocument).Byte(0);
    flip.Op(exportfuzz::kCreateObject).Byte(0).Byte(kContainer).Byte(2);
    flip.Op(exportfuzz::kPutAttribute).Byte(2).Byte(0).Byte(1).Byte(0);      // DirectionY FALSE
    flip.Op(exportfuzz::kPutAttribute).Byte(2).Byte(1).Byte(0).Double(5000); // CropMaxY
    flip.Op(exportfuzz::kCreateObject).Byte(2).Byte(kVector).Byte(3);
    flip.Op(exportfuzz::kLine).Byte(3).Long(0).Long(0).Long(10).Long(10);
    flip.Op(exportfuzz::kRelease).Byte(2).Op(exportfuzz::kRelease).Byte(0);
    flip.Op(exportfuzz::kCloseDocument).Op(exportfuzz::kCloseDocument);
    flip.Op(exportfuzz::kLine).Byte(3).Long(1).Long(1).Long(2).Long(2);
    WriteBytes(dir, "flip-and-close-twice.prog", flip.bytes);

    // A raster sink given storage and lines of each kind; a failing write; a second document.
    ProgramWriter raster = StartSink(kRaster);
    raster.Op(exportfuzz::kRasterStorage).Byte(1).Long(33).Long(4).Byte(0).Count(0).Byte(0);
    for (const std::uint8_t type : {1, 5, 7, 8, 0}) {
        raster.Op(exportfuzz::kScanlines).Byte(1).Byte(type).Long(0).Long(2).Long(8);
        for (int i = 0; i < 16; ++i)
            raster.Byte(static_cast<std::uint8_t>(i * 17));
        raster.Byte(0);
    }
    raster.Op(exportfuzz::kEndObject).Byte(1);
    raster.Op(exportfuzz::kWriteFailure).Byte(0);
    raster.Op(exportfuzz::kCreateObject).Byte(0).Byte(kVector).Byte(2);
    raster.Op(exportfuzz::kLine).Byte(2).Long(0).Long(0).Long(1).Long(1);
    raster.Op(exportfuzz::kCreateDocument).Byte(4).Op(exportfuzz::kCloseDocument);
    WriteBytes(dir, "raster-and-failures.prog", raster.bytes);
}

// Designs whose raster images and raster attachments reach the load's raster budget.
void WriteRasterDesigns(const std::string& dir) {
    // A thousand headers of 8,192 x 8,192 pixels without rows: no storage is made.
    Design headers = With(false);
    for (int i = 0; i < 1000; ++i)
        headers.Add(RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
    WriteBytes(dir, "raster-headers-without-rows.dgn", headers.ToBytes());

    // Images of 64 MiB that send only their last row, one more than the budget of a small
    // design has room for, then a small image past it.
    Design budget = With(false);
    for (int i = 0; i < 5; ++i) {
        budget.Add(RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
        budget.Add(RasterComponent(8191, {1, 2, 3}));
    }
    budget.Add(RasterHeader(9, 16, 2, 1.0, {0, 2, 0}));
    budget.Add(RasterComponent(1, {0xF0, 0x0F}));
    WriteBytes(dir, "raster-budget.dgn", budget.ToBytes());

    // 31 attachments of one raster file and one of another.
    Design attached = With(false);
    for (int i = 0; i < 31; ++i)
        attached.Add(RasterReference(i == 30 ? "other.png" : "site.png", 100.0 * i, 0, 99, 99));
    WriteBytes(dir, "raster-attachments.dgn", attached.ToBytes());
}

// A program that feeds the export's raster sink long rows of run lists.
void WriteRasterPrograms(const std::string& dir) {
    using exportfuzz::ProgramWriter;
    constexpr std::uint8_t kRaster = 3; // the target's object type index of raster sinks
    constexpr std::int32_t kWidth = 150994977;
    // A 1-bit sink of 150,994,977 x 4 pixels; lines of 32-bit runs over nearly the whole row,
    // in order and falling back, and of 16-bit runs that overlap.
    ProgramWriter w;
    w.Op(exportfuzz::kCreateDocument).Byte(0);
    w.Op(exportfuzz::kCreateObject).Byte(0).Byte(kRaster).Byte(1);
    w.Op(exportfuzz::kRasterStorage).Byte(1).Long(kWidth).Long(4).Byte(0).Count(0).Byte(0);
    for (std::int32_t line = 0; line < 2; ++line) {
        std::vector<std::int32_t> runs;
        for (std::int32_t i = 0; i < 64; ++i)
            runs.insert(runs.end(), {line ? (63 - i) * 9 : i * 1000, kWidth - i});
        runs.push_back(-1);
        w.Op(exportfuzz::kScanlines)
            .Byte(1)
            .Byte(8)
            .Long(line)
            .Long(1)
            .Long(static_cast<std::int32_t>(4 * runs.size()));
        for (const std::int32_t r : runs)
            w.Raw32(static_cast<std::uint32_t>(r));
        w.Byte(0);
    }
    const std::uint16_t runs16[] = {40000, 65000, 3, 50000, 9, 9, 0xFFFF};
    w.Op(exportfuzz::kScanlines)
        .Byte(1)
        .Byte(7)
        .Long(2)
        .Long(2)
        .Long(static_cast<std::int32_t>(sizeof runs16));
    for (int copy = 0; copy < 2; ++copy)
        for (const std::uint16_t r : runs16)
            w.Byte(static_cast<std::uint8_t>(r)).Byte(static_cast<std::uint8_t>(r >> 8));
    w.Byte(0);
    w.Op(exportfuzz::kEndObject).Byte(1);
    w.Op(exportfuzz::kCloseDocument);
    WriteBytes(dir, "raster-long-runs.prog", w.bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s design-folder [font-folder [program-folder]]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (argc > 2) WriteFonts(argv[2]);

    Design flat = With(false);
    flat.Add(ColorTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}));
    flat.Add(LevelSymbology(0x07, {0x0328, 0x0110}));
    flat.Add(LevelNames({{1, "WALLS"}, {2, "DOORS"}}));
    flat.Add(ViewFill(1));
    flat.Add(NamedView("PLAN", kIdentity, false));
    flat.Add(Line2D({0, 0}, {1000, 1000}).Level(1).Symbology(3, 2, 1));
    flat.Add(LineString2D({{0, 0}, {10, 10}, {20, 0}}).Level(2));
    flat.Add(Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 0}}).Level(3).Linkage(FillColorLinkage(4)));
    flat.Add(Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 0}})
                 .Level(3)
                 .Linkage(HatchLinkage(0x1B8F, 10, 0.5, 20, 1.0)));
    flat.Add(Curve2D({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}}).Level(4));
    flat.Add(Arc2D(0, 0, 100, 50, 0, 90, 30).Level(5));
    flat.Add(Ellipse2D(0, 0, 100, 50, 30).Level(5).Linkage(FillColorLinkage(2)));
    flat.Add(Text2D({10, 10}, "SEED TEXT 1.5").Level(6));
    flat.AddGroup(ComplexShapeHeader(2),
                  {LineString2D({{0, 0}, {100, 0}, {100, 100}}), Arc2D(50, 100, 50, 50, 0, 180)});
    flat.AddGroup(ComplexChainHeader(2), {Line2D({0, 0}, {5, 5}), Line2D({5, 5}, {9, 0})});
    flat.AddGroup(CellHeader2D("CELL", {0, 0}), {Line2D({0, 0}, {5, 5}), Text2D({1, 1}, "IN")});
    Write(dir, "seed-2d.dgn", flat);

    Design deep = With(true);
    deep.Add(Line3D({0, 0, 0}, {10, 10, 10}).Level(1));
    deep.Add(LineString3D({{0, 0, 0}, {10, 10, 10}, {20, 0, 5}}).Level(2));
    deep.Add(Shape3D({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}).Level(3));
    deep.Add(Text3D({0, 0, 0}, "3D TEXT").Level(4));
    deep.Add(NamedView("ISO", kIdentity, true));
    deep.AddGroup(CellHeader3D("C3", {0, 0, 0}), {Line3D({0, 0, 0}, {1, 1, 1})});
    deep.AddGroup(ComplexShapeHeader(2), {LineString3D({{0, 0, 0}, {9, 0, 0}, {9, 9, 0}}),
                                          LineString3D({{9, 9, 0}, {0, 9, 0}, {0, 0, 0}})});
    Write(dir, "seed-3d.dgn", deep);

    // The rotated 3-D kinds, a 3-D complex shape of an arc and a curve, and a 3-D
    // grouped-hole cell with a hole ellipse.
    const std::array<int32_t, 4> turn = {1, -1, 2, 3};
    Design curved = With(true);
    curved.Add(Arc3D({0, 0, 0}, 100, 50, 10, 200, turn).Level(1));
    curved.Add(Ellipse3D({5, 5, 5}, 30, 10, turn).Level(2).Linkage(FillColorLinkage(3)));
    curved.Add(Cone3D({0, 0, 0}, 10, {0, 0, 100}, 5, turn).Level(3));
    curved.Add(
        Curve3D({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 1, 3}, {4, 0, 4}, {5, 1, 5}}).Level(4));
    curved.Add(Text3D({0, 0, 0}, "TURNED", turn).Level(5));
    curved.AddGroup(
        ComplexShapeHeader(2).Linkage(FillColorLinkage(6)),
        {Arc3D({0, 0, 0}, 10, 10, 0, 180),
         Curve3D({{-10, 0, 0}, {-5, -5, 0}, {0, -10, 0}, {5, -5, 0}, {10, 0, 0}, {11, 1, 0}})});
    curved.AddGroup(CellHeader3D("HOLES", {0, 0, 0}).Hole(),
                    {Shape3D({{0, 0, 1}, {100, 0, 1}, {100, 100, 1}, {0, 100, 1}, {0, 0, 1}})
                         .Linkage(FillColorLinkage(4)),
                     Shape3D({{10, 10, 1}, {20, 10, 1}, {20, 20, 1}, {10, 10, 1}}).Hole(),
                     Ellipse3D({50, 50, 1}, 10, 5).Hole().Linkage(FillColorLinkage(4)),
                     ComplexShapeHeader(1).Hole(),
                     LineString3D({{60, 60, 1}, {70, 60, 1}, {70, 70, 1}})});
    Write(dir, "curved-3d.dgn", curved);

    // A grouped-hole cell: a filled outer boundary, a hole shape, a hole ellipse and a
    // filled complex shape as further rings.
    Design holes = With(false);
    holes.AddGroup(
        CellHeader2D("HOLES", {0, 0}).Hole(),
        {Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).Linkage(FillColorLinkage(4)),
         Shape2D({{10, 10}, {20, 10}, {20, 20}, {10, 10}}).Hole(), Ellipse2D(50, 50, 10, 5).Hole(),
         ComplexShapeHeader(2).Hole(), Line2D({60, 60}, {70, 60}),
         LineString2D({{70, 60}, {70, 70}, {60, 60}})});
    Write(dir, "grouped-holes-2d.dgn", holes);

    // The view's fill off: a filled shape, complex shape and ellipse, a hatched shape, a
    // grouped-hole cell with a filled ring, a hole ellipse and a hole complex shape, and an
    // instance of a filled shape, all drawn as outlines (the hatch not at all).
    Design unfilled = With(false);
    unfilled.Add(ViewFill(0));
    unfilled.Add(
        Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 0}}).Level(1).Linkage(FillColorLinkage(4)));
    unfilled.Add(Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 0}})
                     .Level(1)
                     .Linkage(HatchLinkage(0x1B83, 10, 0.5)));
    unfilled.AddGroup(
        ComplexShapeHeader(2).Level(2).Linkage(FillColorLinkage(3)),
        {LineString2D({{0, 0}, {100, 0}, {100, 100}}), Arc2D(50, 100, 50, 50, 0, 180)});
    unfilled.Add(Ellipse2D(0, 0, 100, 50, 30).Level(3).Linkage(FillColorLinkage(2)));
    unfilled.AddGroup(CellHeader2D("HOLES", {0, 0}).Hole(),
                      {ComplexShapeHeader(2).Linkage(FillColorLinkage(5)), Line2D({0, 0}, {100, 0}),
                       LineString2D({{100, 0}, {100, 100}, {0, 0}}),
                       Ellipse2D(50, 20, 10, 5).Hole(), ComplexShapeHeader(2).Hole(),
                       Line2D({60, 10}, {70, 10}), LineString2D({{70, 10}, {70, 20}, {60, 10}})});
    unfilled.AddGroup(SharedCellDefinition("FILLED"),
                      {Shape2D({{0, 0}, {5, 0}, {5, 5}, {0, 0}}).Linkage(FillColorLinkage(6))});
    unfilled.Add(SharedCellInstance("FILLED").Level(4));
    Write(dir, "view-fill-off-2d.dgn", unfilled);

    // Coordinates at the ends of the 32-bit range, drawn with integer output (the padding
    // makes the last byte, which picks the options, 0): once made the fuzz callback's own
    // sum of the coordinates it is handed overflow.
    Design far = With(false);
    far.Add(LineString2D({{-2147483647, -2147483647},
                          {-2000000000, -2000000000},
                          {2147483647, 2147483647},
                          {2000000000, 2000000000}}));
    far.Add(Shape2D({{2147483647, 0}, {2147483647, 2147483647}, {0, 2147483647}, {2147483647, 0}})
                .Linkage(FillColorLinkage(1)));
    Write(dir, "far-coordinates-sum-2d.dgn", far.PadToBlock());

    // Dimensions: linear chains with every text form, tolerances and limits, terminators
    // of each kind, associative points resolved at once and at the end of the pass, and
    // elements of the other kinds with their optional blocks.
    Design dims = With(false);
    dims.Add(Line2D({0, 0}, {1000, 0}).Level(1).Linkage(AssocIdLinkage(11)));
    dims.Add(Arc2D(500, 500, 200, 100, 30, 120).Level(1).Linkage(AssocIdLinkage(12)));
    DimensionSpec linear;
    linear.points = {PlainPoint(0, 0, 0, 500), AssocPoint(11, 1, 1), AssocPoint(13, 6, 1073741824),
                     AssocPoint(12, 3, 0, 2)};
    linear.points[1].offset = 200;
    linear.textWidth = linear.textHeight = 30;
    linear.witnessOffset = 20;
    linear.witnessExtension = 40;
    linear.textLift = 10;
    linear.textMargin = 6;
    linear.minLeader = 60;
    linear.terminatorSize = 25;
    linear.accuracy = 0x84;
    linear.flags = 0x0080 | 0x4000;
    linear.flags2 = 0x0004;
    linear.terminatorFlags = 0x1000 | 2u << 6;
    linear.textFlags = 0x0020;
    linear.textColor = 3;
    linear.points[1].stringOffset = linear.AddString("DIA *MM");
    linear.points[1].flags |= 0x0100;
    linear.blocks = {ToleranceBlock(20, 20, 5, 10, 1), SymbolBlock('X'), SymbolFontBlock('Y', 2)};
    dims.Add(Dimension(linear).Level(2).Symbology(4));
    DimensionSpec limits = linear;
    limits.flags = 0x0180 | 0x0001 | 0x8000;
    limits.points[1].flags |= 0x0200;
    limits.AddString("LOW");
    limits.rotation = {0, -2147483647, 2147483647, 0};
    dims.Add(Dimension(limits).Level(2));
    DimensionSpec fraction = linear;
    fraction.kind = 2;
    fraction.accuracy = 8;
    fraction.flags = 0x0800;
    fraction.unitFlags = 0x00E0;
    fraction.points[1].flags = 0x0011;
    fraction.rotation = {1518500250, -1518500250, 1518500250, 1518500250};
    dims.Add(Dimension(fraction).Level(3));
    for (const std::uint8_t kind : {3, 4, 5, 9, 11, 12, 15, 16, 17, 18, 19, 53}) {
        DimensionSpec other = linear;
        other.kind = kind;
        other.points[2] = PlainPoint(300, 900, 0, 100);
        dims.Add(Dimension(other).Level(4));
    }
    dims.Add(Line2D({0, 1000}, {1000, 1000}).Level(1).Linkage(AssocIdLinkage(13)));
    Write(dir, "dimensions-2d.dgn", dims);

    Design dims3D = With(true);
    dims3D.Add(Line3D({0, 0, 0}, {1000, 0, 50}).Level(1).Linkage(AssocIdLinkage(21)));
    DimensionSpec turned = linear;
    turned.rotation = {1, -1, 2, 3};
    turned.points = {PlainPoint(0, 0, 10, -400), AssocPoint(21, 1, 1), PlainPoint(1500, 800, 90)};
    dims3D.Add(Dimension(turned).Level(2));
    Write(dir, "dimensions-3d.dgn", dims3D);
    // One dimension of each of the fourteen kinds, as the tests' sheet lays them out.
    Write(dir, "dimension-kinds-2d.dgn", dimkinds::Design());

    // Raster images of 1 and 8 bits per pixel, rows in and out of order, a row outside the
    // image, one image left open by the next header, and raster references with a short
    // and a long name (their files do not exist; the names reach the resolver).
    Design rasters = With(false);
    rasters.Add(RasterHeader(2, 6, 3, 2.5, {100, 1000, 0}).Level(1));
    rasters.Add(RasterComponent(1, {1, 2, 3, 4, 5, 6}));
    rasters.Add(RasterComponent(0, {7, 8}));
    rasters.Add(RasterComponent(7, {9}));
    rasters.Add(RasterComponent(2, {10, 11, 12, 13, 14, 15, 16, 17}));
    rasters.Add(RasterHeader(9, 33, 2, 1.0, {0, 0, 0}).Level(1));
    rasters.Add(RasterComponent(0, {0xFF, 0x0F, 0xF0, 0x00, 0x80}));
    rasters.Add(RasterHeader(1, 16, 4, 1.0, {0, 0, 0}).Level(1));
    rasters.Add(RasterComponent(1, {0xAA, 0x55}));
    rasters.Add(RasterHeader(2, 4, 2, 1.0, {0, 0, 0}).Level(1));
    rasters.Add(RasterComponent(1, {1, 2, 3, 4}));
    rasters.Add(RasterReference("maps/site.tif", 0, 0, 500, 250).Level(2));
    rasters.Add(RasterReference("site.tif", -100.5, 20, 1e3, 1e3).Level(2));
    rasters.Add(LongNameRasterReference("\\\\server\\share", "\\images\\aerial.png", 0, 0, 10, 10)
                    .Level(2));
    Write(dir, "rasters-2d.dgn", rasters);

    // B-spline curves: a cubic, short pole elements, the highest order over many poles, and
    // curves as components of complex shapes with their knots.
    Design curves = With(false);
    curves.Add(BsplineCurveHeader(4).Level(1));
    curves.Add(BsplinePoles2D({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}).Level(1));
    curves.Add(BsplinePoles2D({{5, 5}, {50, 50}}).Level(1));
    curves.Add(BsplinePoles2D({{7, 7}}).Level(1));
    curves.Add(BsplineCurveHeader(17).Level(2));
    std::vector<Point2> many(300);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<int32_t>(10 * i), static_cast<int32_t>(i % 9 * 40)};
    curves.Add(BsplinePoles2D(many).Level(2));
    curves.AddGroup(ComplexShapeHeader(4).Linkage(FillColorLinkage(3)),
                    {Line2D({0, 0}, {1000, 0}), BsplineCurveHeader(3),
                     BsplinePoles2D({{1000, 0}, {500, 900}, {0, 0}}), Element(26)});
    Write(dir, "bsplines-2d.dgn", curves);

    Design curves3D = With(true);
    curves3D.Add(BsplineCurveHeader(5).Level(1));
    curves3D.Add(BsplinePoles3D({{0, 0, 0}, {0, 10, 5}, {10, 10, 10}, {10, 0, 15}, {20, 0, 0}}));
    curves3D.Add(BsplineSurfaceHeader(3, 3).Level(2));
    curves3D.Add(BsplinePoles3D({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}).Level(2));
    curves3D.AddGroup(ComplexShapeHeader(3),
                      {BsplineCurveHeader(3), BsplinePoles3D({{0, 0, 0}, {5, 9, 0}, {9, 0, 0}}),
                       Line3D({9, 0, 0}, {0, 0, 0})});
    Write(dir, "bsplines-3d.dgn", curves3D);

    // Tag values of every type on a tagged line, with justifications, a rotation, a hidden
    // tag, a missing set and an untagged element.
    auto tagDesign = [](bool is3D) {
        Design d = With(is3D);
        d.Add(TagSetDefinition(
            "DOOR", {{"ROOM", 1, "Room?", 1, "none", 0, 0.0}, {"AREA", 2, "", 4, "", 0, 2.5}}, 5));
        if (is3D)
            d.Add(Line3D({100, 200, 300}, {0, 0, 0}).Level(1).Linkage(AssocIdLinkage(42)));
        else
            d.Add(Line2D({100, 200}, {300, 200}).Level(1).Linkage(AssocIdLinkage(42)));
        const struct {
            uint16_t type;
            const char* text;
            int32_t integer;
            uint8_t justification;
            uint32_t set;
            bool hidden;
        } tags[] = {{1, "B 12", 0, 2, 5, false}, {1, "", 0, 7, 5, false},
                    {2, "", -1, 12, 5, false},   {3, "", 65536, 13, 9, false},
                    {4, "", 0, 14, 5, false},    {1, "HIDDEN", 0, 0, 5, true}};
        for (const auto& t : tags) {
            TagValueSpec s;
            s.taggedId = 42;
            s.setNumber = t.set;
            s.tagNumber = 1;
            s.valueType = t.type;
            s.text = t.text;
            s.integer = t.integer;
            s.real = 2.5;
            s.justification = t.justification;
            s.hidden = t.hidden;
            s.offset = {10, 20, 30};
            s.rotation = 32400000;
            s.quaternion = {1, -1, 2, 3};
            d.Add(is3D ? TagValue3D(s) : TagValue2D(s));
        }
        TagValueSpec untagged;
        untagged.taggedId = 43;
        untagged.text = "LOOSE";
        d.Add(is3D ? TagValue3D(untagged) : TagValue2D(untagged));
        return d;
    };
    Write(dir, "tags-2d.dgn", tagDesign(false));
    Write(dir, "tags-3d.dgn", tagDesign(true));

    // Multilines: straight and mitred, lines with their own style and colour, caps at
    // angles, and associative points on a line string.
    Design mlines = With(false);
    mlines.Add(LineString2D({{0, 0}, {500, 0}, {1000, 500}}).Level(1).Linkage(AssocIdLinkage(77)));
    MultilineSpec mline;
    mline.lines = {{-50, 0}, {0, 0x10000 | 2}, {50, 0x40000 | 3u << 8}};
    mline.points = {PlainMlinePoint(0, 0), PlainMlinePoint(1000, 0), PlainMlinePoint(1000, 1000),
                    PlainMlinePoint(0, 1000)};
    mlines.Add(Multiline(mline).Level(2).Symbology(4, 1, 2));
    mline.startCap = 0.7853981634;
    mline.endCap = 0.0;
    mline.points = {AssocMlinePoint(77, 0), AssocMlinePoint(77, 1, 1), PlainMlinePoint(0, 900)};
    mlines.Add(Multiline(mline).Level(2));
    Write(dir, "multilines-2d.dgn", mlines);

    // Shared cells: definitions with every component kind, a nested instance, an
    // instance under each override, one on an associative origin, one of a name never
    // defined, a definition on a level of its own, and one that names itself.
    Design cells = With(false);
    cells.Add(Line2D({10, 20}, {30, 40}).Level(1).Linkage(AssocIdLinkage(31)));
    cells.AddGroup(SharedCellDefinition("LEAF", {5, 5, 0}),
                   {Line2D({6, 5}, {5, 5}).Level(2).Symbology(3, 2, 1),
                    LineString2D({{0, 0}, {10, 10}, {20, 0}}).Class(2),
                    Shape2D({{0, 0}, {4, 0}, {4, 4}, {0, 0}}).Linkage(FillColorLinkage(2)),
                    Ellipse2D(0, 0, 3, 2).Linkage(FillColorLinkage(4)), Arc2D(0, 0, 5, 5, 0, 90),
                    Text2D({0, 0}, "SC").Symbology(6),
                    Curve2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}),
                    CellHeader2D("CELL", {0, 0})});
    CellPlacement rotated;
    rotated.origin = {100, 100, 0};
    rotated.matrix = {0, -2, 0, 2, 0, 0, 0, 0, 1};
    rotated.flags = kCellColorOverride | kCellLevelOverride;
    rotated.assocId = 32;
    cells.AddGroup(SharedCellDefinition("BRANCH").Level(9),
                   {SharedCellInstance("LEAF", rotated), Line2D({0, 0}, {1, 1})});
    cells.AddGroup(SharedCellDefinition("LOOP"), {SharedCellInstance("LOOP", rotated)});
    CellPlacement plain;
    plain.origin = {1000, 0, 0};
    cells.Add(SharedCellInstance("BRANCH", plain).Level(3).Symbology(5));
    plain.flags = kCellWeightOverride | kCellStyleOverride;
    cells.Add(SharedCellInstance("LEAF", plain));
    CellPlacement on;
    on.assocOrigin = AssocOrigin{31, 1, 0};
    cells.Add(SharedCellInstance("LEAF", on));
    cells.Add(SharedCellInstance("LOOP", plain));
    cells.Add(SharedCellInstance("NONE", plain));
    Write(dir, "shared-cells-2d.dgn", cells);

    Design cells3D = With(true);
    cells3D.AddGroup(SharedCellDefinition("INNER"),
                     {Line3D({1, 0, 0}, {1, 0, 1}),
                      Shape3D({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}),
                      Ellipse3D({0, 0, 0}, 2, 1, turn).Linkage(FillColorLinkage(3)),
                      Text3D({0, 0, 0}, "IN", turn)});
    CellPlacement inner;
    inner.origin = {10, 0, 0};
    inner.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 2};
    cells3D.AddGroup(SharedCellDefinition("OUTER", {10, 0, 0}),
                     {SharedCellInstance("INNER", inner, true), Line3D({10, 0, 0}, {11, 0, 0})});
    CellPlacement outer;
    outer.origin = {1000, 0, 0};
    outer.flags = kCellColorOverride;
    cells3D.Add(SharedCellInstance("OUTER", outer, true).Symbology(4));
    Write(dir, "shared-cells-3d.dgn", cells3D);

    // Reference attachments: turned, scaled and clipped, with a level mask and symbology,
    // in both element kinds; the reader target serves the design itself as each reference.
    const auto references = [&](bool is3D) {
        Design d = With(is3D);
        d.Add(Line2D({0, 0}, {1000, 0}).Level(1));
        ReferenceSpec turned;
        turned.file = "C:\\refs\\site.dgn";
        turned.name = "SITE";
        turned.master3D = is3D;
        turned.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        turned.scale = 2;
        turned.origin = {10, 0, 0};
        turned.offset = {1000, 0, 0};
        turned.levels = {0x0005, 0, 0, 0};
        turned.symbologyMask = 0x00FF;
        turned.levelSymbology = {0x0328, 0x0110};
        turned.clip = {{0, 0}, {500, 0}, {INT32_MAX, 3}, {500, 500}, {0, 500}};
        turned.clipHalfDepth = 100;
        d.Add(ReferenceAttachment(turned));
        ReferenceSpec bare;
        bare.application = true;
        bare.file = "site.dgn";
        bare.master3D = is3D;
        bare.stateFlag = 1;
        d.Add(ReferenceAttachment(bare));
        d.Add(Line2D({0, 0}, {0, 1000}).Level(3));
        return d;
    };
    Write(dir, "references-2d.dgn", references(false));
    Write(dir, "references-3d.dgn", references(true));

    // The bounds of a read: flat instances drawn whole, counts that lie, a definition met
    // inside the one before it, and drawing that multiplies (nested fan-out of a long
    // text, hatching and texts attached to themselves) until the drawing budget stops it.
    WriteBytes(dir, "flat-instances-2d.dgn", FlatInstancesDesign(300));
    WriteBytes(dir, "lying-complex-count-2d.dgn", LyingComplexCountDesign());
    WriteBytes(dir, "lying-cell-length-2d.dgn", LyingCellLengthDesign());
    WriteBytes(dir, "lying-definition-length-2d.dgn", LyingDefinitionLengthDesign());
    WriteBytes(dir, "nested-definition-2d.dgn", NestedDefinitionDesign());
    WriteBytes(dir, "text-fan-out-2d.dgn", TextFanOutDesign(5, 16));
    WriteBytes(dir, "hatched-self-attached-2d.dgn", HatchedSelfAttachedDesign("site.dgn", 8, 100));
    WriteBytes(dir, "texts-self-attached-2d.dgn", TextsSelfAttachedDesign("site.dgn", 40, 100));

    Design tiny = With(false);
    Write(dir, "header-only.dgn", tiny);

    WriteRasterDesigns(dir);

    if (argc > 3) {
        WritePrograms(argv[3]);
        WriteRasterPrograms(argv[3]);
    }
    return 0;
}

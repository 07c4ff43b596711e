// Master passes over generated designs held in memory: 1,000,000 elements of mixed kinds,
// 200,000 texts in a font of a font resource (its vector data in memory, or read from the
// file string by string), 200,000 labels of 16-bit characters, 300,000 elements of which
// two in three are linear dimensions, the sheet of one dimension of each of the fourteen
// kinds, repeated, 50,000 B-spline curves, 10,000 raster rows, and 100,000 shared-cell
// instances of 500 stored definitions. Each reports bytes and elements (texts, dimensions,
// curves, rows, instances) per second and the heap allocations of a pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "dgn/dgn_api.h"
#include "dgn/dgn_element.h"
#include "dgn_builder.h"
#include "dimension_kinds.h"
#include "font_builder.h"
#include "memory_callback.h"

namespace {

std::vector<std::uint8_t> MixedDesign(int elements) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    const std::vector<std::uint8_t> line =
        Line2D({0, 0}, {1000, 2000}).Level(1).Symbology(3).ToBytes();
    const std::vector<std::uint8_t> lineString =
        LineString2D({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}})
            .Level(2)
            .Symbology(1, 2)
            .ToBytes();
    const std::vector<std::uint8_t> shape =
        Shape2D({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).Level(3).ToBytes();
    const std::vector<std::uint8_t> text = Text2D({50, 50}, "BENCH 42").Level(4).ToBytes();
    const std::vector<std::uint8_t> deleted = Line2D({0, 0}, {1, 1}).Level(1).Deleted().ToBytes();
    Element overLong(DGN_TYPE_LINE_STRING);
    overLong.Level(5).Int32(0);
    for (int i = 0; i < 5000; ++i)
        overLong.Word(0);
    const std::vector<std::uint8_t> longOne = overLong.ToBytes();
    const std::vector<std::uint8_t>* cycle[] = {&line,    &lineString, &shape,      &text,
                                                &deleted, &line,       &lineString, &line};
    for (int i = 1; i < elements; ++i) {
        if (i == elements / 2)
            d.AddRaw(longOne);
        else
            d.AddRaw(*cycle[i % 8]);
    }
    return d.PadToBlock().ToBytes();
}

// Master passes over `design` until the benchmark has its time, `items` elements a pass,
// with the font resource (or none) served as "FONT.RSC".
void RunPasses(benchmark::State& state, const std::vector<std::uint8_t>& design, std::int64_t items,
               const std::vector<std::uint8_t>* font = nullptr) {
    long long allocations = 0;
    std::uint64_t primitives = 0;
    std::uint64_t fontOpens = 0;
    for (auto _ : state) {
        MemoryCallback callback(design.data(), design.size());
        if (font != nullptr) callback.SetFont(font->data(), font->size());
        std::uint32_t parser = 0;
        DgnCreateParser(&callback, &parser);
        DgnOpenDesign(parser, MemoryCallback::kFile);
        callback.Rewind();
        const long long before = bench::Heap().allocations;
        const HRESULT hr = DgnReadDesign(parser, MemoryCallback::kFile, nullptr);
        allocations = bench::Heap().allocations - before;
        DgnDestroyParser(parser);
        primitives = callback.primitives;
        fontOpens = callback.fontOpens;
        if (hr != S_OK) state.SkipWithError("the pass failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * design.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
    state.counters["allocations_per_pass"] = static_cast<double>(allocations);
    state.counters["primitives_per_pass"] = static_cast<double>(primitives);
    if (font != nullptr) state.counters["font_opens_per_pass"] = static_cast<double>(fontOpens);
}

void BM_MasterPass(benchmark::State& state) {
    static const std::vector<std::uint8_t> design = MixedDesign(1000000);
    RunPasses(state, design, 1000000);
}
BENCHMARK(BM_MasterPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Texts of 14 characters in font 1 of the font resource, and a few in a font it lacks.
constexpr int kTextElements = 200000;
const std::vector<std::uint8_t>& TextDesign() {
    static const std::vector<std::uint8_t> design = [] {
        using namespace dgntest;
        Design d;
        d.Add(DesignHeader());
        const std::vector<std::uint8_t> inFont =
            Text2D({50, 50}, "SAMPLE TEXT 42", 0.0, 20000, 30000, 1).Level(4).ToBytes();
        const std::vector<std::uint8_t> elsewhere =
            Text2D({50, 50}, "OTHER", 0.0, 20000, 30000, 9).Level(4).ToBytes();
        for (int i = 1; i < kTextElements; ++i)
            d.AddRaw(i % 100 == 0 ? elsewhere : inFont);
        return d.PadToBlock().ToBytes();
    }();
    return design;
}

// The sample font: its vector data held in memory, or padded past 64 KB so that each
// string reads its glyphs from the file.
void BM_FontTextPass(benchmark::State& state) {
    static const std::vector<std::uint8_t> font = dgntest::SampleFont(10, {1}).ToBytes();
    RunPasses(state, TextDesign(), kTextElements, &font);
}
BENCHMARK(BM_FontTextPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FontTextFromFilePass(benchmark::State& state) {
    static const std::vector<std::uint8_t> font = [] {
        dgntest::FontSpec spec = dgntest::SampleFontSpec({1});
        spec.vectorPadding = 70000;
        return dgntest::FontResource(10).Add(spec).ToBytes();
    }();
    RunPasses(state, TextDesign(), kTextElements, &font);
}
BENCHMARK(BM_FontTextFromFilePass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Labels of 16-bit characters as Asian map sheets store theirs: fifteen codes, double-byte
// ones and spaces, in the built-in font (which advances the double-byte codes as spaces)
// and in the sample font (which draws them as its default character).
const std::vector<std::uint8_t>& WideTextDesign() {
    static const std::vector<std::uint8_t> design = [] {
        using namespace dgntest;
        Design d;
        d.Add(DesignHeader());
        const std::vector<std::uint8_t> label =
            Text2D({50, 50},
                   WideText({0xA6B9, 0xB454, 0xA662, ' ', ' ', '4', '2', 0xA447, 0xA451, 0xA4AD,
                             0xB855, 0xA4C0, 0xA4A7, 0xA440, 0xB9CF}),
                   0.0, 20000, 30000, 1)
                .Level(4)
                .ToBytes();
        for (int i = 1; i < kTextElements; ++i)
            d.AddRaw(label);
        return d.PadToBlock().ToBytes();
    }();
    return design;
}

void BM_WideTextPass(benchmark::State& state) {
    RunPasses(state, WideTextDesign(), kTextElements);
}
BENCHMARK(BM_WideTextPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WideFontTextPass(benchmark::State& state) {
    static const std::vector<std::uint8_t> font = dgntest::SampleFont(10, {1}).ToBytes();
    RunPasses(state, WideTextDesign(), kTextElements, &font);
}
BENCHMARK(BM_WideFontTextPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Linear dimensions: a line with an association ID, a dimension measuring it through an
// associative point, and a three-point chain of plain points with a tolerance, repeated;
// 100 of the associative ones wait for their line and are drawn at the end of the pass.
std::vector<std::uint8_t> DimensionDesign(int groups) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    DimensionSpec chain;
    chain.points = {PlainPoint(0, 0, 0, 500), PlainPoint(1000, 200, 0, 100),
                    PlainPoint(2500, 100, 0, 200)};
    chain.textWidth = chain.textHeight = 40;
    chain.witnessOffset = 20;
    chain.witnessExtension = 50;
    chain.minLeader = 30;
    chain.terminatorSize = 25;
    chain.accuracy = 0x82;
    chain.flags = 0x0080;
    chain.blocks = {ToleranceBlock(30, 30, 5, 10, 0)};
    const std::vector<std::uint8_t> chainBytes = Dimension(chain).Level(2).ToBytes();
    for (int i = 0; i < groups; ++i) {
        const auto id = static_cast<std::uint32_t>(i + 1);
        DimensionSpec measure = chain;
        measure.points = {PlainPoint(0, 0, 0, -300), AssocPoint(id, 1, 1)};
        const Element line =
            Line2D({0, 0}, {1000 + i % 100, 0}).Level(1).Linkage(AssocIdLinkage(id));
        if (i % 1000 == 0) {
            d.Add(Dimension(measure).Level(2)).Add(line); // waits for its line
        } else {
            d.Add(line).Add(Dimension(measure).Level(2));
        }
        d.AddRaw(chainBytes);
    }
    return d.PadToBlock().ToBytes();
}

void BM_DimensionPass(benchmark::State& state) {
    constexpr int kGroups = 100000;
    static const std::vector<std::uint8_t> design = DimensionDesign(kGroups);
    RunPasses(state, design, 2 * kGroups); // the dimensions of a pass
}
BENCHMARK(BM_DimensionPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every kind: the fourteen-kind sheet's elements (its dimensions, the geometry they
// measure, labels) repeated. The two dimensions of the first sheet that wait for elements
// read after them are drawn at the end of the pass; later sheets find those IDs known.
std::vector<std::uint8_t> DimensionKindsDesign(int sheets) {
    using namespace dgntest;
    const Design sheet = dimkinds::Design();
    const std::vector<std::uint8_t> bytes = sheet.ToBytes();
    // The elements after the design header, without the end-of-design word.
    const std::vector<std::uint8_t> body(bytes.begin() + static_cast<long>(sheet.Offset(1)),
                                         bytes.end() - 2);
    Design d;
    d.Add(DesignHeader());
    for (int i = 0; i < sheets; ++i)
        d.AddRaw(body);
    return d.PadToBlock().ToBytes();
}

void BM_DimensionKindsPass(benchmark::State& state) {
    constexpr int kSheets = 5000;
    static const std::vector<std::uint8_t> design = DimensionKindsDesign(kSheets);
    RunPasses(state, design, 14 * kSheets); // the dimensions of a pass
}
BENCHMARK(BM_DimensionKindsPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// B-spline curves: a curve header and its pole element, repeated; the poles vary in
// number (4 to 19) and the order in 2 to 8, so most of the pass is the sampler's.
std::vector<std::uint8_t> BsplineDesign(int curves) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    std::vector<std::vector<std::uint8_t>> elements;
    for (int c = 0; c < 16; ++c) {
        std::vector<Point2> poles(static_cast<std::size_t>(4 + c));
        for (std::size_t i = 0; i < poles.size(); ++i)
            poles[i] = {static_cast<std::int32_t>(100 * i), static_cast<std::int32_t>(i % 3 * 70)};
        elements.push_back(BsplineCurveHeader(2 + c % 7).Level(1).ToBytes());
        elements.push_back(BsplinePoles2D(poles).Level(1).ToBytes());
    }
    for (int i = 0; i < curves; ++i) {
        d.AddRaw(elements[2 * (i % 16)]);
        d.AddRaw(elements[2 * (i % 16) + 1]);
    }
    return d.PadToBlock().ToBytes();
}

void BM_BsplinePass(benchmark::State& state) {
    constexpr int kCurves = 50000;
    static const std::vector<std::uint8_t> design = BsplineDesign(kCurves);
    RunPasses(state, design, kCurves); // the curves of a pass
}
BENCHMARK(BM_BsplinePass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Raster images: 8-bit images of 4,000 pixels a row and 1-bit images of 30,000 pixels a row
// (each row one component, copied into the padded row the callback reads), the rows of
// every other pair of images out of order.
std::vector<std::uint8_t> RasterDesign(int images, int rows) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    const std::vector<std::uint8_t> wide(4000, 0x5A);
    const std::vector<std::uint8_t> bits(30000 / 8, 0xA5);
    for (int i = 0; i < images; ++i) {
        const bool byteImage = i % 2 == 0;
        d.Add(RasterHeader(byteImage ? 2 : 1, byteImage ? 4000 : 30000,
                           static_cast<std::uint16_t>(rows), 1.0, {0, 10000 * i, 0}));
        for (int r = 0; r < rows; ++r) {
            // Out of order: each pair of rows swapped, the last row still last.
            const int row = i % 4 < 2 || r >= rows - 2 ? r : r ^ 1;
            d.Add(RasterComponent(static_cast<std::uint16_t>(row), byteImage ? wide : bits));
        }
    }
    return d.PadToBlock().ToBytes();
}

void BM_RasterPass(benchmark::State& state) {
    constexpr int kImages = 20;
    constexpr int kRows = 500;
    static const std::vector<std::uint8_t> design = RasterDesign(kImages, kRows);
    RunPasses(state, design, kImages * kRows); // the rows of a pass
}
BENCHMARK(BM_RasterPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Shared cells: 500 definitions of 40 components (lines, line strings, filled shapes,
// arcs, texts), each of the last 100 also placing one of the others, and 100,000
// instances of them, a fifth under a colour override: every instance draws its stored
// components from memory.
std::vector<std::uint8_t> SharedCellDesign(int definitions, int instances) {
    using namespace dgntest;
    Design d;
    d.Add(DesignHeader());
    for (int i = 0; i < definitions; ++i) {
        std::vector<Element> components;
        for (int k = 0; k < 8; ++k) {
            components.push_back(Line2D({k, 0}, {k + 100, 50}).Level(1).Symbology(3, 1));
            components.push_back(
                LineString2D({{0, k}, {10, k + 10}, {20, k}, {30, k + 10}}).Level(2));
            components.push_back(
                Shape2D({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}).Linkage(FillColorLinkage(4)));
            components.push_back(Arc2D(0, 0, 30, 20, 0, 90).Level(3));
            components.push_back(Text2D({5, 5}, "SC").Level(4));
        }
        if (i >= definitions - 100)
            components.back() = SharedCellInstance("S" + std::to_string(i % 100), CellPlacement{});
        d.AddGroup(SharedCellDefinition("S" + std::to_string(i), {0, 0, 0}), components);
    }
    for (int i = 0; i < instances; ++i) {
        CellPlacement p;
        p.origin = {i % 1000 * 100, i / 1000 * 100, 0};
        p.matrix = {0.5, -0.5, 0, 0.5, 0.5, 0, 0, 0, 1};
        if (i % 5 == 0) p.flags = kCellColorOverride;
        d.Add(SharedCellInstance("S" + std::to_string(i % definitions), p).Level(5).Symbology(2));
    }
    return d.PadToBlock().ToBytes();
}

void BM_SharedCellPass(benchmark::State& state) {
    constexpr int kInstances = 100000;
    static const std::vector<std::uint8_t> design = SharedCellDesign(500, kInstances);
    RunPasses(state, design, kInstances); // the instances of a pass
}
BENCHMARK(BM_SharedCellPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

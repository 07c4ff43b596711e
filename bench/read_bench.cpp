// Master passes over generated designs held in memory: 1,000,000 elements of mixed kinds,
// 200,000 texts in a font of a font resource (its vector data in memory, or read from the
// file string by string), 300,000 elements of which two in three are linear dimensions, and
// the sheet of one dimension of each of the fourteen kinds, repeated. Each reports bytes and
// elements (dimensions) per second and the heap allocations of a pass.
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

} // namespace

BENCHMARK_MAIN();

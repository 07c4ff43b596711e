// The hot paths of dgnhost over a generated design of 100,000 mixed elements on disk: the
// header survey of `info`, a load through the filter module as dgnhost does it, the `info`
// report and the SVG picture of the loaded node.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "design_survey.h"
#include "dgn_builder.h"
#include "host/engine.h"
#include "info_report.h"
#include "load.h"
#include "module_loading.h"
#include "svg_writer.h"

namespace {

// Both the number of elements generated and the items counted per iteration, so the reported rates
// follow any change. Divided by the four kinds below it gives 25,000 of each.
constexpr int kElements = 100000;

// The design, written once; removed at exit.
const std::string& DesignPath() {
    // The lambda runs on the first call only, whichever benchmark makes it; later calls return the
    // same path without touching the file.
    static const std::string path = [] {
        using namespace dgntest;
        // The process ID keeps two runs at the same time from writing over each other's design.
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("dgnhost-bench-" + std::to_string(::getpid()) + ".dgn"))
                                  .string();
        Design d;
        d.Add(DesignHeader());
        for (int i = 0; i < kElements; ++i) {
            // Lays the elements on a grid of 300 columns, 1,000 units apart: element 301 is a line
            // string at x = 1000, y = 1000, and the last, 99999, a text at x = 99000, y = 333000.
            const std::int32_t x = (i % 300) * 1000, y = (i / 300) * 1000;
            switch (i % 4) {
            case 0:
                d.Add(Line2D({x, y}, {x + 800, y + 800}).Level(1).Symbology(3));
                break;
            case 1:
                d.Add(LineString2D({{x, y}, {x + 400, y + 800}, {x + 800, y}}).Level(2));
                break;
            case 2:
                d.Add(Shape2D({{x, y}, {x + 700, y}, {x + 700, y + 700}, {x, y}})
                          .Level(3)
                          .Symbology(2)
                          .Linkage(FillColorLinkage(4)));
                break;
            default:
                d.Add(Text2D({x, y}, "AB12", 0, 20000, 40000).Level(4));
                break;
            }
        }
        const std::vector<std::uint8_t> bytes = d.ToBytes();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any caller can open the path.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::remove(DesignPath().c_str()); });
        return p;
    }();
    return path;
}

// The host engine and the filter module for the whole run: the module registered from its
// file in the build, its import filter found in the host's filter list.
struct Host {
    // The filter list is searched by the same module path that was registered, so registration has
    // to come first. The name found is kept because each load passes it as its filter option.
    Host() {
        std::string changes;
        dgnhost::Failure failure;
        dgnhost::RegisterModule(VN_FILTER_MODULE_PATH, false, "", &changes, &failure);
        vnhost::Install();
        vnhost::EnableJournal(false);
        dgnhost::DesignFilters filters;
        dgnhost::FindDesignFilters(VN_FILTER_MODULE_PATH, &filters, &failure);
        importFilter = filters.import;
    }
    std::u16string importFilter;
};

// Gives each caller a newly loaded design on a host that has just been reset, or null when the
// load fails, so the result must be checked before use. The Host is static: the module is
// registered on the first call and shared by the later ones.
std::unique_ptr<dgnhost::LoadedDesign> Loaded() {
    static Host host;
    vnhost::Reset();
    vnhost::EnableJournal(false);
    auto design = std::make_unique<dgnhost::LoadedDesign>();
    dgnhost::LoadOptions options;
    options.filter = host.importFilter;
    options.progress = false;
    dgnhost::Failure failure;
    if (!design->Load(DesignPath(), options, &failure)) return nullptr;
    return design;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void BM_Survey(benchmark::State& state) {
    for (auto _ : state) {
        dgnhost::DesignSurvey survey;
        if (!dgnhost::SurveyDesign(DesignPath(), &survey)) state.SkipWithError("no survey");
        // Makes the result count as used, so the optimizer cannot drop the work that produces it.
        benchmark::DoNotOptimize(survey.elements);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
}
BENCHMARK(BM_Survey)->Unit(benchmark::kMillisecond);

// The temporary design dies within the condition, so an iteration times the host reset, the load
// and the release of the design.
void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        if (!Loaded()) state.SkipWithError("the load failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// The load and the survey run before the loop and stay out of the timing. Writing to /dev/null
// leaves the cost of producing the report without that of a disk.
void BM_Info(benchmark::State& state) {
    const auto design = Loaded();
    dgnhost::DesignSurvey survey;
    dgnhost::SurveyDesign(DesignPath(), &survey);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen("/dev/null", "w"));
    if (!design || !out) state.SkipWithError("no design");
    for (auto _ : state)
        if (design && out) dgnhost::PrintInfo(out.get(), DesignPath(), survey, *design);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
}
BENCHMARK(BM_Info)->Unit(benchmark::kMillisecond);

// The picture on the calling thread alone (threads 1) and with the workers the machine
// gives it (threads 0).
void BM_Svg(benchmark::State& state) {
    const auto design = Loaded();
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen("/dev/null", "w"));
    if (!design || !out) state.SkipWithError("no design");
    dgnhost::SvgOptions options;
    options.workers = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        dgnhost::Failure failure;
        if (design && out && !dgnhost::WriteSvg(design->Node(), options, out.get(), &failure))
            state.SkipWithError("the picture failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kElements);
}
BENCHMARK(BM_Svg)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

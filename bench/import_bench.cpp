// The full import and the export, as a host does them: a design file on disk loaded through
// the filter module (OpenDocument and GetNode into the host engine, through the stream
// reader), and the loaded drawing saved through the export filter's vector sinks to a
// file. Designs of 100,000 and 1,000,000 elements of two-point lines, 8-vertex line strings
// and 6-vertex shapes: written by GDAL's ogr2ogr when DGN_BENCH_DESIGNS names a folder with
// ogr-100000.dgn and ogr-1000000.dgn (scripts/bench.sh makes them), else by the test kit's
// builder. Each reports MB/s, elements per second, allocations per element and the peak of
// the heap during the run (peak_MiB, and peak_per_MB of design).
//
// A design of 3 GB is imported on demand (DGN_BENCH_3GB=1, with room for the file in the
// temporary folder): kept_MiB is what the host holds afterwards, transient_MiB what the
// import needed on top of it, and the progress events must rise in order to 99 or 100.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "dgn_builder.h"
#include "host/engine.h"
#include "load.h"
#include "module_loading.h"
#include "node_export.h"

namespace {

namespace fs = std::filesystem;

// The host engine and the filter module for the whole run: the module registered from its
// file in the build, its import and export filters found in the host's filter list.
struct Host {
    Host() {
        std::string changes;
        dgnhost::Failure failure;
        dgnhost::RegisterModule(VN_FILTER_MODULE_PATH, false, "", &changes, &failure);
        vnhost::Install();
        vnhost::EnableJournal(false);
        dgnhost::FindDesignFilters(VN_FILTER_MODULE_PATH, &filters, &failure);
    }
    dgnhost::DesignFilters filters;
};

const dgnhost::DesignFilters& StartHost() {
    static Host host;
    vnhost::Reset();
    return host.filters;
}

// A file of this process's own in the temporary folder, removed at exit.
std::string TemporaryFile(const std::string& name) {
    static std::vector<std::string> made;
    const std::string path =
        (fs::temp_directory_path() / ("dgn-bench-" + std::to_string(::getpid()) + "-" + name))
            .string();
    if (made.empty())
        std::atexit([] {
            for (const std::string& p : made)
                std::remove(p.c_str());
        });
    made.push_back(path);
    return path;
}

// The elements of the mix, in turn: what GDAL writes for a two-point line, an 8-vertex line
// and a 6-vertex polygon.
std::vector<std::uint8_t> MixElement(long i) {
    using namespace dgntest;
    const std::int32_t x = static_cast<std::int32_t>(i % 1000) * 10000;
    const std::int32_t y = static_cast<std::int32_t>(i / 1000 % 100000) * 10000;
    switch (i % 3) {
    case 0:
        return LineString2D({{x, y}, {x + 5000, y + 5000}}).ToBytes();
    case 1: {
        std::vector<Point2> v;
        for (int k = 0; k < 8; ++k)
            v.push_back({x + 1000 * k, y + 2000 * (k % 2)});
        return LineString2D(v).ToBytes();
    }
    default:
        return Shape2D({{x, y},
                        {x + 4000, y},
                        {x + 5000, y + 3000},
                        {x + 3000, y + 5000},
                        {x, y + 4000},
                        {x, y}})
            .ToBytes();
    }
}

const std::string& MixDesign(long elements) {
    static std::map<long, std::string> paths;
    auto& path = paths[elements];
    if (!path.empty()) return path;
    if (const char* dir = std::getenv("DGN_BENCH_DESIGNS")) {
        const fs::path p = fs::path(dir) / ("ogr-" + std::to_string(elements) + ".dgn");
        if (fs::exists(p)) return path = p.string();
    }
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    for (long i = 0; i < elements; ++i)
        d.AddRaw(MixElement(i));
    const std::vector<std::uint8_t> bytes = d.ToBytes();
    path = TemporaryFile("mix-" + std::to_string(elements) + ".dgn");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::unique_ptr<dgnhost::LoadedDesign> Load(const std::string& path,
                                            const dgnhost::DesignFilters& filters) {
    auto design = std::make_unique<dgnhost::LoadedDesign>();
    dgnhost::LoadOptions options;
    options.filter = filters.import;
    options.progress = false;
    dgnhost::Failure failure;
    if (!design->Load(path, options, &failure)) return nullptr;
    return design;
}

struct HeapUse {
    long long allocations = 0;
    long long peak = 0; // above what was live before
    long long kept = 0; // live after, above what was live before
};

template <class Run> HeapUse Measure(Run run) {
    const bench::HeapCounts before = bench::Heap();
    bench::ResetHeapPeak();
    run();
    const bench::HeapCounts after = bench::Heap();
    return {after.allocations - before.allocations, after.peakBytes - before.liveBytes,
            after.liveBytes - before.liveBytes};
}

void Report(benchmark::State& state, std::uintmax_t bytes, long elements, const HeapUse& heap) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * elements);
    state.counters["allocations_per_element"] =
        static_cast<double>(heap.allocations) / static_cast<double>(elements);
    state.counters["peak_MiB"] = static_cast<double>(heap.peak) / bench::kMiB;
    state.counters["peak_per_MB"] = static_cast<double>(heap.peak) / static_cast<double>(bytes);
}

void BM_Import(benchmark::State& state) {
    const long elements = static_cast<long>(state.range(0));
    const std::string& path = MixDesign(elements);
    const dgnhost::DesignFilters& filters = StartHost();
    HeapUse heap;
    for (auto _ : state) {
        std::unique_ptr<dgnhost::LoadedDesign> design;
        heap = Measure([&] { design = Load(path, filters); });
        if (!design) state.SkipWithError("the import failed");
        state.PauseTiming();
        design.reset();
        vnhost::Reset();
        state.ResumeTiming();
    }
    Report(state, fs::file_size(path), elements, heap);
}
BENCHMARK(BM_Import)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    const long elements = static_cast<long>(state.range(0));
    const dgnhost::DesignFilters& filters = StartHost();
    const std::unique_ptr<dgnhost::LoadedDesign> design = Load(MixDesign(elements), filters);
    const std::string out = TemporaryFile("export-" + std::to_string(elements) + ".dgn");
    const std::u16string target = dgnhost::WindowsPath(out);
    HeapUse heap;
    for (auto _ : state) {
        dgnhost::Failure failure;
        heap = Measure([&] {
            if (!design || !dgnhost::SaveNode(design->Node(), filters.save, target, &failure))
                state.SkipWithError("the export failed");
        });
    }
    Report(state, fs::exists(out) ? fs::file_size(out) : 0, elements, heap);
}
BENCHMARK(BM_Export)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// About 3 GB of the mix (past the 2 GB that a signed 32-bit position holds), written once.
void BM_Import3GB(benchmark::State& state) {
    constexpr std::uintmax_t kTarget = 3ull << 30;
    const std::string path = TemporaryFile("3gb.dgn");
    long elements = 0;
    {
        std::ofstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> head =
            dgntest::Design().Add(dgntest::DesignHeader()).ToBytes();
        file.write(reinterpret_cast<const char*>(head.data()),
                   static_cast<std::streamsize>(head.size() - 2)); // without its end word
        std::vector<std::uint8_t> run;
        for (long i = 0; i < 3000; ++i) {
            const std::vector<std::uint8_t> e = MixElement(i);
            run.insert(run.end(), e.begin(), e.end());
        }
        for (std::uintmax_t written = head.size(); written < kTarget; written += run.size()) {
            file.write(reinterpret_cast<const char*>(run.data()),
                       static_cast<std::streamsize>(run.size()));
            elements += 3000;
        }
        const std::uint8_t end[2] = {0xFF, 0xFF};
        file.write(reinterpret_cast<const char*>(end), 2);
        if (!file) state.SkipWithError("the design cannot be written");
    }
    const dgnhost::DesignFilters& filters = StartHost();
    HeapUse heap;
    dgnhost::ProgressReports progress;
    for (auto _ : state) {
        std::unique_ptr<dgnhost::LoadedDesign> design;
        heap = Measure([&] { design = Load(path, filters); });
        if (!design) {
            state.SkipWithError("the import failed");
            break;
        }
        progress = design->Progress();
        state.PauseTiming();
        design.reset();
        vnhost::Reset();
        state.ResumeTiming();
    }
    Report(state, fs::file_size(path), elements, heap);
    state.counters["kept_MiB"] = static_cast<double>(heap.kept) / bench::kMiB;
    state.counters["transient_MiB"] = static_cast<double>(heap.peak - heap.kept) / bench::kMiB;
    state.counters["progress_reports"] = static_cast<double>(progress.count);
    state.counters["progress_last"] = progress.last;
    if (!progress.inOrder || progress.last < 99) state.SkipWithError("progress went wrong");
    std::remove(path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DGN_BENCH_3GB"))
        benchmark::RegisterBenchmark("BM_Import3GB", BM_Import3GB)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

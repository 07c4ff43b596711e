// Writes the raster seeds of the fuzz corpora: designs whose raster images and raster
// attachments reach the load's raster budget (into the design folder named first), and a
// program that feeds the export's raster sink long rows of run lists (into the program
// folder named second, when it is named).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "export_program.h"

namespace {

using namespace dgntest;

void WriteBytes(const std::string& dir, const std::string& name,
                const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Design Flat() {
    Design d;
    d.Add(DesignHeader());
    return d;
}

void WriteDesigns(const std::string& dir) {
    // A thousand headers of 8,192 x 8,192 pixels without rows: no storage is made.
    Design headers = Flat();
    for (int i = 0; i < 1000; ++i)
        headers.Add(RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
    WriteBytes(dir, "raster-headers-without-rows.dgn", headers.ToBytes());

    // Images of 64 MiB that send only their last row, one more than the budget of a small
    // design has room for, then a small image past it.
    Design budget = Flat();
    for (int i = 0; i < 5; ++i) {
        budget.Add(RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
        budget.Add(RasterComponent(8191, {1, 2, 3}));
    }
    budget.Add(RasterHeader(9, 16, 2, 1.0, {0, 2, 0}));
    budget.Add(RasterComponent(1, {0xF0, 0x0F}));
    WriteBytes(dir, "raster-budget.dgn", budget.ToBytes());

    // 31 attachments of one raster file and one of another.
    Design attached = Flat();
    for (int i = 0; i < 31; ++i)
        attached.Add(RasterReference(i == 30 ? "other.png" : "site.png", 100.0 * i, 0, 99, 99));
    WriteBytes(dir, "raster-attachments.dgn", attached.ToBytes());
}

void WritePrograms(const std::string& dir) {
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
        std::fprintf(stderr, "usage: %s design-folder [program-folder]\n", argv[0]);
        return 2;
    }
    WriteDesigns(argv[1]);
    if (argc > 2) WritePrograms(argv[2]);
    return 0;
}

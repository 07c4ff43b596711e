// Fuzz target: arbitrary bytes as the font resource of a read. The file is checked as a
// read starts, then texts in a few font numbers, in 8-bit and 16-bit characters, are
// drawn in 2-D or 3-D, integer or double output, as the last byte chooses.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dgn_parser.h"
#include "memory_callback.h"
#include "parser_probe.h"

namespace {

const char kText[] = "AB z?1 -";
// A 16-bit text, given with its byte count as the text decoders give theirs.
const char kWideText[] = "\xFF\xFD\x41\x00\x2D\x4E\x20\x00\x3F\x00";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryCallback callback(nullptr, 0);
    callback.SetFont(data, size);
    // The parser is large (its stores), so one serves every input; the per-read reset
    // drops the fonts of the last input.
    static std::unique_ptr<CDgnParser> parser(new CDgnParser());
    parser->SetCallback(&callback);
    parser->ResetForFile();
    DgnParserProbe::FontSource(*parser).usable = parser->OpenFontResource("FONT.RSC") ? 1 : 0;

    const std::uint8_t options = size ? data[size - 1] : 0;
    CDgnScaleContext sc(nullptr);
    sc.callback = &callback;
    sc.is3D = options & 1u;
    sc.SetDoubleOutput((options & 2u) != 0);
    callback.BeginBlock(&sc.block, 1, "Master", nullptr);
    const double origin[3] = {1000.0, -2000.0, 30.0};
    const double matrix[9] = {0.8, -0.6, 0, 0.6, 0.8, 0, 0, 0, 1};
    const int numbers[] = {0, 1, 2, 3, options >> 2, 1000};
    for (int number : numbers) {
        parser->DrawStrokeText(sc, origin, matrix, 250.0, 400.0, number, kText);
        parser->DrawStrokeText(sc, origin, matrix, 250.0, 400.0, number, kWideText,
                               sizeof kWideText - 1);
    }
    callback.EndBlock(sc.block);
    parser->FreeFonts();
    return 0;
}

// Pen state at the callback: level, line style, colour and weight, with level symbology.
#include "dgn_parser.h"

namespace {

// DGN line styles 0-7 as the host's line-style numbers.
constexpr int kLineStyleValue[8] = {0, 2, 1, 1, 3, 2, 4, 1};

// Line width of a DGN weight, in the callback's width units.
int WidthOfWeight(int weight) {
    // The cast drops the fraction: weight 1 gives 16 (from 16.71) and weight 31, the largest a
    // symbology word can hold, gives 518.
    return static_cast<int>(weight / 76.0 * 2540.0 / 2.0);
}

} // namespace

std::uint32_t CDgnParser::ResolveColor(std::uint32_t index) const {
    if (index == DGN_HOLE_COLOR) return index;
    // An index beyond the table can only come from a fill linkage; it is passed as an index.
    if (index > 255 || !options.useColorTable) return DGN_COLOR_INDEX_FLAG | (index & 0xFFFFu);
    const DgnColor& c = design.colorTable[index];
    return c.red | (static_cast<std::uint32_t>(c.green) << 8) |
           (static_cast<std::uint32_t>(c.blue) << 16);
}

void CDgnParser::ApplyElementSymbology(CDgnScaleContext& sc, unsigned level,
                                       std::uint16_t symbology) {
    if (level == 0 || level > 63) return;
    CParserCallbackClass* cb = callback;
    const DgnLevelSymbology& ls = *pen->levelSymbology;
    cb->SetLevel(sc.block, static_cast<int>(level) - 1);
    if (ls.on) {
        const std::uint16_t l = ls.words[level - 1];
        const std::uint16_t style = ls.styleOverride ? l : symbology;
        const std::uint16_t color = ls.colorOverride ? l : symbology;
        const std::uint16_t weight = ls.weightOverride ? l : symbology;
        cb->SetLineStyle(sc.block, kLineStyleValue[style & 7]);
        cb->SetLineColor(sc.block, ResolveColor((color >> 8) & 0xFF));
        pen->lastWeight = (weight >> 3) & 0x1F;
        cb->SetLineWeight(sc.block, pen->lastWeight);
        return;
    }
    cb->SetLineStyle(sc.block, kLineStyleValue[symbology & 7]);
    cb->SetLineColor(sc.block, ResolveColor((symbology >> 8) & 0xFF));
    const int weight = (symbology >> 3) & 0x1F;
    if (weight != pen->lastWeight) {
        cb->SetLineWidth(sc.block, WidthOfWeight(weight));
        pen->lastWeight = weight;
        cb->SetLineWeight(sc.block, weight);
    }
}

void CDgnParser::SetFillColor(CDgnScaleContext& sc, std::uint32_t color, unsigned level) {
    if (color != DGN_HOLE_COLOR && pen->levelSymbology->on && pen->levelSymbology->colorOverride &&
        level >= 1 && level <= 63)
        color = (pen->levelSymbology->words[level - 1] >> 8) & 0xFF;
    callback->SetFillColor(sc.block, ResolveColor(color));
}

void CDgnParser::SetLineColor(CDgnScaleContext& sc, std::uint32_t color, unsigned level) {
    if (color != DGN_HOLE_COLOR && pen->levelSymbology->on && pen->levelSymbology->colorOverride &&
        level >= 1 && level <= 63)
        color = (pen->levelSymbology->words[level - 1] >> 8) & 0xFF;
    callback->SetLineColor(sc.block, ResolveColor(color));
}

void CDgnParser::SetLineStyle(CDgnScaleContext& sc, unsigned style) {
    callback->SetLineStyle(sc.block, kLineStyleValue[style & 7]);
}

void CDgnParser::SetLevel(CDgnScaleContext& sc, unsigned level) {
    callback->SetLevel(sc.block, static_cast<int>(level) - 1);
}

int CDgnParser::SetLineWeight(CDgnScaleContext& sc, int weight) {
    const int previous = pen->lastWeight;
    pen->lastWeight = weight;
    callback->SetLineWeight(sc.block, weight);
    return previous;
}

void CDgnParser::RestoreLineWeight(CDgnScaleContext& sc, int previous) {
    if (previous >= 0) {
        SetLineWeight(sc, previous);
    } else {
        pen->lastWeight = previous; // the next element's pen state sends its weight again
    }
}

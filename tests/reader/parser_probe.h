// Reaches into the parser, for tests: the stores, where tests plant entries which no
// decoder of the reader makes yet (shared-cell definitions, cached fonts, deferred
// dimensions), what the design's settings said, and the state of the pass being read (its
// pen state).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn_parser.h"

struct DgnParserProbe {
    static std::vector<std::unique_ptr<DgnStoredCell>>& SharedCells(CDgnParser& p) {
        return p.pass_->stores->sharedCells;
    }
    static std::int32_t& SharedCellCount(CDgnParser& p) { return p.pass_->stores->sharedCellCount; }
    static std::unique_ptr<DgnFontRecord>& Font(CDgnParser& p, int index) { return p.fonts[index]; }
    static std::int32_t& FontCount(CDgnParser& p) { return p.fontCount; }
    static std::unique_ptr<std::uint8_t[]>& DeferredDimension(CDgnParser& p, int index) {
        return p.pass_->stores->deferredDimensions[index];
    }
    // What the design's settings said, the font resource and the read's options.
    static DgnDesignSettings& Design(CDgnParser& p) { return p.design; }
    static DgnFontSource& FontSource(CDgnParser& p) { return p.fontSource; }
    static DgnReadOptions& Options(CDgnParser& p) { return p.options; }
    // The pass being read (the parser's standing one when none runs) and its pen state.
    static CDgnPass& Pass(CDgnParser& p) { return *p.pass_; }
    static DgnLevelSymbology& LevelSymbology(CDgnParser& p) { return *p.pass_->pen.levelSymbology; }
    static std::uint8_t& RefLevelSymbology(CDgnParser& p) { return p.pass_->pen.refLevelSymbology; }
    static std::int32_t& LastWeight(CDgnParser& p) { return p.pass_->pen.lastWeight; }
    // The area a pass at a nesting depth takes.
    static DgnAreaState& AreaAt(CDgnParser& p, unsigned depth) { return *p.AreaAt(depth); }
};

// Reaches into the parser's stores, for tests that plant entries which no decoder of the
// reader makes yet (shared-cell definitions, cached fonts, deferred dimensions).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn_parser.h"

struct DgnParserProbe {
    static std::vector<std::unique_ptr<DgnStoredCell>>& SharedCells(CDgnParser& p) {
        return p.stores.sharedCells;
    }
    static std::int32_t& SharedCellCount(CDgnParser& p) { return p.stores.sharedCellCount; }
    static std::unique_ptr<DgnFontRecord>& Font(CDgnParser& p, int index) { return p.fonts[index]; }
    static std::int32_t& FontCount(CDgnParser& p) { return p.fontCount; }
    static std::unique_ptr<std::uint8_t[]>& DeferredDimension(CDgnParser& p, int index) {
        return p.stores.deferredDimensions[index];
    }
};

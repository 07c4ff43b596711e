// A view into what a callback keeps between slots and no host call shows as it happens:
// the box of the text being drawn, the remembered block names, the master block and the
// child index of the next block. Two settings a load never changes can be changed here:
// the child index of the next raster (so that names at the counter's end can be reached)
// and the load mode (so that one callback can hold blocks of both modes, and each mode's
// slots meet the other's handles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser_callback_impl.h"

class CParserCallbackProbe {
public:
    explicit CParserCallbackProbe(CParserCallback& callback) : cb(callback) {}

    bool TracksText() const { return cb.trackText != 0; }
    // minX, minY, maxX, maxY.
    std::vector<std::int32_t> TextBox() const {
        return {cb.textMinX, cb.textMinY, cb.textMaxX, cb.textMaxY};
    }
    const std::vector<std::string>& BlockNames() const { return cb.blockNames; }
    DgnHandle MasterBlock() const { return cb.masterBlock; }
    std::int32_t NextBlockIndex() const { return cb.nextBlockIndex; }
    void SetNextRasterIndex(std::int32_t index) { cb.nextRasterIndex = index; }
    void SetMode3D(bool mode3D) { cb.settings.mode3D = mode3D; }

private:
    CParserCallback& cb;
};

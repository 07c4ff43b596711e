// The one way to run a nested pass (a reference file, a shared-cell instance) inside the
// master pass. While a CDgnNestedPass lives, the parser's areas are set aside and the
// nested model starts with no complex shape open and no hole group armed, and the level
// symbology in force is saved with the flag that marks a reference's own symbology, for
// the nested pass to change as it needs. When it goes out of scope, whichever way the
// nested pass ends, all of it is put back; an area the nested pass left open is dropped
// undrawn (a pass that draws its pending rings flushes them before it ends). A raster
// image is never finished across a model's end: when the nested pass began an image (the
// callback then lets go of the one open before it), none is open after it.
//
//     {
//         CDgnNestedPass nested(*this);
//         ... read and dispatch the nested model's elements ...
//         FlushHoleGroup(child);
//     }
#pragma once

#include <cstdint>

#include "area_state.h"
#include "dgn_records.h"

class CDgnParser;

class CDgnNestedPass {
public:
    explicit CDgnNestedPass(CDgnParser& parser);
    ~CDgnNestedPass();
    CDgnNestedPass(const CDgnNestedPass&) = delete;
    CDgnNestedPass& operator=(const CDgnNestedPass&) = delete;

private:
    CDgnParser& parser_;
    DgnAreaState area_;
    DgnLevelSymbology levelSymbology_;
    std::uint8_t refLevelSymbology_;
    std::uint32_t rasterBlock_;
};

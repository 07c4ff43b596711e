// Setting the parser's pass state aside around a nested pass, and putting it back.
#include "nested_pass.h"

#include <utility>

#include "dgn_parser.h"

CDgnNestedPass::CDgnNestedPass(CDgnParser& parser)
    : parser_(parser), levelSymbology_(parser.levelSymbology),
      refLevelSymbology_(parser.refLevelSymbology), rasterBlock_(parser.rasterBlock) {
    DgnAreaState& area = parser_.area;
    std::swap(area, area_);
    // Buffers that hold nothing live stay with the parser for the nested pass to reuse.
    if (!area_.inComplexShape) {
        std::swap(area.complexPoints2D, area_.complexPoints2D);
        std::swap(area.complexPoints3D, area_.complexPoints3D);
    }
    if (area_.holeRingCount == 0) {
        std::swap(area.holeRingPoints, area_.holeRingPoints);
        std::swap(area.holeRingSizes, area_.holeRingSizes);
        std::swap(area.holeRingCapacity, area_.holeRingCapacity);
    }
    area.Clear();
}

CDgnNestedPass::~CDgnNestedPass() {
    DgnAreaState& area = parser_.area;
    std::swap(area, area_);
    // What the nested pass left behind is dropped; its buffers are kept when the outer
    // state had none of its own.
    if (!area.complexPoints2D) area.complexPoints2D = std::move(area_.complexPoints2D);
    if (!area.complexPoints3D) area.complexPoints3D = std::move(area_.complexPoints3D);
    if (area.holeRingCount == 0 && area_.holeRingCapacity > area.holeRingCapacity) {
        std::swap(area.holeRingPoints, area_.holeRingPoints);
        std::swap(area.holeRingSizes, area_.holeRingSizes);
        std::swap(area.holeRingCapacity, area_.holeRingCapacity);
        area.holeRingPoints.clear();
    }
    parser_.levelSymbology = levelSymbology_;
    parser_.refLevelSymbology = refLevelSymbology_;
    if (parser_.rasterBlock != rasterBlock_) parser_.rasterBlock = 0;
}

// The complex-shape collection and hole-group state of the parser, as one value that a
// nested pass (a reference file, a shared-cell instance) sets aside and puts back, so that
// the nested model neither sees nor disturbs an area the outer model is collecting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn_records.h"

struct DgnAreaState {
    // Complex shape.
    std::uint8_t inComplexShape = 0;
    std::uint8_t complexFilled = 0;
    std::uint8_t complexHatched = 0;
    std::uint8_t complexIn3D = 0;
    std::uint16_t complexHeader[24] = {};
    std::unique_ptr<std::int32_t[]> complexPoints2D;
    std::unique_ptr<std::int32_t[]> complexPoints3D;
    std::int32_t complexPointCount = 0;
    std::uint32_t complexFillColor = 0;
    DgnFillInfo complexFillInfo = {};

    // Hole group.
    std::int32_t holeGroupWords = 0;
    std::int32_t holeRingCount = 0;
    std::uint8_t holeRingsIn3D = 0;
    std::int32_t holeRingCapacity = 0;
    std::vector<std::int32_t> holeRingPoints;
    std::vector<std::int32_t> holeRingSizes; // holeRingCapacity entries
    std::uint32_t holeGroupFillColor = 0;
};

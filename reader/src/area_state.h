// The areas a model collects over several elements: a complex shape (a header, then the
// components whose points form one boundary) and a hole group (the closed components of
// a cell, drawn as rings of one multi-polygon). Each pass (CDgnPass) works in an area of
// its own nesting depth, so a nested model (a reference file, a shared-cell instance)
// neither sees nor disturbs what the outer model is collecting; the parser makes one per
// depth and keeps it, buffers and all, for the passes at that depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dgn/dgn_element.h"
#include "dgn_records.h"

struct DgnAreaState {
    // --- Complex shape ---
    std::uint8_t inComplexShape = 0;
    std::uint8_t complexFilled = 0;
    std::uint8_t complexHatched = 0;
    std::uint8_t complexIn3D = 0; // the collection was opened in a 3-D model
    // Words 0-23 of the open complex header: its level (word 0) and symbology (word 17)
    // apply when the shape is drawn; word 19 counts the components still expected.
    std::uint16_t complexHeader[DGN_COMPLEX_HEADER_WORDS] = {};
    // Collection buffers of DGN_COMPLEX_MAX_POINTS (x, y) and (x, y, z) points, allocated
    // by the first header that needs one and reused by every later one.
    std::unique_ptr<std::int32_t[]> complexPoints2D;
    std::unique_ptr<std::int32_t[]> complexPoints3D;
    std::int32_t complexPointCount = 0;
    std::uint32_t complexFillColor = 0;
    DgnFillInfo complexFillInfo = {};

    // The components of the open complex shape still expected. Each component counts
    // down once, wrapping at 16 bits as the header's word does; the shape is finished
    // when the count reaches 0.
    std::uint16_t ComplexComponentsLeft() const {
        return complexHeader[DGN_WORD_COMPLEX_COMPONENTS];
    }
    void CountComplexComponent() { --complexHeader[DGN_WORD_COMPLEX_COMPONENTS]; }
    unsigned ComplexLevel() const { return complexHeader[0] & DGN_LEVEL_MASK; }
    std::uint16_t ComplexSymbology() const { return complexHeader[DGN_WORD_SYMBOLOGY]; }

    // --- Hole group ---
    // Words of the grouped cell's components still to come; the group is open while this
    // is above 0.
    std::int32_t holeGroupWords = 0;
    // The ring store: the points of the pending rings lie one after the other in
    // holeRingPoints, in one dimension (holeRingsIn3D), so the store is already the joined
    // array a multi-polygon needs; holeRingSizes has holeRingCapacity entries.
    std::int32_t holeRingCount = 0;
    std::uint8_t holeRingsIn3D = 0;
    std::int32_t holeRingCapacity = 0;
    std::vector<std::int32_t> holeRingPoints;
    std::vector<std::int32_t> holeRingSizes;
    std::uint32_t holeGroupFillColor = 0;

    // No complex shape open and no hole group armed; the buffers keep their room.
    void Clear() {
        inComplexShape = 0;
        complexFilled = 0;
        complexHatched = 0;
        complexIn3D = 0;
        complexPointCount = 0;
        holeGroupWords = 0;
        holeRingCount = 0;
        holeRingsIn3D = 0;
        holeRingPoints.clear();
        holeGroupFillColor = 0;
    }
};

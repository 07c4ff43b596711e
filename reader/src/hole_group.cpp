// Grouped holes: the closed components of a cell with the hole (or, in 2-D, the linkage)
// bit become rings of one multi-polygon, drawn in the group's fill colour once the cell's
// words have all been seen. Also the dispatcher's tail and the area state of a pass.
#include <algorithm>
#include <new>
#include <utility>

#include "dgn_parser.h"
#include "layout_2d.h"

void CDgnParser::ArmHoleGroup(CDgnScaleContext& sc, const DgnElementView& e) {
    // Word 18 counts the cell's words after its first 19 and word 1 + 2 is the header's
    // length, so this is the number of words of the cell's components.
    const int headerWords = e.Word(1);
    holeGroupWords = static_cast<int>(e.Word(layout2d::kCellLengthWord)) - (headerWords - 17);
    if (holeGroupWords < headerWords) holeGroupWords = 0;

    bool hasLevels = false;
    for (std::size_t w = layout2d::kCellLevelWord; w < layout2d::kCellLevelWord + 4; ++w)
        hasLevels = hasLevels || e.Word(w) != 0;
    if (holeGroupWords > 0 && !hasLevels) {
        // A cell without levels has nothing to draw: its body is passed over, and no group
        // is left armed over the elements after it.
        SkipWords(sc.fileHandle, holeGroupWords);
        holeGroupWords = 0;
    }

    const std::uint16_t properties = e.Properties();
    const bool armed =
        (properties & DGN_PROP_HOLE) || (!sc.is3D && (properties & DGN_PROP_HAS_LINKAGES));
    if (!armed) holeGroupWords = 0;
    holeGroupFillColor = DGN_NO_FILL;
}

// In 2-D every shape of the group becomes a ring; the group's colour comes from the first
// ring, or from a later outer boundary, and is not reset between rings.
int CDgnParser::AddShapeRing2D(CDgnScaleContext& sc, const DgnElementView& e,
                               const std::int32_t* points, int n) {
    if (holeRingCount == 0) {
        holeGroupFillColor = DGN_NO_FILL;
    } else if (!(e.Properties() & DGN_PROP_HOLE)) {
        FlushHoleGroup(sc); // a new outer boundary
    }
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        RegisterElement2D(e, DGN_TYPE_SHAPE, n, points);
        std::uint32_t color = 0;
        if (GetFillColorLinkage(e, &color) == S_OK) holeGroupFillColor = color;
    }
    return StoreHoleRing(sc, points, n, false);
}

// In 3-D every shape sets the group's colour afresh, and a shape that leaves the group
// without a colour is drawn at once as an outline.
int CDgnParser::AddShapeRing3D(CDgnScaleContext& sc, const DgnElementView& e, std::int32_t* points,
                               int n) {
    if (holeRingCount > 0 && !(e.Properties() & DGN_PROP_HOLE)) FlushHoleGroup(sc);
    holeGroupFillColor = DGN_NO_FILL;
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        const std::uint32_t id = GetAssocIdLinkage(e);
        if (id != 0) AddAssocRecord3D(id, DGN_TYPE_SHAPE, n, points);
        std::uint32_t color = 0;
        if (GetFillColorLinkage(e, &color) == S_OK) holeGroupFillColor = color;
    }
    if (holeGroupFillColor == DGN_NO_FILL) return sc.EmitPolyline3D(sc.block, points, n);
    return StoreHoleRing(sc, points, n, true);
}

int CDgnParser::StoreHoleRing(CDgnScaleContext& sc, const std::int32_t* points, int n, bool in3D) {
    if (n <= 0) return 0;
    // One store holds rings of one dimension: a ring of the other one first draws the
    // pending rings.
    if (holeRingCount > 0 && (holeRingsIn3D != 0) != in3D) FlushHoleGroup(sc);
    const int dim = in3D ? 3 : 2;
    try {
        if (holeRingCount >= holeRingCapacity - 1) {
            holeRingSizes.resize(static_cast<std::size_t>(holeRingCapacity) + DGN_HOLE_RING_STEP);
            holeRingCapacity += DGN_HOLE_RING_STEP;
        }
        holeRingPoints.insert(holeRingPoints.end(), points,
                              points + static_cast<std::ptrdiff_t>(n) * dim);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    holeRingsIn3D = in3D ? 1 : 0;
    holeRingSizes[holeRingCount++] = n;
    return 0;
}

int CDgnParser::FlushHoleRings(CDgnScaleContext& sc, bool endOfGroup, bool* drawnFilled) {
    *drawnFilled = false;
    if (holeRingCount == 0) return 0;
    const bool in3D = holeRingsIn3D != 0;
    std::int32_t* points = holeRingPoints.data();
    int result = 0;
    if (holeGroupFillColor == DGN_NO_FILL) {
        std::ptrdiff_t at = 0;
        for (int i = 0; i < holeRingCount; ++i) {
            const int n = holeRingSizes[i];
            if (in3D) {
                sc.EmitPolyline3D(sc.block, points + at, n);
            } else {
                sc.EmitPolyline2D(sc.block, points + at, n);
            }
            at += static_cast<std::ptrdiff_t>(n) * (in3D ? 3 : 2);
        }
    } else if (endOfGroup && !in3D) {
        // The tail of a 2-D group sets the line colour first, and draws a lone ring as an
        // outline in the group's colour.
        SetLineColor(sc, holeGroupFillColor, 0);
        SetFillColor(sc, holeGroupFillColor, 0);
        result = holeRingCount == 1
                     ? sc.EmitPolyline2D(sc.block, points, holeRingSizes[0])
                     : sc.EmitPolyPolygon2D(sc.block, points, holeRingSizes.data(), holeRingCount);
        *drawnFilled = true;
    } else {
        SetFillColor(sc, holeGroupFillColor, 0);
        SetLineColor(sc, holeGroupFillColor, 0);
        result = in3D ? sc.EmitPolyPolygon3D(sc.block, points, holeRingSizes.data(), holeRingCount)
                      : sc.EmitPolyPolygon2D(sc.block, points, holeRingSizes.data(), holeRingCount);
        *drawnFilled = true;
    }
    holeRingPoints.clear(); // the store keeps its room for the next group
    holeRingCount = 0;
    return result;
}

HRESULT CDgnParser::FlushHoleGroup(CDgnScaleContext& sc) {
    bool drawnFilled = false;
    FlushHoleRings(sc, false, &drawnFilled);
    return S_OK;
}

// After the handler of every element that passed the level and class tests: an open
// complex shape whose components are all in is finished, and an armed hole group counts
// the element's words and is drawn when they are used up.
int CDgnParser::DispatchTail(CDgnScaleContext& sc, const DgnElementView& e, int result) {
    if (inComplexShape && complexHeader[19] == 0) {
        const int finished = complexIn3D ? EndComplexShape3D(sc) : EndComplexShape2D(sc);
        if (finished == E_OUTOFMEMORY) return finished;
    }
    if (holeGroupWords > 0 && e.Type() != DGN_TYPE_CELL_HEADER) {
        holeGroupWords -= static_cast<int>(e.DeclaredWords());
        if (holeGroupWords <= 0) {
            holeGroupWords = 0;
            bool drawnFilled = false;
            const int drawn = FlushHoleRings(sc, true, &drawnFilled);
            if (drawnFilled) result = drawn;
        }
    }
    return result;
}

void CDgnParser::SwapAreaState(DgnAreaState& s) {
    std::swap(inComplexShape, s.inComplexShape);
    std::swap(complexFilled, s.complexFilled);
    std::swap(complexHatched, s.complexHatched);
    std::swap(complexIn3D, s.complexIn3D);
    std::swap(complexHeader, s.complexHeader);
    std::swap(complexPoints2D, s.complexPoints2D);
    std::swap(complexPoints3D, s.complexPoints3D);
    std::swap(complexPointCount, s.complexPointCount);
    std::swap(complexFillColor, s.complexFillColor);
    std::swap(complexFillInfo, s.complexFillInfo);
    std::swap(holeGroupWords, s.holeGroupWords);
    std::swap(holeRingCount, s.holeRingCount);
    std::swap(holeRingsIn3D, s.holeRingsIn3D);
    std::swap(holeRingPoints, s.holeRingPoints);
    std::swap(holeRingSizes, s.holeRingSizes);
    std::swap(holeGroupFillColor, s.holeGroupFillColor);
    std::swap(holeRingCapacity, s.holeRingCapacity);
}

void CDgnParser::SaveAreaState(DgnAreaState& saved) {
    saved = DgnAreaState();
    SwapAreaState(saved);
    // Buffers that hold nothing live stay with the parser for the nested pass to reuse.
    if (!saved.inComplexShape) {
        std::swap(complexPoints2D, saved.complexPoints2D);
        std::swap(complexPoints3D, saved.complexPoints3D);
    }
    if (saved.holeRingCount == 0) {
        std::swap(holeRingPoints, saved.holeRingPoints);
        std::swap(holeRingSizes, saved.holeRingSizes);
        std::swap(holeRingCapacity, saved.holeRingCapacity);
    }
    ClearAreaState();
}

void CDgnParser::RestoreAreaState(DgnAreaState& saved) {
    SwapAreaState(saved);
    // What the nested pass left behind is dropped; its buffers are kept when the outer
    // state had none of its own.
    if (!complexPoints2D) complexPoints2D = std::move(saved.complexPoints2D);
    if (!complexPoints3D) complexPoints3D = std::move(saved.complexPoints3D);
    if (holeRingCount == 0 && saved.holeRingCapacity > holeRingCapacity) {
        std::swap(holeRingPoints, saved.holeRingPoints);
        std::swap(holeRingSizes, saved.holeRingSizes);
        std::swap(holeRingCapacity, saved.holeRingCapacity);
        holeRingPoints.clear();
    }
    saved = DgnAreaState();
}

void CDgnParser::ClearAreaState() {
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

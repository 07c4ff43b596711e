// Grouped holes: the closed components of a cell with the hole (or, in 2-D, the linkage)
// bit become rings of one multi-polygon, drawn in the group's fill colour once the cell's
// words have all been seen. A group takes no fill colour when the view shows no fills: its
// rings are then drawn as the outlines of an unfilled group. Also the dispatcher's tail.
#include <algorithm>
#include <new>

#include "dgn_parser.h"
#include "layout_2d.h"

void CDgnParser::ArmHoleGroup(CDgnScaleContext& sc, const DgnElementView& e) {
    // The cell's extent less the header's own length: the words of its components.
    const int headerWords = e.Word(1);
    area->holeGroupWords = static_cast<int>(e.CellExtentWords() - e.Header().TotalWords());
    if (area->holeGroupWords < headerWords) area->holeGroupWords = 0;

    bool hasLevels = false;
    for (std::size_t w = layout2d::kCellLevelWord; w < layout2d::kCellLevelWord + 4; ++w)
        hasLevels = hasLevels || e.Word(w) != 0;
    if (area->holeGroupWords > 0 && !hasLevels) {
        // A cell without levels has nothing to draw: the element reader passes over its
        // body once the cell is done, and no group is left armed over the elements after it.
        elements.RequestCellBodyPass(sc.fileHandle, area->holeGroupWords);
        area->holeGroupWords = 0;
    }

    const std::uint16_t properties = e.Properties();
    const bool armed =
        (properties & DGN_PROP_HOLE) || (!sc.is3D && (properties & DGN_PROP_HAS_LINKAGES));
    if (!armed) area->holeGroupWords = 0;
    area->holeGroupFillColor = DGN_NO_FILL;
}

// In 2-D every shape of the group becomes a ring; the group's colour comes from the first
// ring, or from a later outer boundary, and is not reset between rings.
int CDgnParser::AddShapeRing2D(CDgnScaleContext& sc, const DgnElementView& e,
                               const std::int32_t* points, int n) {
    if (area->holeRingCount == 0) {
        area->holeGroupFillColor = DGN_NO_FILL;
    } else if (!(e.Properties() & DGN_PROP_HOLE)) {
        FlushHoleGroup(sc); // a new outer boundary
    }
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        RegisterElement2D(e, DGN_TYPE_SHAPE, n, points);
        std::uint32_t color = 0;
        if (SolidFillShown() && GetFillColorLinkage(e, &color) == S_OK)
            area->holeGroupFillColor = color;
    }
    return StoreHoleRing(sc, points, n, false);
}

// In 3-D every shape sets the group's colour afresh, and a shape that leaves the group
// without a colour is drawn at once as an outline.
int CDgnParser::AddShapeRing3D(CDgnScaleContext& sc, const DgnElementView& e, std::int32_t* points,
                               int n) {
    if (area->holeRingCount > 0 && !(e.Properties() & DGN_PROP_HOLE)) FlushHoleGroup(sc);
    area->holeGroupFillColor = DGN_NO_FILL;
    if (e.Properties() & DGN_PROP_HAS_LINKAGES) {
        const std::uint32_t id = GetAssocIdLinkage(e);
        if (id != 0) AddAssocRecord3D(id, DGN_TYPE_SHAPE, n, points);
        std::uint32_t color = 0;
        if (SolidFillShown() && GetFillColorLinkage(e, &color) == S_OK)
            area->holeGroupFillColor = color;
    }
    if (area->holeGroupFillColor == DGN_NO_FILL) return sc.EmitPolyline3D(sc.block, points, n);
    return StoreHoleRing(sc, points, n, true);
}

int CDgnParser::StoreHoleRing(CDgnScaleContext& sc, const std::int32_t* points, int n, bool in3D) {
    if (n <= 0) return 0;
    // One store holds rings of one dimension: a ring of the other one first draws the
    // pending rings.
    if (area->holeRingCount > 0 && (area->holeRingsIn3D != 0) != in3D) FlushHoleGroup(sc);
    const int dim = in3D ? 3 : 2;
    try {
        if (area->holeRingCount >= area->holeRingCapacity - 1) {
            area->holeRingSizes.resize(static_cast<std::size_t>(area->holeRingCapacity) +
                                       DGN_HOLE_RING_STEP);
            area->holeRingCapacity += DGN_HOLE_RING_STEP;
        }
        area->holeRingPoints.insert(area->holeRingPoints.end(), points,
                                    points + static_cast<std::ptrdiff_t>(n) * dim);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    area->holeRingsIn3D = in3D ? 1 : 0;
    area->holeRingSizes[area->holeRingCount++] = n;
    return 0;
}

int CDgnParser::FlushHoleRings(CDgnScaleContext& sc, bool endOfGroup, bool* drawnFilled) {
    *drawnFilled = false;
    if (area->holeRingCount == 0) return 0;
    const bool in3D = area->holeRingsIn3D != 0;
    std::int32_t* points = area->holeRingPoints.data();
    int result = 0;
    if (area->holeGroupFillColor == DGN_NO_FILL) {
        std::ptrdiff_t at = 0;
        for (int i = 0; i < area->holeRingCount; ++i) {
            const int n = area->holeRingSizes[i];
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
        SetLineColor(sc, area->holeGroupFillColor, 0);
        SetFillColor(sc, area->holeGroupFillColor, 0);
        result = area->holeRingCount == 1
                     ? sc.EmitPolyline2D(sc.block, points, area->holeRingSizes[0])
                     : sc.EmitPolyPolygon2D(sc.block, points, area->holeRingSizes.data(),
                                            area->holeRingCount);
        *drawnFilled = true;
    } else {
        SetFillColor(sc, area->holeGroupFillColor, 0);
        SetLineColor(sc, area->holeGroupFillColor, 0);
        result = in3D ? sc.EmitPolyPolygon3D(sc.block, points, area->holeRingSizes.data(),
                                             area->holeRingCount)
                      : sc.EmitPolyPolygon2D(sc.block, points, area->holeRingSizes.data(),
                                             area->holeRingCount);
        *drawnFilled = true;
    }
    area->holeRingPoints.clear(); // the store keeps its room for the next group
    area->holeRingCount = 0;
    return result;
}

HRESULT CDgnParser::FlushHoleGroup(CDgnScaleContext& sc) {
    bool drawnFilled = false;
    FlushHoleRings(sc, false, &drawnFilled);
    return S_OK;
}

int CDgnParser::FinishOpenAreas(CDgnScaleContext& sc) {
    int result = 0;
    if (area->inComplexShape) {
        result = area->complexIn3D ? EndComplexShape3D(sc) : EndComplexShape2D(sc);
        if (result == E_OUTOFMEMORY) return result;
    }
    if (area->holeGroupWords > 0) {
        area->holeGroupWords = 0;
        bool drawnFilled = false;
        result = FlushHoleRings(sc, false, &drawnFilled);
    }
    return result;
}

// After the handler of every element that passed the level and class tests: an open
// complex shape whose components are all in is finished, and an armed hole group counts
// the element's words and is drawn when they are used up.
int CDgnParser::DispatchTail(CDgnScaleContext& sc, const DgnElementView& e, int result) {
    if (area->inComplexShape && area->ComplexComponentsLeft() == 0) {
        const int finished = area->complexIn3D ? EndComplexShape3D(sc) : EndComplexShape2D(sc);
        if (finished == E_OUTOFMEMORY) return finished;
    }
    if (area->holeGroupWords > 0 && e.Type() != DGN_TYPE_CELL_HEADER) {
        area->holeGroupWords -= static_cast<int>(e.DeclaredWords());
        if (area->holeGroupWords <= 0) {
            area->holeGroupWords = 0;
            bool drawnFilled = false;
            const int drawn = FlushHoleRings(sc, true, &drawnFilled);
            if (drawnFilled) result = drawn;
        }
    }
    return result;
}

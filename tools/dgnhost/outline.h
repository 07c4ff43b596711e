// The outline of one drawing call on the page: its points through the block's placement,
// in rings; arcs and ellipses as point lists fine enough for the picture's scale.
#pragma once

#include <cstddef>
#include <vector>

#include "drawing_calls.h"

namespace dgnhost {

struct Outline {
    std::vector<double> xy;        // x, y pairs on the page
    std::vector<std::size_t> ends; // the pair index after each ring
    bool closed = false;           // rings close back on their first point
    bool filled = false;

    void Clear() {
        xy.clear();
        ends.clear();
        closed = filled = false;
    }
};

// Fills `out` for a line, polygon, poly-polygon, ellipse or arc (false for anything else
// and for a call with a coordinate that is not finite). `pixelsPerUnit` sets how finely
// curves are stroked; 0 strokes them coarsely, enough to find their extent.
bool OutlineOf(const DrawCall& call, const double placement[16], double pixelsPerUnit,
               Outline* out);

// What OutlineOf gives of the call but its points: whether it has an outline at all, and
// then whether the outline is filled and how many rings it has.
bool OutlineShape(const DrawCall& call, bool* filled, std::size_t* rings);

} // namespace dgnhost

// The one table of element handlers, by element type and by the model's dimension. The
// master loop (and a reference pass) dispatches every element through it; a shared-cell
// instance draws through it the components it marks as drawn in an instance.
#pragma once

#include "element_view.h"

class CDgnParser;
class CDgnScaleContext;

struct DgnHandlerRow {
    // An element's handler: 0 done, 1 passed over, or a negative HRESULT that stops the
    // pass. None (null) answers 1.
    using Handler = int (CDgnParser::*)(CDgnScaleContext&, const DgnElementView&);
    Handler in2D = nullptr;
    Handler in3D = nullptr;
    // Drawn when it is a component of a shared-cell instance (curves, cells, complex
    // headers and every other kind are not).
    bool instanceComponent = false;
    // A 2-D element of the type with bit 6 of word 0 set is not drawn by the dispatcher
    // (texts); the components of an instance are drawn whatever the bit.
    bool hiddenByBit6In2D = false;

    Handler For(bool threeD) const { return threeD ? in3D : in2D; }
};

// The row of an element type (0-127; a higher value answers the row of no handler).
const DgnHandlerRow& DgnHandlersOf(unsigned type);

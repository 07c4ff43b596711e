// 2-D cell headers: a cell ends the hole group before it and may open its own over its
// components, which follow as elements of their own.
#include "dgn_parser.h"
#include "layout_2d.h"

int CDgnParser::DecodeCellHeader2D(CDgnScaleContext& sc, const DgnElementView& e) {
    FlushHoleGroup(sc);
    const std::int32_t origin[2] = {e.Int32At(layout2d::kCellOrigin),
                                    e.Int32At(layout2d::kCellOrigin + 4)};
    RegisterElement2D(e, DGN_TYPE_CELL_HEADER, 1, origin);
    ArmHoleGroup(sc, e);
    return 0;
}

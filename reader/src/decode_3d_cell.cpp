// 3-D cell headers: a cell ends the hole group before it and, with the hole bit, opens
// its own over its components, which follow as elements of their own.
#include "dgn_parser.h"
#include "layout_3d.h"

int CDgnParser::DecodeCellHeader3D(CDgnScaleContext& sc, const DgnElementView& e) {
    FlushHoleGroup(sc);
    const std::int32_t origin[3] = {e.Int32At(layout3d::kCellOrigin),
                                    e.Int32At(layout3d::kCellOrigin + 4),
                                    e.Int32At(layout3d::kCellOrigin + 8)};
    RegisterElement3D(e, DGN_TYPE_CELL_HEADER, 1, origin);
    ArmHoleGroup(sc, e);
    return 0;
}

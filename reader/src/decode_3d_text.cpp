// 3-D text elements: placement and rotation from the element, strokes from the text
// drawer.
#include "dgn_parser.h"
#include "layout_3d.h"

int CDgnParser::DecodeText3D(CDgnScaleContext& sc, const DgnElementView& e) {
    double matrix[9];
    ReadRotation3D(e, layout3d::kTextQuaternion, matrix);
    const double height = e.Int32At(layout3d::kTextHeight) * 0.006 + 0.5;
    const double width = e.Int32At(layout3d::kTextLength) * 0.006 + 0.5;
    const double origin[3] = {static_cast<double>(e.Int32At(layout3d::kTextOrigin)),
                              static_cast<double>(e.Int32At(layout3d::kTextOrigin + 4)),
                              static_cast<double>(e.Int32At(layout3d::kTextOrigin + 8))};

    // The characters the element holds, in a buffer of our own that two zero bytes end
    // (which also ends a text of 16-bit characters); the element itself is not touched.
    char text[256 + 2] = {};
    const std::size_t count = e.Byte(layout3d::kTextCount);
    std::size_t held = 0;
    for (; held < count && e.Has(layout3d::kTextChars + held, 1); ++held)
        text[held] = static_cast<char>(e.Byte(layout3d::kTextChars + held));

    SetFillColor(sc, (e.Symbology() >> 8) & 0xFFu, e.Level());
    return DrawStrokeText(sc, origin, matrix, width, height, e.Byte(layout3d::kTextFont), text,
                          held);
}

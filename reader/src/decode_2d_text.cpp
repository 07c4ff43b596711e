// 2-D text elements: placement from the element, strokes from the text drawer.
#include <cmath>

#include "dgn_parser.h"
#include "layout_2d.h"

int CDgnParser::DecodeText2D(CDgnScaleContext& sc, const DgnElementView& e) {
    const double rotation = dgn::AngleUnitsToRadians(e.AngleAt(layout2d::kTextRotation));
    const double height = e.Int32At(layout2d::kTextHeight) * 0.006 + 0.5;
    const double width = e.Int32At(layout2d::kTextLength) * 0.006 + 0.5;
    const double origin[3] = {static_cast<double>(e.Int32At(layout2d::kTextOrigin)),
                              static_cast<double>(e.Int32At(layout2d::kTextOrigin + 4)), 0.0};

    // The characters the element holds, in a buffer of our own that two zero bytes end
    // (which also ends a text of 16-bit characters); the element itself is not touched.
    char text[256 + 2] = {};
    const std::size_t count = e.Byte(layout2d::kTextCount);
    std::size_t held = 0;
    for (; held < count && e.Has(layout2d::kTextChars + held, 1); ++held)
        text[held] = static_cast<char>(e.Byte(layout2d::kTextChars + held));

    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (rotation != 0.0) {
        matrix[0] = std::cos(rotation);
        matrix[1] = -std::sin(rotation);
        matrix[3] = std::sin(rotation);
        matrix[4] = std::cos(rotation);
    }

    SetFillColor(sc, (e.Symbology() >> 8) & 0xFFu, e.Level());
    return DrawStrokeText(sc, origin, matrix, width, height, e.Byte(layout2d::kTextFont), text,
                          held);
}

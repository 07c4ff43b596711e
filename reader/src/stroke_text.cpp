// Text drawing: one string between the text bracket, in the font resource's font or in
// the built-in stroke font.
#include <cstring>

#include "dgn_numbers.h"
#include "dgn_parser.h"
#include "dgn_text.h"
#include "geometry.h"
#include "stroke_font.h"

namespace {

// One stroke of a glyph, placed at the pen position px of the string.
void EmitStroke(CDgnScaleContext& sc, const StrokeSegment& s, double px, const double origin[3],
                const double matrix[9], double width, double height) {
    double v1[3] = {px + s.x1 * width, s.y1 * height, 0.0};
    double v2[3] = {px + s.x2 * width, s.y2 * height, 0.0};
    MatrixTransform3(matrix, v1);
    MatrixTransform3(matrix, v2);
    std::int32_t p1[3], p2[3];
    for (int i = 0; i < 3; ++i) {
        p1[i] = dgn::ToDesignUnits(origin[i] + v1[i]);
        p2[i] = dgn::ToDesignUnits(origin[i] + v2[i]);
    }
    if (sc.is3D) {
        sc.EmitLine3D(sc.block, p1, p2);
    } else {
        sc.EmitLine2D(sc.block, p1, p2);
    }
}

} // namespace

int CDgnParser::DrawStrokeText(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                               double width, double height, int fontNumber, const char* text) {
    // The terminator may be read too: it ends a 16-bit character's high byte.
    return DrawStrokeText(sc, origin, matrix, width, height, fontNumber, text,
                          text != nullptr ? std::strlen(text) + 1 : 0);
}

int CDgnParser::DrawStrokeText(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                               double width, double height, int fontNumber, const char* text,
                               std::size_t bytes) {
    if (text == nullptr) {
        text = "";
        bytes = 0;
    }
    SetLineStyle(sc, 0); // strokes are solid
    // The bracket names a 16-bit text by the multi-byte string of its codes (the callback
    // contract); an 8-bit text goes as it stands.
    const char* named = text;
    if (DgnTextCodes(text, bytes).Wide()) {
        if (wideTextScratch.size() < bytes) wideTextScratch.resize(bytes);
        WideTextToMultiByte(text, bytes, wideTextScratch.data());
        named = wideTextScratch.data();
    }
    const std::int32_t textHeight = dgn::SnapToDesignUnits(height);
    sc.BeginText(sc.block, named, 0.0, textHeight, 0);

    // The built-in font also draws a string whose font file cannot be opened again, which
    // draws nothing in the resource font.
    DgnFontRecord* font = nullptr;
    const bool drawn = fontUsable && SUCCEEDED(LoadFont(fontNumber, &font)) &&
                       SUCCEEDED(DrawFontString(font, origin, dgn::SnapToDesignUnits(width),
                                                textHeight, text, bytes, sc, matrix));
    if (!drawn) {
        double px = 0.0;
        DgnTextCodes codes(text, bytes);
        for (unsigned code; codes.Next(&code);) {
            const StrokeGlyph& glyph = kStrokeGlyphs[StrokeGlyphIndex(code)];
            for (int i = 0; i < glyph.count; ++i)
                EmitStroke(sc, kStrokeSegments[glyph.first + i], px, origin, matrix, width, height);
            px += kStrokeAdvances[glyph.widthClass] * width;
        }
    }

    sc.EndText(sc.block, named);
    return 0;
}

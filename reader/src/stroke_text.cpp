// Text drawing: one string between the text bracket, in the font resource's font or in
// the built-in stroke font.
#include <cmath>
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

// The strokes of the built-in font in a 2-D context whose matrix has a finite third column.
// The same points as EmitStroke: with v.z = 0 the third column adds only a zero to x and y,
// which leaves their truncation alone. A stroke that starts where the one before ended
// (the runs of a glyph) takes that end point instead of working it out again.
constexpr int kMaxGlyphSegments = 255; // StrokeGlyph::count is a byte
class StrokePlacer2D {
public:
    StrokePlacer2D(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                   double width, double height)
        : sc_(sc), direct_(sc.DirectLineTarget()), origin_(origin), m_(matrix), width_(width),
          height_(height) {}

    static bool Serves(const CDgnScaleContext& sc, const double matrix[9]) {
        return !sc.is3D && std::isfinite(matrix[2]) && std::isfinite(matrix[5]);
    }

    // The glyph's points are worked out first and its lines sent after, so the arithmetic
    // runs without a call in between.
    void Glyph(const StrokeSegment* segments, int count, double px) {
        // The last end point stays in locals: read back from the array, the two 32-bit
        // stores just made would stall the 64-bit load that copies them.
        std::int32_t ends[kMaxGlyphSegments][4];
        if (count > kMaxGlyphSegments) count = kMaxGlyphSegments;
        std::int32_t last[2] = {0, 0};
        for (int i = 0; i < count; ++i) {
            const StrokeSegment& s = segments[i];
            if (i > 0 && s.x1 == segments[i - 1].x2 && s.y1 == segments[i - 1].y2) {
                ends[i][0] = last[0];
                ends[i][1] = last[1];
            } else {
                Place(px, s.x1, s.y1, ends[i]);
            }
            Place(px, s.x2, s.y2, last);
            ends[i][2] = last[0];
            ends[i][3] = last[1];
        }
        for (int i = 0; i < count; ++i) {
            if (direct_ != nullptr) {
                sc_.drawWork += 3; // the direct target is the root's callback
                direct_->DrawLine(sc_.block, ends[i][0], ends[i][1], ends[i][2], ends[i][3]);
            } else {
                std::int32_t p1[2] = {ends[i][0], ends[i][1]}, p2[2] = {ends[i][2], ends[i][3]};
                sc_.EmitLine2D(sc_.block, p1, p2);
            }
        }
    }

private:
    void Place(double px, float x, float y, std::int32_t out[2]) const {
        const double vx = px + x * width_;
        const double vy = y * height_;
        out[0] = dgn::ToDesignUnits(origin_[0] + (m_[0] * vx + m_[1] * vy));
        out[1] = dgn::ToDesignUnits(origin_[1] + (m_[3] * vx + m_[4] * vy));
    }

    CDgnScaleContext& sc_;
    CParserCallbackClass* const direct_; // lines go to it unchanged
    const double* origin_;
    const double* m_;
    double width_;
    double height_;
};

// The corners of the string's placement, its advance `length` long and `height` high.
void SendTextPlacement(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                       double length, double height) {
    const double local[4][2] = {{0, 0}, {length, 0}, {length, height}, {0, height}};
    std::int32_t corners[8];
    for (int i = 0; i < 4; ++i) {
        double v[3] = {local[i][0], local[i][1], 0.0};
        MatrixTransform3(matrix, v);
        corners[2 * i] = dgn::ToDesignUnits(origin[0] + v[0]);
        corners[2 * i + 1] = dgn::ToDesignUnits(origin[1] + v[1]);
    }
    sc.EmitTextPlacement(sc.block, corners);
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
    const bool drawn = fontSource.usable && SUCCEEDED(LoadFont(fontNumber, &font)) &&
                       SUCCEEDED(DrawFontString(font, origin, dgn::SnapToDesignUnits(width),
                                                textHeight, text, bytes, sc, matrix));
    if (!drawn) {
        const bool placed2D = StrokePlacer2D::Serves(sc, matrix);
        StrokePlacer2D placer(sc, origin, matrix, width, height);
        double px = 0.0;
        bool stroked = false;
        DgnTextCodes codes(text, bytes);
        for (unsigned code; codes.Next(&code);) {
            const StrokeGlyph& glyph = kStrokeGlyphs[StrokeGlyphIndex(code)];
            stroked = stroked || glyph.count > 0;
            if (placed2D) {
                placer.Glyph(kStrokeSegments + glyph.first, glyph.count, px);
            } else {
                for (int i = 0; i < glyph.count; ++i)
                    EmitStroke(sc, kStrokeSegments[glyph.first + i], px, origin, matrix, width,
                               height);
            }
            px += kStrokeAdvances[glyph.widthClass] * width;
        }
        // A string the font has no strokes for (codes above 255, or only spaces) still
        // tells where it stands.
        if (!stroked && px != 0.0 && !sc.is3D) SendTextPlacement(sc, origin, matrix, px, height);
    }

    sc.EndText(sc.block, named);
    return 0;
}

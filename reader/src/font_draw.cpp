// Strings in a font of the font resource: each glyph's program run into open strokes and
// filled outlines, placed by the text's origin and matrix.
#include <algorithm>

#include "dgn_parser.h"
#include "dgn_text.h"
#include "font_resource.h"
#include "geometry.h"

using namespace dgnfont;

static_assert(DGN_GLYPH_MAX_POINTS * 4 >= DGN_GLYPH_BUFFER_BYTES,
              "every point of a glyph program takes two words, so the points fit");

bool dgnfont::FontScales(const DgnFontRecord& font, int width, int height, float* sx, float* sy) {
    const std::uint16_t widthRef = HeaderField(font, kWidth);
    const std::uint16_t heightRef = HeaderField(font, kHeightSelect) != 0
                                        ? HeaderField(font, kHeightAlt)
                                        : HeaderField(font, kHeight);
    const bool heightAsWidth = HeaderField(font, kHeightAlt) == 0 &&
                               HeaderField(font, kHeight) == HeaderField(font, kHeightMatch);
    if (widthRef == 0 || (heightRef == 0 && !heightAsWidth)) return false;
    *sx = static_cast<float>(width) / static_cast<float>(widthRef);
    *sy = heightAsWidth ? *sx : static_cast<float>(height) / static_cast<float>(heightRef);
    return true;
}

void dgnfont::IndexGlyphs(DgnFontRecord& font) {
    std::vector<std::uint32_t>& index = font.glyphsByCode;
    index.resize(font.glyphs.size());
    for (std::size_t g = 0; g < font.glyphs.size(); ++g)
        index[g] =
            static_cast<std::uint32_t>(font.glyphs[g].code) << 16 | static_cast<std::uint32_t>(g);
    // By code, then by position: the first of a code's run is its first glyph in the table.
    std::sort(index.begin(), index.end());
    index.erase(std::unique(index.begin(), index.end(),
                            [](std::uint32_t a, std::uint32_t b) { return a >> 16 == b >> 16; }),
                index.end());
}

int dgnfont::FindGlyph(const DgnFontRecord& font, unsigned code) {
    const std::uint32_t key = (code & 0xFFFFu) << 16;
    const auto it = std::lower_bound(font.glyphsByCode.begin(), font.glyphsByCode.end(), key);
    if (it == font.glyphsByCode.end() || *it >> 16 != code) return -1;
    return static_cast<int>(*it & 0xFFFFu);
}

namespace {

std::uint16_t SpaceAdvance(const DgnFontRecord& font) {
    const std::uint16_t space = HeaderField(font, kSpaceAdvance);
    return space != 0 ? space : HeaderField(font, kWidth);
}

// The advance of a glyph without strokes. A space glyph in a font without that advance
// moves by its own advance, or, when that is 0 too, as a space without a glyph.
std::uint16_t BlankAdvance(const DgnFontRecord& font, const DgnGlyph& glyph) {
    const std::uint16_t blank = HeaderField(font, kBlankAdvance);
    if (blank != 0 || glyph.code != ' ') return blank;
    return glyph.advance != 0 ? glyph.advance : SpaceAdvance(font);
}

// The program of a glyph that has strokes, from memory or read from the file into
// buffer, with its length in words; null for a glyph without strokes: a size of 0 or of
// 4,096 and more, a program that leaves the vector data, or one the file does not deliver.
const std::uint8_t* GlyphProgram(const DgnFontRecord& font, const DgnGlyphOffset& glyph,
                                 DgnFontFile& file, std::uint8_t* buffer, std::size_t* words) {
    if (glyph.size == 0 || glyph.size >= kMaxGlyphBytes ||
        std::uint64_t{glyph.offset} + glyph.size > font.vectorSize)
        return nullptr;
    *words = glyph.size > kGlyphHeaderBytes ? (glyph.size - kGlyphHeaderBytes) / 2 : 0;
    if (*words == 0) return buffer;
    const std::uint64_t at = std::uint64_t{glyph.offset} + kGlyphHeaderBytes;
    if (font.vectorsLoaded) return font.vectors.data() + at;
    if (!file.Seek(font.vectorOffset + at) || !file.Read(buffer, *words * 2)) return nullptr;
    return buffer;
}

} // namespace

void CDgnParser::DrawGlyphProgram(CDgnScaleContext& sc, const std::uint8_t* program,
                                  std::size_t words, std::int64_t px, float sx, float sy,
                                  const double origin[3], const double matrix[9]) {
    const int stride = sc.is3D ? 3 : 2;
    std::int32_t* points = glyphScratch.points;
    std::int32_t* parts = glyphScratch.partCounts;
    int partCount = 0;
    std::size_t kept = 0; // points of the outline parts collected so far
    auto word = [program](std::size_t k) {
        return static_cast<std::int16_t>(dgn::Word(program + 2 * k));
    };

    std::size_t i = 0;
    while (i + 2 <= words) {
        const int op = word(i);
        const int n = word(i + 1);
        if (op < kOpStroke || op > kOpOutlineLast) break;
        i += 2;
        // A count that passes the program's words ends the program.
        if (n < 0 || static_cast<std::size_t>(n) > (words - i) / 2) break;
        std::int32_t* out = points + kept * stride;
        for (int j = 0; j < n; ++j, i += 2) {
            double v[3] = {static_cast<double>(px + word(i)) * sx,
                           static_cast<double>(word(i + 1)) * sy, 0.0};
            MatrixTransform3(matrix, v);
            for (int c = 0; c < stride; ++c)
                out[j * stride + c] = dgn::ToDesignUnits(origin[c] + v[c]);
        }
        if (op == kOpStroke) {
            if (sc.is3D)
                sc.EmitPolyline3D(sc.block, out, n);
            else
                sc.EmitPolyline2D(sc.block, out, n);
        } else if (n > 0 && partCount < DGN_GLYPH_MAX_PARTS) {
            parts[partCount++] = n; // parts past the limit are left out
            kept += static_cast<std::size_t>(n);
        }
    }

    if (partCount == 1) {
        if (sc.is3D)
            sc.EmitPolygon3D(sc.block, points, parts[0]);
        else
            sc.EmitPolygon2D(sc.block, points, parts[0]);
    } else if (partCount > 1) {
        if (sc.is3D)
            sc.EmitPolyPolygon3D(sc.block, points, parts, partCount);
        else
            sc.EmitPolyPolygon2D(sc.block, points, parts, partCount);
    }
}

HRESULT CDgnParser::DrawFontString(DgnFontRecord* font, const double origin[3], int width,
                                   int height, const char* text, std::size_t bytes,
                                   CDgnScaleContext& sc, const double matrix[9]) {
    float sx = 0, sy = 0;
    if (font == nullptr || text == nullptr || !FontScales(*font, width, height, &sx, &sy))
        return E_FAIL;
    // Vector data too large for memory is read glyph by glyph while the string is drawn.
    DgnFontFile file(callback);
    if (!font->vectorsLoaded && !file.Open(fontSource.path)) return E_FAIL;

    DgnTextCodes codes(text, bytes);
    std::int64_t px = 0; // the pen, in font units
    for (unsigned code; codes.Next(&code);) {
        int g = FindGlyph(*font, code);
        if (g < 0) {
            if (code == ' ') {
                px += SpaceAdvance(*font);
                continue;
            }
            const unsigned fallback = HeaderField(*font, kDefaultChar);
            if (fallback == 0) break;
            g = FindGlyph(*font, fallback);
            if (g < 0) continue; // no glyph and no default glyph: no advance either
        }
        const DgnGlyph& glyph = font->glyphs[static_cast<std::size_t>(g)];
        std::size_t words = 0;
        const std::uint8_t* program =
            GlyphProgram(*font, font->glyphOffsets[static_cast<std::size_t>(g)], file,
                         glyphScratch.program, &words);
        if (program == nullptr) {
            px += BlankAdvance(*font, glyph);
            continue;
        }
        DrawGlyphProgram(sc, program, words, px, sx, sy, origin, matrix);
        px += glyph.advance;
    }
    return S_OK;
}

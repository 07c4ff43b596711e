// The text bracket and progress. Between BeginText and EndText the 2-D drawing operations
// widen the text box; EndText puts the string on the block over that box. A text that drew
// no strokes has no such box: it gets the box of its placement instead, with its height
// and rotation, so that a host can show the string itself there. BeginText tells the load's
// sink that a text was seen; Progress reports to it and turns its abort into a stop request.
#include "parser_callback_impl.h"
#include "platform/boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The placement of a strokeless text as the host's text element takes it: the box its
// corners cover, the turn of its baseline in degrees counter-clockwise and its height (the
// distance from the origin to the corner above it), at least 1.
struct PlacedText {
    std::int32_t x1, y1, x2, y2;
    double rotation;
    LONG height;
};

PlacedText FromCorners(const std::int32_t c[8]) {
    PlacedText t{c[0], c[1], c[0], c[1], 0.0, 1};
    for (int i = 1; i < 4; ++i) {
        t.x1 = std::min(t.x1, c[2 * i]);
        t.y1 = std::min(t.y1, c[2 * i + 1]);
        t.x2 = std::max(t.x2, c[2 * i]);
        t.y2 = std::max(t.y2, c[2 * i + 1]);
    }
    const double bx = static_cast<double>(c[2]) - c[0], by = static_cast<double>(c[3]) - c[1];
    // To a millionth of a degree, so that every platform's arithmetic gives the same value.
    if (bx != 0.0 || by != 0.0)
        t.rotation = std::round(std::atan2(by, bx) * 180.0 / 3.14159265358979323846 * 1e6) / 1e6;
    const double h = std::hypot(static_cast<double>(c[6]) - c[0], static_cast<double>(c[7]) - c[1]);
    t.height = static_cast<LONG>(std::clamp(std::round(h), 1.0, 2147483647.0));
    return t;
}

} // namespace

HRESULT CParserCallback::BeginText(DgnHandle, const char*, double, int, int) {
    textMinX = textMinY = std::numeric_limits<std::int32_t>::max();
    textMaxX = textMaxY = std::numeric_limits<std::int32_t>::min();
    trackText = 1;
    textPlaced = false;
    // Any text, in either mode, makes the loaded node searchable.
    sink.TextSeen();
    return S_OK;
}

HRESULT CParserCallback::EndText(DgnHandle block, const char* text) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (block == 0) return E_POINTER;
        if (settings.mode3D) {
            // 3-D blocks take no text element.
            if (Block3D(block) == nullptr) return E_FAIL;
        } else {
            IVnVectorBlock* target = Block2D(block);
            if (target == nullptr) return E_FAIL;
            // The text, 16-bit ones as the multi-byte string of their codes, becomes UTF-16
            // through the ANSI code page, which on a machine set up for the design's double-
            // byte code page gives its characters. The result of the append is not looked at.
            if (textPlaced && textMinX > textMaxX) {
                const PlacedText t = FromCorners(textCorners);
                target->AppendTextElement(t.x1, t.y1, t.x2, t.y2, t.rotation, t.height, 0,
                                          CComBSTR(text));
            } else {
                target->AppendTextElement(textMinX, textMinY, textMaxX, textMaxY, 0.0, 0, 0,
                                          CComBSTR(text));
            }
        }
        trackText = 0;
        textPlaced = false;
        return S_OK;
    });
}

HRESULT CParserCallback::TextPlacement(DgnHandle, const std::int32_t corners[8]) {
    if (!trackText || corners == nullptr) return S_OK;
    std::copy(corners, corners + 8, textCorners);
    textPlaced = true;
    return S_OK;
}

int CParserCallback::Progress(int percent) {
    try {
        sink.Progress(percent, &abortFlag);
    } catch (...) {
        // Nothing may cross the slot; the flag tells what the sinks asked for so far.
    }
    return abortFlag != VARIANT_FALSE ? E_FAIL : S_OK;
}

bool CParserCallback::IsAborted() const {
    return abortFlag != VARIANT_FALSE;
}

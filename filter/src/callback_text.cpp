// The text bracket and progress. Between BeginText and EndText the 2-D drawing operations
// widen the text box; EndText puts the string on the block over that box. Progress raises
// the filter's Progress event and turns a sink's abort into a stop request.
#include "parser_callback_impl.h"
#include "platform/boundary.h"
#include "vn_filter_dgn.h"

#include <cstdint>
#include <limits>

HRESULT CParserCallback::BeginText(DgnHandle, const char*, double, int, int) {
    textMinX = textMinY = std::numeric_limits<std::int32_t>::max();
    textMaxX = textMaxY = std::numeric_limits<std::int32_t>::min();
    trackText = 1;
    // Any text, in either mode, makes the loaded node searchable.
    if (owner != nullptr) owner->textSeen = 1;
    return S_OK;
}

HRESULT CParserCallback::EndText(DgnHandle block, const char* text) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (block == 0) return E_POINTER;
        if (mode3D) {
            // 3-D blocks take no text element.
            if (Block3D(block) == nullptr) return E_FAIL;
        } else {
            IVnVectorBlock* target = Block2D(block);
            if (target == nullptr) return E_FAIL;
            // The text, 16-bit ones as the multi-byte string of their codes, becomes UTF-16
            // through the ANSI code page, which on a machine set up for the design's double-
            // byte code page gives its characters. The result of the append is not looked at.
            target->AppendTextElement(textMinX, textMinY, textMaxX, textMaxY, 0.0, 0, 0,
                                      CComBSTR(text));
        }
        trackText = 0;
        return S_OK;
    });
}

int CParserCallback::Progress(int percent) {
    if (owner == nullptr) return S_OK;
    try {
        owner->Fire_Progress(percent, &abortFlag);
    } catch (...) {
        // Nothing may cross the slot; the flag tells what the sinks asked for so far.
    }
    return abortFlag != VARIANT_FALSE ? E_FAIL : S_OK;
}

bool CParserCallback::IsAborted() const {
    return abortFlag != VARIANT_FALSE;
}

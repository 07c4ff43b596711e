// Names of referenced files: read from the element, made absolute, resolved.
#include "reference_path.h"

#include <cstring>

#include "platform/win32.h"

bool AppendElementText(const DgnElementView& e, std::size_t at, std::size_t end, char* out,
                       std::size_t* n) {
    for (; at < end && e.Has(at, 1) && e.Byte(at) != 0; ++at) {
        // Tested before the write, so the last byte of the buffer stays free for the NUL. On false
        // this call has not terminated out, and the caller must not use it.
        if (*n == DGN_MAX_NAME_CHARS) return false;
        out[(*n)++] = static_cast<char>(e.Byte(at));
    }
    out[*n] = '\0';
    return true;
}

void MakeBareNameAbsolute(char name[DGN_MAX_PATH]) {
    if (std::strchr(name, '\\') != nullptr) return;
    char full[DGN_MAX_PATH];
    const DWORD length = GetFullPathNameA(name, DGN_MAX_PATH, full, nullptr);
    // On success the length leaves out the NUL, hence the extra byte copied; when full is too
    // small the call returns the size needed, which fails this test.
    if (length > 0 && length < DGN_MAX_PATH) std::memcpy(name, full, length + 1);
}

const char* ResolveReference(CParserCallbackClass& callback, const char* name,
                             char resolved[DGN_MAX_PATH]) {
    std::memset(resolved, 0, DGN_MAX_PATH);
    const int answer = callback.ResolveReferencePath(name, resolved);
    if (answer == DGN_PATH_SKIP) return nullptr;
    resolved[DGN_MAX_NAME_CHARS] = '\0';
    return answer == DGN_PATH_USE_INPUT ? name : resolved;
}

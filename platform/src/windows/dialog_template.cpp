// The size of a dialog template in a module's resources, read from the template's header
// (the extended form, DIALOGEX, or the classic one).
#include <cstring>

#include "platform/winuser.h"

bool vnplat::DialogTemplateSize(HINSTANCE module, UINT id, SIZE* size) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)); // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes) return false;
    const DWORD length = SizeofResource(module, found);
    // DIALOGEX: version 1 and signature 0xFFFF, help id, extended style, style, item count,
    // then x, y, cx, cy. DIALOG: style, extended style, item count, then x, y, cx, cy.
    const bool extended =
        length >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    const std::size_t at = extended ? 22 : 14;
    if (length < at + 4) return false;
    short cx = 0, cy = 0;
    std::memcpy(&cx, bytes + at, sizeof cx);
    std::memcpy(&cy, bytes + at + 2, sizeof cy);
    *size = {cx, cy};
    return true;
}

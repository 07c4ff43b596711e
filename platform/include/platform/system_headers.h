// The platform's own headers. On the platform every lower header of platform/ gives way to
// them, and they are included here, once, in the order they need; the build defines
// NOMINMAX, WIN32_LEAN_AND_MEAN and the Windows version for every file, before a header of
// the C++ library can reach a system header. Elsewhere this header is empty: the stand-in's
// headers declare what the module uses.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <commdlg.h>
#include <float.h>
#include <io.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <rpc.h>
#include <share.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>

// Macros of those headers that would rename this code's own names: `interface` and
// `small` are plain words, and the text functions that ATL-style classes name as methods
// (CWindow::MessageBox, CWindow::SetWindowText, ...) must not turn into their A or W forms.
#undef interface
#undef small
#undef MessageBox
#undef SendMessage
#undef SetWindowText
#undef GetWindowText
#undef GetWindowTextLength
#undef SetDlgItemText
#undef GetDlgItemText
#undef SendDlgItemMessage

// mingw-w64 declares these inputs without const; the functions do not change them.
inline RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid) {
    return ::UuidToStringA(const_cast<UUID*>(Uuid), StringUuid);
}
inline HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    return ::VariantCopy(pvargDest, const_cast<VARIANTARG*>(pvargSrc));
}
inline HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                 VARTYPE vt) {
    return ::VariantChangeType(pvargDest, const_cast<VARIANTARG*>(pvarSrc), wFlags, vt);
}

#endif

// The registrar: runs registration scripts against the registry.
//
// Script syntax (one root block per hive):
//   HKCR | HKCU | HKLM | HKU (or their HKEY_ names) { items }
//   item   := [NoRemove | ForceRemove | Delete] name [= value] [{ items }]
//           | val name = value
//   value  := s 'text' | e 'text' | d number | d 'number' | b 'hex'
// Names are bare words or quoted ('it''s' holds a quote). Before the script is parsed,
// every %NAME% in it is replaced by the text of the replacement NAME and %% by %, so a
// replacement that may hold a quote is escaped first (CAtlModule::EscapeSingleQuote) and
// used inside quotes. Registering creates keys and sets values;
// ForceRemove deletes the key's whole tree first; Delete deletes the key. Unregistering
// removes the script's values, a ForceRemove key with its whole tree, and every other key
// (not NoRemove) that is left without subkeys; NoRemove keys stay.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/codepage.h"

// A replacement of a registration script.
struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

namespace vnplat {
// Copies lp with every single quote doubled, for use inside a quoted text of a
// registration script. False, with an empty result, when it does not fit in
// destSizeInChars characters with the terminating null.
inline bool EscapeSingleQuote(LPOLESTR lpDest, std::size_t destSizeInChars, LPCOLESTR lp) noexcept {
    if (!lpDest || destSizeInChars == 0) return false;
    std::size_t n = 0;
    for (; lp && *lp; ++lp) {
        const std::size_t need = *lp == OLESTR('\'') ? 2 : 1;
        if (destSizeInChars - n <= need) {
            lpDest[0] = 0;
            return false;
        }
        lpDest[n++] = *lp;
        if (need == 2) lpDest[n++] = OLESTR('\'');
    }
    lpDest[n] = 0;
    return true;
}
} // namespace vnplat

// Replacement names compare ignoring letter case.
class CRegObject {
public:
    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
    HRESULT ClearReplacements();
    // DISP_E_EXCEPTION for a script that does not parse or names an unknown replacement;
    // the failing registry call's error as an HRESULT.
    HRESULT StringRegister(LPCOLESTR data);
    HRESULT StringUnregister(LPCOLESTR data);

private:
    std::map<vnplat::OleString, vnplat::OleString> replacements_; // by upper-case name
};

// Runs the module's "REGISTRY" resource nResID (8-bit text in the ANSI code page) with
// the replacements "Module" (the module's file name with its quotes escaped),
// "Module_Raw" (the file name as it is) and the given ones (null-terminated list, used as
// they are). A missing resource gives HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND).
HRESULT AtlUpdateRegistryFromResource(HINSTANCE hInst, UINT nResID, BOOL bRegister,
                                      const _ATL_REGMAP_ENTRY* pMapEntries);

// Type library registration from the module's "TYPELIB" resource 1 (lpszIndex is
// ignored). The resource is UTF-8 text, one "key=value" line each:
//   name=VNFILTER_DGNLib            libid={...}            version=1.0
//   helpstring=...
//   coclass=VnFilterDGN,{...},help string      (one line per class; not registered)
//   interface=IVnFilter,{...},help string      (one line per interface; help optional)
// Registering writes HKCR\TypeLib\{libid}\<version> (help string, "0\win32" = the
// module's path, FLAGS, HELPDIR) and HKCR\Interface\{iid} for each interface;
// unregistering removes them, but an interface key only while it still names this
// library (another library that registered the interface since keeps it). No resource:
// TYPE_E_CANTLOADLIBRARY.
HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);
HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);

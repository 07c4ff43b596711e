// The registrar: runs registration scripts against the registry.
//
// Script syntax (one root block per hive):
//   HKCR | HKCU | HKLM | HKU (or their HKEY_ names) { items }
//   item   := [NoRemove | ForceRemove | Delete] name [= value] [{ items }]
//           | val name = value
//   value  := s 'text' | e 'text' | d number | d 'number' | b 'hex'
// Names are bare words or quoted ('it''s' holds a quote); %NAME% inside a name or text is
// replaced by the replacement NAME, %% by %. Registering creates keys and sets values;
// ForceRemove deletes the key's whole tree first; Delete deletes the key. Unregistering
// removes the script's values, a ForceRemove key with its whole tree, and every other key
// (not NoRemove) that is left without subkeys; NoRemove keys stay.
#pragma once

#include <map>
#include <string>

#include "platform/types.h"

class CRegObject {
public:
    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
    HRESULT ClearReplacements();
    // DISP_E_EXCEPTION for a script that does not parse or names an unknown replacement;
    // the failing registry call's error as an HRESULT.
    HRESULT StringRegister(LPCOLESTR data);
    HRESULT StringUnregister(LPCOLESTR data);

private:
    std::map<std::u16string, std::u16string> replacements_;
};

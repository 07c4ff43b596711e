// Typed readers of a host attribute set.
#include "setup_support.h"

namespace {

// The attribute's value; false for a null set or a missing attribute.
bool Read(IVnAttribute* set, LPCSTR key, VARIANT* value) {
    if (!set || !key) return false;
    const CComBSTR name(key);
    // A name that could not be allocated counts as a missing attribute.
    return name && SUCCEEDED(set->GetAttribute(name, nullptr, value));
}

} // namespace

BOOL CSetupSupport::GetBool(IVnAttribute* set, LPCSTR key, BOOL& value) {
    CComVariant v;
    if (!Read(set, key, &v) || v.vt != VT_BOOL) return FALSE;
    // VARIANT_TRUE is -1, so a boolVal of 1 reads as FALSE.
    value = v.boolVal == VARIANT_TRUE ? TRUE : FALSE;
    return TRUE;
}

BOOL CSetupSupport::GetLong(IVnAttribute* set, LPCSTR key, LONG& value) {
    CComVariant v;
    if (!Read(set, key, &v)) return FALSE;
    // An iVal of -1 stays -1, while a bVal of 255 gives 255, being unsigned.
    switch (v.vt) {
    case VT_I2:
        value = v.iVal;
        return TRUE;
    case VT_I4:
        value = v.lVal;
        return TRUE;
    case VT_BOOL:
        value = v.boolVal == VARIANT_TRUE ? 1 : 0;
        return TRUE;
    case VT_UI1:
        value = v.bVal;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CSetupSupport::GetString(IVnAttribute* set, LPCSTR key, CComBSTR& value) {
    CComVariant v;
    if (!Read(set, key, &v) || v.vt != VT_BSTR) return FALSE;
    CComBSTR copy;
    if (v.bstrVal) {
        // Taking the length from SysStringLen keeps null characters inside the string. The copy is
        // needed because v frees its own string on return.
        copy.Attach(SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal)));
        // A failed allocation must not pass for a null source string, which skips this block and
        // is a valid value.
        if (!copy) return FALSE;
    }
    value.Attach(copy.Detach());
    return TRUE;
}

// Typed readers of one attribute of a host attribute set, by name (8-bit text in the ANSI
// code page). Each answers FALSE for a null set, a missing attribute or a value of
// another type, and leaves the out value as it was then.
#pragma once

#include "host/vn_interfaces.h"
#include "platform/atl/atlbase.h"

class CSetupSupport {
public:
    // VT_BOOL only; true exactly when the value is VARIANT_TRUE.
    static BOOL GetBool(IVnAttribute* set, LPCSTR key, BOOL& value);
    // VT_I2 (sign-extended), VT_I4, VT_BOOL (VARIANT_TRUE 1, anything else 0) and VT_UI1.
    static BOOL GetLong(IVnAttribute* set, LPCSTR key, LONG& value);
    // VT_BSTR only, copied (a null string stays null).
    static BOOL GetString(IVnAttribute* set, LPCSTR key, CComBSTR& value);
};

// An in-process server whose registration is refused, as when the registry cannot be
// written: both registration entry points fail and write nothing.
#include "platform/unknown.h"

STDAPI DllRegisterServer() {
    return E_ACCESSDENIED;
}

STDAPI DllUnregisterServer() {
    return E_ACCESSDENIED;
}

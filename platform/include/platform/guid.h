// Globally unique identifiers and the one trait that ties an interface type to its IID
// (the stand-in has no __uuidof).
#pragma once

#include "platform/types.h"

#ifdef _WIN32

// The platform's GUID and its comparisons. An interface of the platform has its IID through
// the compiler's __uuidof; one declared here gives it that too, so that the platform's own
// typed helpers (IUnknown::QueryInterface(Q**), IID_PPV_ARGS) work with it.
template <class Interface> struct InterfaceId {
    static constexpr const IID& value = __uuidof(Interface);
};

#define VN_DEFINE_IID(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                        \
    struct Interface;                                                                              \
    __CRT_UUID_DECL(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                          \
    inline constexpr IID IID_##Interface = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};          \
    template <> struct InterfaceId<Interface> {                                                    \
        static constexpr const IID& value = IID_##Interface;                                       \
    }

#else

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using UUID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
constexpr bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
constexpr bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// InterfaceId<I>::value is the IID of interface I. Specialised once per interface by
// VN_DEFINE_IID, which also defines the IID_I constant the platform's code names; use it
// at global scope, where interfaces are declared.
template <class Interface> struct InterfaceId;

#define VN_DEFINE_IID(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                        \
    struct Interface;                                                                              \
    inline constexpr IID IID_##Interface = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};          \
    template <> struct InterfaceId<Interface> {                                                    \
        static constexpr const IID& value = IID_##Interface;                                       \
    }

#endif // _WIN32

template <class Interface> constexpr const IID& IidOf() {
    return InterfaceId<Interface>::value;
}

#define VN_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                            \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

#ifndef _WIN32
// QueryInterface arguments from a typed out pointer, as the platform's IID_PPV_ARGS.
#define IID_PPV_ARGS(pp)                                                                           \
    IidOf<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), ::vnplat::PpvArg(pp)

namespace vnplat {
template <class T> void** PpvArg(T** pp) {
    return reinterpret_cast<void**>(pp);
}
} // namespace vnplat

#endif // _WIN32

// Task memory, the class table and GUID text.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/filesystem.h"
#include "platform/registry.h"

namespace {

// Hands out counted task memory, finds class factories, and turns GUIDs into text and back.
// Activation runs from CoCreateInstance through CoGetClassObject, which tries the class objects
// registered in the table first and then FromModule, which finds a library through the registry,
// loads it and asks its DllGetClassObject. Registered objects and loaded modules share one table
// under one mutex; QueryInterface, dlopen and dlclose run with that mutex released. The counter
// below rises on a successful CoTaskMemAlloc and falls on a CoTaskMemFree of a non-null block.
std::atomic<long> g_taskMem{0};

// Owns one reference to object, taken in CoRegisterClassObject and given back in
// CoRevokeClassObject.
struct ClassEntry {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
};

// Pairs a dlopen handle with the native path it was opened by. A null canUnload means the module
// exports no DllCanUnloadNow, and CoFreeUnusedLibraries then keeps it loaded.
struct LoadedModule {
    std::string path;
    void* handle;
    LPFNCANUNLOADNOW canUnload;
};

// The lock guards the other three members. Cookies count up from 1, and a revoke does not give its
// cookie back for reuse.
struct ClassTable {
    std::mutex lock;
    std::vector<ClassEntry> entries;
    std::vector<LoadedModule> modules;
    DWORD nextCookie = 1;
};

ClassTable& Table() {
    static ClassTable* table = new ClassTable(); // outlives static destructors of modules
    return *table;
}

std::u16string GuidText(REFGUID g) {
    // 38 characters plus the terminator; StringFromGUID2 writes nothing into a smaller buffer.
    OLECHAR buf[39];
    StringFromGUID2(g, buf, 39);
    return buf;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

HRESULT FromModule(REFCLSID rclsid, REFIID riid, void** ppv) {
    const std::u16string key = u"CLSID\\" + GuidText(rclsid) + u"\\InprocServer32";
    std::u16string path;
    if (!vnplat::RegistryGetString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &path))
        return REGDB_E_CLASSNOTREG;
    const std::string native = vnplat::NativePathFromWide(path.c_str());
    ClassTable& t = Table();
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        for (const LoadedModule& m : t.modules)
            if (m.path == native) handle = m.handle;
    }
    // The mutex is free during dlopen because the module's static initialisers may call back into
    // this table, and std::mutex cannot be locked twice by one thread. RTLD_NOW makes unresolved
    // symbols fail here rather than at a later call.
    if (!handle) {
        handle = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return CO_E_DLLNOTFOUND;
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(handle, "DllCanUnloadNow"));
        std::lock_guard<std::mutex> guard(t.lock);
        t.modules.push_back({native, handle, canUnload});
    }
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(handle, "DllGetClassObject"));
    // The module stays in the table even when this export is missing, so a retry does not open it
    // again.
    if (!get) return CO_E_ERRORINDLL;
    return get(rclsid, riid, ppv);
}

} // namespace

void* CoTaskMemAlloc(std::size_t cb) {
    // A request for 0 bytes still allocates 1, so a null result can only mean that memory ran out.
    void* p = std::malloc(cb ? cb : 1);
    if (p) ++g_taskMem;
    return p;
}

void* CoTaskMemRealloc(void* pv, std::size_t cb) {
    if (!pv) return CoTaskMemAlloc(cb);
    // The block count does not change, as one block replaces another. Size 0 becomes 1 because
    // realloc with 0 may free the block. On failure the old block is still valid and still the
    // caller's to free.
    return std::realloc(pv, cb ? cb : 1);
}

void CoTaskMemFree(void* pv) {
    if (!pv) return;
    --g_taskMem;
    std::free(pv);
}

// No apartment state is kept, so there is nothing for CoUninitialize to balance.
HRESULT CoInitialize(void*) {
    return S_OK;
}
HRESULT CoInitializeEx(void*, DWORD) {
    return S_OK;
}
void CoUninitialize() {}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    ClassTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    try {
        // The entry goes in before AddRef and before the cookie advances, so a failed push_back
        // leaves neither a stray reference nor a used cookie.
        t.entries.push_back({t.nextCookie, rclsid, pUnk});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    pUnk->AddRef();
    *lpdwRegister = t.nextCookie++;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
    IUnknown* object = nullptr;
    {
        ClassTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
            if (it->cookie == dwRegister) {
                // The table's reference moves to this local and is released after the lock is
                // dropped, since a final Release runs the object's own code, which may call back
                // into the table.
                object = it->object;
                t.entries.erase(it);
                break;
            }
        }
    }
    // Reached with null when the cookie is unknown or was already revoked.
    if (!object) return E_INVALIDARG;
    object->Release();
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD, void*, REFIID riid, void** ppv) {
    try {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        IUnknown* object = nullptr;
        {
            ClassTable& t = Table();
            std::lock_guard<std::mutex> guard(t.lock);
            for (const ClassEntry& e : t.entries) {
                if (e.clsid == rclsid) {
                    object = e.object;
                    // Taken under the lock, so a concurrent CoRevokeClassObject cannot drop the
                    // last reference before QueryInterface runs. With several entries for one
                    // class, the earliest registered wins.
                    object->AddRef();
                    break;
                }
            }
        }
        if (!object) return FromModule(rclsid, riid, ppv);
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    } catch (...) {
        // Building the registry key and path can throw; the exception is turned into an HRESULT
        // here so that it does not cross the COM interface.
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is needed only for this one call; its reference is dropped whether or not
    // CreateInstance succeeded.
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries() {
    try {
        ClassTable& t = Table();
        // Handles are collected under the lock and closed after it, because dlclose can run a
        // module's static destructors, which may use the table. The entry is erased first, so a
        // later FromModule opens the library afresh.
        std::vector<void*> unload;
        {
            std::lock_guard<std::mutex> guard(t.lock);
            for (auto it = t.modules.begin(); it != t.modules.end();) {
                if (it->canUnload && it->canUnload() == S_OK) {
                    unload.push_back(it->handle);
                    it = t.modules.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (void* h : unload)
            ::dlclose(h);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
}

// Reads the CLSID subkey of the ProgID. A missing key and text that is not a GUID give the same
// error, CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
    try {
        if (!lpszProgID || !lpclsid) return E_INVALIDARG;
        std::u16string key = lpszProgID;
        key += u"\\CLSID";
        std::u16string text;
        if (!vnplat::RegistryGetString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &text))
            return CO_E_CLASSSTRING;
        if (!vnplat::ParseGuid(text.c_str(), text.size(), lpclsid)) return CO_E_CLASSSTRING;
        return S_OK;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    try {
        if (!lplpszProgID) return E_INVALIDARG;
        *lplpszProgID = nullptr;
        const std::u16string key = u"CLSID\\" + GuidText(clsid) + u"\\ProgID";
        std::u16string progId;
        if (!vnplat::RegistryGetString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &progId))
            return REGDB_E_CLASSNOTREG;
        // The caller owns this block and frees it with CoTaskMemFree. The extra element holds the
        // terminator, which the memcpy copies too.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((progId.size() + 1) * sizeof(OLECHAR)));
        if (!out) return E_OUTOFMEMORY;
        std::memcpy(out, progId.c_str(), (progId.size() + 1) * sizeof(OLECHAR));
        *lplpszProgID = out;
        return S_OK;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

int StringFromGUID2(REFGUID g, LPOLESTR lpsz, int cchMax) {
    // The braced form needs 2 braces, 4 hyphens, 32 digits and a terminator, 39 in all; the count
    // returned includes the terminator.
    if (!lpsz || cchMax < 39) return 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    for (int i = 0; i < 39; ++i)
        lpsz[i] = static_cast<OLECHAR>(buf[i]);
    return 39;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    if (!lplpsz) return E_INVALIDARG;
    *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (!*lplpsz) return E_OUTOFMEMORY;
    StringFromGUID2(rclsid, *lplpsz, 39);
    return S_OK;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) {
    return StringFromCLSID(rclsid, lplpsz);
}

// Accepts 38 characters with braces or 36 without, in either letter case. On failure out is left
// untouched, since it is written only after the whole text has passed.
bool vnplat::ParseGuid(const char16_t* text, std::size_t length, GUID* out) {
    if (!text) return false;
    if (length == 38) {
        if (text[0] != u'{' || text[37] != u'}') return false;
        ++text;
        length = 36;
    }
    if (length != 36) return false;
    unsigned char bytes[16];
    int nibbles = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != u'-') return false;
            continue;
        }
        const int v = HexValue(text[i]);
        if (v < 0) return false;
        // Two digits make a byte, high half first: for "3F" the first stores 0x30 and the second
        // ORs in 0x0F.
        if (nibbles % 2 == 0)
            bytes[nibbles / 2] = static_cast<unsigned char>(v << 4);
        else
            bytes[nibbles / 2] = static_cast<unsigned char>(bytes[nibbles / 2] | v);
        ++nibbles;
    }
    // The text lists the most significant byte first, so the integer fields are assembled by
    // shifts, whatever the machine's byte order. Data4 is a plain byte array and is copied as it
    // stands.
    out->Data1 =
        (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | bytes[3];
    out->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    out->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out->Data4, bytes + 8, 8);
    return true;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
    if (!lpsz || !pclsid) return E_INVALIDARG;
    std::size_t n = 0;
    while (lpsz[n])
        ++n;
    // A leading brace commits to GUID syntax, and bad text then yields GUID_NULL. Anything else,
    // even a GUID without braces, is looked up as a ProgID.
    if (n > 0 && lpsz[0] == u'{') {
        if (vnplat::ParseGuid(lpsz, n, pclsid)) return S_OK;
        *pclsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
    if (!lpsz || !lpiid) return E_INVALIDARG;
    std::size_t n = 0;
    while (lpsz[n])
        ++n;
    // The length test rejects the form without braces, which ParseGuid alone would accept.
    if (n == 38 && vnplat::ParseGuid(lpsz, n, lpiid)) return S_OK;
    return E_INVALIDARG;
}

// Counts registered class objects, not loaded modules.
std::size_t vnplat::ClassTableSize() {
    ClassTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.entries.size();
}

long vnplat::LiveTaskMemCount() {
    return g_taskMem.load();
}

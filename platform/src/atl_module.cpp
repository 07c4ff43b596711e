// Registration from a module's resources: registrar scripts and the type library. The
// scripts run through the registrar on the platform's registry or the stand-in's alike;
// the type library is the platform's own (registered by the system) or, on the stand-in,
// the text resource described in platform/registrar.h.
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/registrar.h"
#include "platform/registry.h"
#include "platform/win32.h"

namespace {

// Adds and removes a module's registry entries, working from resources stored in the module
// itself. The registrar path loads a script, supplies the module's path as replacements and runs
// the script in either direction. The type library path finds the library first and then registers
// or unregisters it: through the system's calls on Windows, elsewhere by parsing a text resource
// and writing the keys directly. Both text paths read through ResourceText, and module paths come
// from ModuleFileName. No state is kept between calls, so unregistering reads the resource again
// to learn what to remove.
bool ResourceText(HINSTANCE module, LPCSTR type, UINT id, std::string* out) {
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!res) return false;
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, res)));
    // The size comes from the resource, not from a terminator, so the text need not end in a null
    // character.
    out->assign(data, SizeofResource(module, res));
    return true;
}

vnplat::OleString ModuleFileName(HINSTANCE module) {
    std::vector<OLECHAR> buf(4096);
    // A result equal to the buffer size means the path was cut off. It is treated like a failure
    // and gives an empty string, so callers never get a partial path.
    const DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    return vnplat::OleString(buf.data(), n < buf.size() ? n : 0);
}

// The folder of a path, without its last separator; empty for a bare name.
vnplat::OleString FolderOf(const vnplat::OleString& path) {
    // Either slash counts as a separator. For C:\dir\m.dll the last one is at index 6, so the
    // first six characters, C:\dir, are returned.
    const std::size_t cut = path.find_last_of(OLESTR("\\/"));
    return cut == vnplat::OleString::npos ? vnplat::OleString() : path.substr(0, cut);
}

} // namespace

HRESULT AtlUpdateRegistryFromResource(HINSTANCE hInst, UINT nResID, BOOL bRegister,
                                      const _ATL_REGMAP_ENTRY* pMapEntries) {
    std::string script;
    // A missing script ends the call before the registrar is set up, so nothing in the registry
    // has changed.
    if (!ResourceText(hInst, "REGISTRY", nResID, &script))
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    CRegObject registrar;
    const vnplat::OleString module = ModuleFileName(hInst);
    // At worst every character is a quote and is doubled, hence twice the length plus one for the
    // terminator.
    std::vector<OLECHAR> escaped(module.size() * 2 + 1);
    if (!vnplat::EscapeSingleQuote(escaped.data(), escaped.size(), module.c_str()))
        return E_OUTOFMEMORY;
    // Scripts place the path inside single quotes, so Module carries the escaped form; Module_Raw
    // carries the path as it is.
    HRESULT hr = registrar.AddReplacement(OLESTR("Module"), escaped.data());
    if (SUCCEEDED(hr)) hr = registrar.AddReplacement(OLESTR("Module_Raw"), module.c_str());
    // The caller's entries follow the two built-in ones. A null map is allowed, a null key ends
    // the list, and a null value becomes an empty string. The first failure stops the loop.
    for (const _ATL_REGMAP_ENTRY* e = pMapEntries; SUCCEEDED(hr) && e && e->szKey; ++e)
        hr = registrar.AddReplacement(e->szKey, e->szData ? e->szData : OLESTR(""));
    if (FAILED(hr)) return hr;
    // The script's bytes are read in the ANSI code page, while the registrar takes UTF-16.
    const vnplat::OleString text = vnplat::AnsiToWide(script);
    return bRegister ? registrar.StringRegister(text.c_str())
                     : registrar.StringUnregister(text.c_str());
}

#ifdef _WIN32

namespace {

// The module's type library, loaded from its own file (resource TYPELIB 1).
HRESULT LoadModuleTypeLib(HINSTANCE module, vnplat::OleString* path, ITypeLib** library) {
    *library = nullptr;
    *path = ModuleFileName(module);
    if (path->empty()) return TYPE_E_CANTLOADLIBRARY;
    // REGKIND_NONE loads the library without registering it, which lets the unregister path share
    // this function.
    return LoadTypeLibEx(path->c_str(), REGKIND_NONE, library);
}

} // namespace

HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    vnplat::OleString path;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadModuleTypeLib(hInstTypeLib, &path, &library);
    if (FAILED(hr)) return hr;
    // The help folder is the module's own.
    vnplat::OleString folder = FolderOf(path);
    // The system call takes non-const strings, hence the address of the first character. The path
    // is known to be non-empty here because LoadModuleTypeLib refuses an empty one; the folder can
    // be empty and is then passed as null.
    hr = RegisterTypeLib(library, &path[0], folder.empty() ? nullptr : &folder[0]);
    library->Release();
    return hr;
}

HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    vnplat::OleString path;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadModuleTypeLib(hInstTypeLib, &path, &library);
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    // The system identifies a registered library by GUID, version, locale and platform kind, so
    // these are read from the library itself. The attributes belong to the library and must go
    // back to it before it is released.
    hr = library->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                               attr->syskind);
        library->ReleaseTLibAttr(attr);
    }
    library->Release();
    return hr;
}

#else

namespace {

// The parsed text resource. The version stays 1.0 when the text gives none.
struct TypeLibInfo {
    vnplat::OleString libid;
    vnplat::OleString version = OLESTR("1.0");
    vnplat::OleString helpstring;
    std::vector<std::pair<vnplat::OleString, vnplat::OleString>> interfaces; // name, IID
};

// "Name,{guid}[,help string]": the name and the identifier.
bool NameAndGuid(const vnplat::OleString& value, vnplat::OleString* name, vnplat::OleString* guid) {
    const std::size_t comma = value.find(OLESTR(','));
    if (comma == vnplat::OleString::npos) return false;
    // Searches for an optional second comma, which ends the identifier. In IA,{x},h the commas are
    // at 2 and 6, so the identifier has 6 - 2 - 1 = 3 characters: {x}. Without a second comma it
    // runs to the end.
    const std::size_t end = value.find(OLESTR(','), comma + 1);
    *name = value.substr(0, comma);
    *guid = value.substr(comma + 1, end == vnplat::OleString::npos ? end : end - comma - 1);
    return true;
}

// Reads one key=value pair per line. Lines without an equals sign, unknown keys and interface
// lines without a comma are skipped; a repeated single-value key keeps its last value. Success
// depends only on libid parsing as a GUID, since the registry paths are built from it.
bool ReadTypeLib(HINSTANCE module, TypeLibInfo* info) {
    std::string text;
    if (!ResourceText(module, "TYPELIB", 1, &text)) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // The split is at the line feed, so text with CR LF endings would otherwise leave a
        // carriage return in each value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const vnplat::OleString value = vnplat::Utf8ToWide(line.substr(eq + 1));
        if (key == "libid")
            info->libid = value;
        else if (key == "version")
            info->version = value;
        else if (key == "helpstring")
            info->helpstring = value;
        else if (key == "interface") {
            vnplat::OleString name, iid;
            if (NameAndGuid(value, &name, &iid)) info->interfaces.emplace_back(name, iid);
        }
    }
    GUID check;
    return vnplat::ParseGuid(info->libid.c_str(), info->libid.size(), &check);
}

LONG SetString(HKEY root, const vnplat::OleString& path, const OLECHAR* name,
               const vnplat::OleString& value) {
    HKEY key = nullptr;
    // Creating a key that already exists opens it, so registering again overwrites the values.
    LONG e =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (e != ERROR_SUCCESS) return e;
    // The registry counts bytes and includes the terminator: 1.0 is stored as (3 + 1) * 2 = 8
    // bytes. A null name sets the key's default value.
    e = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(OLECHAR)));
    RegCloseKey(key);
    return e;
}

} // namespace

HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    TypeLibInfo info;
    if (!ReadTypeLib(hInstTypeLib, &info)) return TYPE_E_CANTLOADLIBRARY;
    const vnplat::OleString module = ModuleFileName(hInstTypeLib);
    const vnplat::OleString base = OLESTR("TypeLib\\") + info.libid + OLESTR("\\") + info.version;
    // Each write runs only if the one before succeeded. Keys written before a failure stay in
    // place.
    LONG e = SetString(HKEY_CLASSES_ROOT, base, nullptr, info.helpstring);
    if (e == ERROR_SUCCESS)
        e = SetString(HKEY_CLASSES_ROOT, base + OLESTR("\\0\\win32"), nullptr, module);
    if (e == ERROR_SUCCESS)
        e = SetString(HKEY_CLASSES_ROOT, base + OLESTR("\\FLAGS"), nullptr, OLESTR("0"));
    if (e == ERROR_SUCCESS)
        e = SetString(HKEY_CLASSES_ROOT, base + OLESTR("\\HELPDIR"), nullptr, FolderOf(module));
    for (const auto& [name, iid] : info.interfaces) {
        if (e != ERROR_SUCCESS) break;
        const vnplat::OleString key = OLESTR("Interface\\") + iid;
        e = SetString(HKEY_CLASSES_ROOT, key, nullptr, name);
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + OLESTR("\\ProxyStubClsid32"), nullptr,
                          OLESTR("{00020424-0000-0000-C000-000000000046}"));
        // This value records which library owns the interface; AtlUnRegisterTypeLib compares it
        // before deleting the key.
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + OLESTR("\\TypeLib"), nullptr, info.libid);
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + OLESTR("\\TypeLib"), OLESTR("Version"),
                          info.version);
    }
    return e == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    TypeLibInfo info;
    if (!ReadTypeLib(hInstTypeLib, &info)) return TYPE_E_CANTLOADLIBRARY;
    for (const auto& iface : info.interfaces) {
        const vnplat::OleString key = OLESTR("Interface\\") + iface.second;
        vnplat::OleString owner;
        // An interface key is removed only while it still names this library, so one since claimed
        // by another library survives.
        if (vnplat::RegistryGetString(HKEY_CLASSES_ROOT, (key + OLESTR("\\TypeLib")).c_str(),
                                      nullptr, &owner) &&
            owner == info.libid)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    const vnplat::OleString lib = OLESTR("TypeLib\\") + info.libid;
    // Only this version's subtree goes. The results of the deletions are not examined, so a
    // library with no entries also gives S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (lib + OLESTR("\\") + info.version).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, lib.c_str()); // stays while other versions remain
    return S_OK;
}

#endif // _WIN32

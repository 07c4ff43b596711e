// Registration from a module's resources: registrar scripts and the type library.
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/registrar.h"
#include "platform/registry.h"
#include "platform/win32.h"

namespace {

bool ResourceText(HINSTANCE module, LPCSTR type, UINT id, std::string* out) {
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!res) return false;
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, res)));
    out->assign(data, SizeofResource(module, res));
    return true;
}

std::u16string ModuleFileName(HINSTANCE module) {
    std::vector<char16_t> buf(4096);
    const DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    return std::u16string(buf.data(), n < buf.size() ? n : 0);
}

struct TypeLibInfo {
    std::u16string libid;
    std::u16string version = u"1.0";
    std::u16string helpstring;
    std::vector<std::pair<std::u16string, std::u16string>> interfaces; // name, IID
};

// "Name,{guid}[,help string]": the name and the identifier.
bool NameAndGuid(const std::u16string& value, std::u16string* name, std::u16string* guid) {
    const std::size_t comma = value.find(u',');
    if (comma == std::u16string::npos) return false;
    const std::size_t end = value.find(u',', comma + 1);
    *name = value.substr(0, comma);
    *guid = value.substr(comma + 1, end == std::u16string::npos ? end : end - comma - 1);
    return true;
}

bool ReadTypeLib(HINSTANCE module, TypeLibInfo* info) {
    std::string text;
    if (!ResourceText(module, "TYPELIB", 1, &text)) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::u16string value = vnplat::Utf8ToWide(line.substr(eq + 1));
        if (key == "libid")
            info->libid = value;
        else if (key == "version")
            info->version = value;
        else if (key == "helpstring")
            info->helpstring = value;
        else if (key == "interface") {
            std::u16string name, iid;
            if (NameAndGuid(value, &name, &iid)) info->interfaces.emplace_back(name, iid);
        }
    }
    GUID check;
    return vnplat::ParseGuid(info->libid.c_str(), info->libid.size(), &check);
}

LONG SetString(HKEY root, const std::u16string& path, const char16_t* name,
               const std::u16string& value) {
    HKEY key = nullptr;
    LONG e =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (e != ERROR_SUCCESS) return e;
    e = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return e;
}

std::u16string Folder(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

} // namespace

HRESULT AtlUpdateRegistryFromResource(HINSTANCE hInst, UINT nResID, BOOL bRegister,
                                      const _ATL_REGMAP_ENTRY* pMapEntries) {
    std::string script;
    if (!ResourceText(hInst, "REGISTRY", nResID, &script))
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    CRegObject registrar;
    const std::u16string module = ModuleFileName(hInst);
    std::vector<OLECHAR> escaped(module.size() * 2 + 1);
    if (!vnplat::EscapeSingleQuote(escaped.data(), escaped.size(), module.c_str()))
        return E_OUTOFMEMORY;
    HRESULT hr = registrar.AddReplacement(u"Module", escaped.data());
    if (SUCCEEDED(hr)) hr = registrar.AddReplacement(u"Module_Raw", module.c_str());
    for (const _ATL_REGMAP_ENTRY* e = pMapEntries; SUCCEEDED(hr) && e && e->szKey; ++e)
        hr = registrar.AddReplacement(e->szKey, e->szData ? e->szData : u"");
    if (FAILED(hr)) return hr;
    const std::u16string text = vnplat::AnsiToWide(script);
    return bRegister ? registrar.StringRegister(text.c_str())
                     : registrar.StringUnregister(text.c_str());
}

HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    TypeLibInfo info;
    if (!ReadTypeLib(hInstTypeLib, &info)) return TYPE_E_CANTLOADLIBRARY;
    const std::u16string module = ModuleFileName(hInstTypeLib);
    const std::u16string base = u"TypeLib\\" + info.libid + u"\\" + info.version;
    LONG e = SetString(HKEY_CLASSES_ROOT, base, nullptr, info.helpstring);
    if (e == ERROR_SUCCESS) e = SetString(HKEY_CLASSES_ROOT, base + u"\\0\\win32", nullptr, module);
    if (e == ERROR_SUCCESS) e = SetString(HKEY_CLASSES_ROOT, base + u"\\FLAGS", nullptr, u"0");
    if (e == ERROR_SUCCESS)
        e = SetString(HKEY_CLASSES_ROOT, base + u"\\HELPDIR", nullptr, Folder(module));
    for (const auto& [name, iid] : info.interfaces) {
        if (e != ERROR_SUCCESS) break;
        const std::u16string key = u"Interface\\" + iid;
        e = SetString(HKEY_CLASSES_ROOT, key, nullptr, name);
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + u"\\ProxyStubClsid32", nullptr,
                          u"{00020424-0000-0000-C000-000000000046}");
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + u"\\TypeLib", nullptr, info.libid);
        if (e == ERROR_SUCCESS)
            e = SetString(HKEY_CLASSES_ROOT, key + u"\\TypeLib", u"Version", info.version);
    }
    return e == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR) {
    TypeLibInfo info;
    if (!ReadTypeLib(hInstTypeLib, &info)) return TYPE_E_CANTLOADLIBRARY;
    for (const auto& iface : info.interfaces) {
        const std::u16string key = u"Interface\\" + iface.second;
        std::u16string owner;
        if (vnplat::RegistryGetString(HKEY_CLASSES_ROOT, (key + u"\\TypeLib").c_str(), nullptr,
                                      &owner) &&
            owner == info.libid)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    const std::u16string lib = u"TypeLib\\" + info.libid;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (lib + u"\\" + info.version).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, lib.c_str()); // stays while other versions remain
    return S_OK;
}

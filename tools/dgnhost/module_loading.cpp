// The filter classes are linked into dgnhost: their class objects go into the platform's
// class table and their ProgIDs into the registry, as registering the module would put
// them there.
#include "module_loading.h"

#include <string>
#include <vector>

#include "filter_save_dgn.h"
#include "platform/combase.h"
#include "platform/registry.h"
#include "vn_filter_dgn.h"

namespace dgnhost {
namespace {

struct FilterClass {
    const char16_t* progId;
    const CLSID* clsid;
    _ATL_CREATORFUNC* makeFactory;
    _ATL_CREATORFUNC* makeObject;
};

const FilterClass kClasses[] = {
    {kImportFilterProgId, &CLSID_VnFilterDGN,
     CVnFilterDGN::_ClassFactoryCreatorClass::CreateInstance,
     CVnFilterDGN::_CreatorClass::CreateInstance},
    {kExportFilterProgId, &CLSID_VnFilterSaveDGN,
     CVnFilterSaveDGN::_ClassFactoryCreatorClass::CreateInstance,
     CVnFilterSaveDGN::_CreatorClass::CreateInstance},
};

std::vector<DWORD> g_cookies;

std::u16string ClsidKey(const char16_t* progId) {
    return std::u16string(progId) + u"\\CLSID";
}

HRESULT RegisterProgId(const FilterClass& c) {
    OLECHAR text[39];
    if (StringFromGUID2(*c.clsid, text, 39) == 0) return E_FAIL;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, ClsidKey(c.progId).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const LONG set = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(sizeof text));
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? S_OK : E_FAIL;
}

} // namespace

HRESULT LoadFilterModule() {
    if (!g_cookies.empty()) return S_OK;
    for (const FilterClass& c : kClasses) {
        RETURN_IF_FAILED(RegisterProgId(c));
        CComPtr<IUnknown> factory;
        RETURN_IF_FAILED(c.makeFactory(reinterpret_cast<void*>(c.makeObject), IID_IUnknown,
                                       reinterpret_cast<void**>(&factory)));
        DWORD cookie = 0;
        RETURN_IF_FAILED(CoRegisterClassObject(*c.clsid, factory, CLSCTX_INPROC_SERVER,
                                               REGCLS_MULTIPLEUSE, &cookie));
        g_cookies.push_back(cookie);
    }
    return S_OK;
}

void UnloadFilterModule() {
    for (DWORD cookie : g_cookies)
        CoRevokeClassObject(cookie);
    g_cookies.clear();
    for (const FilterClass& c : kClasses)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, c.progId);
}

} // namespace dgnhost

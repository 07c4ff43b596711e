// A small in-process server built like the filter module: hidden visibility, an object
// map, registration from a script resource, a version resource and the four exports.
#include "test_module.h"
#include "platform/atl/atlcom.h"

namespace {

constexpr UINT IDR_TESTOBJECT = 101;

const char kScript[] =
    "HKCR\n"
    "{\n"
    "    Test.ModuleObject = s 'Module test object'\n"
    "    {\n"
    "        CLSID = s '{6A1F0C52-8D3B-4E07-9C21-5B7E4D9A0F13}'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove {6A1F0C52-8D3B-4E07-9C21-5B7E4D9A0F13} = s 'Module test object'\n"
    "        {\n"
    "            ProgID = s 'Test.ModuleObject'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

class CModuleObject : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CModuleObject, &CLSID_TestModuleObject>,
                      public ITestModuleObject {
public:
    DECLARE_REGISTRY_RESOURCEID(IDR_TESTOBJECT)
    BEGIN_COM_MAP(CModuleObject)
    COM_INTERFACE_ENTRY(ITestModuleObject)
    END_COM_MAP()
    HRESULT Answer(LONG* value) override {
        if (!value) return E_POINTER;
        *value = 42;
        return S_OK;
    }
};

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_TestModuleObject, CModuleObject)
END_OBJECT_MAP()

// What DllMain does on process attach and detach.
struct ModuleLifetime {
    ModuleLifetime() {
        vnplat::AddResource(VnThisModule(), "REGISTRY", IDR_TESTOBJECT, kScript,
                            sizeof kScript - 1);
        _Module.Init(ObjectMap, VnThisModule());
    }
    ~ModuleLifetime() {
        _Module.Term();
        vnplat::RemoveModuleResources(VnThisModule());
    }
} g_lifetime;

} // namespace

#define VN_EXPORT extern "C" __attribute__((visibility("default")))

VN_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return _Module.GetClassObject(rclsid, riid, ppv);
}
VN_EXPORT HRESULT DllCanUnloadNow() {
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}
VN_EXPORT HRESULT DllRegisterServer() {
    return _Module.RegisterServer(FALSE);
}
VN_EXPORT HRESULT DllUnregisterServer() {
    return _Module.UnregisterServer(FALSE);
}

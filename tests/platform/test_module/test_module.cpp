// A small in-process server built like the filter module: hidden visibility, an object
// map, registration from a script resource, a version resource and the four exports.
#include "test_module.h"
#include "platform/atl/atlcom.h"
#include "platform/dll_entry.h"

namespace {

// Builds a loadable COM server with a single class, which the runtime tests register, create from
// and unload. On process attach the entry point gives the object map to _Module, and the exported
// functions then answer from that module object. Registration uses kScript, stored as the resource
// whose id the class declares.
constexpr UINT IDR_TESTOBJECT = 101;

// %MODULE% is replaced by the library's path on registration. NoRemove keeps the shared CLSID key
// when the server is unregistered, while the class's own key goes with everything under it.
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

bool AddResources(HMODULE module) {
    // The size leaves out the literal's terminating null, so the resource holds only script text.
    return vnplat::AddResource(module, "REGISTRY", IDR_TESTOBJECT, kScript, sizeof kScript - 1);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        _Module.Init(ObjectMap, instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        _Module.Term();
    }
    return TRUE;
}

} // namespace

VN_DLL_ENTRY_POINT(DllMain, AddResources)

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return _Module.GetClassObject(rclsid, riid, ppv);
}
STDAPI DllCanUnloadNow() {
    // A live object holds a lock on the module, so S_OK is given only once the last one is
    // released.
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}
STDAPI DllRegisterServer() {
    // FALSE leaves out type library registration.
    return _Module.RegisterServer(FALSE);
}
STDAPI DllUnregisterServer() {
    return _Module.UnregisterServer(FALSE);
}

// The module: its object map of the three creatable classes, its entry point and the four
// functions it exports.
#include "filter_save_dgn.h"
#include "module_files.h"
#include "module_resources.h"
#include "platform/dll_entry.h"
#include "resource.h"
#include "type_library.h"
#include "vn_filter_dgn.h"
#include "vn_setup_dgn.h"

HRESULT WINAPI CVnFilterDGN::UpdateRegistry(BOOL bRegister) {
    return vnfilter::UpdateRegistryWithVersion(IDR_VNFILTERDGN, bRegister);
}

HRESULT WINAPI CVnFilterSaveDGN::UpdateRegistry(BOOL bRegister) {
    return vnfilter::UpdateRegistryWithVersion(IDR_VNFILTERSAVEDGN, bRegister);
}

namespace {

CComModule _Module;

// The export's sinks have no entry: only the export filter makes them.
BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_VnFilterDGN, CVnFilterDGN)
OBJECT_ENTRY(CLSID_VnSetupDGN, CVnSetupDGN)
OBJECT_ENTRY(CLSID_VnFilterSaveDGN, CVnFilterSaveDGN)
END_OBJECT_MAP()

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, void*) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        _Module.Init(ObjectMap, hInstance, &LIBID_VNFILTER_DGNLib);
        DisableThreadLibraryCalls(hInstance);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        _Module.Term(); // releases the class objects the module keeps
    }
    return TRUE;
}

VN_DLL_ENTRY_POINT(DllMain, vnres::AddModuleResources)

// The class object of a class of the object map; CLASS_E_CLASSNOTAVAILABLE for any other.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return _Module.GetClassObject(rclsid, riid, ppv);
}

// S_OK once no object of the module and no server lock is left.
STDAPI DllCanUnloadNow() {
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

// Each class's registration script in map order, then the type library.
STDAPI DllRegisterServer() {
    return _Module.RegisterServer(TRUE);
}

STDAPI DllUnregisterServer() {
    return _Module.UnregisterServer(TRUE);
}

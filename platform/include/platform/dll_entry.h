// The loader's side of a module's life. On the platform the loader calls a module's entry
// point (DllMain) when it attaches the module to the process and when it detaches it, and
// the module's resources lie in its image. Here a module names its entry point and the
// function that adds its resources with VN_DLL_ENTRY_POINT, once, in the source file that
// defines the objects the entry point uses (after them, so that they are made first): when
// the shared object is loaded its resources are added and the entry point is called for
// DLL_PROCESS_ATTACH; when it is unloaded the entry point is called for
// DLL_PROCESS_DETACH and every resource of the module is removed. On the platform the
// loader calls DllMain itself and the resources are in the image: the macro is empty.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32

#define VN_DLL_ENTRY_POINT(entry, addResources)

#else

namespace vnplat {

using DllEntryFunction = BOOL (*)(HINSTANCE instance, DWORD reason, void* reserved);
using AddResourcesFunction = bool (*)(HMODULE module);

class DllEntryCaller {
public:
    DllEntryCaller(HMODULE module, DllEntryFunction entry, AddResourcesFunction addResources)
        : module_(module), entry_(entry) {
        addResources(module_);
        entry_(module_, DLL_PROCESS_ATTACH, nullptr);
    }
    ~DllEntryCaller() {
        entry_(module_, DLL_PROCESS_DETACH, nullptr);
        RemoveModuleResources(module_);
    }
    DllEntryCaller(const DllEntryCaller&) = delete;
    DllEntryCaller& operator=(const DllEntryCaller&) = delete;

private:
    HMODULE module_;
    DllEntryFunction entry_;
};

} // namespace vnplat

#define VN_DLL_ENTRY_POINT(entry, addResources)                                                    \
    namespace {                                                                                    \
    const ::vnplat::DllEntryCaller vn_dllEntryCaller_(VnThisModule(), entry, addResources);        \
    }

#endif // _WIN32

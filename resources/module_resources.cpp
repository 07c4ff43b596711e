// The module's resource table: what its resource script compiles into its image on the
// platform, added here to the stand-in's resources under the module.
#include "module_resources.h"

#include <cstring>

#include "platform/codepage.h"
#include "resource.h"
#include "resource_table.h"

bool vnres::AddModuleResources(HMODULE module) {
    bool ok = true;
    for (std::size_t i = 0; i < kRegistrationScriptCount; ++i) {
        const ScriptResource& s = kRegistrationScripts[i];
        ok = vnplat::AddResource(module, "REGISTRY", s.id, s.text, s.size) && ok;
    }
    ok = vnplat::AddResource(module, "TYPELIB", IDR_TYPELIB, kTypeLibraryText,
                             std::strlen(kTypeLibraryText)) &&
         ok;
    try {
        for (std::size_t i = 0; i < kDialogCount; ++i)
            ok = vnplat::AddDialogResource(module, kDialogs[i].id, kDialogs[i].make()) && ok;
        for (std::size_t i = 0; i < kStringCount; ++i)
            ok = vnplat::AddStringResource(module, kStrings[i].id,
                                           vnplat::AnsiToWide(kStrings[i].text).c_str()) &&
                 ok;
    } catch (...) {
        return false;
    }
    return ok;
}

// The module's resources as the build reads them from its resource script (VnFilter_DGN.rc)
// and the definitions of its type library (VnFilter_DGN.idl), for the stand-in's resource
// table. Texts are 8-bit, in Windows-1252.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/winuser.h"

namespace vnres {

struct ScriptResource {
    UINT id;
    const unsigned char* text;
    std::size_t size;
};
struct StringResource {
    UINT id;
    const char* text;
};
struct DialogResource {
    UINT id;
    DialogTemplate (*make)();
};

extern const ScriptResource kRegistrationScripts[];
extern const std::size_t kRegistrationScriptCount;
extern const StringResource kStrings[];
extern const std::size_t kStringCount;
extern const DialogResource kDialogs[];
extern const std::size_t kDialogCount;
// The type library as platform/registrar.h describes the stand-in's.
extern const char kTypeLibraryText[];

} // namespace vnres

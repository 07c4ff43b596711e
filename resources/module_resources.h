// The module's resources, added to the stand-in's resource table under the module when
// it is loaded: the registration scripts, the type library, the setup page's strings and
// its dialog. On the platform they are compiled into the module's image instead.
#pragma once

#include "platform/win32.h"

namespace vnres {
bool AddModuleResources(HMODULE module);
} // namespace vnres

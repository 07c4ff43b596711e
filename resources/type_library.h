// The module's type library: its identifier and its entries (the module's classes and
// interfaces, each with its identifier and help string).
#pragma once

#include <string>

#include "platform/guid.h"

VN_DEFINE_GUID(LIBID_VNFILTER_DGNLib, 0x8C2E4B17, 0x5A3D, 0x4F0E, 0xB6, 0xC9, 0x2D, 0x71, 0xE0,
               0x4A, 0x9F, 0x58);

namespace vnres {
// The library as the platform's type-library registration reads it: one "key=value" line
// each for its name, identifier, version and help string, then one line per class and per
// interface ("coclass=Name,{clsid},help", "interface=Name,{iid},help").
std::string TypeLibraryText();
} // namespace vnres

// The identifier of the module's type library (VnFilter_DGN.idl defines the library).
#pragma once

#include "platform/guid.h"

VN_DEFINE_GUID(LIBID_VNFILTER_DGNLib, 0x8C2E4B17, 0x5A3D, 0x4F0E, 0xB6, 0xC9, 0x2D, 0x71, 0xE0,
               0x4A, 0x9F, 0x58);

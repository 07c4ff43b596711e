// LoadSettings: what a load's callback is built from: the node it draws under, the folder
// of the design, the load mode and copies of the filter's font and reference settings, as
// they stand when the load begins.
#pragma once

#include <cstdint>

#include "dgn/parser_callback.h"
#include "host/vn_interfaces.h"
#include "platform/atl/atlbase.h"

struct LoadSettings {
    CComPtr<IVnNode> node;                // parent of every block; none for a header probe
    char designFolder[DGN_MAX_PATH] = {}; // searched first for reference and font files
    bool mode3D = false; // false: 2-D blocks and integer coordinates; true: 3-D blocks, doubles
    CComBSTR fontFileName;
    CComBSTR referenceFolders;
    BOOL useMicrostationFonts = 0;
};

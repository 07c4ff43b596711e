// The filter module as dgnhost reaches it: its import and export filters, created by
// ProgID through the platform. LoadFilterModule is the one place that knows where the
// module's classes come from; nothing else in dgnhost names them.
#pragma once

#include "platform/types.h"

namespace dgnhost {

inline constexpr const char16_t* kImportFilterProgId = u"VnFilter_DGN.VnFilterDGN";
inline constexpr const char16_t* kExportFilterProgId = u"VnFilter_DGN.VnFilterSaveDGN";

// Makes both filters creatable by their ProgIDs; UnloadFilterModule undoes it.
HRESULT LoadFilterModule();
void UnloadFilterModule();

} // namespace dgnhost

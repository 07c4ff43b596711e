// Saving a loaded node through the export filter as a host saves it: the export filter by
// its ProgID (from the host's filter list) on a data object bound to the output file, a structure
// sink for the node with its "DirectionY" and "Layers", a vector sink for each of its 2-D vector
// blocks fed the block's drawing calls as the host received them, then the end of the document.
#pragma once

#include <string>

#include "failure.h"

struct IUnknown;

namespace dgnhost {

// Writes the design to `windowsPath` through the export filter `filterProgId`. False with
// the reason when a step fails.
bool SaveNode(IUnknown* node, const std::u16string& filterProgId, const std::u16string& windowsPath,
              Failure* failure);

} // namespace dgnhost

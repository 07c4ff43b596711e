// The blocks of a loaded node as the host holds them: its children that are vector or
// raster blocks, each with its placement, and any block of its block references that is
// not also a child (placed as drawn).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/engine.h"
#include "platform/atl/atlbase.h"

namespace dgnhost {

enum class BlockKind { kVector2D, kVector3D, kRaster };

struct NodeBlock {
    CComPtr<IDispatch> block;
    BlockKind kind;
    std::string name;      // "BlockName", UTF-8
    std::string indexText; // the child's index ("I4 2000"); empty for a block only referenced
    CComPtr<IDispatch> descriptor; // the child's placement; null for a block only referenced
    double matrix[16];             // the placement's transform (row-major, column vectors)
};

std::vector<NodeBlock> BlocksOf(IUnknown* node);

// A node's attribute that holds a host object ("Layers", "BlockRefs"), or null.
CComPtr<IDispatch> ObjectAttribute(IUnknown* object, const char16_t* name);
// A boolean attribute; `otherwise` when it is missing or not a boolean.
bool BoolAttribute(IUnknown* object, const char16_t* name, bool otherwise);
// A string attribute as UTF-8; empty when missing.
std::string TextAttribute(IUnknown* object, const char16_t* name);

// The node's layer names by layer index ("Layers"); the host's layer i is level i + 1.
std::map<long, std::string> LayerNames(IUnknown* node);

// A point through a placement: x, y, z to x, y (z is dropped).
inline void Place(const double m[16], double x, double y, double z, double* outX, double* outY) {
    *outX = m[0] * x + m[1] * y + m[2] * z + m[3];
    *outY = m[4] * x + m[5] * y + m[6] * z + m[7];
}

} // namespace dgnhost

/*
 * Flattens a node into one list of blocks and reads single attributes of host objects, with a
 * fallback when a value is missing or has another type. BlocksOf goes through the children first,
 * keeping those whose interfaces mark them as blocks, then adds the referenced blocks that the
 * list does not hold yet. ObjectAttribute fetches the host objects behind "Layers" and
 * "BlockRefs", so a node without them yields no layer names and no referenced blocks rather than
 * an error.
 */
#include "node_blocks.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace dgnhost {
namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The first interface the object answers to decides, tried as 2-D, 3-D, then raster; `kind` is
// left untouched when none fits.
bool KindOf(IDispatch* object, BlockKind* kind) {
    if (CComQIPtr<IVnVectorBlock>(object)) {
        *kind = BlockKind::kVector2D;
    } else if (CComQIPtr<IVnVectorBlock3D>(object)) {
        *kind = BlockKind::kVector3D;
    } else if (CComQIPtr<IVnRasterBlock>(object)) {
        *kind = BlockKind::kRaster;
    } else {
        return false;
    }
    return true;
}

bool SameObject(IUnknown* a, IUnknown* b) {
    // Two interface pointers to one COM object may differ in value, but its IUnknown pointer is
    // the same each time, so the identities are compared. A null on either side counts as
    // different.
    CComPtr<IUnknown> ia, ib;
    if (!a || !b || FAILED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia))) ||
        FAILED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib))))
        return false;
    return ia == ib;
}

} // namespace

CComPtr<IDispatch> ObjectAttribute(IUnknown* object, const char16_t* name) {
    CComVariant value;
    if (!vnhost::Attribute(object, name, &value)) return nullptr;
    if (value.vt == VT_DISPATCH) return value.pdispVal;
    if (value.vt == VT_UNKNOWN) return CComQIPtr<IDispatch>(value.punkVal);
    return nullptr;
}

bool BoolAttribute(IUnknown* object, const char16_t* name, bool otherwise) {
    CComVariant value;
    if (!vnhost::Attribute(object, name, &value) || value.vt != VT_BOOL) return otherwise;
    return value.boolVal != VARIANT_FALSE;
}

std::string TextAttribute(IUnknown* object, const char16_t* name) {
    CComVariant value;
    if (!vnhost::Attribute(object, name, &value) || value.vt != VT_BSTR) return {};
    return vnplat::WideToUtf8(value.bstrVal, SysStringLen(value.bstrVal));
}

std::map<long, std::string> LayerNames(IUnknown* node) {
    std::map<long, std::string> names;
    if (CComPtr<IDispatch> layers = ObjectAttribute(node, u"Layers"))
        for (const vnhost::LayerInfo& layer : vnhost::Layers(layers))
            names[layer.index] = vnplat::WideToUtf8(layer.name.c_str(), layer.name.size());
    return names;
}

std::vector<NodeBlock> BlocksOf(IUnknown* node) {
    std::vector<NodeBlock> blocks;
    for (const vnhost::ChildInfo& child : vnhost::Children(node)) {
        NodeBlock b{child.child, BlockKind::kVector2D, {}, child.index, nullptr, {}};
        if (!KindOf(child.child, &b.kind)) continue;
        b.name = TextAttribute(child.child, u"BlockName");
        // The identity stays in force when the child has no descriptor or its placement cannot be
        // read.
        std::memcpy(b.matrix, kIdentity, sizeof b.matrix);
        if (child.descriptor) {
            b.descriptor = CComQIPtr<IDispatch>(child.descriptor);
            vnhost::Placement placement;
            if (vnhost::DescriptorPlacement(child.descriptor, &placement))
                std::memcpy(b.matrix, placement.matrix, sizeof b.matrix);
        }
        blocks.push_back(std::move(b));
    }
    if (CComPtr<IDispatch> refs = ObjectAttribute(node, u"BlockRefs")) {
        for (IDispatch* block : vnhost::BlockRefs(refs)) {
            // The search covers the references added so far too, so a block referenced twice is
            // listed once.
            const bool isChild = std::any_of(blocks.begin(), blocks.end(), [&](const NodeBlock& b) {
                return SameObject(b.block, block);
            });
            NodeBlock b{block, BlockKind::kVector2D, {}, {}, nullptr, {}};
            if (isChild || !KindOf(block, &b.kind)) continue;
            b.name = TextAttribute(block, u"BlockName");
            std::memcpy(b.matrix, kIdentity, sizeof b.matrix);
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

} // namespace dgnhost

// Tag values: each block keeps its tags as one attribute set, "BlockAttributes", made by
// the block's first tag value; each tag is an attribute of the set holding its value text.
#include "host_attributes.h"
#include "parser_callback_impl.h"
#include "platform/boundary.h"

namespace {

// The block's attribute set, made and put on the block when it has none. Null when it
// holds something else, or none can be made (*made false then).
template <class Block> CComPtr<IVnAttribute> AttributeSet(Block* block, bool* made) {
    const CComBSTR name(OLESTR("BlockAttributes"));
    CComVariant value;
    *made = true;
    if (SUCCEEDED(block->GetAttribute(name, nullptr, &value))) {
        IDispatch* held = value.vt == VT_DISPATCH ? value.pdispVal : nullptr;
        return CComQIPtr<IVnAttribute>(held);
    }
    CComPtr<IVnAttribute> set;
    if (FAILED(set.CoCreateInstance(OLESTR("KavEngine.VnAttribute"))) || !set) {
        *made = false;
        return nullptr;
    }
    CComQIPtr<IDispatch> dispatch(set);
    block->PutAttribute(name, CComVariant(dispatch.p), kBlockAttribute);
    return set;
}

} // namespace

HRESULT CParserCallback::AddTagValue(DgnHandle block, const char* tagName, const char* value) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (block == 0 || tagName == nullptr || value == nullptr) return E_POINTER;
        IVnVectorBlock* block2D = Block2D(block);
        IVnVectorBlock3D* block3D = Block3D(block);
        if (block2D == nullptr && block3D == nullptr) return E_FAIL;
        bool made = false;
        const CComPtr<IVnAttribute> set =
            block2D ? AttributeSet(block2D, &made) : AttributeSet(block3D, &made);
        if (!made) return E_FAIL;
        if (set) set->PutAttribute(CComBSTR(tagName), CComVariant(value), kBlockAttribute);
        return S_OK;
    });
}

// The node operations of a load: reading a node spec, and finding or creating a child
// together with whether it is loaded.
#include "platform/boundary.h"
#include "vn_filter_dgn.h"

HRESULT CVnFilterSupport::ParseNodeSpec(const VARIANT& spec, int* kind, CComBSTR& name) {
    if (kind == nullptr) return E_POINTER;
    switch (spec.vt) {
    case VT_EMPTY:
        *kind = kNodeSpecEmpty;
        name = OLESTR("");
        return S_OK;
    case VT_BSTR:
        *kind = kNodeSpecName;
        name = spec.bstrVal ? spec.bstrVal : OLESTR("");
        return S_OK;
    case VT_BOOL:
        *kind = spec.boolVal != VARIANT_FALSE ? kNodeSpecTrue : kNodeSpecEmpty;
        name = OLESTR("");
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT CVnFilterSupport::GetOrCreateChild(IUnknown* parent, const VARIANT& index, LONG type,
                                           bool* created, bool* loaded, CComPtr<IDispatch>& child) {
    if (created == nullptr || loaded == nullptr) return E_POINTER;
    *created = false;
    *loaded = false;
    CComQIPtr<IVnChildren> children(parent);
    if (!children) return E_FAIL;
    CComPtr<IDispatch> found;
    // The result of GetChild is not looked at: what counts is whether a child comes back.
    children->GetChild(index, nullptr, nullptr, &found);
    if (!found) {
        RETURN_IF_FAILED(children->CreateChild(index, CComVariant(static_cast<int>(type)),
                                               VARIANT_TRUE, nullptr, &found));
        *created = true;
    } else if (CComQIPtr<IVnAttribute> attributes(found); attributes) {
        CComVariant value;
        if (SUCCEEDED(attributes->GetAttribute(CComBSTR(OLESTR("Loaded")), nullptr, &value)) &&
            value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE)
            *loaded = true;
    }
    child = found;
    return S_OK;
}

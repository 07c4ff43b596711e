// Documents, "Contents" and nodes.
#include "tree_objects.h"

#include "blocks.h"

namespace vnhost::detail {

// Creates the objects of a document tree by type code and links a document with the filter that
// fills it. Open finds and runs a filter, then keeps it with its data object. Each CContents child
// points back to its document, so GetNode asks the filter while one is held and otherwise searches
// its own children. Close and the destructor clear those back pointers, since they hold no
// reference.
HRESULT CreateTreeObject(LONG type, IDispatch** object) {
    *object = nullptr;
    switch (type) {
    case VN_CONTENTS:
        return MakeObject<CContents>(object);
    case VN_CONTAINER:
        return MakeObject<CNode>(object);
    case VN_VECTOR_BLOCK:
        return MakeObject<CVectorBlock>(object);
    case VN_VECTOR_BLOCK_3D:
        return MakeObject<CVectorBlock3D>(object);
    case VN_RASTER_BLOCK:
        return MakeObject<CRasterBlock>(object);
    default:
        return E_INVALIDARG;
    }
}

CDocument::~CDocument() {
    // A contents object may outlive the document, and its owner pointer would then dangle.
    Detach();
}

void CDocument::OnChildAdded(IDispatch* child) {
    if (auto* contents = dynamic_cast<CContents*>(HostObjectOf(child))) contents->owner = this;
}

void CDocument::Detach() {
    // The owner test spares contents that have since been added to another document.
    for (const ChildEntry& e : children_)
        if (auto* contents = dynamic_cast<CContents*>(HostObjectOf(e.child)))
            if (contents->owner == this) contents->owner = nullptr;
}

HRESULT CDocument::Open(VARIANT Source, IVnFilters* Filters) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Open");
        c.Arg(Source).Object(Filters);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (Source.vt != VT_BSTR || SysStringLen(Source.bstrVal) == 0) return c.Done(E_INVALIDARG);
        c.Reserve();
        // The inner boundary gives the early returns a place to stop, so each failure still passes
        // through the outer Done.
        return c.Done(vnplat::ComBoundary([&]() -> HRESULT {
            CComPtr<IVnFilters> list(Filters);
            // Without a list from the caller, one is made for the lookup only; OpenDocument still
            // receives the caller's pointer, null included.
            if (!list) RETURN_IF_FAILED(CreateFilterList(&list));
            CComBSTR progId;
            RETURN_IF_FAILED(list->FindFilter(Source.bstrVal, &progId));
            if (!progId) return REGDB_E_CLASSNOTREG;
            CComPtr<IVnFilter> filter;
            RETURN_IF_FAILED(filter.CoCreateInstance(progId.m_str));
            CComPtr<IVnDataObject> data;
            RETURN_IF_FAILED(data.CoCreateInstance(CLSID_VnDataObject));
            RETURN_IF_FAILED(data->BindToStorage(Source.bstrVal, VARIANT_FALSE));
            attributes_.Put(OLESTR("Original URL"), CComVariant(Source.bstrVal), 0);
            RETURN_IF_FAILED(filter->OpenDocument(data, this, Filters));
            // Kept only after OpenDocument succeeds. On a first open, GetNode calls made by the
            // filter meanwhile therefore search the children already added.
            filter_ = filter;
            data_ = data;
            return S_OK;
        }));
    });
}

HRESULT CDocument::Close() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Close");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        Detach();
        // Children first: the filter may hold them, and releasing it may release this.
        std::vector<ChildEntry> children;
        // Emptying the member first means that code run by the releases finds no children here.
        children.swap(children_);
        CComPtr<IVnFilter> filter;
        filter.Attach(filter_.Detach());
        data_.Release();
        return c.Done(S_OK);
    });
}

HRESULT CContents::GetNode(VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** Node) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "GetNode");
        c.Arg(NodeSpec).Bool(Load).Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Node) return c.Done(E_POINTER);
        *Node = nullptr;
        if (owner && owner->Filter()) {
            c.Reserve();
            // Holds its own reference, so the filter survives if the call closes the document.
            CComPtr<IVnFilter> filter(owner->Filter());
            hr = vnplat::ComBoundary([&] {
                // VARIANT_TRUE is -1 and TRUE is 1, so the flag is converted, not passed on.
                return filter->GetNode(NodeSpec, Load != VARIANT_FALSE ? TRUE : FALSE, Node);
            });
            return c.Done(hr, *Node);
        }
        ChildKey key;
        // An empty or boolean spec selects the child named Default.
        if (NodeSpec.vt == VT_EMPTY || NodeSpec.vt == VT_BOOL) {
            key.isName = true;
            key.name = OLESTR("Default");
        } else if (!ReadChildKey(NodeSpec, &key)) {
            return c.Done(E_INVALIDARG);
        }
        for (const ChildEntry& e : children_) {
            if (e.key == key) {
                // CopyTo adds a reference, which the caller must release.
                e.child.CopyTo(Node);
                return c.Done(S_OK, *Node);
            }
        }
        return c.Done(E_FAIL);
    });
}

} // namespace vnhost::detail

// Documents, "Contents" and nodes: the objects that hold children.
#pragma once

#include "holders_print.h"

namespace vnhost::detail {

class CContents;

class CDocument : public CComObjectRootEx<CComSingleThreadModel>,
                  public ChildHolder<IVnDocument, IVnChildren, IVnAttribute> {
public:
    CDocument() : ChildHolder("Document", "IVnDocument") {}
    ~CDocument() override;

    BEGIN_COM_MAP(CDocument)
    COM_INTERFACE_ENTRY(IVnDocument)
    COM_INTERFACE_ENTRY(IVnChildren)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnDocument)
    END_COM_MAP()

    HRESULT Open(VARIANT Source, IVnFilters* Filters) override;
    HRESULT Close() override;

    IVnFilter* Filter() const { return filter_; }

private:
    void OnChildAdded(IDispatch* child) override;
    void Detach();

    CComPtr<IVnFilter> filter_;
    CComPtr<IVnDataObject> data_;
};

class CContents : public CComObjectRootEx<CComSingleThreadModel>,
                  public ChildHolder<IVnContents, IVnChildren, IVnAttribute> {
public:
    CContents() : ChildHolder("Contents", "IVnContents") {}

    BEGIN_COM_MAP(CContents)
    COM_INTERFACE_ENTRY(IVnContents)
    COM_INTERFACE_ENTRY(IVnChildren)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnContents)
    END_COM_MAP()

    HRESULT GetNode(VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** Node) override;

    // The document whose filter loads nodes; cleared when the document closes.
    CDocument* owner = nullptr;
};

class CNode : public CComObjectRootEx<CComSingleThreadModel>,
              public ChildHolder<IVnNode, IVnChildren, IVnAttribute> {
public:
    CNode() : ChildHolder("Node", "IVnNode") {}

    BEGIN_COM_MAP(CNode)
    COM_INTERFACE_ENTRY(IVnNode)
    COM_INTERFACE_ENTRY(IVnChildren)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnNode)
    END_COM_MAP()
};

// A new host object of class T, handed out as IDispatch (and, without a reference, as T).
// Host objects do not count in a module's lock count.
template <class T> HRESULT MakeObject(IDispatch** out, T** self = nullptr) {
    *out = nullptr;
    auto* p = new (std::nothrow) CComObjectNoLock<T>();
    if (!p) return E_OUTOFMEMORY;
    HRESULT hr = vnplat::ComBoundary([&] { return p->FinalConstruct(); });
    if (FAILED(hr)) {
        delete p;
        return hr;
    }
    p->AddRef();
    hr = p->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    if (self) *self = SUCCEEDED(hr) ? p : nullptr;
    p->Release();
    return hr;
}

} // namespace vnhost::detail

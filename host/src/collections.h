// Attribute sets, block references, layer and pen tables, data objects and the filter
// list.
#pragma once

#include "holders_print.h"

namespace vnhost::detail {

// Gets its whole behaviour from AttributeHolder and adds only its names and interface map. With a
// single interface there is one path to IDispatch, so the plain map entry is enough.
class CAttributeSet : public CComObjectRootEx<CComSingleThreadModel>,
                      public AttributeHolder<IVnAttribute> {
public:
    CAttributeSet() : AttributeHolder("Attribute", "IVnAttribute") {}
    BEGIN_COM_MAP(CAttributeSet)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

class CBlockRefs : public CComObjectRootEx<CComSingleThreadModel>,
                   public HostObject,
                   public IDispatchStubImpl<IVnBlockRefs> {
public:
    CBlockRefs() : HostObject("BlockRefs", "IVnBlockRefs") {}
    BEGIN_COM_MAP(CBlockRefs)
    COM_INTERFACE_ENTRY(IVnBlockRefs)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT AddBlock(IDispatch* Block) override;
    void Print(Printer& out) const override;
    // Each element holds a reference, so removing an entry or destroying this object releases the
    // block.
    std::vector<CComPtr<IDispatch>> blocks;
};

class CLayers : public CComObjectRootEx<CComSingleThreadModel>,
                public HostObject,
                public IDispatchStubImpl<IVnLayers> {
public:
    CLayers() : HostObject("Layers", "IVnLayers") {}
    BEGIN_COM_MAP(CLayers)
    COM_INTERFACE_ENTRY(IVnLayers)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT AddLayer(LONG Index, BSTR Name, LONG Color, VARIANT_BOOL Visible) override;
    void Print(Printer& out) const override;
    // Kept in call order; AddLayer does not look for an index that is already present.
    std::vector<LayerInfo> layers;
};

class CPenTable : public CComObjectRootEx<CComSingleThreadModel>,
                  public HostObject,
                  public IDispatchStubImpl<IVnPenTable> {
public:
    CPenTable() : HostObject("PenTable", "IVnPenTable") {}
    BEGIN_COM_MAP(CPenTable)
    COM_INTERFACE_ENTRY(IVnPenTable)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT SetPen(LONG Index, LONG Color, DOUBLE Width, LONG Style) override;
    void Print(Printer& out) const override;
    // SetPen appends here and never replaces, so a repeated index gives a second record and raises
    // the count that Print writes.
    std::vector<PenInfo> pens;
};

// Holds one binding at a time. A successful BindToStorage replaces both stream and name, and until
// the first one the two getters return E_FAIL.
class CDataObject : public CComObjectRootEx<CComSingleThreadModel>,
                    public HostObject,
                    public IDispatchStubImpl<IVnDataObject> {
public:
    CDataObject() : HostObject("DataObject", "IVnDataObject") {}
    BEGIN_COM_MAP(CDataObject)
    COM_INTERFACE_ENTRY(IVnDataObject)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT BindToStorage(BSTR StorageName, VARIANT_BOOL Create) override;
    HRESULT get_Storage(IUnknown** Storage) override;
    HRESULT get_StorageName(BSTR* Name) override;
    void Print(Printer& out) const override;

    CComPtr<IStream> stream;
    CComBSTR name;
};

// Works on a snapshot of the registry. The constructor leaves it empty, so Load has to run first:
// before that, get_Count gives 0 and FindFilter returns S_FALSE. Later registry changes show up
// only after another Load.
class CFilters : public CComObjectRootEx<CComSingleThreadModel>,
                 public HostObject,
                 public IDispatchStubImpl<IVnFilters> {
public:
    CFilters() : HostObject("Filters", "IVnFilters") {}
    BEGIN_COM_MAP(CFilters)
    COM_INTERFACE_ENTRY(IVnFilters)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    HRESULT get_Count(LONG* Count) override;
    HRESULT GetFilter(LONG Index, BSTR* Name, BSTR* ProgID) override;
    HRESULT FindFilter(BSTR FileName, BSTR* ProgID) override;
    void Print(Printer& out) const override;
    void Load();

    // The name is that of the registry subkey, and the other two fields come from its values.
    // Despite its name, extension holds wildcard patterns for whole file names, separated by
    // semicolons.
    struct Entry {
        vnplat::OleString name, progId, extension;
    };
    std::vector<Entry> entries;
};

} // namespace vnhost::detail

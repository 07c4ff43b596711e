// CVnFilterDGN: the import filter the host creates to open a design file. OpenDocument
// checks the stream's header, notes the design's dimension, writes the document's format
// attributes and creates its "Contents" node; GetNode loads nodes. The object also holds
// the six settings the host exchanges through IVnSetup, and the connection point of its
// events.
//
// Between calls the object keeps the host objects of the document, the design's dimension
// and the view list of the first load. Errors travel as HRESULTs only: no error object is
// ever set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dgn/dgn_api.h"
#include "filter_events.h"
#include "host/filter_interfaces.h"
#include "load_settings.h"
#include "platform/atl/atlcom.h"
#include "setup_impl.h"

class CNodeLoad;
class CParserCallback;

// The object root, the connection-point container with the events' connection point,
// ISupportErrorInfo and IVnFilter of an import filter class T.
template <class T, const CLSID* pclsid>
class IVnFilterImpl : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<T, pclsid>,
                      public IConnectionPointContainerImpl<T>,
                      public CProxy_IVnFilterEvents<T>,
                      public ISupportErrorInfoImpl<&IID_IVnFilter>,
                      public IVnFilter {
protected:
    ~IVnFilterImpl() = default;
};

// The node operations of a load.
class CVnFilterSupport {
public:
    // Kinds of a node spec: a view named by a string, empty (or FALSE), TRUE.
    static constexpr int kNodeSpecName = 0;
    static constexpr int kNodeSpecEmpty = 1;
    static constexpr int kNodeSpecTrue = 2;

    virtual ~CVnFilterSupport() = default;

    // VT_EMPTY and VT_BOOL FALSE give kind 1, VT_BOOL TRUE kind 2 (name ""), VT_BSTR kind
    // 0 and the string; any other type E_FAIL.
    static HRESULT ParseNodeSpec(const VARIANT& spec, int* kind, CComBSTR& name);
    // The child of parent at index, created (type as VT_I4, protected) when there is none;
    // loaded is set for an existing child whose "Loaded" is VT_BOOL VARIANT_TRUE. E_FAIL
    // when the parent has no children; a failed creation's own result.
    static HRESULT GetOrCreateChild(IUnknown* parent, const VARIANT& index, LONG type,
                                    bool* created, bool* loaded, CComPtr<IDispatch>& child);
};

class CVnFilterDGN : public IVnFilterImpl<CVnFilterDGN, &CLSID_VnFilterDGN>,
                     public IVnSetupImpl<CVnFilterDGN, &CLSID_VnFilterDGN, &CLSID_VnSetupDGN>,
                     public CVnFilterSupport {
public:
    BEGIN_COM_MAP(CVnFilterDGN)
    COM_INTERFACE_ENTRY(IVnFilter)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IVnSetup)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CVnFilterDGN)
    CONNECTION_POINT_ENTRY(IID__IVnFilterEvents)
    END_CONNECTION_POINT_MAP()

    // Runs registration script 101 with the module's version text (module_files.h).
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);

    CVnFilterDGN() = default;
    ~CVnFilterDGN() override = default;
    CVnFilterDGN(const CVnFilterDGN&) = delete;
    CVnFilterDGN& operator=(const CVnFilterDGN&) = delete;

    // Gives "FontFileName" its default; E_OUTOFMEMORY when the string cannot be made.
    HRESULT FinalConstruct();

    // The folder a load searches for reference and font files: that of the document's
    // "Original URL", or else of the data object's storage name; empty when neither can
    // be read.
    std::string DesignFolder() const;

    // --- IVnFilter ---------------------------------------------------------------------------
    STDMETHOD(OpenDocument)
    (IVnDataObject* DataObject, IVnDocument* Document, IVnFilters* Filters) override;
    STDMETHOD(GetNode)(VARIANT NodeSpec, BOOL Load, IDispatch** NodeObject) override;

    // True when a load reads the design in 3-D mode: a 3-D design, and the document's
    // "Load3DModel" is VARIANT_TRUE, or that attribute cannot be read and "2DDisplayList"
    // is off.
    bool LoadsIn3D() const;

    // --- Fields --------------------------------------------------------------------------------
    std::unique_ptr<DgnView[]> viewList; // the design's views, copied by the first load
    std::int32_t viewCount = 0;          // 0: no load has copied the views yet
    std::int32_t designDimension = 0;    // 2 or 3, noted by OpenDocument
    // The settings (filter_settings.cpp).
    CComBSTR fontFileName;           // "FontFileName", "font.rsc"
    CComBSTR referenceFolders;       // "ReferenceFolders", null
    BOOL useMicrostationFonts = 1;   // "UseMicrostationFonts"
    BOOL loadRaster = 1;             // "LoadRaster"
    BOOL addExtension = 0;           // "AddExtension": exchanged, read by no load
    BOOL displayList2D = 1;          // "2DDisplayList"
    std::int32_t textSeen = 0;       // set through a load's sink when a text string is drawn
    CComPtr<IVnFilters> hostFilters; // may stay empty
    CComPtr<IVnDataObject> dataObject;
    CComPtr<IStream> dataStream;
    CComPtr<IVnDocument> hostDocument;
    CComPtr<IVnContents> contentsNode;

protected:
    void RegisterSettings() override;

private:
    // Checks the stream's header from where the stream stands, notes the dimension and
    // writes "Format" and "DocType". E_FAIL when the stream holds no design file.
    HRESULT ProbeDesign();
    void PutFormatAttributes();

    // --- Loading a node (get_node.cpp)
    HRESULT LoadNode(const VARIANT& spec, IDispatch** nodeObject);
    // The settings of a load into node, as the filter holds them now: the design folder
    // first, then the load mode (each may ask the document).
    LoadSettings SettingsFor(IVnNode* node) const;
    // The position in viewList of the view of that name (ASCII case ignored); -1 for none.
    int FindView(BSTR name) const;
    // Reads the design into the node through the load, then gives the node what the read
    // found; E_ABORT when a sink aborted.
    HRESULT ReadIntoNode(CNodeLoad& load, IVnNode* node, int viewIndex);
    void PutLoadResults(std::uint32_t parser, CParserCallback& callback, IVnNode* node,
                        int viewIndex);
    void CopyViews(std::uint32_t parser, IVnNode* node, CParserCallback& callback);
    void AttachRasterReferences(std::uint32_t parser, IVnNode* node, CParserCallback& callback);
};

// GetNode: finds or creates the node of a view under "Contents" and, unless it is loaded,
// reads the whole design into it through that view; then gives it its layers, pen table
// and block references. The first load also copies the design's views, creates an
// unloaded node for each further view and attaches the raster files the design references
// (raster_references.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "ascii_names.h"
#include "host_attributes.h"
#include "node_load.h"
#include "path_functions.h"
#include "platform/boundary.h"
#include "platform/codepage.h"
#include "platform/fpcontrol.h"
#include "vn_filter_dgn.h"

namespace {

// Loads one view of a design into a host node. LoadNode settles which node and view are meant and
// fills a CParserCallback with the folder, the settings and the 2-D or 3-D mode; ReadIntoNode then
// opens the data stream through that callback and runs the reader on it. The callback has to be
// complete before the read, since the drawing operations use its node, mode and owner. The view
// list is kept in the filter between loads: the first load fills it, and later ones find their
// view in it by name.
constexpr LONG kPenCount = 32;

// Masks every floating-point exception and rounds to nearest while it lives; the control
// word as it was is put back on every way out, exceptions included.
class FloatingPointScope {
public:
    // A zero mask changes nothing: the call only reports the current control word.
    FloatingPointScope() : saved_(_controlfp(0, 0)) {
        // With the exceptions masked, a floating-point division by zero gives an infinity instead
        // of a trap.
        _controlfp(_MCW_EM | _RC_NEAR, _MCW_EM | _MCW_RC);
    }
    ~FloatingPointScope() { _controlfp(saved_, _MCW_EM | _MCW_RC); }
    // A copy would restore the control word a second time, perhaps after other code had changed
    // it.
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    unsigned int saved_;
};

// The view record's name, bounded by its field.
std::string ViewName(const DgnView& view) {
    // A name that fills the whole field has no terminating null; strnlen then stops at the field's
    // size.
    return std::string(view.name, strnlen(view.name, sizeof view.name));
}

void Put(IVnNode* node, const OLECHAR* name, const CComVariant& value, LONG type) {
    node->PutAttribute(CComBSTR(name), value, type); // results are not looked at
}

// A count of what the load left out, as the node attribute `name`; nothing when it is 0.
void PutNotDrawn(IVnNode* node, const OLECHAR* name, std::uint32_t count) {
    if (count == 0) return;
    const LONG value = count > INT32_MAX ? INT32_MAX : static_cast<LONG>(count);
    Put(node, name, CComVariant(value), kBlockAttribute);
}

// QueryInterface adds the reference the caller will own. A null nodeObject is accepted: the node
// is loaded but not handed out.
HRESULT HandBack(IVnNode* node, IDispatch** nodeObject) {
    if (nodeObject == nullptr) return S_OK;
    return node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(nodeObject));
}

} // namespace

STDMETHODIMP CVnFilterDGN::GetNode(VARIANT NodeSpec, BOOL, IDispatch** NodeObject) {
    // Cleared before anything can fail, so the caller finds null after every error.
    if (NodeObject != nullptr) *NodeObject = nullptr;
    return vnplat::ComBoundary([&]() -> HRESULT { return LoadNode(NodeSpec, NodeObject); });
}

HRESULT CVnFilterDGN::LoadNode(const VARIANT& spec, IDispatch** nodeObject) {
    int kind = kNodeSpecEmpty;
    CComBSTR name;
    RETURN_IF_FAILED(ParseNodeSpec(spec, &kind, name));
    if (kind != kNodeSpecName) name = OLESTR("Default");

    bool created = false;
    bool loaded = false;
    CComPtr<IDispatch> child;
    GetOrCreateChild(contentsNode, CComVariant(name), VN_CONTAINER, &created, &loaded, child);
    CComQIPtr<IVnNode> node(child);
    if (!node) return E_FAIL;
    if (loaded) return HandBack(node, nodeObject);

    const FloatingPointScope floatingPoint;
    if (created) {
        Put(node, OLESTR("NodeID"), CComVariant(name), kBlockAttribute);
        Put(node, OLESTR("Loaded"), CComVariant(false), kSettingAttribute);
        Put(node, OLESTR("DirectionY"), CComVariant(true), kSettingAttribute);
    }
    LoadSettings settings = SettingsFor(node);
    const bool in3D = settings.mode3D;
    CNodeLoad load(*this, std::move(settings));

    const int viewIndex = kind == kNodeSpecName ? FindView(name) : 0;
    if (viewIndex < 0) return E_FAIL;

    RETURN_HR_IF(E_ABORT, ReadIntoNode(load, node, viewIndex) == E_ABORT);

    if (designDimension == 3 && !in3D)
        hostDocument->PutAttribute(CComBSTR(OLESTR("CanLoadAs3D")), CComVariant(true),
                                   kBlockAttribute);
    if (textSeen) Put(node, OLESTR("SearchAble"), CComVariant(true), kSettingAttribute);
    return HandBack(node, nodeObject);
}

// The storage name is asked for only when "Original URL" cannot be had. A URL attribute that is
// present but not a string leaves the path empty and does not fall back.
std::string CVnFilterDGN::DesignFolder() const {
    CComVariant url;
    std::string path;
    CComBSTR storageName;
    if (hostDocument &&
        SUCCEEDED(hostDocument->GetAttribute(CComBSTR(OLESTR("Original URL")), nullptr, &url))) {
        if (url.vt == VT_BSTR) path = vnplat::WideToAnsi(url.bstrVal);
    } else if (dataObject && SUCCEEDED(dataObject->get_StorageName(&storageName))) {
        path = vnplat::WideToAnsi(storageName);
    }
    return FolderOfPath(path);
}

LoadSettings CVnFilterDGN::SettingsFor(IVnNode* node) const {
    LoadSettings settings;
    // A folder too long for the field is refused, not cut into another folder's name.
    CopyPath(settings.designFolder, sizeof settings.designFolder, DesignFolder().c_str());
    settings.useMicrostationFonts = useMicrostationFonts;
    settings.fontFileName = fontFileName;
    settings.referenceFolders = referenceFolders;
    settings.mode3D = LoadsIn3D();
    settings.node = node;
    return settings;
}

// Gives the index of the first matching view, or -1. Of two views with the same name, the second
// is therefore never chosen.
int CVnFilterDGN::FindView(BSTR name) const {
    const std::string wanted = vnplat::WideToAnsi(name);
    for (int i = 0; i < viewCount && viewList; ++i)
        if (SameName(ViewName(viewList[i]), wanted)) return i;
    return -1;
}

HRESULT CVnFilterDGN::ReadIntoNode(CNodeLoad& load, IVnNode* node, int viewIndex) {
    if (!load.Open(dataStream)) return S_FALSE;
    const HRESULT read = load.Read(viewIndex == 0 ? nullptr : &viewList[viewIndex]);
    if (load.Callback().IsAborted()) return E_ABORT;
    CParserCallback& callback = load.Callback();
    const std::uint32_t parser = load.Parser();
    if (SUCCEEDED(read)) PutLoadResults(parser, callback, node, viewIndex);
    if (viewCount == 0) CopyViews(parser, node, callback);
    PutNotDrawn(node, OLESTR("NotDrawn:Rasters"), callback.Budget().RastersLeftOut());
    // Attachments the raster budget refused, and raster references past those the reader
    // keeps.
    DgnOmissions omitted{};
    DgnGetOmissions(parser, &omitted);
    const std::uint64_t attachments = std::uint64_t{callback.Budget().AttachmentsLeftOut()} +
                                      omitted.rasterReferences;
    PutNotDrawn(node, OLESTR("NotDrawn:RasterAttachments"),
                static_cast<std::uint32_t>(std::min<std::uint64_t>(attachments, 0xFFFFFFFFu)));
    callback.EndMasterBlock();
    double scale = 0;
    if (SUCCEEDED(DgnGetScale(parser, &scale)))
        Put(node, OLESTR("OriginalScaling"), CComVariant(scale), kBlockAttribute);
    return SUCCEEDED(read) ? S_OK : S_FALSE;
}

void CVnFilterDGN::PutLoadResults(std::uint32_t parser, CParserCallback& callback, IVnNode* node,
                                  int viewIndex) {
    Put(node, OLESTR("Loaded"), CComVariant(true), kBlockAttribute);
    CComPtr<IVnLayers> layers;
    if (SUCCEEDED(layers.CoCreateInstance(OLESTR("KavEngine.VnLayers")))) {
        int count = 0;
        if (FAILED(DgnGetLevelCount(parser, &count))) count = 0;
        for (int i = 0; i < count; ++i) {
            char name[DGN_LEVEL_NAME_CHARS] = {};
            int display = 0;
            std::uint32_t rgb = 0;
            if (FAILED(DgnGetLevel(parser, i, name, &display, &rgb))) continue;
            name[sizeof name - 1] = '\0';
            layers->AddLayer(i, CComBSTR(name), static_cast<LONG>(rgb),
                             static_cast<VARIANT_BOOL>(display ? 1 : 0));
        }
        Put(node, OLESTR("Layers"), CComVariant(static_cast<IDispatch*>(layers.p)),
            kBlockAttribute);
    }
    CComPtr<IVnPenTable> pens;
    if (SUCCEEDED(pens.CoCreateInstance(OLESTR("KavEngine.VnPenTable")))) {
        for (LONG i = 0; i < kPenCount; ++i)
            pens->SetPen(i, -1, -1.0, -1);
        Put(node, OLESTR("PenTable"), CComVariant(static_cast<IDispatch*>(pens.p)),
            kBlockAttribute);
    }
    Put(node, OLESTR("BlockRefs"), CComVariant(static_cast<IDispatch*>(callback.BlockRefs())),
        kBlockAttribute);
    // What the read left out at its budgets, one attribute per kind it left something of.
    DgnOmissions omitted = {};
    if (SUCCEEDED(DgnGetOmissions(parser, &omitted))) {
        PutNotDrawn(node, OLESTR("NotDrawn:SharedCellInstances"), omitted.sharedCellInstances);
        PutNotDrawn(node, OLESTR("NotDrawn:ReferenceAttachments"), omitted.referenceAttachments);
        PutNotDrawn(node, OLESTR("NotDrawn:Elements"), omitted.elements);
    }
    if (viewIndex == 0) Put(node, OLESTR("Default"), CComVariant(true), kSettingAttribute);
}

void CVnFilterDGN::CopyViews(std::uint32_t parser, IVnNode* node, CParserCallback& callback) {
    int count = 0;
    // A negative count is turned into 0 here, because the cast to size_t below would make it a
    // huge size.
    if (FAILED(DgnGetViewCount(parser, &count)) || count < 0) count = 0;
    viewList.reset(count > 0 ? new (std::nothrow) DgnView[static_cast<std::size_t>(count)]
                             : nullptr);
    // A list that cannot be allocated is not used: the next load tries again.
    viewCount = viewList ? count : 0;
    // An unreadable view keeps a blank record, so the views after it stay at the index the reader
    // knows them by.
    for (int i = 0; i < viewCount; ++i)
        if (FAILED(DgnGetView(parser, i, &viewList[i]))) viewList[i] = DgnView{};
    // View 0 is the node being loaded, so the further nodes start at 1: a design with four views
    // gets nodes here for views 1, 2 and 3.
    for (int i = 1; i < viewCount; ++i) {
        const CComBSTR viewName(ViewName(viewList[i]).c_str());
        bool created = false;
        bool loaded = false;
        CComPtr<IDispatch> child;
        GetOrCreateChild(contentsNode, CComVariant(viewName), VN_CONTAINER, &created, &loaded,
                         child);
        CComQIPtr<IVnNode> viewNode(child);
        if (!viewNode) continue;
        Put(viewNode, OLESTR("NodeID"), CComVariant(viewName), kBlockAttribute);
        Put(viewNode, OLESTR("Loaded"), CComVariant(false), kSettingAttribute);
        Put(viewNode, OLESTR("DirectionY"), CComVariant(true), kBlockAttribute);
    }
    if (loadRaster) AttachRasterReferences(parser, node, callback);
    // The total includes view 0, and also a view whose node could not be made above.
    contentsNode->PutAttribute(CComBSTR(OLESTR("TotalNodes")), CComVariant(viewCount),
                               kBlockAttribute);
}

// Loading a design as a host does: a host document, the import filter created by the ProgID
// the host's filter list names, with its settings, an event sink on its connection point, a data
// object bound to the file on disk (the filter streams it), OpenDocument, then GetNode for the
// default view and, when another view is asked for, for that view's node.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "event_sink.h"
#include "failure.h"
#include "host/filter_interfaces.h"
#include "platform/atl/atlbase.h"

namespace dgnhost {

struct LoadOptions {
    std::u16string filter; // the import filter's ProgID, from the host's filter list
    std::string view;      // a view's name or its index among the document's nodes; empty: default
    bool load3D = false;   // "Load3DModel" TRUE
    bool force2D = false;  // "Load3DModel" FALSE
    std::vector<std::pair<std::string, std::string>> settings; // --set NAME=VALUE, in order
    std::vector<std::string> referenceFolders;                 // Linux paths
    bool progress = true;
};

struct ViewNode {
    std::string name; // its "NodeID"
};

class LoadedDesign {
public:
    LoadedDesign() = default;
    ~LoadedDesign();
    LoadedDesign(const LoadedDesign&) = delete;
    LoadedDesign& operator=(const LoadedDesign&) = delete;

    // False with the reason when the file cannot be loaded.
    bool Load(const std::string& path, const LoadOptions& options, Failure* failure);

    IVnDocument* Document() const { return document_; }
    IDispatch* Node() const { return node_; } // the node drawn
    std::string NodeName() const { return nodeName_; }
    // The document's nodes in order: the default view first, then the further views.
    std::vector<ViewNode> Views() const;
    const std::vector<ReferenceOffer>& References() const;
    // The Progress events of the load.
    ProgressReports Progress() const;
    bool LoadedIn3D() const;
    bool DesignIs3D() const; // also when loaded in 2-D mode

private:
    bool Bind(const std::string& path, Failure* failure);
    bool ApplySettings(const LoadOptions& options, Failure* failure);
    bool Advise();
    bool LoadNode(const CComVariant& spec, Failure* failure);
    bool LoadView(const std::string& view, Failure* failure);
    CComPtr<IDispatch> Contents() const;

    std::string path_;
    bool progress_ = true;
    CComPtr<IVnDocument> document_;
    CComPtr<IVnDataObject> data_;
    CComPtr<IVnFilter> filter_;
    CComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    CComPtr<EventSink> sink_;
    CComPtr<IDispatch> node_;
    std::string nodeName_;
};

// The absolute path of a Linux file as the module sees paths (backslashes).
std::u16string WindowsPath(const std::string& path);

} // namespace dgnhost

/*
 * Loads one design file through the import filter and keeps the resulting COM objects alive for
 * the queries made afterwards. Load drives a fixed sequence: bind the file, create the document,
 * create the filter, apply settings, connect the event sink, open, then fetch the default node and
 * perhaps another view's. A step that fails fills the caller's Failure and ends the sequence,
 * leaving the objects made so far to the destructor. The sink collects references and progress
 * during the load, and the document supplies the list of views and the 2-D or 3-D state.
 */
#include "load.h"

#include "omissions.h"
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "design_survey.h"
#include "host/engine.h"
#include "interrupt.h"
#include "node_blocks.h"
#include "omissions.h"
#include "platform/codepage.h"
#include "progress_bar.h"
#include "text_helpers.h"

namespace dgnhost {
namespace {

namespace fs = std::filesystem;

// Whether the file's first bytes are plainly text: UTF-8 without control characters but
// tabs, line and page ends (a PNG, say, starts with four printable bytes, and is none).
bool PlainText(const std::string& path) {
    // A sample of at most 512 bytes decides. A zero byte counts as a control character, so typical
    // binary data fails early, and an empty file gives false because nothing was read.
    unsigned char head[512];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    std::size_t follow = 0; // continuation bytes a UTF-8 sequence still needs
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = head[i];
        // Inside a sequence, the next byte must have the form 10xxxxxx. For example, E2 82 AC sets
        // follow to 2 and the two bytes after it bring it back to 0, while E2 41 is refused at the
        // 41. Bytes C0, C1, F5 and above, or a continuation byte with no lead, fall through to the
        // refusal below.
        if (follow > 0) {
            if ((c & 0xC0) != 0x80) return false;
            --follow;
        } else if (c >= 0xC2 && c <= 0xF4) {
            follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        } else if (c >= 0x80 || c == 0x7F ||
                   (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')) {
            return false;
        }
    }
    return n > 0; // a sequence cut at the end of the sample still counts
}

// Why OpenDocument refused the file, from the file's first bytes.
std::string NotADesign(const std::string& path) {
    DesignSurvey survey;
    if (!SurveyDesign(path, &survey)) return "cannot be read";
    switch (survey.kind) {
    case FileKind::kEmpty:
        return "empty file, not a design file";
    case FileKind::kLaterDesign:
        return "a design in the later (V8) format; only V7 designs are read";
    case FileKind::kText:
        // The survey's text verdict is checked again on the bytes, so that a binary file which
        // merely begins with printable characters is not called text.
        return PlainText(path) ? "a text file, not a design file" : "not a design file";
    default:
        return "not a V7 design file";
    }
}

// Every attribute name of a settings set, UTF-8.
std::vector<std::string> SettingNames(IUnknown* set) {
    std::vector<std::string> names;
    for (const std::u16string& n : vnhost::AttributeNames(set))
        names.push_back(vnplat::WideToUtf8(n.c_str(), n.size()));
    return names;
}

} // namespace

// Purely lexical apart from the current folder: links are not resolved and the file need not
// exist, which lets callers pass an output path too. For example, /home/a/../b.dgn becomes
// \home\b.dgn. If no absolute path can be formed, the path is used as given.
std::u16string WindowsPath(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    std::string text = absolute.lexically_normal().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return vnplat::Utf8ToWide(text);
}

LoadedDesign::~LoadedDesign() {
    // A cookie of 0 means no connection was made. The connection is ended first, while the
    // connection point is still held; the document is closed last, after the node, filter and data
    // object have been let go.
    if (point_ && cookie_ != 0) point_->Unadvise(cookie_);
    node_.Release();
    point_.Release();
    filter_.Release();
    data_.Release();
    if (document_) document_->Close();
}

bool LoadedDesign::Bind(const std::string& path, Failure* failure) {
    struct stat st = {};
    // The result is kept for wording the failure later. A missing file is still offered to the
    // data object, and its mode bits mean nothing, so existence is tested before the mode here and
    // below.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Only files are offered to the filter: a pipe or a device could block the read.
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        *failure = Failure::Because("not a regular file");
        return false;
    }
    HRESULT hr = data_.CoCreateInstance(u"KavEngine.VnDataObject");
    if (FAILED(hr)) {
        *failure = Failure::Because("the host's data object cannot be created", hr);
        return false;
    }
    hr = data_->BindToStorage(CComBSTR(WindowsPath(path).c_str()), VARIANT_FALSE);
    if (SUCCEEDED(hr)) return true;
    if (!exists)
        *failure = Failure::Because("no such file", hr);
    else if (S_ISDIR(st.st_mode))
        *failure = Failure::Because("is a folder, not a design file", hr);
    else if (hr == STG_E_ACCESSDENIED)
        *failure = Failure::Because("cannot be read: permission denied", hr);
    else
        *failure = Failure::Because("cannot be opened", hr);
    return false;
}

bool LoadedDesign::ApplySettings(const LoadOptions& options, Failure* failure) {
    // With nothing asked for, the filter keeps the settings it was created with.
    if (options.settings.empty() && options.referenceFolders.empty()) return true;
    CComQIPtr<IVnSetup> setup(filter_);
    CComPtr<IUnknown> settings;
    HRESULT hr = setup ? setup->GetSettings(&settings) : E_NOINTERFACE;
    CComQIPtr<IVnAttribute> set(settings);
    if (FAILED(hr) || !set) {
        *failure =
            Failure::Because("the filter's settings cannot be read", FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    const std::vector<std::string> names = SettingNames(set);
    std::vector<std::pair<std::string, std::string>> wanted = options.settings;
    // Folders are added to the last ReferenceFolders value given as a setting, separated by
    // semicolons. A setting of C:\a with the folder /b gives C:\a;\b. The combined entry goes at
    // the end of the list, so it is applied after the plain setting and replaces it.
    if (!options.referenceFolders.empty()) {
        std::string folders;
        for (const auto& [name, value] : wanted)
            if (SameIgnoringCase(name, "ReferenceFolders")) folders = value;
        for (const std::string& dir : options.referenceFolders)
            folders += (folders.empty() ? "" : ";") + vnplat::WideToUtf8(WindowsPath(dir).c_str());
        wanted.emplace_back("ReferenceFolders", folders);
    }
    for (const auto& setting : wanted) {
        const std::string& name = setting.first;
        const std::string& text = setting.second;
        const auto key = std::find_if(names.begin(), names.end(), [&name](const std::string& n) {
            return SameIgnoringCase(n, name);
        });
        // An unknown name is the user's mistake, not the file's: the usage flag makes the program
        // exit with its wrong-use status, and the message lists the valid names.
        if (key == names.end()) {
            *failure = Failure::Because("no setting \"" + name + "\"; settings: " + Joined(names));
            failure->usage = true;
            return false;
        }
        // Names match in any case, but the filter is given its own spelling.
        const CComBSTR keyName(vnplat::Utf8ToWide(*key).c_str());
        CComVariant current;
        // The present value's type decides how the text is converted. If it cannot be read, the
        // variant stays empty and the setting is passed as text.
        set->GetAttribute(keyName, nullptr, &current);
        CComVariant value;
        if (current.vt == VT_BOOL) {
            bool on = false;
            if (!ParseBool(text, &on)) {
                *failure =
                    Failure::Because("setting \"" + *key + "\" takes 1 or 0, not \"" + text + "\"");
                failure->usage = true;
                return false;
            }
            value = CComVariant(on);
        } else {
            value = CComVariant(vnplat::Utf8ToWide(text).c_str());
        }
        hr = set->PutAttribute(keyName, value, 0);
        if (FAILED(hr)) {
            *failure = Failure::Because("setting \"" + *key + "\" cannot be set", hr);
            return false;
        }
    }
    // The edited set is handed back once, after the whole list has been accepted; an earlier error
    // returns before this call.
    hr = setup->PutSettings(set);
    if (FAILED(hr)) {
        *failure = Failure::Because("the filter refused the settings", hr);
        return false;
    }
    return true;
}

// Needs filter_ and sink_ to be set already. The point and cookie are stored in members because
// the destructor needs both to disconnect.
bool LoadedDesign::Advise() {
    CComQIPtr<IConnectionPointContainer> container(filter_);
    if (!container || FAILED(container->FindConnectionPoint(IID__IVnFilterEvents, &point_)))
        return false;
    return SUCCEEDED(point_->Advise(static_cast<_IVnFilterEvents*>(sink_.p), &cookie_));
}

// Gives an empty pointer when there is no document or it has no such child; Views then returns an
// empty list.
CComPtr<IDispatch> LoadedDesign::Contents() const {
    CComPtr<IDispatch> contents;
    if (document_) document_->GetChild(CComVariant(u"Contents"), nullptr, nullptr, &contents);
    return contents;
}

bool LoadedDesign::LoadNode(const CComVariant& spec, Failure* failure) {
    ProgressBar bar(progress_, fs::path(path_).filename().string());
    // The sink borrows a pointer to a bar that lives in this call, so it must be cleared before
    // the function returns on any path.
    sink_->SetProgressBar(&bar);
    // The earlier node is released before its pointer is reused as an output argument. If a
    // further view then fails to load, the default node is not restored.
    node_.Release();
    const HRESULT hr = filter_->GetNode(spec, TRUE, &node_);
    sink_->SetProgressBar(nullptr);
    bar.Clear();
    // An interrupt counts as a stop even if the filter finished with success, and it takes
    // precedence over the other failure reasons.
    if (hr == E_ABORT || Interrupted()) {
        *failure = Failure::Stopped();
        return false;
    }
    const std::string name = spec.vt == VT_BSTR ? vnplat::WideToUtf8(spec.bstrVal) : "Default";
    if (FAILED(hr) || !node_) {
        *failure = spec.vt == VT_BSTR
                       ? Failure::Because("no view \"" + name + "\"", hr)
                       : Failure::Because("the load failed", FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    // Success from GetNode is not enough: the node itself must also report that the design was
    // loaded.
    if (!BoolAttribute(node_, u"Loaded", false)) {
        *failure = Failure::Because("the design could not be read");
        return false;
    }
    nodeName_ = TextAttribute(node_, u"NodeID");
    if (nodeName_.empty()) nodeName_ = name;
    return true;
}

bool LoadedDesign::LoadView(const std::string& view, Failure* failure) {
    // A view by its index among the document's nodes, or by its name in any case; a name
    // that no node carries goes to the filter as it is, which answers for it.
    const std::vector<ViewNode> views = Views();
    std::string name = view;
    // A text made up of digits is taken as an index, never as a name.
    const bool isIndex = !view.empty() && std::all_of(view.begin(), view.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    if (isIndex) {
        const unsigned long index = std::strtoul(view.c_str(), nullptr, 10);
        // With three views, 2 is accepted and 3 is refused. More than six digits are refused
        // whatever their value, so a number too large for strtoul cannot pass.
        if (view.size() > 6 || index >= views.size()) {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < views.size(); ++i)
                names.push_back(std::to_string(i) + " " + views[i].name);
            // A view the design lacks, by index as by name: the file's problem.
            *failure = Failure::Because("no view " + view + "; views: " + Joined(names));
            return false;
        }
        name = views[index].name;
    } else {
        for (const ViewNode& v : views)
            if (SameIgnoringCase(v.name, view)) name = v.name;
    }
    // Relies on the default node having been loaded first, which set nodeName_.
    if (name == nodeName_) return true; // the default view, loaded already
    return LoadNode(CComVariant(vnplat::Utf8ToWide(name).c_str()), failure);
}

bool LoadedDesign::Load(const std::string& path, const LoadOptions& options, Failure* failure) {
    path_ = path;
    progress_ = options.progress;
    if (!Bind(path, failure)) return false;

    HRESULT hr = document_.CoCreateInstance(u"KavEngine.VnDocument");
    if (FAILED(hr)) {
        *failure = Failure::Because("the host's document cannot be created", hr);
        return false;
    }
    document_->PutAttribute(CComBSTR(u"Original URL"), CComVariant(WindowsPath(path).c_str()), 0);
    // With neither flag the attribute is left unset. With force2D alone it is written as FALSE; if
    // both are set, load3D wins.
    if (options.load3D || options.force2D)
        document_->PutAttribute(CComBSTR(u"Load3DModel"), CComVariant(options.load3D), 0);

    hr = filter_.CoCreateInstance(options.filter.c_str());
    if (FAILED(hr)) {
        *failure = Failure::Because("the import filter cannot be created", hr);
        return false;
    }
    // Settings and the event connection must be in place before OpenDocument, so that they cover
    // the opening and the load that follows.
    if (!ApplySettings(options, failure)) return false;
    // Attach takes over the reference from Create without adding another.
    sink_.Attach(EventSink::Create());
    if (!sink_ || !Advise()) {
        *failure = Failure::Because("the filter's events cannot be received", E_FAIL);
        return false;
    }

    hr = filter_->OpenDocument(data_, document_, nullptr);
    if (FAILED(hr)) {
        *failure = Failure::Because(NotADesign(path), hr);
        return false;
    }
    // An empty variant asks for the default view. This comes before LoadView, which compares
    // against the name recorded here.
    if (!LoadNode(CComVariant(), failure)) return false;
    if (!options.view.empty() && !LoadView(options.view, failure)) return false;
    if (Interrupted()) {
        *failure = Failure::Stopped();
        return false;
    }
    WarnOfOmissions(stderr, path, node_);
    return true;
}

std::vector<ViewNode> LoadedDesign::Views() const {
    std::vector<ViewNode> views;
    const CComPtr<IDispatch> contents = Contents();
    if (!contents) return views;
    for (const vnhost::ChildInfo& child : vnhost::Children(contents)) {
        // Children that are not nodes are skipped, so an index counts nodes alone and agrees with
        // the numbering LoadView uses.
        if (!CComQIPtr<IVnNode>(child.child)) continue;
        views.push_back({TextAttribute(child.child, u"NodeID")});
    }
    return views;
}

const std::vector<ReferenceOffer>& LoadedDesign::References() const {
    // A static empty list gives the returned reference something lasting to refer to before a sink
    // exists.
    static const std::vector<ReferenceOffer> none;
    return sink_ ? sink_->References() : none;
}

ProgressReports LoadedDesign::Progress() const {
    return sink_ ? sink_->Reports() : ProgressReports();
}

bool LoadedDesign::LoadedIn3D() const {
    CComVariant type;
    return document_ && vnhost::Attribute(document_, u"DocType", &type) && type.vt == VT_I4 &&
           type.lVal == 4;
}

bool LoadedDesign::DesignIs3D() const {
    return LoadedIn3D() || (document_ && BoolAttribute(document_, u"CanLoadAs3D", false));
}

} // namespace dgnhost

// winhost: the host side of the Windows check. It loads one design as a host does on the
// module's own platform: the host engine's classes registered with CoRegisterClassObject,
// the import filter created by its ProgID, the design opened through
// SHCreateStreamOnFileEx as the data object's stream, OpenDocument, then GetNode for the
// default view; it prints the document tree the host received. The module must be
// registered (regsvr32). Built on the stand-in too, where --module registers the module in
// the stand-in's registry first, so that the two printouts can be compared.
//
//   winhost [--module MODULE] DESIGN
//
// A design that cannot be loaded gives one line and exit status 1; a wrong command line
// the usage and exit status 2.
#include <cstdio>
#include <string>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "platform/objidl.h"
#include "platform/win32.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage() {
    std::fputs("usage: winhost [--module MODULE] DESIGN\n", stderr);
    return kUsage;
}

int Failed(const char* what, HRESULT hr) {
    std::fprintf(stderr, "winhost: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
    return kFailed;
}

// The command line as UTF-16: the system's on Windows, UTF-8 arguments elsewhere.
std::vector<vnplat::OleString> Arguments(int argc, char** argv) {
    std::vector<vnplat::OleString> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.emplace_back(list[i]);
        LocalFree(list);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.push_back(vnplat::Utf8ToWide(argv[i]));
#endif
    return args;
}

class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT Result() const { return hr_; }

private:
    HRESULT hr_;
};

// The host engine's classes, registered for the program's life.
class HostClasses {
public:
    HostClasses() : hr_(vnhost::Install()) {}
    ~HostClasses() { vnhost::Uninstall(); }
    HostClasses(const HostClasses&) = delete;
    HostClasses& operator=(const HostClasses&) = delete;
    HRESULT Result() const { return hr_; }

private:
    HRESULT hr_;
};

int Load(const vnplat::OleString& design) {
    CComPtr<IVnFilter> filter;
    HRESULT hr =
        filter.CoCreateInstance(OLESTR("VnFilter_DGN.VnFilterDGN"), nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr)) return Failed("the filter VnFilter_DGN.VnFilterDGN cannot be created", hr);
    CComPtr<IStream> stream;
    hr = SHCreateStreamOnFileEx(design.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream);
    if (FAILED(hr)) return Failed("the design cannot be opened", hr);
    CComPtr<IVnDataObject> data;
    CComPtr<IVnDocument> document;
    CComPtr<IVnFilters> filters;
    if (FAILED(hr = vnhost::CreateDataObjectOnStream(stream, design.c_str(), &data)) ||
        FAILED(hr = vnhost::CreateDocument(&document)) ||
        FAILED(hr = vnhost::CreateFilterList(&filters)))
        return Failed("the host's objects cannot be made", hr);
    hr = filter->OpenDocument(data, document, filters);
    if (FAILED(hr)) return Failed("OpenDocument refused the design", hr);
    CComVariant defaultView;
    CComPtr<IDispatch> node;
    hr = filter->GetNode(defaultView, TRUE, &node);
    if (FAILED(hr)) return Failed("GetNode failed", hr);
    std::fputs(vnhost::PrintTree(document).c_str(), stdout);
    document->Close();
    return std::fflush(stdout) == 0 ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // the same bytes as the other build's printout
#endif
    const std::vector<vnplat::OleString> args = Arguments(argc, argv);
    vnplat::OleString module, design;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == OLESTR("--module") && i + 1 < args.size())
            module = args[++i];
        else if (design.empty() && !args[i].empty() && args[i][0] != OLESTR('-'))
            design = args[i];
        else
            return Usage();
    }
    if (design.empty()) return Usage();

    const Apartment apartment;
    if (FAILED(apartment.Result())) return Failed("COM cannot be started", apartment.Result());
#ifndef _WIN32
    if (!module.empty()) {
        const HRESULT hr = vnplat::RegisterServerModule(module.c_str());
        if (FAILED(hr)) return Failed("the module cannot be registered", hr);
    }
#else
    if (!module.empty()) return Usage(); // regsvr32 registers the module on the platform
#endif
    const HostClasses host;
    if (FAILED(host.Result()))
        return Failed("the host's classes cannot be registered", host.Result());
    return Load(design);
}

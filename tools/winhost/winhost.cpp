// winhost: the host side of the Windows check (scripts/windows.sh). It loads one design as
// a host does on the module's own platform: the host engine's classes registered with
// CoRegisterClassObject, the import filter created by its ProgID, the design opened through
// SHCreateStreamOnFileEx as the data object's stream, OpenDocument, then GetNode for the
// default view; it prints the document tree the host received, as `dgnhost tree
// --primitives` prints it on the stand-in (the same objects made in the same order, the
// same attributes put). The module must be registered (regsvr32).
//
//   winhost DESIGN
//
// A design that cannot be loaded gives one line and exit status 1; a wrong command line
// the usage and exit status 2.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "platform/objidl.h"
#include "platform/win32.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage() {
    std::fputs("usage: winhost DESIGN\n", stderr);
    return kUsage;
}

int Failed(const char* what, HRESULT hr) {
    std::fprintf(stderr, "winhost: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
    return kFailed;
}

// The arguments after the program's name, as the system has them in UTF-16.
std::vector<vnplat::OleString> Arguments() {
    std::vector<vnplat::OleString> args;
    int count = 0;
    if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.emplace_back(list[i]);
        LocalFree(list);
    }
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
    if (FAILED(hr = vnhost::CreateDataObjectOnStream(stream, design.c_str(), &data)) ||
        FAILED(hr = vnhost::CreateDocument(&document)))
        return Failed("the host's objects cannot be made", hr);
    document->PutAttribute(CComBSTR(OLESTR("Original URL")), CComVariant(design.c_str()), 0);
    hr = filter->OpenDocument(data, document, nullptr);
    if (FAILED(hr)) return Failed("OpenDocument refused the design", hr);
    CComVariant defaultView;
    CComPtr<IDispatch> node;
    hr = filter->GetNode(defaultView, TRUE, &node);
    if (FAILED(hr)) return Failed("GetNode failed", hr);
    std::fputs(vnhost::PrintTree(document, true).c_str(), stdout);
    document->Close();
    return std::fflush(stdout) == 0 ? 0 : kFailed;
}

} // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY); // the same bytes as the stand-in's printout
    const std::vector<vnplat::OleString> args = Arguments();
    if (args.size() != 1 || args[0].empty() || args[0][0] == OLESTR('-')) return Usage();

    const Apartment apartment;
    if (FAILED(apartment.Result())) return Failed("COM cannot be started", apartment.Result());
    const HostClasses host;
    if (FAILED(host.Result()))
        return Failed("the host's classes cannot be registered", host.Result());
    return Load(args[0]);
}

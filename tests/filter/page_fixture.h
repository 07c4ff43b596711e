// Tests of a setup page in the headless dialog model: a property sheet's frame window, the
// recording page site, and an IVnSetup object whose answers a test chooses, for pages whose
// filter misbehaves.
#pragma once

#include <string>
#include <vector>

#include "host/filter_interfaces.h"
#include "platform/atl/atlctl.h"
#include "platform/codepage.h"
#include "recording_page_site.h"

// The frame dialog a property sheet shows its pages in.
class SheetFrame {
public:
    static constexpr UINT kTemplate = 900;
    SheetFrame() {
        vnplat::AddDialogResource(VnThisModule(), kTemplate, {400, 300, "MS Sans Serif", 8, 0, {}});
        hwnd = CreateDialogParamW(
            VnThisModule(), MAKEINTRESOURCEW(kTemplate), nullptr,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    }
    ~SheetFrame() { DestroyWindow(hwnd); }
    SheetFrame(const SheetFrame&) = delete;
    SheetFrame& operator=(const SheetFrame&) = delete;
    // The page dialog shown in the frame; null when there is none.
    HWND Page() const { return GetWindow(hwnd, GW_CHILD); }
    HWND hwnd;
};

// An IVnSetup whose ClassID, settings and PutSettings result a test sets. GetSettings
// hands out a new host attribute set with the attributes of `settings`.
class ScriptedSetup : public CComObjectRootEx<CComSingleThreadModel>, public IVnSetup {
public:
    BEGIN_COM_MAP(ScriptedSetup)
    COM_INTERFACE_ENTRY(IVnSetup)
    END_COM_MAP()

    STDMETHOD(GetSettings)(IUnknown** Settings) override {
        *Settings = nullptr;
        if (FAILED(getResult)) return getResult;
        CComPtr<IVnAttribute> set;
        HRESULT hr = set.CoCreateInstance(OLESTR("KavEngine.VnAttribute"));
        for (auto& [name, value] : settings)
            if (SUCCEEDED(hr)) hr = set->PutAttribute(CComBSTR(name.c_str()), value, 0);
        return SUCCEEDED(hr) ? set->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Settings))
                             : hr;
    }
    STDMETHOD(PutSettings)(IUnknown* Settings) override {
        ++puts;
        put = CComQIPtr<IVnAttribute>(Settings);
        return putResult;
    }
    STDMETHOD(get_ClassID)(BSTR* ClassId) override {
        *ClassId = SysAllocString(classId.c_str());
        return S_OK;
    }

    std::u16string classId;
    std::vector<std::pair<std::u16string, CComVariant>> settings;
    HRESULT getResult = S_OK;
    HRESULT putResult = S_OK;
    int puts = 0;
    CComPtr<IVnAttribute> put; // the last set given to PutSettings
};

// The identifier's text as IVnSetup::ClassID gives it: lower case, no braces.
inline std::u16string ClassIdText(REFCLSID clsid) {
    RPC_CSTR text = nullptr;
    UuidToStringA(&clsid, &text);
    const std::u16string out = vnplat::AnsiToWide(reinterpret_cast<const char*>(text));
    RpcStringFreeA(&text);
    return out;
}

inline std::string ControlText(HWND dialog, int id) {
    char text[512];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The settings base of a filter: its settings table, exchanged with the host as an
// attribute set ("KavEngine.VnAttribute") through IVnSetup, and the one property page that
// edits them, named through ISpecifyPropertyPages.
//
// The table maps each key (8-bit text, compared byte by byte, walked in key order) to the
// setting's type and the address of the member that holds it in the filter object. The
// filter enters its settings in RegisterSettings, which the base calls the first time
// GetSettings or PutSettings finds the table empty.
#pragma once

#include <map>
#include <string>

#include "host/filter_interfaces.h"
#include "platform/atl/atlcom.h"

// The type of a setting and the value class it travels as: BOOL (VT_BOOL), LONG (VT_I4) or
// a string (VT_BSTR). The page shows the first five as controls.
enum SETUP_TYPE : ULONG {
    SETUP_CHECKBOX = 0,  // BOOL
    SETUP_INTEDIT = 1,   // LONG
    SETUP_TEXTEDIT = 2,  // string
    SETUP_COMBOBOX = 3,  // LONG, the selection index
    SETUP_TEXTEDIT2 = 4, // string
    SETUP_BOOL = 5,      // BOOL
    SETUP_LONG = 6,      // LONG
    SETUP_STRING = 7,    // string
};

struct CSetupEntry {
    ULONG Type;   // a SETUP_TYPE
    void* Member; // BOOL*, LONG* or BSTR* (the member owns its string)
};
using CSetupTable = std::map<std::string, CSetupEntry>;

namespace vnfilter {
// A new attribute set with one attribute per setting, put with type 0. E_FAIL when an
// entry has an unknown type or a put fails; the set is then not handed out.
HRESULT SettingsToAttributeSet(const CSetupTable& table, IUnknown** settings);
// Takes every attribute of the set that names a setting and has a value of its class;
// E_FAIL when a name or value was refused (the accepted ones stay), S_FALSE when the set
// held fewer attributes than there are settings, else S_OK.
HRESULT SettingsFromAttributeSet(const CSetupTable& table, IUnknown* settings);
// The identifier as 36 lower-case hexadecimal characters in groups, without braces.
HRESULT ClassIdText(REFCLSID clsid, BSTR* text);
} // namespace vnfilter

template <class T, const CLSID* pclsid, const CLSID* pclsidPage>
class IVnSetupImpl : public ISpecifyPropertyPagesImpl<T>, public IVnSetup {
public:
    BEGIN_PROP_MAP(T)
    PROP_PAGE(*pclsidPage)
    END_PROP_MAP()

    STDMETHOD(GetSettings)(IUnknown** Settings) override {
        return vnplat::ComBoundary([&]() -> HRESULT {
            if (Settings == nullptr) return E_POINTER;
            *Settings = nullptr;
            EnsureSettings();
            return vnfilter::SettingsToAttributeSet(m_settings, Settings);
        });
    }
    STDMETHOD(PutSettings)(IUnknown* Settings) override {
        return vnplat::ComBoundary([&]() -> HRESULT {
            EnsureSettings();
            if (Settings == nullptr) return S_FALSE;
            return vnfilter::SettingsFromAttributeSet(m_settings, Settings);
        });
    }
    STDMETHOD(get_ClassID)(BSTR* ClassId) override {
        return vnplat::ComBoundary([&]() -> HRESULT {
            if (ClassId == nullptr) return S_OK;
            return vnfilter::ClassIdText(*pclsid, ClassId);
        });
    }

protected:
    virtual ~IVnSetupImpl() = default;
    // Enters the filter's settings through RegisterSetting.
    virtual void RegisterSettings() = 0;
    void RegisterSetting(const char* key, SETUP_TYPE type, void* member) {
        m_settings[key] = CSetupEntry{type, member};
    }

    CSetupTable m_settings;

private:
    void EnsureSettings() {
        if (m_settings.empty()) RegisterSettings();
    }
};

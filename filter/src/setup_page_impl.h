// The page base of a filter's setup property page: a dialog whose controls show the
// filter's settings. The page finds its filter among the objects the property sheet gives
// it (the one whose IVnSetup::ClassID is the text of the filter's class identifier), loads
// the settings into the controls when its dialog starts and writes them back through
// IVnSetup::PutSettings when the sheet applies a dirty page.
//
// The page class T derives from CVnSetupImpl<T, &CLSID_Filter>, names its dialog as IDD,
// enters its controls in RegisterControls (the base calls it while its table is empty),
// chains its message map to the base's and calls ExchangeSettings(FALSE) when its dialog
// starts (WM_INITDIALOG), after ResetLoad. Its FinalRelease calls CloseDialog.
#pragma once

#include <map>
#include <string>

#include "host/filter_interfaces.h"
#include "platform/atl/atlctl.h"
#include "platform/boundary.h"
#include "setup_impl.h"
#include "setup_support.h"

// One setting shown on the page: its SETUP_TYPE and the control that shows it.
struct CSetupControlEntry {
    ULONG Type;
    ULONG ControlId;
};
using CSetupControlTable = std::map<std::string, CSetupControlEntry>;

namespace vnfilter {
// The setting of each entry, walked in key order, into its control. FALSE at the first
// missing attribute, value of another type, refused control call or type without a
// control; the controls after it keep what they showed.
BOOL SettingsToControls(HWND dialog, const CSetupControlTable& controls, IVnAttribute* set);
// A new attribute set ("KavEngine.VnAttribute") with one attribute per entry, type 0. A
// field that holds no valid value is refused with a message box owned by the dialog and
// the answer FALSE; so is every other failure, without a message.
BOOL ControlsToSettings(HWND dialog, const CSetupControlTable& controls, IVnAttribute** set);
// The first object that answers IVnSetup with the identifier's text as its ClassID.
BOOL FindSetupObject(REFCLSID clsid, IUnknown* const* objects, ULONG count, IVnSetup** setup);
} // namespace vnfilter

template <class T, const CLSID* pclsid>
class CVnSetupImpl : public IPropertyPageImpl<T>, public CDialogImpl<T>, public CSetupSupport {
public:
    BEGIN_MSG_MAP(CVnSetupImpl)
    CHAIN_MSG_MAP(IPropertyPageImpl<T>)
    MESSAGE_HANDLER(WM_DESTROY, OnDialogDestroy)
    END_MSG_MAP()

    // Creates the dialog (which loads the settings as it starts); E_FAIL when the page's
    // objects hold no filter of its class.
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) override {
        return vnplat::ComBoundary([&]() -> HRESULT {
            const HRESULT hr = IPropertyPageImpl<T>::Activate(hWndParent, pRect, bModal);
            if (FAILED(hr)) return hr;
            return ExchangeSettings(FALSE) ? hr : E_FAIL;
        });
    }
    STDMETHOD(Apply)() override {
        return vnplat::ComBoundary(
            [&]() -> HRESULT { return ExchangeSettings(TRUE) ? S_OK : E_FAIL; });
    }

    // Load (save FALSE): the filter's settings into the controls, once per dialog; the
    // page is clean afterwards even when the load stopped early. Save: a dirty page's
    // controls to the filter; the page is clean once the filter took them.
    BOOL ExchangeSettings(BOOL save) {
        if (m_controls.empty()) RegisterControls();
        if (!m_setup && !FindSetupObject()) return FALSE;
        if (!save) {
            if (m_loaded) return TRUE;
            BOOL result = FALSE;
            CComPtr<IUnknown> settings;
            if (SUCCEEDED(m_setup->GetSettings(&settings))) {
                CComQIPtr<IVnAttribute> set(settings);
                if (set) result = SettingsToDialog(set);
            }
            this->SetDirty(FALSE);
            m_loaded = 1;
            return result;
        }
        if (!this->m_bDirty) return TRUE;
        CComPtr<IVnAttribute> set;
        if (!DialogToSettings(&set)) return FALSE;
        LONG count = 0;
        if (FAILED(set->get_AttributeCount(&count))) count = 0;
        if (count > 0) {
            CComPtr<IUnknown> unknown;
            if (FAILED(set->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
                FAILED(m_setup->PutSettings(unknown)))
                return FALSE;
        }
        this->SetDirty(FALSE);
        return TRUE;
    }
    BOOL FindSetupObject() {
        return vnfilter::FindSetupObject(*pclsid, this->m_ppUnk, this->m_nObjects, &m_setup);
    }
    BOOL SettingsToDialog(IVnAttribute* set) {
        return vnfilter::SettingsToControls(this->m_hWnd, m_controls, set);
    }
    BOOL DialogToSettings(IVnAttribute** set) {
        return vnfilter::ControlsToSettings(this->m_hWnd, m_controls, set);
    }

protected:
    CVnSetupImpl() = default;
    ~CVnSetupImpl() override = default;

    // Enters the page's controls through RegisterControl.
    virtual void RegisterControls() = 0;
    void RegisterControl(const char* key, SETUP_TYPE type, UINT controlId) {
        m_controls[key] = CSetupControlEntry{type, controlId};
    }
    // A new dialog shows the filter's settings as they are then, not as an earlier dialog
    // of this page loaded them.
    void ResetLoad() { m_loaded = 0; }
    // A page released with its dialog still open takes the dialog with it (the dialog's
    // messages would otherwise reach a page that is gone).
    void CloseDialog() {
        if (this->m_hWnd) this->DestroyWindow();
    }

    CSetupControlTable m_controls;
    BYTE m_loaded = 0;
    CComPtr<IVnSetup> m_setup;

private:
    // The edits of a dialog go with it: a page without a dialog has nothing to apply.
    LRESULT OnDialogDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        this->SetDirty(FALSE);
        bHandled = FALSE;
        return 0;
    }
};

// ATL-style property pages: IPropertyPageImpl over a CDialogImpl page.
#pragma once

#include <cstring>

#include "platform/atl/atlwin.h"
#include "platform/win32.h"

// T derives from IPropertyPageImpl<T> and CDialogImpl<T>, sets m_dwTitleID,
// m_dwHelpFileID and m_dwDocStringID (string resources) in its constructor and overrides
// Apply (and Activate when it needs to).
template <class T> class IPropertyPageImpl : public IPropertyPage {
public:
    IPropertyPageImpl() = default;
    // The site pointer and the object array hold references that the destructor releases; a copy
    // would release them a second time.
    IPropertyPageImpl(const IPropertyPageImpl&) = delete;
    IPropertyPageImpl& operator=(const IPropertyPageImpl&) = delete;
    virtual ~IPropertyPageImpl() {
        if (m_pPageSite) m_pPageSite->Release();
        ReleaseObjects();
    }

    HRESULT SetPageSite(IPropertyPageSite* pPageSite) override {
        if (!pPageSite) {
            if (m_pPageSite) m_pPageSite->Release();
            m_pPageSite = nullptr;
            return S_OK;
        }
        // A page keeps one site at a time: the old one must be cleared with null before another is
        // accepted.
        if (m_pPageSite) return E_UNEXPECTED;
        m_pPageSite = pPageSite;
        m_pPageSite->AddRef();
        return S_OK;
    }
    HRESULT Activate(HWND hWndParent, LPCRECT pRect, BOOL) override {
        T* pT = static_cast<T*>(this);
        // Create comes from CDialogImpl, whose dialog procedure fills m_hWnd, so the window can be
        // moved right afterwards.
        if (!pT->Create(hWndParent)) return E_OUTOFMEMORY;
        if (pRect) pT->MoveWindow(pRect);
        return S_OK;
    }
    HRESULT Deactivate() override {
        T* pT = static_cast<T*>(this);
        // m_hWnd is null before Activate and after the window is gone, which makes a repeated
        // Deactivate harmless and still S_OK.
        if (pT->m_hWnd) pT->DestroyWindow();
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* pPageInfo) override {
        if (!pPageInfo) return E_POINTER;
        HINSTANCE res = _pAtlModule ? _pAtlModule->GetResourceInstance() : nullptr;
        pPageInfo->cb = sizeof(PROPPAGEINFO);
        // Each of the three strings is a separate task memory block that the caller frees, or null
        // when its ID is 0 or the string cannot be loaded.
        pPageInfo->pszTitle = LoadToTaskMem(res, m_dwTitleID);
        pPageInfo->pszDocString = LoadToTaskMem(res, m_dwDocStringID);
        pPageInfo->pszHelpFile = LoadToTaskMem(res, m_dwHelpFileID);
        pPageInfo->dwHelpContext = m_dwHelpContext;
        pPageInfo->size = {0, 0};
        SIZE units{};
        if (vnplat::DialogTemplateSize(res, T::IDD, &units)) {
            // Dialog units to pixels for the template's font (base units 6 x 13).
            pPageInfo->size.cx = units.cx * 6 / 4;
            // Integer division drops the fraction: a template of 200 x 100 units gives 300 x 162
            // pixels, as 100 * 13 / 8 is 162.5.
            pPageInfo->size.cy = units.cy * 13 / 8;
        }
        return S_OK;
    }
    HRESULT SetObjects(ULONG cObjects, IUnknown** ppUnk) override {
        if (cObjects > 0 && !ppUnk) return E_POINTER;
        IUnknown** fresh = nullptr;
        // The new array is complete, with its references added, before the old one is touched. An
        // allocation failure therefore leaves the previous objects in place.
        if (cObjects > 0) {
            fresh = new (std::nothrow) IUnknown*[cObjects];
            if (!fresh) return E_OUTOFMEMORY;
            for (ULONG i = 0; i < cObjects; ++i) {
                fresh[i] = ppUnk[i];
                if (fresh[i]) fresh[i]->AddRef();
            }
        }
        // Released only now, so an object present in both the old and the new set never drops to
        // zero references in between.
        ReleaseObjects();
        m_ppUnk = fresh;
        m_nObjects = cObjects;
        return S_OK;
    }
    HRESULT Show(UINT nCmdShow) override {
        static_cast<T*>(this)->ShowWindow(static_cast<int>(nCmdShow));
        return S_OK;
    }
    HRESULT Move(LPCRECT pRect) override {
        if (!pRect) return E_POINTER;
        static_cast<T*>(this)->MoveWindow(pRect);
        return S_OK;
    }
    HRESULT IsPageDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    // The default does nothing and leaves m_bDirty as it is; resetting the flag is up to the
    // override.
    HRESULT Apply() override { return S_OK; }
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    // Marks the page and tells the site when the state changes.
    void SetDirty(BOOL bDirty) {
        // The negations reduce both values to 0 or 1, so going from 1 to 2 is no change and the
        // site is not called.
        if (!m_bDirty == !bDirty) return;
        // Stored before the site is told, so a site that calls IsPageDirty from OnStatusChange
        // sees the new state.
        m_bDirty = bDirty;
        if (m_pPageSite)
            m_pPageSite->OnStatusChange(bDirty ? PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE
                                               : 0);
    }

    // An empty map that takes no message, present so that a page's own map can chain to this base.
    BEGIN_MSG_MAP(IPropertyPageImpl<T>)
    END_MSG_MAP()

    IPropertyPageSite* m_pPageSite = nullptr;
    // Array of m_nObjects pointers, each owning a reference; single entries may be null.
    IUnknown** m_ppUnk = nullptr;
    ULONG m_nObjects = 0;
    BOOL m_bDirty = FALSE;
    UINT m_dwTitleID = 0;
    UINT m_dwHelpFileID = 0;
    UINT m_dwDocStringID = 0;
    DWORD m_dwHelpContext = 0;

private:
    void ReleaseObjects() {
        for (ULONG i = 0; i < m_nObjects; ++i)
            if (m_ppUnk[i]) m_ppUnk[i]->Release();
        delete[] m_ppUnk;
        m_ppUnk = nullptr;
        m_nObjects = 0;
    }
    // A string resource in task memory; null when the module has no such string.
    static LPOLESTR LoadToTaskMem(HINSTANCE res, UINT id) {
        LPCWSTR text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
        // answers its length. That text is read-only and not necessarily null-terminated, hence
        // the counted copy below.
        const int n = id ? ::LoadStringW(res, id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
        if (n <= 0 || !text) return nullptr;
        // Two bytes per UTF-16 unit plus the terminator: 5 characters need 12 bytes.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((static_cast<std::size_t>(n) + 1) * 2));
        if (!out) return nullptr;
        std::memcpy(out, text, static_cast<std::size_t>(n) * 2);
        out[n] = 0;
        return out;
    }
};

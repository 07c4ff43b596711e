// Connection points, property pages and the interfaces around them.
#pragma once

#include "platform/oleauto.h"

#ifndef _WIN32

// Declares, for builds without _WIN32, the COM contracts for event connections and property pages.
// A client asks a container for a connection point by IID, hands its sink to Advise and keeps the
// cookie for Unadvise; the enumerators walk the points or their live connections. On the property
// side an object lists its page classes, and each page is given a site and the objects it edits,
// then reports changes back through that site.
struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

VN_DEFINE_IID(IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
              0x34, 0x1D, 0x07);
VN_DEFINE_IID(IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
              0x1D, 0x07);
VN_DEFINE_IID(IEnumConnections, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
              0x1D, 0x07);
VN_DEFINE_IID(IEnumConnectionPoints, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
              0x1D, 0x07);
VN_DEFINE_IID(ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
              0x1D, 0x07);
VN_DEFINE_IID(IPropertyPage, 0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
              0x07);
VN_DEFINE_IID(IPropertyPageSite, 0xB196B28C, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
              0x1D, 0x07);

struct CONNECTDATA {
    IUnknown* pUnk;
    // The value Advise gave out for this sink; Unadvise takes it to end the connection.
    DWORD dwCookie;
};

struct IConnectionPoint : IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) = 0;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) = 0;
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    STDMETHOD(Unadvise)(DWORD dwCookie) = 0;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) = 0;

protected:
    // Protected and non-virtual, so deleting through an interface pointer does not compile;
    // lifetime ends only through Release.
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) = 0;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

struct IEnumConnections : IUnknown {
    // By the COM enumerator contract, S_FALSE means fewer items than asked: with 3 left and 5
    // requested, *pcFetched is 3. The caller releases each pUnk received.
    STDMETHOD(Next)(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cConnections) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cConnections) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

// A counted array of GUIDs in task memory (the caller frees pElems with CoTaskMemFree).
struct CAUUID {
    // Counts GUIDs, not bytes.
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    // Fills in the CLSIDs of the pages, not page objects; the caller creates those itself.
    STDMETHOD(GetPages)(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

struct RECT {
    LONG left;
    LONG top;
    // Right and bottom lie just outside the area, so left 10 and right 110 give a width of 100.
    LONG right;
    LONG bottom;
};
using tagRECT = RECT;
using LPCRECT = const RECT*;
struct SIZE {
    LONG cx;
    LONG cy;
};
struct POINT {
    LONG x;
    LONG y;
};
struct MSG;

struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle; // task memory
    SIZE size;
    LPOLESTR pszDocString; // task memory
    LPOLESTR pszHelpFile;  // task memory
    DWORD dwHelpContext;
};

// Separate bits, so one OnStatusChange call can carry several: DIRTY with VALIDATE is 0x3.
constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

struct IPropertyPageSite : IUnknown {
    STDMETHOD(OnStatusChange)(DWORD dwFlags) = 0;
    STDMETHOD(GetLocaleID)(LCID* pLocaleID) = 0;
    STDMETHOD(GetPageContainer)(IUnknown** ppUnk) = 0;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) = 0;

protected:
    ~IPropertyPageSite() = default;
};

struct IPropertyPage : IUnknown {
    // Comes before Activate; a null site tells the page to release the one it holds.
    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) = 0;
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) = 0;
    STDMETHOD(Deactivate)() = 0;
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) = 0;
    // A count of 0 tells the page to release the objects it was given earlier.
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) = 0;
    STDMETHOD(Show)(UINT nCmdShow) = 0;
    STDMETHOD(Move)(LPCRECT pRect) = 0;
    // S_OK means dirty and S_FALSE means unchanged; both pass SUCCEEDED, so compare with S_OK.
    STDMETHOD(IsPageDirty)() = 0;
    STDMETHOD(Apply)() = 0;
    STDMETHOD(Help)(LPCOLESTR pszHelpDir) = 0;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) = 0;

protected:
    ~IPropertyPage() = default;
};

#endif // _WIN32

namespace vnplat {
// An enumerator over a snapshot of connections (each sink AddRef'ed in what Next hands
// out, as the platform's enumerators do).
HRESULT CreateConnectionEnumerator(const CONNECTDATA* items, std::size_t count,
                                   IEnumConnections** ppEnum);
} // namespace vnplat

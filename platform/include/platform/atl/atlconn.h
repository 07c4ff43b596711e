// ATL-style connection points, property maps with ISpecifyPropertyPagesImpl, and
// ISupportErrorInfoImpl. Included by atlcom.h.
#pragma once

#include <vector>

#include "platform/atl/atlbase.h"
#include "platform/ocidl.h"

// --- Connection points -------------------------------------------------------------------
// Sinks of one connection point; a cookie is the slot's index + 1.
class CComDynamicUnkArray {
public:
    // Starts with no slots. The array grows only in Add and never shrinks, so a cookie keeps
    // pointing at the same slot for as long as its sink is connected.
    CComDynamicUnkArray() = default;
    // Each non-null slot owns one reference. A member-wise copy would release every sink twice, so
    // copying is deleted.
    CComDynamicUnkArray(const CComDynamicUnkArray&) = delete;
    CComDynamicUnkArray& operator=(const CComDynamicUnkArray&) = delete;
    ~CComDynamicUnkArray() {
        // Gives back the references of sinks that were never removed; empty slots hold null and
        // are skipped.
        for (IUnknown* p : m_slots)
            if (p) p->Release();
    }
    // Takes over the reference of p; answers its cookie, 0 when it cannot be stored.
    DWORD Add(IUnknown* p) {
        // Fills the first empty slot before growing. With slots {A, null, C}, adding D stores it
        // at index 1 and answers cookie 2, so a cookie given up by Remove can be handed out again
        // for another sink.
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i]) {
                m_slots[i] = p;
                return static_cast<DWORD>(i + 1);
            }
        }
        // push_back may throw when memory runs out. The exception becomes cookie 0, and the caller
        // then still owns the reference of p.
        try {
            m_slots.push_back(p);
        } catch (...) {
            return 0;
        }
        return static_cast<DWORD>(m_slots.size());
    }
    BOOL Remove(DWORD dwCookie) {
        // Zero has to be tested first, because dwCookie - 1 would wrap round to a huge index. A
        // cookie whose slot is already empty is refused as well, so a second Remove releases
        // nothing.
        if (dwCookie == 0 || dwCookie > m_slots.size() || !m_slots[dwCookie - 1]) return FALSE;
        IUnknown* p = m_slots[dwCookie - 1];
        // The slot is cleared before Release, since the sink's Release may run code that comes
        // back to this array; it then finds the slot empty instead of a dying pointer.
        m_slots[dwCookie - 1] = nullptr;
        p->Release();
        return TRUE;
    }
    // Counts slots, empty ones included, so it is the bound for GetAt and not the number of
    // connected sinks.
    int GetSize() const { return static_cast<int>(m_slots.size()); }
    // Null for an empty slot.
    IUnknown* GetAt(int i) const {
        return (i >= 0 && i < GetSize()) ? m_slots[static_cast<std::size_t>(i)] : nullptr;
    }
    // A walk from begin to end meets null for empty slots and must skip them. An Add that grows
    // the vector may move the storage and invalidate both pointers.
    IUnknown* const* begin() const { return m_slots.data(); }
    IUnknown* const* end() const { return m_slots.data() + m_slots.size(); }

private:
    std::vector<IUnknown*> m_slots;
};

// Gives every outgoing interface its own base type, told apart by the address of its IID object,
// so a class with several connection points has one _LocCP for each. The pointer comes without an
// added reference, and the protected destructor prevents deletion through this base.
template <const IID* piid> class _ICPLocator {
public:
    virtual IConnectionPoint* _LocCP() = 0;

protected:
    ~_ICPLocator() = default;
};

// One outgoing interface of T. The connection point is a member object whose reference
// count is the owner's, so holding it keeps the owner alive. Proxy classes derive from
// this and walk m_vec to call the sinks.
template <class T, const IID* piid, class CDV = CComDynamicUnkArray>
class IConnectionPointImpl : public _ICPLocator<piid> {
public:
    // Only stores the pointer in m_point. T is not constructed yet at this moment, so the cast to
    // T waits until a call needs it.
    IConnectionPointImpl() : m_point(this) {}
    IConnectionPoint* _LocCP() override { return &m_point; }

    // Public so that proxies can walk it. Advise fills it with pointers obtained by asking for
    // *piid, although they are typed IUnknown*.
    CDV m_vec;

private:
    class Point : public IConnectionPoint {
    public:
        explicit Point(IConnectionPointImpl* owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            // The point answers for itself only, so the owner's other interfaces are not reachable
            // here; a client gets to them through GetConnectionPointContainer.
            if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
            AddRef();
            *ppv = static_cast<IConnectionPoint*>(this);
            return S_OK;
        }
        // The point has no count of its own: both calls go to the owner's IUnknown, and the
        // returned number is the owner's count.
        ULONG AddRef() override { return Owner()->GetUnknown()->AddRef(); }
        ULONG Release() override { return Owner()->GetUnknown()->Release(); }
        HRESULT GetConnectionInterface(IID* pIID) override {
            if (!pIID) return E_POINTER;
            *pIID = *piid;
            return S_OK;
        }
        HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
            if (!ppCPC) return E_POINTER;
            *ppCPC = nullptr;
            // QueryInterface adds the reference the caller must release. It fails when the owner
            // does not expose IConnectionPointContainer.
            return Owner()->GetUnknown()->QueryInterface(IID_IConnectionPointContainer,
                                                         reinterpret_cast<void**>(ppCPC));
        }
        HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
            if (!pdwCookie) return E_POINTER;
            *pdwCookie = 0;
            if (!pUnkSink) return E_POINTER;
            IUnknown* sink = nullptr;
            // Asking the sink for *piid proves it implements the outgoing interface and yields the
            // reference that the array will own.
            if (FAILED(pUnkSink->QueryInterface(*piid, reinterpret_cast<void**>(&sink))))
                return CONNECT_E_CANNOTCONNECT;
            // Add takes over the reference on success only, so on cookie 0 it has to be released
            // here or the sink would leak.
            const DWORD cookie = owner_->m_vec.Add(sink);
            if (cookie == 0) {
                sink->Release();
                return CONNECT_E_ADVISELIMIT;
            }
            *pdwCookie = cookie;
            return S_OK;
        }
        HRESULT Unadvise(DWORD dwCookie) override {
            return owner_->m_vec.Remove(dwCookie) ? S_OK : CONNECT_E_NOCONNECTION;
        }
        HRESULT EnumConnections(IEnumConnections** ppEnum) override {
            if (!ppEnum) return E_POINTER;
            std::vector<CONNECTDATA> list;
            // Empty slots are left out but still count for the cookie: slots {A, null, C} are
            // listed as (A, 1) and (C, 3), the values Unadvise expects.
            for (int i = 0; i < owner_->m_vec.GetSize(); ++i)
                if (IUnknown* p = owner_->m_vec.GetAt(i))
                    list.push_back({p, static_cast<DWORD>(i + 1)});
            return vnplat::CreateConnectionEnumerator(list.data(), list.size(), ppEnum);
        }

    private:
        T* Owner() { return static_cast<T*>(owner_); }
        IConnectionPointImpl* owner_;
    };

    Point m_point;
};

// One row of T's connection map. A row with a null piid ends the table, as FindConnectionPoint has
// no other bound.
template <class T> struct _ATL_CONNMAP_ENTRY {
    const IID* piid;
    IConnectionPoint* (*locate)(T* pThis);
};

template <class T> class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        if (!ppCP) return E_POINTER;
        *ppCP = nullptr;
        for (const _ATL_CONNMAP_ENTRY<T>* e = T::GetConnMap(); e->piid; ++e) {
            // Compares the GUID values, not the addresses; the first matching row wins.
            if (*e->piid == riid) {
                // locate answers a borrowed pointer, so the reference for the caller is added
                // before it is handed out.
                IConnectionPoint* cp = e->locate(static_cast<T*>(this));
                cp->AddRef();
                *ppCP = cp;
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }
};

// Opens GetConnMap and its static table; the alias lets the entry macros name the class. The map
// needs its END macro, which adds the null row and closes the function.
#define BEGIN_CONNECTION_POINT_MAP(x)                                                              \
    using _atl_conn_classtype = x;                                                                 \
    static const _ATL_CONNMAP_ENTRY<x>* GetConnMap() {                                             \
        static const _ATL_CONNMAP_ENTRY<x> _entries[] = {
// The cast picks the base by the IID object, so iid must be the same object whose address was
// given to IConnectionPointImpl; otherwise the entry does not compile. A lambda without captures
// converts to the plain function pointer of the row.
#define CONNECTION_POINT_ENTRY(iid)                                                                \
    {&iid, [](_atl_conn_classtype* p) -> IConnectionPoint* {                                       \
         return static_cast<_ICPLocator<&iid>*>(p)->_LocCP();                                      \
     }},
#define END_CONNECTION_POINT_MAP()                                                                 \
    { nullptr, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    return _entries;                                                                               \
    }

// --- Property maps and ISpecifyPropertyPages ---------------------------------------------
struct ATL_PROPMAP_ENTRY {
    LPCOLESTR szDesc;
    DISPID dispid;
    // Null marks the end of the table, while a pointer to GUID_NULL marks a property without a
    // page.
    const CLSID* pclsidPropPage;
};

#define BEGIN_PROP_MAP(x)                                                                          \
    static const ATL_PROPMAP_ENTRY* GetPropertyMap() {                                             \
        static const ATL_PROPMAP_ENTRY pPropMap[] = {
#define PROP_PAGE(clsid) {nullptr, 0, &clsid},
#define PROP_ENTRY(szDesc, dispid, clsid) {OLESTR(szDesc), dispid, &clsid},
#define END_PROP_MAP()                                                                             \
    { nullptr, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    return pPropMap;                                                                               \
    }

// The distinct, non-null pages of T's property map, in map order.
template <class T> class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    HRESULT GetPages(CAUUID* pPages) override {
        if (!pPages) return E_POINTER;
        // Both outputs are cleared first, so an early return or a failed allocation leaves the
        // caller with an empty list and nothing to free.
        pPages->cElems = 0;
        pPages->pElems = nullptr;
        std::vector<GUID> pages;
        for (const ATL_PROPMAP_ENTRY* e = T::GetPropertyMap(); e->pclsidPropPage; ++e) {
            if (*e->pclsidPropPage == GUID_NULL) continue;
            bool seen = false;
            // A linear search keeps map order: pages A, GUID_NULL, B, A give {A, B} and cElems 2.
            for (const GUID& g : pages)
                seen = seen || g == *e->pclsidPropPage;
            if (!seen) pages.push_back(*e->pclsidPropPage);
        }
        if (pages.empty()) return S_OK;
        // The array is task memory because the caller takes it over and frees it with
        // CoTaskMemFree.
        auto* out = static_cast<GUID*>(CoTaskMemAlloc(pages.size() * sizeof(GUID)));
        if (!out) return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < pages.size(); ++i)
            out[i] = pages[i];
        pPages->cElems = static_cast<ULONG>(pages.size());
        pPages->pElems = out;
        return S_OK;
    }
};

// S_OK for the one interface that reports errors, S_FALSE for any other.
template <const IID* piid> class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        // S_FALSE is also a success code, so callers have to compare with S_OK; SUCCEEDED would
        // accept every interface.
        return riid == *piid ? S_OK : S_FALSE;
    }
};

// ATL-style object plumbing: object roots with interface maps, plain, cached and
// aggregatable objects, creators and class factories, the module with its object map and
// lock count, connection points, property-page lists and ISupportErrorInfo.
//
// A module built on these templates is a shared object compiled with hidden visibility,
// so that its _pAtlModule and its template instances stay its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "platform/atl/atlbase.h"
#include "platform/boundary.h"
#include "platform/ocidl.h"
#include "platform/registrar.h"
#include "platform/win32.h"

// --- The module and its lock count -------------------------------------------------------
class CAtlModule;
// Turns a class with an interface map into a creatable COM object and serves a table of such
// classes from a module. Wrapper classes around the user's class supply AddRef, Release and
// QueryInterface, and choose whether it is standalone, cached or aggregated.
// CComModule::GetClassObject finds a class in the object map, creates its factory once and hands
// it the class's creator; the factory later calls that creator, which constructs the object, runs
// FinalConstruct and queries for the requested interface. Objects and outside holders of factories
// raise the lock count through _pAtlModule, so the module must be constructed before them.
inline CAtlModule* _pAtlModule = nullptr;

class CAtlModule {
public:
    // The module constructed last becomes the current one. The destructor clears the pointer only
    // when it still names this module, so a newer one is not unhooked.
    CAtlModule() noexcept { _pAtlModule = this; }
    virtual ~CAtlModule() {
        if (_pAtlModule == this) _pAtlModule = nullptr;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    // Atomic because objects in different apartments share this count. The new value is returned,
    // so 0 from Unlock means that the last lock is gone.
    virtual LONG Lock() noexcept { return ++m_nLockCnt; }
    virtual LONG Unlock() noexcept { return --m_nLockCnt; }
    LONG GetLockCount() const noexcept { return m_nLockCnt.load(); }
    // The module whose resources (dialogs, strings) the module's classes use.
    virtual HINSTANCE GetResourceInstance() const { return nullptr; }
    virtual HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister,
                                               const _ATL_REGMAP_ENTRY* pMapEntries = nullptr) = 0;

    // Copies lp with every single quote doubled (vnplat::EscapeSingleQuote).
    static bool EscapeSingleQuote(LPOLESTR lpDest, std::size_t destSizeInChars,
                                  LPCOLESTR lp) noexcept {
        return vnplat::EscapeSingleQuote(lpDest, destSizeInChars, lp);
    }

protected:
    std::atomic<LONG> m_nLockCnt{0};
};

namespace atl_detail {
// Does nothing without a module. A lock and its unlock need to see the same module, or the count
// drifts.
inline void ModuleLock() noexcept {
    if (_pAtlModule) _pAtlModule->Lock();
}
inline void ModuleUnlock() noexcept {
    if (_pAtlModule) _pAtlModule->Unlock();
}
} // namespace atl_detail

// --- Threading models: every object here is apartment-threaded; the multi-threaded model
// only makes the reference count atomic.
class CComSingleThreadModel {
public:
    // Plain arithmetic, for objects whose counting calls come from one thread.
    // CComMultiThreadModel is for objects shared between threads, such as the class factory.
    static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(--*p); }
};
class CComMultiThreadModel {
public:
    // The count is an ordinary LONG, so the atomic builtins work on it in place. Returning the
    // result of the operation itself matters: reading the count afterwards could show two threads
    // 0, or neither.
    static ULONG Increment(LONG* p) noexcept {
        return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST));
    }
    static ULONG Decrement(LONG* p) noexcept {
        return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST));
    }
};
using CComObjectThreadModel = CComSingleThreadModel;
using CComGlobalsThreadModel = CComMultiThreadModel;

// --- Interface maps ---------------------------------------------------------------------
// One entry per interface: its IID and how to reach it from the object, or a function
// that answers the query itself (aggregated inner objects).
struct _ATL_INTMAP_ENTRY {
    // A row has either cast and unknown, or func. A func row with a null piid is asked about each
    // IID that reaches it; a row with both piid and func null ends the map.
    const IID* piid;
    void* (*cast)(void* pThis);
    // Gives the IUnknown of the same base that cast returns. It is needed for AddRef, since a
    // void* cannot be called through.
    IUnknown* (*unknown)(void* pThis);
    HRESULT (*func)(void* pThis, REFIID riid, void** ppv);
};

namespace atl_detail {
// p must come from an X*, not from a pointer to one of its bases. With multiple inheritance the
// cast to I* can move the address, and that moved address is what the client must receive.
template <class X, class I> void* CastTo(void* p) {
    return static_cast<I*>(static_cast<X*>(p));
}
template <class X, class I> IUnknown* UnknownOf(void* p) {
    return static_cast<I*>(static_cast<X*>(p));
}
template <class X, class I, class Via> void* CastVia(void* p) {
    return static_cast<I*>(static_cast<Via*>(static_cast<X*>(p)));
}
template <class X, class I, class Via> IUnknown* UnknownVia(void* p) {
    return static_cast<I*>(static_cast<Via*>(static_cast<X*>(p)));
}
} // namespace atl_detail

class CComObjectRootBase {
public:
    // The hooks from here on are not virtual. The wrappers call them through the concrete type, so
    // a class replaces one by declaring a method of the same name.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetVoid(void*) {}
    void InternalFinalConstructAddRef() {}
    void InternalFinalConstructRelease() {}
    static void ObjectMain(bool) {}

    // The first entry answers IID_IUnknown; the others by their IIDs.
    static HRESULT InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid,
                                          void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Returning the first row's pointer for each IUnknown query keeps the object's identity
        // stable, which CComPtr::IsEqualObject relies on. The first row must therefore be an
        // interface row, not an aggregate one.
        if (iid == IID_IUnknown && entries->unknown) {
            IUnknown* unk = entries->unknown(pThis);
            unk->AddRef();
            *ppv = unk;
            return S_OK;
        }
        // Rows are tried in order, so an earlier one wins when two match the same IID.
        for (const _ATL_INTMAP_ENTRY* e = entries; e->piid || e->func; ++e) {
            if (e->func) {
                if (!e->piid || *e->piid == iid) {
                    // A func row counts its own result, so no AddRef follows. Any answer but S_OK
                    // clears the output and lets later rows try; the inner object's error code is
                    // not passed on.
                    const HRESULT hr = e->func(pThis, iid, ppv);
                    if (hr == S_OK) return S_OK;
                    *ppv = nullptr;
                }
                continue;
            }
            if (*e->piid == iid) {
                void* p = e->cast(pThis);
                // The virtual AddRef is used, not InternalAddRef, so in an aggregate the count
                // goes to the outer object.
                static_cast<IUnknown*>(e->unknown(pThis))->AddRef();
                *ppv = p;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) {
        return m_pOuterUnknown->QueryInterface(iid, ppv);
    }

    // Starts at 0: the first successful QueryInterface or an AddRef by the creator gives the
    // object its first owner.
    LONG m_dwRef = 0;
    // Set for contained objects and not counted. The outer object holds the inner one, so a
    // reference back would make a cycle that keeps both alive.
    IUnknown* m_pOuterUnknown = nullptr;
};

template <class ThreadModel> class CComObjectRootEx : public CComObjectRootBase {
public:
    using _ThreadModel = ThreadModel;
    // Counts this object itself, while OuterAddRef and OuterRelease above pass the call to the
    // outer object. The thread model is picked at compile time.
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() {}
    void Unlock() {}
};
using CComObjectRoot = CComObjectRootEx<CComObjectThreadModel>;

// Opens the map as a static array inside _GetEntries, which END_COM_MAP closes. The rows that
// follow depend on _ComMapClass, which must be the class holding the map. _GetRawUnknown calls the
// unknown function of row 0 without a test, another reason for the first row to be an interface
// row.
#define BEGIN_COM_MAP(x)                                                                           \
public:                                                                                            \
    using _ComMapClass = x;                                                                        \
    IUnknown* _GetRawUnknown() {                                                                   \
        return _GetEntries()[0].unknown(this);                                                     \
    }                                                                                              \
    IUnknown* GetUnknown() {                                                                       \
        return _GetRawUnknown();                                                                   \
    }                                                                                              \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                                \
        return InternalQueryInterface(this, _GetEntries(), iid, ppvObject);                        \
    }                                                                                              \
    static const _ATL_INTMAP_ENTRY* _GetEntries() {                                                \
        static const _ATL_INTMAP_ENTRY _entries[] = {

// Cast and unknown are instantiated from the same pair of types, so the pointer returned and the
// one counted belong to the same base.
#define COM_INTERFACE_ENTRY(I)                                                                     \
    {&IidOf<I>(), &::atl_detail::CastTo<_ComMapClass, I>,                                          \
     &::atl_detail::UnknownOf<_ComMapClass, I>, nullptr},
#define COM_INTERFACE_ENTRY_IID(iid, I)                                                            \
    {&iid, &::atl_detail::CastTo<_ComMapClass, I>, &::atl_detail::UnknownOf<_ComMapClass, I>,      \
     nullptr},
// Interface I reached through base Via (for IUnknown or IDispatch met on several paths).
#define COM_INTERFACE_ENTRY2(I, Via)                                                               \
    {&IidOf<I>(), &::atl_detail::CastVia<_ComMapClass, I, Via>,                                    \
     &::atl_detail::UnknownVia<_ComMapClass, I, Via>, nullptr},
// Queries for iid go to the inner unknown held in member punk.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                                   \
    {&iid, nullptr, nullptr, [](void* pThis, REFIID riid, void** ppv) -> HRESULT {                 \
         IUnknown* inner = static_cast<_ComMapClass*>(pThis)->punk;                                \
         return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;                          \
     }},

// Adds the all-null row that stops the search, then declares the three IUnknown methods pure
// again. The mapped class stays abstract and can be created only through a wrapper such as
// CComObject, which implements them. The typed overload gets its IID from the pointer type.
#define END_COM_MAP()                                                                              \
    { nullptr, nullptr, nullptr, nullptr }                                                         \
    }                                                                                              \
    ;                                                                                              \
    return _entries;                                                                               \
    }                                                                                              \
    ULONG AddRef() override = 0;                                                                   \
    ULONG Release() override = 0;                                                                  \
    HRESULT QueryInterface(REFIID, void**) override = 0;                                           \
    template <class Q> HRESULT QueryInterface(Q** pp) {                                            \
        return QueryInterface(IidOf<Q>(), reinterpret_cast<void**>(pp));                           \
    }

// --- Objects ----------------------------------------------------------------------------
// A plain object: deleted when its count falls to 0; counts in the module's lock count.
template <class Base> class CComObject final : public Base {
public:
    explicit CComObject(void* = nullptr) { atl_detail::ModuleLock(); }
    ~CComObject() {
        // Guards against a second delete. If FinalRelease takes and drops a reference to this
        // object, the count moves from -1073741823 to -1073741822 and back, far from the 0 that
        // would run delete this again.
        this->m_dwRef = -(0x7FFFFFFF / 2);
        this->FinalRelease();
        atl_detail::ModuleUnlock();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override {
        // The count is kept in a local because the object no longer exists after delete this.
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    using Base::QueryInterface;

    // A new object with a count of 0, FinalConstruct run.
    static HRESULT CreateInstance(CComObject<Base>** pp) {
        // The caller must AddRef the result before passing it on; with the count at 0, one AddRef
        // and Release pair elsewhere would destroy it.
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        const HRESULT hr = vnplat::ComBoundary([&] { return p->FinalConstruct(); });
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            // Deleted directly because the count is 0, and Release would take it to -1 without
            // deleting. The destructor still runs FinalRelease, so that method must cope with an
            // object whose FinalConstruct stopped halfway.
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// An object that does not count in the module's lock count (objects of the host side,
// class objects the module itself holds).
template <class Base> class CComObjectNoLock final : public Base {
public:
    explicit CComObjectNoLock(void* = nullptr) {}
    ~CComObjectNoLock() {
        // The same guard as in CComObject: references taken and dropped during FinalRelease must
        // not reach 0 again.
        this->m_dwRef = -(0x7FFFFFFF / 2);
        this->FinalRelease();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override {
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    using Base::QueryInterface;
};

// A class object kept by the module: the module stays locked only while someone other
// than the module holds it.
template <class Base> class CComObjectCached final : public Base {
public:
    explicit CComObjectCached(void* = nullptr) {}
    ~CComObjectCached() { this->FinalRelease(); }
    ULONG AddRef() override {
        const ULONG l = this->InternalAddRef();
        // The module's own reference, kept in the object map's pCF, is the first. A client raises
        // the count from 1 to 2 and locks the module; further clients at 3 and above change
        // nothing, and the drop back to 1 unlocks it.
        if (l == 2) atl_detail::ModuleLock();
        return l;
    }
    ULONG Release() override {
        // The returned value decides the branch, so with an atomic count exactly one caller sees
        // the step to 1 or to 0.
        const ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        else if (l == 1)
            atl_detail::ModuleUnlock();
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
};

// The object as part of an aggregate: its IUnknown methods go to the outer object.
template <class Base> class CComContainedObject : public Base {
public:
    // pv must have started as an IUnknown*, since the cast from void* cannot adjust an address. It
    // is stored without AddRef, and the outer object has to outlive this one.
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
    // Even a query for an interface this object implements goes to the outer object first. The
    // outer reaches the inner map by querying the CComAggObject it holds.
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override {
        return this->OuterQueryInterface(iid, ppvObject);
    }
    IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

// The inner object of an aggregate: its own IUnknown counts and answers for the
// contained object, whose other interfaces delegate to the outer unknown.
template <class contained>
class CComAggObject final : public IUnknown, public CComObjectRootEx<CComObjectThreadModel> {
public:
    explicit CComAggObject(void* pv) : m_contained(pv) { atl_detail::ModuleLock(); }
    virtual ~CComAggObject() {
        // Protects this object's own count; the contained object has no separate lifetime, as its
        // counting goes to the outer one.
        m_dwRef = -(0x7FFFFFFF / 2);
        m_contained.FinalRelease();
        atl_detail::ModuleUnlock();
    }
    // The creator calls the hooks on this wrapper, so they are passed on to the user's class
    // inside.
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    void SetVoid(void* pv) { m_contained.SetVoid(pv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override {
        const ULONG l = InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        // The inner IUnknown has to be answered here. The contained object's map would return an
        // IUnknown whose calls go to the outer object, and the outer would then have no way to
        // hold or release this one.
        if (iid == IID_IUnknown) {
            AddRef();
            *ppvObject = static_cast<IUnknown*>(this);
            return S_OK;
        }
        // A pointer from this map counts on the outer object, because its AddRef is the contained
        // object's. The count in this wrapper does not change.
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }

    CComContainedObject<contained> m_contained;
};

// --- IDispatch without type information ------------------------------------------------
// The four IDispatch methods of an interface I derived from it. Objects answer IDispatch
// so that they can travel as VT_DISPATCH; nothing in this system invokes by name, so no
// object carries type information and every method answers E_NOTIMPL.
template <class I> class IDispatchStubImpl : public I {
public:
    // Outputs are cleared even though the call fails, so a caller that skips the result sees no
    // type information.
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
        if (pctinfo) *pctinfo = 0;
        return E_NOTIMPL;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)
    (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // Protected and not virtual, so an object cannot be deleted through this base; its lifetime
    // belongs to Release.
    ~IDispatchStubImpl() = default;
};

// --- Creators and class factories --------------------------------------------------------
using _ATL_CREATORFUNC = HRESULT(void* pv, REFIID riid, void** ppv);

template <class T1> class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // pv is the outer unknown for an object and the creator function for a class factory. The
        // constructor and SetVoid both get it, and each type uses the one that concerns it.
        T1* p = new (std::nothrow) T1(pv);
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = vnplat::ComBoundary([&] { return p->FinalConstruct(); });
        p->InternalFinalConstructRelease();
        // The new object has a count of 0, and the query raises it to 1, which is the caller's
        // reference. If the interface is missing the count is still 0, so the next line deletes
        // the object.
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

// Stands in for a creator where a way of creating is refused, and answers with a fixed error
// without constructing anything.
template <HRESULT hr> class CComFailCreator {
public:
    static HRESULT CreateInstance(void*, REFIID, void** ppv) {
        if (ppv) *ppv = nullptr;
        return hr;
    }
};

template <class T1, class T2> class CComCreator2 {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
        // A null pv means no outer object and selects the standalone creator; otherwise the one
        // for aggregates runs.
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv)
                             : T2::CreateInstance(pv, riid, ppv);
    }
};

// Counts atomically because one cached factory serves clients in several apartments.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    virtual ~CComClassFactory() = default;

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        // An aggregated object must first be asked for IUnknown. That pointer is the one that
        // counts on the inner object, and the outer needs it to control the inner's lifetime.
        if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        if (!m_pfnCreateInstance) return E_FAIL;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    HRESULT LockServer(BOOL fLock) override {
        // Uses the same count as live objects, so each TRUE needs its FALSE or the module stays
        // locked.
        if (fLock)
            atl_detail::ModuleLock();
        else
            atl_detail::ModuleUnlock();
        return S_OK;
    }
    // CComCreator calls this right after construction. The pointer travels as void* through the
    // common creator signature and must have been an _ATL_CREATORFUNC*.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

// A class gets this choice from CComCoClass and changes it by using another of these macros
// itself. The lookup goes through T::_CreatorClass, so the class's own alias hides the inherited
// one.
#define DECLARE_AGGREGATABLE(x)                                                                    \
public:                                                                                            \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x)                                                                \
public:                                                                                            \
    using _CreatorClass =                                                                          \
        CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>>;
// The factory is the cached kind, as the module keeps one reference to it for itself.
#define DECLARE_CLASSFACTORY()                                                                     \
public:                                                                                            \
    using _ClassFactoryCreatorClass = CComCreator<CComObjectCached<CComClassFactory>>;
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
// Needs a live module, since the resource is run through it; without one the result is E_FAIL.
#define DECLARE_REGISTRY_RESOURCEID(x)                                                             \
    static HRESULT UpdateRegistry(BOOL bRegister) {                                                \
        return _pAtlModule ? _pAtlModule->UpdateRegistryFromResource(x, bRegister) : E_FAIL;       \
    }
// For classes that can be created but write nothing to the registry; reporting success keeps
// RegisterServer going.
#define DECLARE_NO_REGISTRY()                                                                      \
    static HRESULT UpdateRegistry(BOOL) {                                                          \
        return S_OK;                                                                               \
    }

template <class T, const CLSID* pclsid> class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static LPCSTR GetObjectDescription() { return nullptr; }
    template <class Q> static HRESULT CreateInstance(IUnknown* pUnkOuter, Q** pp) {
        // When pUnkOuter is set, Q has to be IUnknown, because only that query counts on the inner
        // object. CComClassFactory makes this check, and this direct path does not pass through
        // it.
        return T::_CreatorClass::CreateInstance(pUnkOuter, IidOf<Q>(),
                                                reinterpret_cast<void**>(pp));
    }
    template <class Q> static HRESULT CreateInstance(Q** pp) {
        return T::_CreatorClass::CreateInstance(nullptr, IidOf<Q>(), reinterpret_cast<void**>(pp));
    }
};

// --- Object map and module ---------------------------------------------------------------
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT (*pfnUpdateRegistry)(BOOL bRegister);
    // Creates the class factory, and receives pfnCreateInstance as its pv argument.
    _ATL_CREATORFUNC* pfnGetClassObject;
    _ATL_CREATORFUNC* pfnCreateInstance;
    // Filled in by the first GetClassObject, so the map cannot be const. It owns one reference,
    // which Term releases.
    IUnknown* pCF;
    DWORD dwRegister;
    LPCSTR (*pfnGetObjectDescription)();
    void (*pfnObjectMain)(bool bStarting);
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
// The values are positional and must follow the field order of _ATL_OBJMAP_ENTRY. The class needs
// UpdateRegistry from one of the registry macros, while the creators and the description can come
// from CComCoClass and ObjectMain from the object root.
#define OBJECT_ENTRY(clsid, cls)                                                                   \
    {&clsid,                                                                                       \
     cls::UpdateRegistry,                                                                          \
     cls::_ClassFactoryCreatorClass::CreateInstance,                                               \
     cls::_CreatorClass::CreateInstance,                                                           \
     nullptr,                                                                                      \
     0,                                                                                            \
     cls::GetObjectDescription,                                                                    \
     cls::ObjectMain},
// The null CLSID in this row stops the loops over the map; without it they would run past the
// array.
#define END_OBJECT_MAP()                                                                           \
    { nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr }                           \
    }                                                                                              \
    ;

class CComModule : public CAtlModule {
public:
    // The map is kept by pointer and written to later, so it must outlive the module's use of it.
    // A null map is accepted and leaves the module without classes. Without plibid the library id
    // stays as it was.
    HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = nullptr) {
        m_pObjMap = p;
        m_hInst = h;
        if (plibid) m_libid = *plibid;
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e)
            if (e->pfnObjectMain) e->pfnObjectMain(true);
        return S_OK;
    }
    // Releases the cached class objects.
    void Term() {
        // Walks the map without taking m_csObjMap, so call this once no GetClassObject can be
        // running.
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
            if (e->pCF) e->pCF->Release();
            // Cleared so that a later Init with the same map builds new factories instead of using
            // released ones.
            e->pCF = nullptr;
            if (e->pfnObjectMain) e->pfnObjectMain(false);
        }
        // Later lookups now end in CLASS_E_CLASSNOTAVAILABLE, and a second Term has nothing to
        // walk.
        m_pObjMap = nullptr;
    }

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const override { return m_hInst; }
    const GUID& GetTypeLibId() const { return m_libid; }

    // The class object of a class of the map, made on its first request under the map's
    // lock (requests may come from several apartments) and kept until Term.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Held through creation and the final query, so two first requests cannot both create a
        // factory. The mutex is not recursive, so code run from here must not call GetClassObject
        // on the same module.
        std::lock_guard<std::mutex> guard(m_csObjMap);
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
            if (*e->pclsid != rclsid || !e->pfnGetClassObject) continue;
            if (!e->pCF) {
                // The class's creator goes in as pv and reaches the factory through SetVoid.
                // Asking for IUnknown leaves a count of 1, the module's own reference. If this
                // fails, pCF stays null and the next request tries again.
                const HRESULT hr =
                    e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance),
                                         IID_IUnknown, reinterpret_cast<void**>(&e->pCF));
                if (FAILED(hr)) return hr;
            }
            // For the first client this raises the count from 1 to 2, which locks the module. An
            // unsupported riid returns the error but leaves the factory cached.
            return e->pCF->QueryInterface(riid, ppv);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    }

    // Every entry's registration in map order, then the type library; the first failure.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr) {
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
            if (pCLSID && *pCLSID != *e->pclsid) continue;
            // A failure stops the loop and skips the type library; entries registered before it
            // stay registered. With pCLSID set only the matching entries run, yet bRegTypeLib
            // still applies.
            const HRESULT hr = e->pfnUpdateRegistry(TRUE);
            if (FAILED(hr)) return hr;
        }
        return bRegTypeLib ? AtlRegisterTypeLib(m_hInst, nullptr) : S_OK;
    }
    HRESULT UnregisterServer(BOOL bUnRegTypeLib = FALSE, const CLSID* pCLSID = nullptr) {
        HRESULT result = S_OK;
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
            if (pCLSID && *pCLSID != *e->pclsid) continue;
            const HRESULT hr = e->pfnUpdateRegistry(FALSE);
            // Removal goes on after a failure so that as much as possible is cleaned up, and the
            // first error is kept. If the second of three entries fails, the third and the type
            // library are still handled and the second's code is returned.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        if (bUnRegTypeLib) {
            const HRESULT hr = AtlUnRegisterTypeLib(m_hInst, nullptr);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        return result;
    }

    // Runs the module's "REGISTRY" resource with the "Module" replacement (the module's
    // path) and the given ones.
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister,
                                       const _ATL_REGMAP_ENTRY* pMapEntries = nullptr) override {
        // Uses the instance given to Init, so registration has to come after it.
        return AtlUpdateRegistryFromResource(m_hInst, nResID, bRegister, pMapEntries);
    }

protected:
    // Guards the pCF fields while factories are created.
    std::mutex m_csObjMap;
    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;
    GUID m_libid = GUID_NULL;
};

// Connection points, property maps and ISupportErrorInfo.
#include "platform/atl/atlconn.h"

// The import filter as a COM object: its interfaces and their identity, error info, its
// property page, the connection point of its events, and aggregation.
#include "filter_fixture.h"

namespace {

// An event sink that counts its references; it answers _IVnFilterEvents only when asked to.
class CountingSink final : public _IVnFilterEvents {
public:
    // Passing false makes a sink that exists as an IUnknown but cannot take the events, which is
    // what Advise has to turn away.
    explicit CountingSink(bool answersEvents) : answersEvents_(answersEvents) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered in either case. Only the events interface depends on the flag.
        if (riid != IID_IUnknown && !(answersEvents_ && riid == IID__IVnFilterEvents))
            return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<_IVnFilterEvents*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    // Does not delete at zero: the sinks are locals of the test, which reads refs after the last
    // release.
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HRESULT Progress(LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT FontPath(BSTR*, LONG*) override { return S_OK; }
    HRESULT XrefPath(BSTR*, LONG*) override { return S_OK; }
    HRESULT XrefPathEx(BSTR*, BSTR, LONG*) override { return S_OK; }
    HRESULT Password(BSTR*) override { return S_OK; }

    long refs = 0; // references others hold

private:
    bool answersEvents_;
};

// An outer object for aggregation: it counts its references and sends queries for the
// filter's interfaces to the inner object.
class Outer final : public IUnknown {
public:
    // Answers IUnknown with itself, because an aggregate has the identity of its outer object.
    // Other interfaces go to the inner object, or are refused while inner is still null.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            AddRef();
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }

    // Starts at 1 for the test's own hold. The object lives on the stack, and Release only counts.
    long refs = 1;
    // Holds no reference. The test's CComPtr owns the inner object and has to outlast the use of
    // this pointer.
    IUnknown* inner = nullptr;
};

using FilterObjectTest = FilterTest;

// COM compares objects by the pointer a query for IUnknown returns, which must be the same
// whichever interface is asked. The returned CComPtr owns the reference the query added.
template <class I> CComPtr<IUnknown> IdentityOf(I* p) {
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    return unknown;
}

TEST_F(FilterObjectTest, AnswersItsFiveInterfacesWithOneIdentity) {
    CComPtr<IUnknown> identity = IdentityOf(filter.p);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(filter.p)); // IVnFilter serves as IUnknown
    const IID* answered[] = {&IID_IVnFilter, &IID_ISupportErrorInfo, &IID_IConnectionPointContainer,
                             &IID_ISpecifyPropertyPages, &IID_IVnSetup};
    for (const IID* iid : answered) {
        CComPtr<IUnknown> p;
        ASSERT_EQ(filter->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        EXPECT_EQ(IdentityOf(p.p).p, identity.p);
        CComPtr<IUnknown> back; // and every interface reaches IVnFilter again
        EXPECT_EQ(p->QueryInterface(IID_IVnFilter, reinterpret_cast<void**>(&back)), S_OK);
        EXPECT_EQ(back.p, static_cast<IUnknown*>(filter.p));
    }
    const IID* refused[] = {&IID_IDispatch, &IID_IConnectionPoint, &IID_IVnFilterSave,
                            &IID__IVnFilterEvents, &IID_IClassFactory};
    for (const IID* iid : refused) {
        // Starts as a non-null value so that the check below can see the refused query reset it to
        // null.
        void* p = this;
        EXPECT_EQ(filter->QueryInterface(*iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(filter->QueryInterface(IID_IVnFilter, nullptr), E_POINTER);
}

TEST_F(FilterObjectTest, ReferenceCountsKeepTheObjectAndTheModuleCount) {
    EXPECT_EQ(filter.p->AddRef(), 2u);
    EXPECT_EQ(filter.p->Release(), 1u);
    CComQIPtr<IVnSetup> setup(filter);
    // The filter pointer holds one reference and the setup pointer a second, so this AddRef makes
    // three. Separate counts per interface would give 2.
    EXPECT_EQ(setup.p->AddRef(), 3u); // one count for every interface
    // Gives back only the explicit AddRef. The reference held by the smart pointer goes with its
    // destructor.
    setup.p->Release();
}

TEST_F(FilterObjectTest, ErrorInfoIsClaimedForIVnFilterOnly) {
    CComQIPtr<ISupportErrorInfo> info(filter);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnFilter), S_OK);
    // S_FALSE is the interface's ordinary "no", a success code and not an error, so callers have
    // to compare with S_OK.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnSetup), S_FALSE);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
}

TEST_F(FilterObjectTest, NamesTheSetupPageAsItsOnlyPropertyPage) {
    CComQIPtr<ISpecifyPropertyPages> pages(filter);
    ASSERT_TRUE(pages);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_EQ(list.pElems[0], CLSID_VnSetupDGN);
    // The callee allocates the array and the caller frees it, as the COM contract of GetPages has
    // it.
    CoTaskMemFree(list.pElems);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
}

TEST_F(FilterObjectTest, OneConnectionPointForTheFilterEvents) {
    CComQIPtr<IConnectionPointContainer> container(filter);
    ASSERT_TRUE(container);
    // A non-null marker that is never dereferenced; it shows that a failed lookup clears the
    // output.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(this);
    EXPECT_EQ(container->FindConnectionPoint(IID_IVnSetup, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);

    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID__IVnFilterEvents, &point), S_OK);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID__IVnFilterEvents);
    CComPtr<IConnectionPointContainer> owner;
    EXPECT_EQ(point->GetConnectionPointContainer(&owner), S_OK);
    // Compares the identities of the two objects, not the raw interface pointers, which may differ
    // for one object.
    EXPECT_TRUE(owner.IsEqualObject(filter));

    // The point holds the filter: the filter outlives the test's own reference.
    CVnFilterDGN* object = impl;
    container.Release();
    // Has to be empty before its address is passed again below: the new pointer would overwrite
    // the old one without releasing it.
    owner.Release();
    filter.Release();
    // This pointer carries no reference, so it is dropped together with the one that kept the
    // object.
    impl = nullptr;
    CComPtr<IVnFilter> again;
    EXPECT_EQ(point->GetConnectionPointContainer(&owner), S_OK);
    EXPECT_EQ(owner->QueryInterface(IID_IVnFilter, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(static_cast<IVnFilter*>(object), again.p);
}

TEST_F(FilterObjectTest, SinksAreAdvisedHeldAndReleased) {
    CComQIPtr<IConnectionPointContainer> container(filter);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID__IVnFilterEvents, &point), S_OK);

    CountingSink first(true), second(true), stranger(false);
    // The 7 is a marker: a refused Advise has to set the cookie to 0, so the caller cannot mistake
    // an old value for a connection.
    DWORD cookie1 = 0, cookie2 = 0, cookie3 = 7;
    EXPECT_EQ(point->Advise(&first, &cookie1), S_OK);
    EXPECT_EQ(point->Advise(&second, &cookie2), S_OK);
    EXPECT_NE(cookie1, 0u);
    EXPECT_NE(cookie1, cookie2);
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(point->Advise(&stranger, &cookie3), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie3, 0u);
    // The query for the events interface fails, and no reference to the refused sink may be left
    // behind.
    EXPECT_EQ(stranger.refs, 0);
    EXPECT_EQ(point->Advise(nullptr, &cookie3), E_POINTER);

    EXPECT_EQ(point->Unadvise(cookie1), S_OK);
    EXPECT_EQ(first.refs, 0);
    // A cookie is good for one Unadvise. Used again it is refused like 0 or a number never handed
    // out, and the sink is not released twice.
    EXPECT_EQ(point->Unadvise(cookie1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(99), CONNECT_E_NOCONNECTION);

    // A sink still advised when the filter goes is released with it.
    point.Release();
    container.Release();
    // The last references go here, while the sinks still exist. Left to the fixture's TearDown,
    // the filter would release the second sink after this function's locals are gone.
    filter.Release();
    impl = nullptr;
    EXPECT_EQ(second.refs, 0);
}

TEST_F(FilterObjectTest, CanBeAggregated) {
    Outer outer;
    CComPtr<IUnknown> inner;
    // An aggregated object may only be created through IUnknown. The pointer returned is the inner
    // object's own IUnknown, the one interface that does not delegate to the outer object. It is
    // declared after the outer object and so is released before that is destroyed.
    ASSERT_EQ(CVnFilterDGN::_CreatorClass::CreateInstance(&outer, IID_IUnknown,
                                                          reinterpret_cast<void**>(&inner)),
              S_OK);
    outer.inner = inner;
    // Read after the creation, so the checks below measure only what the interfaces obtained from
    // the inner object add.
    const long before = outer.refs;
    {
        CComPtr<IVnFilter> viaInner;
        ASSERT_EQ(inner->QueryInterface(IID_IVnFilter, reinterpret_cast<void**>(&viaInner)), S_OK);
        EXPECT_EQ(outer.refs, before + 1); // the aggregate's interfaces count on the outer object
        CComPtr<IUnknown> identity;
        ASSERT_EQ(viaInner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)),
                  S_OK);
        // A query through IVnFilter is delegated, so it ends at the outer object and not at the
        // inner IUnknown.
        EXPECT_EQ(identity.p, static_cast<IUnknown*>(&outer));
    }
    // Both pointers went out of scope with the block above, and their releases reached the outer
    // object too.
    EXPECT_EQ(outer.refs, before);
    outer.inner = nullptr;
}

} // namespace

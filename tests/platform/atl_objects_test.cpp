// The ATL-style object plumbing: QueryInterface rules, aggregation, class factories,
// module lock counts and connection points.
#include <gtest/gtest.h>

#include "platform/atl/atlcom.h"

// Builds small COM objects from the ATL-style templates and checks their identity, lifetime and
// events from the client's side. CTestObject is the main subject: it is created directly, through
// a class factory, or as the inner part of COuter, and it sends events to CSink through its
// connection point. The numbers written by the GetA and GetB methods tell which object answered a
// call. The fixture supplies the module whose lock count must be back at zero after each test, so
// a leaked object fails the test that leaked it.
VN_DEFINE_IID(ITestA, 0x11111111, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 1);
VN_DEFINE_IID(ITestB, 0x11111111, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 2);
VN_DEFINE_IID(ITestEvents, 0x11111111, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 3);
VN_DEFINE_GUID(CLSID_TestObject, 0x11111111, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 4);

struct ITestA : IUnknown {
    virtual HRESULT GetA(LONG* value) = 0;
};
struct ITestB : IUnknown {
    virtual HRESULT GetB(LONG* value) = 0;
};
struct ITestEvents : IUnknown {
    virtual HRESULT Ping(LONG value) = 0;
};

namespace {

class TestModule : public CComModule {};

template <class T> class CProxyTestEvents : public IConnectionPointImpl<T, &IID_ITestEvents> {
public:
    // Calls each connected sink in turn and returns the result of the last one called, or S_OK
    // when there is none. The query for ITestEvents gives a null pointer for an empty slot, which
    // is then skipped. The smart pointer holds a reference to the sink for the length of the call.
    HRESULT FirePing(LONG value) {
        HRESULT hr = S_OK;
        for (int i = 0; i < this->m_vec.GetSize(); ++i) {
            CComQIPtr<ITestEvents> sink(this->m_vec.GetAt(i));
            if (sink) hr = sink->Ping(value);
        }
        return hr;
    }
};

class CTestObject : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestObject, &CLSID_TestObject>,
                    public ITestA,
                    public ITestB,
                    public IConnectionPointContainerImpl<CTestObject>,
                    public CProxyTestEvents<CTestObject> {
public:
    // ITestA and ITestB each bring their own IUnknown base; the first entry, ITestA, supplies the
    // one that stands for the object's identity. The connection point is left out of the map, as
    // it is a separate COM object reached through FindConnectionPoint.
    BEGIN_COM_MAP(CTestObject)
    COM_INTERFACE_ENTRY(ITestA)
    COM_INTERFACE_ENTRY(ITestB)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CTestObject)
    CONNECTION_POINT_ENTRY(IID_ITestEvents)
    END_CONNECTION_POINT_MAP()

    HRESULT GetA(LONG* value) override {
        *value = 1;
        return S_OK;
    }
    HRESULT GetB(LONG* value) override {
        *value = 2;
        return S_OK;
    }
};

// An outer object that aggregates a CTestObject and exposes its ITestB.
class COuter : public CComObjectRootEx<CComSingleThreadModel>, public ITestA {
public:
    BEGIN_COM_MAP(COuter)
    COM_INTERFACE_ENTRY(ITestA)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_ITestB, inner)
    END_COM_MAP()
    HRESULT FinalConstruct() {
        // Passing an outer object obliges the caller to ask for IUnknown. The pointer that comes
        // back is the inner object's own, non-delegating one: its references count on the inner
        // object, while those on the inner ITestB go to the outer.
        return CTestObject::_CreatorClass::CreateInstance(GetUnknown(), IID_IUnknown,
                                                          reinterpret_cast<void**>(&inner));
    }
    void FinalRelease() {
        // Gives up the reference taken in FinalConstruct. The pointer is still null if the inner
        // object was never created.
        if (inner) inner->Release();
    }
    HRESULT GetA(LONG* value) override {
        *value = 10;
        return S_OK;
    }
    IUnknown* inner = nullptr;
};

class CSink : public CComObjectRootEx<CComSingleThreadModel>, public ITestEvents {
public:
    BEGIN_COM_MAP(CSink)
    COM_INTERFACE_ENTRY(ITestEvents)
    END_COM_MAP()
    HRESULT Ping(LONG value) override {
        last = value;
        ++calls;
        return S_OK;
    }
    // The last value together with the call count shows both what arrived and that nothing arrived
    // afterwards.
    LONG last = 0;
    int calls = 0;
};

class AtlObjects : public ::testing::Test {
protected:
    // Runs after the test body's local smart pointers have been destroyed, so the objects they
    // held are already gone. A reference kept anywhere else would leave the count above zero.
    void TearDown() override { EXPECT_EQ(module.GetLockCount(), 0); }
    TestModule module;
};

// COM promises one IUnknown pointer per object, so two interface pointers belong to the same
// object exactly when these results are equal. The reference is dropped at once: the result is for
// comparing, and the caller's own pointer keeps the object alive.
IUnknown* Identity(IUnknown* p) {
    IUnknown* unk = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    unk->Release();
    return unk;
}

TEST_F(AtlObjects, QueryInterfaceIsReflexiveSymmetricTransitiveWithOneIdentity) {
    CComPtr<ITestA> a;
    ASSERT_EQ(CTestObject::CreateInstance(&a), S_OK);
    EXPECT_EQ(module.GetLockCount(), 1);
    CComPtr<ITestB> b;
    ASSERT_EQ(a.QueryInterface(&b), S_OK);
    CComPtr<ITestA> again;
    ASSERT_EQ(b.QueryInterface(&again), S_OK);
    EXPECT_EQ(again.p, a.p);
    EXPECT_EQ(Identity(a), Identity(b));

    // Starts as a non-null value so that the null check below proves a failed query clears the
    // output.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(a->QueryInterface(IID_ITestEvents, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(a->QueryInterface(IID_ITestB, nullptr), E_POINTER);
}

TEST_F(AtlObjects, AggregatedInterfacesAnswerForTheOuterObject) {
    CComObject<COuter>* outer = nullptr;
    // The new object starts with no references; the smart pointer on the next line takes the
    // first.
    ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
    CComPtr<ITestA> a(outer);
    CComPtr<ITestB> b;
    ASSERT_EQ(a.QueryInterface(&b), S_OK);
    LONG v = 0;
    b->GetB(&v);
    EXPECT_EQ(v, 2);
    // The inner object's interfaces lead back to the outer identity and interfaces.
    EXPECT_EQ(Identity(b), Identity(a));
    CComPtr<ITestA> viaInner;
    ASSERT_EQ(b.QueryInterface(&viaInner), S_OK);
    viaInner->GetA(&v);
    EXPECT_EQ(v, 10);
    // References taken through the inner interface count on the outer object.
    EXPECT_EQ(outer->m_dwRef, 3);
}

TEST_F(AtlObjects, ClassFactoryRefusesAggregationForAnyInterfaceButIUnknown) {
    CComPtr<IClassFactory> factory;
    // The factory is handed the creator function of CTestObject, which it calls for every object
    // it is asked to make.
    ASSERT_EQ(CTestObject::_ClassFactoryCreatorClass::CreateInstance(
                  reinterpret_cast<void*>(&CTestObject::_CreatorClass::CreateInstance),
                  IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<ITestA> outerSide;
    ASSERT_EQ(CTestObject::CreateInstance(&outerSide), S_OK);
    void* p = nullptr;
    // Any non-null outer will do, since the request is refused for asking for ITestA instead of
    // IUnknown.
    EXPECT_EQ(factory->CreateInstance(outerSide, IID_ITestA, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestB, &p), S_OK);
    // The void pointer holds an ITestB, so it must be cast back to exactly that type. It is a raw
    // reference and has to be released by hand.
    static_cast<ITestB*>(p)->Release();
    // Read here because live objects already hold locks; only the difference made by LockServer
    // matters. The closing LockServer(FALSE) restores the balance that TearDown checks.
    const LONG before = module.GetLockCount();
    factory->LockServer(TRUE);
    EXPECT_EQ(module.GetLockCount(), before + 1);
    factory->LockServer(FALSE);
}

TEST_F(AtlObjects, ConnectionPointAdvisesCallsAndUnadvisesSinks) {
    CComPtr<ITestA> source;
    ASSERT_EQ(CTestObject::CreateInstance(&source), S_OK);
    CComQIPtr<IConnectionPointContainer> container(source);
    ASSERT_TRUE(container);
    CComPtr<IConnectionPoint> cp;
    // The object implements ITestB but offers no events for it. The failure leaves cp null, ready
    // for the next call.
    EXPECT_EQ(container->FindConnectionPoint(IID_ITestB, &cp), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(IID_ITestEvents, &cp), S_OK);

    CComObject<CSink>* sink = nullptr;
    ASSERT_EQ(CComObject<CSink>::CreateInstance(&sink), S_OK);
    // Keeps the sink alive after Unadvise, so its fields can still be read at the end.
    CComPtr<ITestEvents> sinkRef(sink);
    DWORD cookie = 0;
    ASSERT_EQ(cp->Advise(sinkRef, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    DWORD refused = 0;
    // The source does not implement ITestEvents, so it cannot serve as a sink.
    EXPECT_EQ(cp->Advise(source, &refused), CONNECT_E_CANNOTCONNECT);

    // FirePing belongs to the class and to no interface, hence the cast down from ITestA to the
    // implementing object.
    auto* object = static_cast<CTestObject*>(static_cast<ITestA*>(source));
    object->FirePing(7);
    EXPECT_EQ(sink->last, 7);
    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(cp->EnumConnections(&connections), S_OK);
    CONNECTDATA data[2] = {};
    ULONG fetched = 0;
    // Two were asked for and one exists, so the answer is S_FALSE with a fetched count of 1. The
    // pointer in that entry carries a reference the caller must release.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    data[0].pUnk->Release();

    EXPECT_EQ(cp->Unadvise(cookie), S_OK);
    // A cookie is good for one Unadvise only. The ping that follows finds no sink, which leaves
    // the call count at 1.
    EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    object->FirePing(8);
    EXPECT_EQ(sink->calls, 1);

    // The connection point keeps its container alive.
    CComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(cp->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(Identity(back), Identity(source));
}

} // namespace

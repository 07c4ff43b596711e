// The module's class objects: the three classes of its object map and no other, the rules
// by which it may be unloaded, aggregation, and unloading and loading again.
#include <gtest/gtest.h>

#include <fstream>

#include "dgn_builder.h"
#include "export_guids.h"
#include "host/filter_interfaces.h"
#include "module_fixture.h"
#include "temp_dir.h"

namespace {

// Tests the module at two levels: directly through its exported entry points, and through the
// registry as COM would load it. In the first group each test owns a LoadedModule, takes class
// objects from it with Factory and asks CanUnloadNow after each change of references. The second
// group registers the file, lets COM load it and watches the library itself with IsLoaded. In
// both, object lifetimes are set by inner scopes and explicit releases, so a reference that is
// still held shows at the next unload check. Those checks therefore depend on the order of the
// releases before them.
class ModuleClasses : public HostTest {
protected:
    void TearDown() override {
        // The module member is destroyed only after TearDown returns, so the library is still
        // loaded by its own handle during this call.
        CoFreeUnusedLibraries();
        HostTest::TearDown();
    }
    // A class object of the module, straight from its DllGetClassObject.
    CComPtr<IClassFactory> Factory(REFCLSID clsid) {
        CComPtr<IClassFactory> factory;
        // The ASSERT macros need a void function, so a failure is only recorded here and the
        // caller gets a null pointer.
        EXPECT_EQ(
            module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
        return factory;
    }
    // Loaded when the fixture is constructed. A failed load leaves a null handle, which is why
    // each test asserts the module before calling an entry point.
    LoadedModule module;
};

// An outer object that counts its references, holding the inner object of an aggregate.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // IUnknown must be answered here and never by the inner object, since this pointer is the
        // identity of the whole aggregate. Any other interface is left to the inner object, which
        // counts the new reference through AddRef below.
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing: the object lives on the test's stack, and the count is there
    // to be compared.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
    // A raw pointer that owns the reference CreateInstance returned; the test must release it by
    // hand.
    IUnknown* inner = nullptr;
};

TEST_F(ModuleClasses, ClassObjectsExistForTheObjectMapOnly) {
    ASSERT_TRUE(module);
    const GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct {
        const char* name;
        const GUID* clsid;
        HRESULT expected;
    } cases[] = {
        {"VnFilterDGN", &CLSID_VnFilterDGN, S_OK},
        {"VnSetupDGN", &CLSID_VnSetupDGN, S_OK},
        {"VnFilterSaveDGN", &CLSID_VnFilterSaveDGN, S_OK},
        // The export's sinks have coclasses but no class object: only the export filter
        // makes them.
        {"VnSaveStructure", &CLSID_VnSaveStructure, CLASS_E_CLASSNOTAVAILABLE},
        {"VnSaveVectorData", &CLSID_VnSaveVectorData, CLASS_E_CLASSNOTAVAILABLE},
        {"VnSaveVectorDataD", &CLSID_VnSaveVectorDataD, CLASS_E_CLASSNOTAVAILABLE},
        {"VnSaveRasterData", &CLSID_VnSaveRasterData, CLASS_E_CLASSNOTAVAILABLE},
        {"another class", &other, CLASS_E_CLASSNOTAVAILABLE},
        {"GUID_NULL", &GUID_NULL, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value so that the null check for refused classes proves the call
        // cleared it.
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(module.GetClassObject(*c.clsid, IID_IClassFactory, &factory), c.expected)
            << c.name;
        if (SUCCEEDED(c.expected)) {
            // One class object per class, kept by the module.
            CComPtr<IClassFactory> again = Factory(*c.clsid);
            EXPECT_EQ(again.p, factory) << c.name;
            // The raw pointer carries a reference of its own. Without this release the final
            // CanUnloadNow would answer S_FALSE.
            static_cast<IUnknown*>(factory)->Release();
        } else {
            EXPECT_EQ(factory, nullptr) << c.name;
        }
    }
    EXPECT_EQ(module.GetClassObject(CLSID_VnFilterDGN, IID_IClassFactory, nullptr), E_POINTER);
    // The class objects the module keeps for itself do not count against unloading; only
    // references held outside do.
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ModuleClasses, EveryLiveObjectAndServerLockKeepsTheModule) {
    ASSERT_TRUE(module);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    CComPtr<IClassFactory> filters = Factory(CLSID_VnFilterDGN);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE); // a class object held by the host
    ASSERT_EQ(filters->LockServer(TRUE), S_OK);
    // The class object goes while the lock stays, so the S_FALSE that follows can come only from
    // the lock.
    filters.Release();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE); // a server lock
    // The lock is undone through a class object fetched anew, so it does not depend on the pointer
    // that took it. The temporary is released at the end of the statement.
    ASSERT_EQ(Factory(CLSID_VnFilterDGN)->LockServer(FALSE), S_OK);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);

    // Objects of each class, and the sinks the export filter makes.
    for (const GUID* clsid : {&CLSID_VnFilterDGN, &CLSID_VnSetupDGN, &CLSID_VnFilterSaveDGN}) {
        CComPtr<IUnknown> object;
        // The class object is a temporary and is gone before the next check, which leaves the new
        // object alone to keep the module.
        ASSERT_EQ(Factory(*clsid)->CreateInstance(nullptr, IID_IUnknown,
                                                  reinterpret_cast<void**>(&object)),
                  S_OK);
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE) << GuidText(*clsid);
    }
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    // Declared outside the block so that it survives the filter, the stream and the data object,
    // which are all released at the closing brace.
    CComPtr<IUnknown> structure;
    {
        CComPtr<IVnFilterSave> save;
        ASSERT_EQ(Factory(CLSID_VnFilterSaveDGN)
                      ->CreateInstance(nullptr, IID_IVnFilterSave, reinterpret_cast<void**>(&save)),
                  S_OK);
        CComPtr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        CComPtr<IVnDataObject> data;
        ASSERT_EQ(vnhost::CreateDataObjectOnStream(stream, OLESTR("out.dgn"), &data), S_OK);
        ASSERT_EQ(save->CreateDocument(data, nullptr, &structure), S_OK);
    }
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE); // the structure sink outlives its filter
    structure.Release();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ModuleClasses, EachClassAggregatesUnderAnOuterObject) {
    ASSERT_TRUE(module);
    const struct {
        const GUID* clsid;
        const IID* iid;
    } cases[] = {
        {&CLSID_VnFilterDGN, &IID_IVnFilter},
        {&CLSID_VnSetupDGN, &IID_IPropertyPage},
        {&CLSID_VnFilterSaveDGN, &IID_IVnFilterSave},
    };
    for (const auto& c : cases) {
        Outer outer;
        CComPtr<IClassFactory> factory = Factory(*c.clsid);
        void* refused = nullptr;
        // An outer object may ask only for IUnknown at creation, because it needs the inner
        // object's own IUnknown to control its lifetime. Asking for IVnFilter, for example, is
        // refused.
        EXPECT_EQ(factory->CreateInstance(&outer, *c.iid, &refused), CLASS_E_NOAGGREGATION);
        ASSERT_EQ(
            factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
            S_OK);
        EXPECT_EQ(outer.refs, 1u); // the inner object holds no reference on its outer
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE);

        // Its interfaces answer for the outer object: their counts are the outer's, and
        // their IUnknown is the outer's.
        IUnknown* itf = nullptr;
        // The request passes through the outer object to the inner one, and the reference is
        // counted on the outer: 1 becomes 2.
        ASSERT_EQ(outer.QueryInterface(*c.iid, reinterpret_cast<void**>(&itf)), S_OK);
        EXPECT_EQ(outer.refs, 2u);
        IUnknown* identity = nullptr;
        // Asking the inner interface for IUnknown leads back to Outer::QueryInterface, which
        // returns itself and raises the count to 3. The two releases below bring it back to 1.
        ASSERT_EQ(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
        identity->Release();
        itf->Release();
        EXPECT_EQ(outer.refs, 1u);

        // This is the inner object's own IUnknown, so the release ends the inner object and leaves
        // the outer count alone. It has to come before the outer object leaves scope at the end of
        // the loop body.
        outer.inner->Release();
        outer.inner = nullptr;
        // A held class object keeps the module too, so it must go before the check.
        factory.Release();
        EXPECT_EQ(module.CanUnloadNow(), S_OK);
    }
}

// Has no LoadedModule member: its handle would hold the library for the whole test, and IsLoaded
// could not turn false.
class ModuleThroughTheRegistry : public HostTest {
protected:
    void TearDown() override {
        CoFreeUnusedLibraries();
        HostTest::TearDown();
    }
};

TEST_F(ModuleThroughTheRegistry, UnloadsAndLoadsAgainInOneProcess) {
    const std::string path = ModulePath();
    // The later checks mean something only if nothing in the process had loaded the library
    // beforehand.
    ASSERT_FALSE(IsLoaded(path));
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(path).c_str()), S_OK);
    // The second round shows that the module starts again after a complete unload, with the same
    // registration.
    for (int round = 0; round < 2; ++round) {
        {
            CComPtr<IVnSetup> filter;
            ASSERT_EQ(filter.CoCreateInstance(OLESTR("VnFilter_DGN.VnFilterDGN")), S_OK);
            EXPECT_TRUE(IsLoaded(path));
            CComPtr<IUnknown> settings;
            EXPECT_EQ(filter->GetSettings(&settings), S_OK);
            CoFreeUnusedLibraries(); // an object is alive: the module stays
            EXPECT_TRUE(IsLoaded(path));
        }
        // The filter and its settings were released at the closing brace, so nothing keeps the
        // library now.
        CoFreeUnusedLibraries();
        EXPECT_FALSE(IsLoaded(path)) << "round " << round;
    }
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(path).c_str(), TRUE), S_OK);
}

TEST_F(ModuleThroughTheRegistry, AHostOpensADesignThroughItsFilterList) {
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(ModulePath()).c_str()), S_OK);
    dgntest::Design design;
    design.Add(dgntest::DesignHeader(dgntest::HeaderOptions{}));
    design.Add(dgntest::Line2D({0, 0}, {100, 50}));
    const std::string path = dgntest::ProcessTempDir() + "PLAN.DGN";
    {
        const std::vector<std::uint8_t> bytes = design.ToBytes();
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the document opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    {
        CComPtr<IVnFilters> filters;
        ASSERT_EQ(vnhost::CreateFilterList(&filters), S_OK);
        CComBSTR progId;
        // The test creates no file at this path, and its extension is in lower case while the real
        // file's is in upper case: the lookup works from the name alone.
        ASSERT_EQ(filters->FindFilter(CComBSTR(u"C:\\designs\\plan.dgn"), &progId), S_OK);
        EXPECT_TRUE(progId == u"VnFilter_DGN.VnFilterDGN");

        CComPtr<IVnDocument> document;
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
        // The document gets the filter list instead of a filter, so this call covers choosing,
        // loading and running the module.
        ASSERT_EQ(document->Open(CComVariant(path.c_str()), filters), S_OK);
        EXPECT_TRUE(IsLoaded(ModulePath()));
        CComPtr<IDispatch> contents, node;
        ASSERT_EQ(document->GetChild(CComVariant(u"Contents"), nullptr, nullptr, &contents), S_OK);
        ASSERT_EQ(CComQIPtr<IVnContents>(contents)->GetNode(CComVariant(), VARIANT_TRUE, &node),
                  S_OK);
        // The line added to the design from (0, 0) to (100, 50) must arrive in the document with
        // the same coordinates.
        EXPECT_NE(vnhost::PrintTree(node).find("AppendLine(0, 0, 100, 50)"), std::string::npos)
            << vnhost::PrintTree(node);
        EXPECT_EQ(document->Close(), S_OK);
    }
    std::remove(path.c_str());
    // Every interface pointer of the block above is gone by now; while one lived, the library
    // would stay.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(ModulePath()));
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(ModulePath()).c_str(), TRUE), S_OK);
}

} // namespace

// The COM runtime: the class table, ProgIDs through the registry, in-process servers
// loaded from InprocServer32, GUID text, module resources and versions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/atl/atlcom.h"
#include "platform/registry.h"
#include "test_module/test_module.h"

// Follows class activation along two paths: a class object placed in the class table by hand, and
// a server library whose path is read from InprocServer32. Both can start from a ProgID, which the
// registry maps to a CLSID. The tests share one registry, so the fixture empties it before and
// after each of them and then checks that registry handles and task memory were given back. The
// other tests cover GUID text, load counting and the resources tied to a module.
VN_DEFINE_IID(ITableObject, 0x2B0D6A71, 0x44C3, 0x4F1E, 0x8A, 0x90, 0x13, 0x5C, 0x7E, 0x2D, 0x61,
              0x01);
VN_DEFINE_GUID(CLSID_TableObject, 0x2B0D6A71, 0x44C3, 0x4F1E, 0x8A, 0x90, 0x13, 0x5C, 0x7E, 0x2D,
               0x61, 0x02);
struct ITableObject : IUnknown {};

namespace {

// No object map or registry script names this class, so it can be created only while a class table
// registration for it is in force.
class CTableObject : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CTableObject, &CLSID_TableObject>,
                     public ITableObject {
public:
    BEGIN_COM_MAP(CTableObject)
    COM_INTERFACE_ENTRY(ITableObject)
    END_COM_MAP()
};

class Runtime : public ::testing::Test {
protected:
    void SetUp() override { vnplat::RegistryClear(); }
    void TearDown() override {
        vnplat::RegistryClear();
        // The test body's locals are destroyed before TearDown runs, so a count above zero here is
        // a leak and not a smart pointer still in scope.
        EXPECT_EQ(vnplat::OpenRegistryHandleCount(), 0);
        EXPECT_EQ(vnplat::LiveTaskMemCount(), 0);
    }
};

TEST_F(Runtime, CreatesByProgIdThroughTheRegistryAndTheClassTable) {
    CComPtr<IUnknown> factory;
    // The creator function travels as a void pointer; the class factory keeps it and calls it to
    // make each object.
    ASSERT_EQ(CTableObject::_ClassFactoryCreatorClass::CreateInstance(
                  reinterpret_cast<void*>(&CTableObject::_CreatorClass::CreateInstance),
                  IID_IUnknown, reinterpret_cast<void**>(&factory)),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TableObject, factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    CComPtr<ITableObject> object;
    // The class object is already in the table, but no key maps the ProgID to a CLSID yet, so the
    // lookup fails on the name.
    EXPECT_EQ(object.CoCreateInstance(u"Test.TableObject"), CO_E_CLASSSTRING);
    CRegObject reg;
    ASSERT_EQ(
        reg.StringRegister(
            u"HKCR { Test.TableObject { CLSID = s '{2B0D6A71-44C3-4F1E-8A90-135C7E2D6102}' } }"),
        S_OK);
    EXPECT_EQ(object.CoCreateInstance(u"Test.TableObject"), S_OK);
    EXPECT_TRUE(object);
    void* none = nullptr;
    // The live object is passed as the outer unknown, which turns the call into a request for
    // aggregation.
    EXPECT_EQ(CoCreateInstance(CLSID_TableObject, object, CLSCTX_ALL, IID_ITableObject, &none),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // The first revoke used up the cookie, so the second finds no registration.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    // The pointer must be empty before it is filled again. The next call goes by CLSID, and with
    // the table entry gone and no InprocServer32 key nothing supplies the class.
    object.Release();
    EXPECT_EQ(object.CoCreateInstance(CLSID_TableObject), REGDB_E_CLASSNOTREG);
}

TEST_F(Runtime, GuidTextForms) {
    const GUID g = CLSID_TableObject;
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39. A
    // buffer of 38 is therefore refused with 0, and the count returned on success includes the
    // terminator.
    OLECHAR text[39];
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
    ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{2B0D6A71-44C3-4F1E-8A90-135C7E2D6102}");
    GUID back{};
    EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, g));
    // The last group has 10 digits where 12 are needed.
    EXPECT_EQ(CLSIDFromString(u"{2B0D6A71-44C3-4F1E-8A90-135C7E2D61}", &back), CO_E_CLASSSTRING);
    RPC_CSTR lower = nullptr;
    ASSERT_EQ(UuidToStringA(&g, &lower), RPC_S_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(lower), "2b0d6a71-44c3-4f1e-8a90-135c7e2d6102");
    // Takes the address of the pointer so that it can free the string and also set the pointer to
    // null.
    RpcStringFreeA(&lower);
    EXPECT_EQ(lower, nullptr);
}

using EntryPoint = HRESULT (*)();

// Whether the shared object is loaded, without loading it or keeping a reference.
bool IsLoaded(const char* path) {
    // RTLD_NOLOAD yields a handle only if the library is already resident, but that handle still
    // counts as a reference, so it has to be closed.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

TEST_F(Runtime, InprocServerRegistersLoadsCreatesAndUnloads) {
    // This handle keeps the library mapped until the end of the test, so the function pointers
    // stay valid even after COM drops its own load.
    void* module = ::dlopen(VN_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<EntryPoint>(::dlsym(module, "DllRegisterServer"));
    auto unreg = reinterpret_cast<EntryPoint>(::dlsym(module, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    ASSERT_EQ(reg(), S_OK);

    std::u16string server;
    ASSERT_TRUE(vnplat::RegistryGetString(
        HKEY_CLASSES_ROOT, u"CLSID\\{6A1F0C52-8D3B-4E07-9C21-5B7E4D9A0F13}\\InprocServer32",
        nullptr, &server));
    EXPECT_NE(server.find(u"test_module"), std::u16string::npos);

    // The version resource comes from the project version.
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(server.c_str(), &handle);
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(server.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    // The backslash asks for the root block. The pointer returned points into block, which must
    // outlive it.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&info), &len));
    EXPECT_EQ(HIWORD(info->dwProductVersionMS), VN_PROJECT_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(info->dwProductVersionMS), VN_PROJECT_VERSION_MINOR);

    {
        // The inner scope releases the object before CoFreeUnusedLibraries runs; while it lives,
        // the module must answer S_FALSE.
        CComPtr<ITestModuleObject> object;
        ASSERT_EQ(object.CoCreateInstance(u"Test.ModuleObject"), S_OK);
        LONG answer = 0;
        object->Answer(&answer);
        EXPECT_EQ(answer, 42);
        auto canUnload = reinterpret_cast<EntryPoint>(::dlsym(module, "DllCanUnloadNow"));
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    CoFreeUnusedLibraries();

    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT,
                                           u"CLSID\\{6A1F0C52-8D3B-4E07-9C21-5B7E4D9A0F13}"));
    EXPECT_TRUE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID")); // NoRemove
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"Test.ModuleObject"));
    ::dlclose(module);
}

TEST_F(Runtime, LoadLibraryCountsLoadsAndRegistersAsTheRegistrationToolDoes) {
    const std::u16string path = vnplat::Utf8ToWide(VN_TEST_MODULE_PATH);
    const HMODULE first = LoadLibraryW(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryA(VN_TEST_MODULE_PATH), first); // the same instance, counted twice
    OLECHAR name[4096];
    ASSERT_GT(GetModuleFileNameW(first, name, 4096), 0u);
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(name, &handle), sizeof(VS_FIXEDFILEINFO));
    EXPECT_NE(GetProcAddress(first, "DllCanUnloadNow"), nullptr);
    EXPECT_EQ(GetProcAddress(first, "AddResources"), nullptr); // not exported
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Two loads were counted, so the first two calls succeed and the third has nothing left to
    // free.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(IsLoaded(VN_TEST_MODULE_PATH)); // one load left
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(first));
    // Unloaded: its termination removed its resources.
    EXPECT_FALSE(IsLoaded(VN_TEST_MODULE_PATH));
    EXPECT_EQ(GetFileVersionInfoSizeW(name, &handle), 0u);

    // The module is not loaded at this point, so the call has to load it itself, and the IsLoaded
    // check shows that it leaves no load behind.
    ASSERT_EQ(vnplat::RegisterServerModule(path.c_str()), S_OK);
    EXPECT_TRUE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"Test.ModuleObject"));
    EXPECT_FALSE(IsLoaded(VN_TEST_MODULE_PATH));
    ASSERT_EQ(vnplat::RegisterServerModule(path.c_str(), TRUE), S_OK);
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"Test.ModuleObject"));
    EXPECT_EQ(vnplat::RegisterServerModule(u"/no/such/module.so"),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST_F(Runtime, MissingVersionResourceAndStringResources) {
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA("/no/such/module.so", &handle), 0u);
    ASSERT_TRUE(vnplat::AddStringResource(VnThisModule(), 102, u"Microstation"));
    char buf[8];
    // Seven characters and the terminator fill the eight bytes; the result does not count the
    // terminator.
    EXPECT_EQ(LoadStringA(VnThisModule(), 102, buf, sizeof buf), 7); // cut to the buffer
    EXPECT_STREQ(buf, "Microst");
    EXPECT_EQ(LoadStringA(VnThisModule(), 103, buf, sizeof buf), 0);
    // The test program's own module stays loaded, so its string would otherwise remain for later
    // tests.
    vnplat::RemoveModuleResources(VnThisModule());
}

} // namespace

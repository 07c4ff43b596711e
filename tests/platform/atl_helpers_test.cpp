// CStringA, the early-return helpers and the exception boundary, property-page lists,
// ISupportErrorInfo and type-library registration.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/atl/atlcom.h"
#include "platform/atl/atlstr.h"
#include "platform/registry.h"

// Checks each helper through small inputs with known answers, mostly without shared state. The
// identifiers defined first feed CPagesOwner, whose macro maps name its interfaces and property
// pages; one test reads those maps back through GetPages and InterfaceSupportsErrorInfo. Counted
// and TwoSteps share a counter that shows how often a macro evaluates its argument. The
// type-library test works on the module's resources and the registry, so its steps depend on their
// order: clear, register, hand one interface to another library, unregister, clean up.
VN_DEFINE_IID(IPagesOwner, 0x5C3E1A90, 0x2F4B, 0x4D6A, 0x81, 0x07, 0x6E, 0x9D, 0x3B, 0x22, 0x40,
              0x01);
VN_DEFINE_GUID(CLSID_PageA, 0x5C3E1A90, 0x2F4B, 0x4D6A, 0x81, 0x07, 0x6E, 0x9D, 0x3B, 0x22, 0x40,
               0x0A);
VN_DEFINE_GUID(CLSID_PageB, 0x5C3E1A90, 0x2F4B, 0x4D6A, 0x81, 0x07, 0x6E, 0x9D, 0x3B, 0x22, 0x40,
               0x0B);
// Adds no methods: the tests need only an interface with its own identifier, for the COM map and
// for the error-info answer.
struct IPagesOwner : IUnknown {};

namespace {

TEST(CStringA, EditsSearchesAndFormatsLikeThePlatformClass) {
    CStringA s("  0 - 7 \"Display List\"  ");
    s.Trim();
    EXPECT_EQ(s, "0 - 7 \"Display List\"");
    // After Trim the text starts at the 0, so the opening quote is at index 6. The 12 characters
    // of Display List fill 7 to 18, which puts the closing quote at 19; searching from q + 1 keeps
    // Find from returning the first quote again.
    const int q = s.Find('"');
    EXPECT_EQ(q, 6);
    EXPECT_EQ(s.Find('"', q + 1), 19);
    EXPECT_EQ(s.Left(q).TrimRight(), "0 - 7");
    EXPECT_EQ(s.Mid(q + 1, 12), "Display List");
    EXPECT_EQ(s.Find("nothing"), -1);
    EXPECT_EQ(CStringA("C:\\dir\\a.dgn").ReverseFind('\\'), 6);
    // A start past the end and a negative count both give an empty string rather than an error.
    EXPECT_EQ(CStringA("abc").Mid(10), "");
    EXPECT_EQ(CStringA("abc").Left(-1), "");
    EXPECT_EQ(CStringA("MASTER").CompareNoCase("master"), 0);
    EXPECT_LT(CStringA("a").CompareNoCase("B"), 0);
    CStringA f;
    f.Format("%u.%u.%u.%u", 65535u, 65535u, 65535u, 65535u);
    EXPECT_EQ(f.GetLength(), 23);
    // GetBuffer(40) makes room for writing straight into the string. ReleaseBuffer without a
    // length then takes the new length from the terminator, so the earlier 23 characters leave
    // nothing behind.
    char* buf = f.GetBuffer(40);
    std::strcpy(buf, "short");
    f.ReleaseBuffer();
    EXPECT_EQ(f, "short");
    EXPECT_EQ(CStringA(u"\u20AC").GetAt(0), '\x80'); // UTF-16 to the ANSI code page
}

int g_evaluations = 0;
// Passes its argument through and counts the call, so a macro that expands its argument twice
// shows up as a higher count.
HRESULT Counted(HRESULT hr) {
    ++g_evaluations;
    return hr;
}
HRESULT TwoSteps(HRESULT first) {
    // S_FALSE is a success code, so it passes this line and is turned into E_UNEXPECTED by the
    // next one. E_OUTOFMEMORY already returns here.
    RETURN_IF_FAILED(Counted(first));
    RETURN_HR_IF(E_UNEXPECTED, first == S_FALSE);
    return S_OK;
}

TEST(EarlyReturns, EvaluateOnceAndPassTheFailureOn) {
    g_evaluations = 0;
    EXPECT_EQ(TwoSteps(E_OUTOFMEMORY), E_OUTOFMEMORY);
    EXPECT_EQ(TwoSteps(S_FALSE), E_UNEXPECTED);
    EXPECT_EQ(TwoSteps(S_OK), S_OK);
    // Three calls of TwoSteps, one evaluation each, whether the step failed or succeeded.
    EXPECT_EQ(g_evaluations, 3);
}

TEST(ComBoundary, TurnsExceptionsIntoResults) {
    // The explicit return type is needed: a lambda that only throws would otherwise be deduced to
    // return void. The cases go from bad_alloc, which has its own result, through another standard
    // exception to a thrown int, which is no std::exception at all.
    EXPECT_EQ(vnplat::ComBoundary([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(vnplat::ComBoundary([]() -> HRESULT { throw std::runtime_error("x"); }), E_FAIL);
    EXPECT_EQ(vnplat::ComBoundary([]() -> HRESULT { throw 7; }), E_FAIL);
    // A result that is returned normally comes through unchanged; S_FALSE is not flattened to
    // S_OK.
    EXPECT_EQ(vnplat::ComBoundary([]() -> HRESULT { return S_FALSE; }), S_FALSE);
}

class CPagesOwner : public CComObjectRootEx<CComSingleThreadModel>,
                    public IPagesOwner,
                    public ISpecifyPropertyPagesImpl<CPagesOwner>,
                    public ISupportErrorInfoImpl<&IID_IPagesOwner> {
public:
    // PageA is listed twice in the property map on purpose: GetPages must report it once, at its
    // first position, giving the two pages A, B.
    BEGIN_COM_MAP(CPagesOwner)
    COM_INTERFACE_ENTRY(IPagesOwner)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    BEGIN_PROP_MAP(CPagesOwner)
    PROP_PAGE(CLSID_PageA)
    PROP_PAGE(CLSID_PageB)
    PROP_PAGE(CLSID_PageA)
    END_PROP_MAP()
};

TEST(PropertyPages, DistinctPagesInMapOrderAndErrorInfoForOneInterface) {
    CComObjectNoLock<CPagesOwner> owner;
    CAUUID pages{};
    ASSERT_EQ(owner.GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_TRUE(IsEqualGUID(pages.pElems[0], CLSID_PageA));
    EXPECT_TRUE(IsEqualGUID(pages.pElems[1], CLSID_PageB));
    // The array from GetPages belongs to the caller. It has to be freed before the live-allocation
    // count at the end can be zero.
    CoTaskMemFree(pages.pElems);
    EXPECT_EQ(owner.InterfaceSupportsErrorInfo(IID_IPagesOwner), S_OK);
    EXPECT_EQ(owner.InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_EQ(vnplat::LiveTaskMemCount(), 0);
}

TEST(TypeLibrary, RegistersAndUnregistersFromTheResource) {
    vnplat::RegistryClear();
    // No type library has been added to the module yet, so registration must fail. This holds only
    // while no earlier run has left the resource behind.
    EXPECT_EQ(AtlRegisterTypeLib(VnThisModule(), nullptr), TYPE_E_CANTLOADLIBRARY);
    const char lib[] = "name=TESTLib\nlibid={5C3E1A90-2F4B-4D6A-8107-6E9D3B224099}\n"
                       "version=1.0\nhelpstring=Test 1.0 Type Library\n"
                       "coclass=PagesOwner,{5C3E1A90-2F4B-4D6A-8107-6E9D3B224003},Owner Class\n"
                       "interface=IPagesOwner,{5C3E1A90-2F4B-4D6A-8107-6E9D3B224001}\n"
                       "interface=IShared,{5C3E1A90-2F4B-4D6A-8107-6E9D3B224002},Shared\n";
    // The size leaves out the terminating zero of the literal, so the resource holds just the text
    // lines.
    ASSERT_TRUE(vnplat::AddResource(VnThisModule(), "TYPELIB", 1, lib, sizeof lib - 1));
    ASSERT_EQ(AtlRegisterTypeLib(VnThisModule(), nullptr), S_OK);
    std::u16string text;
    EXPECT_TRUE(vnplat::RegistryGetString(HKEY_CLASSES_ROOT,
                                          u"TypeLib\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224099}\\1.0",
                                          nullptr, &text));
    EXPECT_EQ(text, u"Test 1.0 Type Library");
    EXPECT_TRUE(vnplat::RegistryGetString(
        HKEY_CLASSES_ROOT, u"Interface\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224001}", nullptr, &text));
    EXPECT_EQ(text, u"IPagesOwner");
    EXPECT_TRUE(vnplat::RegistryGetString(
        HKEY_CLASSES_ROOT, u"Interface\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224002}", nullptr, &text));
    EXPECT_EQ(text, u"IShared"); // the help string is not part of the identifier
    // The resource lists a coclass, yet registering a type library creates no class registration.
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    // Another library registers the shared interface since: its key is that library's now.
    CRegObject other;
    // Overwrites the library identifier under the shared interface, from the one ending in 99 to
    // the one ending in AA. Unregistering must then spare this key but still remove the interface
    // ending in 001, which was left as registered.
    ASSERT_EQ(other.StringRegister(u"HKCR { Interface { {5C3E1A90-2F4B-4D6A-8107-6E9D3B224002} { "
                                   u"TypeLib = s '{00000000-0000-0000-0000-0000000000AA}' } } }"),
              S_OK);
    ASSERT_EQ(AtlUnRegisterTypeLib(VnThisModule(), nullptr), S_OK);
    EXPECT_TRUE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT,
                                          u"Interface\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224002}"));
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT,
                                           u"TypeLib\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224099}"));
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT,
                                           u"Interface\\{5C3E1A90-2F4B-4D6A-8107-6E9D3B224001}"));
    // Resources and registry outlast the test, so both are emptied; a repeated run would otherwise
    // find the library at the first registration.
    vnplat::RemoveModuleResources(VnThisModule());
    vnplat::RegistryClear();
}

} // namespace

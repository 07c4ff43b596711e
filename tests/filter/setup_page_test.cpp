// The page base with the control kinds the import filter's page does not use (integer
// edits, combo boxes, the second text edit and types without a control), the invalid-data
// message, the typed attribute readers, and the version text's form.
#include <gtest/gtest.h>

#include <tuple>

#include "host_fixture.h"
#include "module_files.h"
#include "page_fixture.h"
#include "setup_page_impl.h"

namespace {

VN_DEFINE_GUID(CLSID_TestFilter, 0x7D3A1E20, 0x55C1, 0x4B9A, 0x8E, 0x01, 0x3C, 0x6F, 0x12, 0xA4,
               0x9B, 0x70);

// kMissing is left out of the dialog template, so a control registered under it cannot be found.
constexpr UINT kCount = 301, kMode = 302, kTitle = 303, kMissing = 399;

// The smallest page that can drive the base: messages go to the base's map first, and the page
// adds only filling the combo box and noticing edits. Its table of controls is public, so that a
// test can extend it before the dialog is created.
class CTestPage : public CComObjectRootEx<CComSingleThreadModel>,
                  public CVnSetupImpl<CTestPage, &CLSID_TestFilter> {
public:
    using PageBase = CVnSetupImpl<CTestPage, &CLSID_TestFilter>;
    // The dialog resource added in the fixture's SetUp has to carry this same number.
    enum { IDD = 950 };
    BEGIN_COM_MAP(CTestPage)
    COM_INTERFACE_ENTRY(IPropertyPage)
    END_COM_MAP()
    BEGIN_MSG_MAP(CTestPage)
    CHAIN_MSG_MAP(PageBase)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(kCount, EN_CHANGE, OnChange)
    END_MSG_MAP()

    void FinalRelease() { CloseDialog(); }
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        // The entries must be in the list before the settings are loaded, since selecting index 1
        // in an empty combo box fails.
        SendDlgItemMessageW(m_hWnd, kMode, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(OLESTR("first")));
        SendDlgItemMessageW(m_hWnd, kMode, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(OLESTR("second")));
        ResetLoad();
        // FALSE carries the settings into the controls; Apply goes the other way.
        ExchangeSettings(FALSE);
        return 0;
    }
    // Only the count edit reports changes here, so typing into it is what makes the page dirty in
    // these tests.
    LRESULT OnChange(WORD, WORD, HWND, BOOL&) {
        SetDirty(TRUE);
        return 0;
    }
    // Registers from the table in its order, which is also the order in which fields are loaded:
    // an entry appended at the end fails only after the others are shown.
    void RegisterControls() override {
        for (const auto& [key, type, id] : controls)
            RegisterControl(key, type, id);
    }
    std::vector<std::tuple<const char*, SETUP_TYPE, UINT>> controls = {
        {"Count", SETUP_INTEDIT, kCount},
        {"Mode", SETUP_COMBOBOX, kMode},
        {"Title", SETUP_TEXTEDIT2, kTitle},
    };
};

class SetupPageBase : public HostTest {
protected:
    // The module and the dialog resource have to be in place before a page is activated, because
    // the page creates its window from that resource.
    void SetUp() override {
        HostTest::SetUp();
        vnplat::ResetUi();
        module.Init(nullptr, VnThisModule());
        DialogTemplate dialog{200, 100, "MS Sans Serif", 8, 0, {}};
        dialog.controls = {{kCount, DialogControlKind::Edit, "", 0, 0, 50, 12, 0},
                           {kMode, DialogControlKind::ComboBox, "", 0, 20, 50, 12, 0},
                           {kTitle, DialogControlKind::Edit, "", 0, 40, 50, 12, 0}};
        ASSERT_TRUE(vnplat::AddDialogResource(VnThisModule(), CTestPage::IDD, dialog));
        ASSERT_EQ(CComObject<ScriptedSetup>::CreateInstance(&setup), S_OK);
        // CreateInstance returns an object with no references, so this smart pointer takes the
        // first one. The raw `setup` beside it only gives access to the test's own members; `page`
        // and `keepPage` work the same way.
        keepSetup = setup->GetUnknown();
        setup->classId = ClassIdText(CLSID_TestFilter);
        // The mode is stored as a 16-bit integer on purpose: it must be accepted on loading
        // although saving writes a 32-bit one.
        setup->settings = {{u"Count", CComVariant(-42)},
                           {u"Mode", CComVariant(short{1})},
                           {u"Title", CComVariant(OLESTR("plan"))}};
        ASSERT_EQ(CComObject<CTestPage>::CreateInstance(&page), S_OK);
        keepPage = page->GetUnknown();
    }
    void TearDown() override {
        // Dropping the last reference runs FinalRelease, which closes the dialog. The frame goes
        // after it, and only then can the window count be expected to be 0; resources and module
        // are taken down last.
        keepPage.Release();
        keepSetup.Release();
        frame.reset();
        EXPECT_EQ(vnplat::LiveWindowCount(), 0);
        vnplat::RemoveModuleResources(VnThisModule());
        vnplat::ResetUi();
        module.Term();
        HostTest::TearDown();
    }
    // The page needs its setup object before activation, since creating the dialog already loads
    // the settings. The window is returned so that tests can reach the controls.
    HWND Activate(HRESULT expected = S_OK) {
        IUnknown* objects[] = {keepSetup};
        EXPECT_EQ(page->SetObjects(1, objects), S_OK);
        EXPECT_EQ(page->Activate(frame->hwnd, nullptr, FALSE), expected);
        return frame->Page();
    }
    // Reads what Apply handed to the setup object, with the variant's type in front of the value
    // so that a wrong type fails the comparison too. "missing" covers both an absent key and
    // nothing having been written at all.
    std::string Put(const char16_t* key) const {
        CComVariant value;
        if (!setup->put || FAILED(setup->put->GetAttribute(CComBSTR(key), nullptr, &value)))
            return "missing";
        if (value.vt == VT_I4) return "I4 " + std::to_string(value.lVal);
        if (value.vt == VT_BSTR) return "BSTR " + vnplat::WideToUtf8(value.bstrVal);
        return "vt " + std::to_string(value.vt);
    }

    CComModule module;
    std::unique_ptr<SheetFrame> frame = std::make_unique<SheetFrame>();
    CComObject<ScriptedSetup>* setup = nullptr;
    CComPtr<IUnknown> keepSetup;
    CComObject<CTestPage>* page = nullptr;
    CComPtr<IUnknown> keepPage;
};

TEST_F(SetupPageBase, IntegerEditsComboBoxesAndSecondTextEditsShowAndSaveTheirSettings) {
    const HWND dlg = Activate();
    EXPECT_EQ(ControlText(dlg, kCount), "-42");
    EXPECT_EQ(SendDlgItemMessageW(dlg, kMode, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ControlText(dlg, kTitle), "plan");
    // The blanks around the number are accepted, and the value is the largest a LONG can hold.
    vnplat::UserType(dlg, kCount, " 2147483647 ");
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Put(u"Count"), "I4 2147483647");
    // The saved value is the index of the selection and not its text: the second entry has index
    // 1.
    EXPECT_EQ(Put(u"Mode"), "I4 1");
    EXPECT_EQ(Put(u"Title"), "BSTR plan");
    EXPECT_TRUE(vnplat::UiCalls().empty());
}

// The bounds are tried on both sides: -2147483648 is the smallest LONG and passes, while
// 2147483648 is one above the largest and is refused. In the last row the count is valid and only
// the mode is not, yet nothing is written, so a valid field is not saved on its own.
TEST_F(SetupPageBase, AFieldWithoutAValidValueIsRefusedWithAMessage) {
    const struct {
        const char* count;
        LRESULT mode;
        const char* refused; // the key of the message, or null
    } cases[] = {
        {"-2147483648", 0, nullptr}, {"12", 1, nullptr},  {"12x", 0, "Count"},   {"", 0, "Count"},
        {"2147483648", 0, "Count"},  {"- 1", 0, "Count"}, {"7", CB_ERR, "Mode"}, // no selection
    };
    const HWND dlg = Activate();
    for (const auto& c : cases) {
        vnplat::ResetUi();
        // Forgets the object written by the row before, so that a null pointer after Apply means
        // this row wrote nothing.
        setup->put.Release();
        vnplat::UserType(dlg, kCount, c.count);
        // CB_ERR is -1, and setting that as the selection clears it.
        SendDlgItemMessageW(dlg, kMode, CB_SETCURSEL, static_cast<WPARAM>(c.mode), 0);
        EXPECT_EQ(page->Apply(), c.refused ? E_FAIL : S_OK) << c.count;
        // A refused page stays dirty, so the user's edits still count as unsaved; a successful
        // Apply clears the state.
        EXPECT_EQ(page->IsPageDirty(), c.refused ? S_OK : S_FALSE) << c.count;
        EXPECT_EQ(setup->put == nullptr, c.refused != nullptr) << c.count; // nothing written
        const auto& calls = vnplat::UiCalls();
        // Stops the test on a wrong count, because the first call is read just below.
        ASSERT_EQ(calls.size(), c.refused ? 1u : 0u) << c.count;
        if (!c.refused) continue;
        EXPECT_EQ(calls[0].function, "MessageBox");
        EXPECT_EQ(calls[0].owner, dlg);
        EXPECT_EQ(calls[0].text,
                  std::string("The '") + c.refused + "' field contains invalid data!");
        EXPECT_EQ(calls[0].caption, "");
        EXPECT_EQ(calls[0].flags, MB_ICONEXCLAMATION | MB_OK);
    }
}

TEST_F(SetupPageBase, MissingControlsAndTypesWithoutAControlFailWithoutAMessage) {
    // The combo box has a type the page supports but no control in the dialog; the other three
    // types have no control kind at all. Both must fail alike.
    for (const SETUP_TYPE type : {SETUP_COMBOBOX, SETUP_BOOL, SETUP_LONG, SETUP_STRING}) {
        // Each round needs a page that has not yet been activated, as the extra control must be in
        // its table before then. The old frame and page are let go first.
        frame = std::make_unique<SheetFrame>();
        keepPage.Release();
        ASSERT_EQ(CComObject<CTestPage>::CreateInstance(&page), S_OK);
        keepPage = page->GetUnknown();
        page->controls.emplace_back("Zone", type, kMissing);
        // A value is present for the extra key, so the failure comes from the control and not from
        // a missing setting.
        setup->settings.emplace_back(u"Zone", CComVariant(1));
        // Activation itself still succeeds, although the load did not get to its end.
        const HWND dlg = Activate(); // the load stops at "Zone", after the others
        EXPECT_EQ(ControlText(dlg, kTitle), "plan") << type;
        vnplat::ResetUi();
        vnplat::UserType(dlg, kCount, "5");
        EXPECT_EQ(page->Apply(), E_FAIL) << type;
        EXPECT_TRUE(vnplat::UiCalls().empty()) << type;
        // The setup object is shared by the rounds, so its extra setting is taken back; the extra
        // control disappears with its page.
        setup->settings.pop_back();
    }
}

using TypedReaders = HostTest;

TEST_F(TypedReaders, ReadOneAttributeOfItsClass) {
    CComPtr<IVnAttribute> set;
    ASSERT_EQ(set.CoCreateInstance(OLESTR("KavEngine.VnAttribute")), S_OK);
    const std::pair<const char16_t*, CComVariant> values[] = {
        {u"true", CComVariant(true)}, {u"i2", CComVariant(short{-5})},
        {u"i4", CComVariant(-70000)}, {u"ui1", CComVariant(static_cast<unsigned char>(200))},
        {u"r8", CComVariant(2.5)},    {u"text", CComVariant(OLESTR("a"))},
    };
    for (const auto& [name, value] : values)
        ASSERT_EQ(set->PutAttribute(CComBSTR(name), value, 0), S_OK);
    CComVariant nullText;
    // Setting the type by hand gives a string variant with a null pointer, which has to be told
    // apart from an attribute that does not exist.
    nullText.vt = VT_BSTR;
    ASSERT_EQ(set->PutAttribute(CComBSTR(u"null"), nullText, 0), S_OK);
    // The 16-bit field of a VT_BOOL holds 1 here: not VARIANT_TRUE.
    CComVariant odd(true);
    odd.boolVal = 1;
    ASSERT_EQ(set->PutAttribute(CComBSTR(u"one"), odd, 0), S_OK);

    // The flags tell which readers accept the attribute, and b and n count only where their flag
    // is set. Integer reading takes booleans and the smaller integer types, with true read as 1
    // and not as -1, but it rounds no floating-point number and parses no text. The odd boolean
    // holding 1 reads as FALSE and 0, since only VARIANT_TRUE counts as true.
    const struct {
        const char* key;
        bool isBool, isLong, isString;
        BOOL b;
        LONG n;
    } cases[] = {
        {"true", true, true, false, TRUE, 1},   {"one", true, true, false, FALSE, 0},
        {"i2", false, true, false, 0, -5},      {"i4", false, true, false, 0, -70000},
        {"ui1", false, true, false, 0, 200},    {"r8", false, false, false, 0, 0},
        {"text", false, false, true, 0, 0},     {"null", false, false, true, 0, 0},
        {"missing", false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // 7 is a result of no row, so finding it again shows that a refused read left the output
        // alone.
        BOOL b = 7;
        LONG n = 7;
        CComBSTR s(OLESTR("old"));
        EXPECT_EQ(CSetupSupport::GetBool(set, c.key, b) != FALSE, c.isBool) << c.key;
        EXPECT_EQ(b, c.isBool ? c.b : 7) << c.key;
        EXPECT_EQ(CSetupSupport::GetLong(set, c.key, n) != FALSE, c.isLong) << c.key;
        EXPECT_EQ(n, c.isLong ? c.n : 7) << c.key;
        EXPECT_EQ(CSetupSupport::GetString(set, c.key, s) != FALSE, c.isString) << c.key;
        if (!c.isString) {
            EXPECT_TRUE(s == OLESTR("old")) << c.key;
        }
    }
    CComBSTR s;
    // A null string is a successful read that replaces the old value with null.
    ASSERT_TRUE(CSetupSupport::GetString(set, "null", s));
    EXPECT_EQ(s.m_str, nullptr);
    BOOL b = 0;
    EXPECT_FALSE(CSetupSupport::GetBool(nullptr, "true", b));
}

TEST(VersionText, FormsMajorMinorBuildRevisionOfTheProductVersion) {
    const struct {
        DWORD ms, ls;
        const char16_t* text;
    } cases[] = {
        {0x00020001, 0x00000007, u"2.1.0.7"},
        {0, 0, u"0.0.0.0"},
        {0xFFFFFFFF, 0xFFFFFFFF, u"65535.65535.65535.65535"}, // 23 characters and the null
    };
    for (const auto& c : cases) {
        VS_FIXEDFILEINFO info{};
        // Would show as a text starting with "9.9" if the wrong field were read.
        info.dwFileVersionMS = 0x00090009; // the file version is not the one
        info.dwProductVersionMS = c.ms;
        info.dwProductVersionLS = c.ls;
        OLECHAR text[vnfilter::kVersionTextSize];
        vnfilter::FormatVersionText(info, text);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    OLECHAR text[vnfilter::kVersionTextSize];
    vnfilter::ModuleVersionText(VnThisModule(), text); // a test program has no version
    EXPECT_EQ(std::u16string(text), u"0.0.0.0");
}

} // namespace

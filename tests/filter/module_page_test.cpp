// The setup page of the module, created through the registry as a host's property sheet
// creates it and driven through the headless dialog model: the settings it shows and
// writes, its activations, the folder and font-file browsers, and the filter's failures.
#include <gtest/gtest.h>

#include "host/filter_interfaces.h"
#include "module_fixture.h"
#include "page_fixture.h"
#include "resource.h"

namespace {

// The longest reference folder list the folder browser builds (the platform's edit
// controls' own limit).
constexpr std::size_t kFolderListLimit = 32767;

// Host attribute sets created since the journal was cleared.
std::size_t AttributeSetsCreated() {
    // The journal count is a running total, so a test takes one reading before an action and one
    // after it and compares the two.
    std::size_t n = 0;
    for (const vnhost::JournalEntry& e : vnhost::Journal())
        if (e.object == "KavEngine.VnAttribute" && e.method == "CreateInstance") ++n;
    return n;
}

// The filter and the page are created by class identifier through the registered module and joined
// by Show, so a test reads the effect of the page's Apply from the filter itself. The helpers use
// ASSERT macros, which on failure leave just the helper and not the test that called it.
class ModulePage : public HostTest {
protected:
    // The order matters: the module has to be registered before either class can be created from
    // it, and the page needs its site and its object before a test activates it.
    void SetUp() override {
        HostTest::SetUp();
        vnplat::ResetUi();
        ASSERT_EQ(vnplat::RegisterServerModule(Wide(ModulePath()).c_str()), S_OK);
        ASSERT_EQ(filter.CoCreateInstance(CLSID_VnFilterDGN), S_OK);
        ASSERT_EQ(page.CoCreateInstance(CLSID_VnSetupDGN), S_OK);
        ASSERT_EQ(page->SetPageSite(&site), S_OK);
        Show(filter);
    }
    // Undoes SetUp in reverse. The page gives up its dialog, objects and site before it is
    // released, and the frame goes before the windows are counted, because it is a window too. A
    // site count other than 1 would mean that the page kept a reference to it. Unused libraries
    // are freed last, once the module's objects have been released.
    void TearDown() override {
        // The page is already null when a test has released it itself or when SetUp stopped early.
        if (page) {
            page->Deactivate();
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
        }
        page.Release();
        filter.Release();
        frame.reset();
        EXPECT_EQ(vnplat::LiveWindowCount(), 0);
        EXPECT_EQ(site.refs, 1u);
        vnplat::ResetUi();
        CoFreeUnusedLibraries();
        HostTest::TearDown();
    }

    // The page's objects, as a sheet gives them.
    void Show(IUnknown* object) {
        IUnknown* objects[] = {object};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    }
    // Activates the page in the sheet's frame; its dialog.
    HWND Activate(HRESULT expected = S_OK) {
        // The size matches what GetPageInfo reports: 270 * 6 / 4 = 405 wide and 186 * 13 / 8 = 302
        // high.
        const RECT r = {0, 0, 405, 302};
        // The result is checked against the caller's expectation, and the dialog is looked up in
        // the frame either way, because an activation that fails can still have made one.
        EXPECT_EQ(page->Activate(frame->hwnd, &r, FALSE), expected);
        return frame->Page();
    }
    // The filter's settings, each as text: true/false, "text" or null.
    std::string Setting(const char16_t* key) const {
        // The filter is asked again on every call, so the answer is what it holds now and not what
        // the page shows.
        CComPtr<IUnknown> settings;
        EXPECT_EQ(filter->GetSettings(&settings), S_OK);
        CComQIPtr<IVnAttribute> set(settings);
        CComVariant value;
        if (!set || FAILED(set->GetAttribute(CComBSTR(key), nullptr, &value))) return "missing";
        if (value.vt == VT_BOOL) return value.boolVal == VARIANT_TRUE ? "true" : "false";
        // A null BSTR usually counts as an empty string in COM. It is told apart here, before the
        // conversion, so that a test can see whether the page wrote "" or nothing.
        if (value.vt == VT_BSTR && !value.bstrVal) return "null";
        if (value.vt == VT_BSTR) return "\"" + vnplat::WideToUtf8(value.bstrVal) + "\"";
        // An unexpected type comes back as its number, so a failed comparison names the type that
        // was found.
        return "vt " + std::to_string(value.vt);
    }
    // Changes one setting behind the page's back and leaves the filter's others as they were, so
    // two calls in a row add up.
    void PutSetting(const char16_t* key, const CComVariant& value) {
        CComPtr<IVnAttribute> set;
        ASSERT_EQ(set.CoCreateInstance(OLESTR("KavEngine.VnAttribute")), S_OK);
        ASSERT_EQ(set->PutAttribute(CComBSTR(key), value, 0), S_OK);
        // S_FALSE is a success code, so a SUCCEEDED test would not tell a partial set from a full
        // one; the exact value is compared.
        ASSERT_EQ(filter->PutSettings(set), S_FALSE); // one of six
    }

    CComPtr<IVnSetup> filter;
    CComPtr<IPropertyPage> page;
    RecordingSite site;
    // Held by pointer so that TearDown can destroy the frame window before it counts the live
    // ones.
    std::unique_ptr<SheetFrame> frame = std::make_unique<SheetFrame>();
};

TEST_F(ModulePage, ShowsTheDefaultsAndAppliesNothingUnchanged) {
    const HWND dlg = Activate();
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_USE_FONTS), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LOAD_RASTER), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_DISPLAY_LIST_2D), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ADD_EXTENSION), BST_UNCHECKED);
    EXPECT_EQ(ControlText(dlg, IDC_FONT_FILE), "font.rsc");
    EXPECT_EQ(ControlText(dlg, IDC_REFERENCE_FOLDERS), "");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // Something else changes the filter; an unchanged page writes nothing over it.
    PutSetting(u"LoadRaster", CComVariant(false));
    // Read after PutSetting, which creates an attribute set of its own. An equal count after Apply
    // then shows that the page did not even build a set to write.
    const std::size_t sets = AttributeSetsCreated();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(AttributeSetsCreated(), sets);
    EXPECT_EQ(Setting(u"LoadRaster"), "false");
}

TEST_F(ModulePage, AnEditMarksThePageDirtyAndApplyWritesAllSixSettings) {
    const HWND dlg = Activate();
    // Drops whatever activation reported, so that the comparison below sees the click's
    // notification alone.
    site.statuses.clear();
    vnplat::UserClick(dlg, IDC_ADD_EXTENSION);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(site.statuses, std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE});
    vnplat::UserType(dlg, IDC_FONT_FILE, "C:\\fonts\\other.rsc");
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(site.statuses.back(), 0u);
    EXPECT_EQ(Setting(u"AddExtension"), "true");
    EXPECT_EQ(Setting(u"FontFileName"), "\"C:\\fonts\\other.rsc\"");
    EXPECT_EQ(Setting(u"ReferenceFolders"), "\"\""); // an empty field: an empty string
    EXPECT_EQ(Setting(u"UseMicrostationFonts"), "true");
    EXPECT_EQ(Setting(u"LoadRaster"), "true");
    EXPECT_EQ(Setting(u"2DDisplayList"), "true");
}

TEST_F(ModulePage, AnIndeterminateCheckBoxAppliesAsUnchecked) {
    // "LoadRaster" shows checked; put in the third state, it is written as false.
    const HWND dlg = Activate();
    // CheckDlgButton sets the state without a click notification. This click on another box makes
    // the page dirty; without it Apply would write nothing.
    vnplat::UserClick(dlg, IDC_ADD_EXTENSION);
    ASSERT_TRUE(CheckDlgButton(dlg, IDC_LOAD_RASTER, BST_INDETERMINATE));
    ASSERT_EQ(IsDlgButtonChecked(dlg, IDC_LOAD_RASTER), BST_INDETERMINATE);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Setting(u"LoadRaster"), "false");
    EXPECT_EQ(Setting(u"UseMicrostationFonts"), "true");
}

TEST_F(ModulePage, PageInfoComesFromTheModulesStringsAndDialog) {
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"Microstation");
    EXPECT_EQ(std::u16string(info.pszDocString), u"DGN filter setup");
    EXPECT_EQ(info.pszHelpFile, nullptr); // string 103 is not in the table
    // Dialog units turned into pixels with a base unit of 6 by 13. The height is cut to a whole
    // number: 186 * 13 / 8 is 302.25 and gives 302.
    EXPECT_EQ(info.size.cx, 270 * 6 / 4);
    EXPECT_EQ(info.size.cy, 186 * 13 / 8);
    // The caller owns the strings of the page info, as it does the array of page identifiers
    // below, and frees them with the COM task allocator.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);

    // The filter names this page as its only one.
    CComQIPtr<ISpecifyPropertyPages> pages(filter);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(list.pElems[0], CLSID_VnSetupDGN));
    CoTaskMemFree(list.pElems);
}

TEST_F(ModulePage, ObjectsWithoutItsFilterFailActivationAndApply) {
    // CreateInstance returns the object with no reference counted. The pointer taken next holds
    // the first one and keeps the raw pointer usable.
    CComObject<ScriptedSetup>* other = nullptr;
    ASSERT_EQ(CComObject<ScriptedSetup>::CreateInstance(&other), S_OK);
    CComPtr<IUnknown> keep(other->GetUnknown());
    other->classId = ClassIdText(CLSID_VnSetupDGN); // another class's identifier
    CComPtr<IVnDocument> document;                  // answers no IVnSetup at all
    ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
    // The document comes first, so the search for the filter meets both kinds of mismatch: an
    // object without the interface and a setup object with another class identifier.
    IUnknown* objects[] = {document, keep};
    ASSERT_EQ(page->SetObjects(2, objects), S_OK);
    EXPECT_TRUE(IsWindow(Activate(E_FAIL))); // the dialog was made all the same
    // The click makes the page dirty. A clean page would return S_OK from Apply without looking
    // for its filter.
    vnplat::UserClick(frame->Page(), IDC_LOAD_RASTER);
    EXPECT_EQ(page->Apply(), E_FAIL);
    EXPECT_EQ(other->puts, 0);
}

TEST_F(ModulePage, ASecondActivationShowsTheFiltersCurrentSettings) {
    Activate();
    ASSERT_EQ(page->Deactivate(), S_OK);
    PutSetting(u"LoadRaster", CComVariant(false));
    PutSetting(u"ReferenceFolders", CComVariant(OLESTR("C:\\refs")));
    const HWND dlg = Activate();
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LOAD_RASTER), BST_UNCHECKED);
    EXPECT_EQ(ControlText(dlg, IDC_REFERENCE_FOLDERS), "C:\\refs");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Apply writes all six settings, so one edit elsewhere is enough to show whether the other
    // controls hold current values or stale ones.
    vnplat::UserClick(dlg, IDC_DISPLAY_LIST_2D);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Setting(u"LoadRaster"), "false"); // not the defaults of the first dialog
    EXPECT_EQ(Setting(u"ReferenceFolders"), "\"C:\\refs\"");
    EXPECT_EQ(Setting(u"2DDisplayList"), "false");
}

TEST_F(ModulePage, EditsGoWithTheirDialog) {
    const HWND dlg = Activate();
    vnplat::UserClick(dlg, IDC_ADD_EXTENSION);
    ASSERT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Without a dialog there is nothing to write, and Apply still succeeds.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Setting(u"AddExtension"), "false");
    EXPECT_EQ(Setting(u"UseMicrostationFonts"), "true"); // no dialog's empty controls written
}

TEST_F(ModulePage, TheFolderBrowserAppendsToTheWholeList) {
    // 32767 - 7 is 32760 characters; the separator and the folder add 8, which makes 32768, one
    // over the limit. The case with one character less comes to 32767 and still fits.
    const std::string full(kFolderListLimit - 7, 'x'); // ";C:\refs" no longer fits
    const struct {
        std::string list;
        const char* chosen; // "" cancels
        std::string after;
        bool refused;
    } cases[] = {
        {"", "C:\\refs", "C:\\refs", false},
        {"C:\\a", "C:\\refs", "C:\\a;C:\\refs", false},
        {"C:\\a", "", "C:\\a", false},
        {full.substr(1), "C:\\refs", full.substr(1) + ";C:\\refs", false}, // exactly the limit
        {full, "C:\\refs", full, true},
    };
    const HWND dlg = Activate();
    for (const auto& c : cases) {
        vnplat::UserType(dlg, IDC_REFERENCE_FOLDERS, c.list.c_str());
        // Applying the typed list leaves the page clean, so the dirty state checked after the
        // browse can come from the browse alone.
        ASSERT_EQ(page->Apply(), S_OK);
        ASSERT_EQ(page->IsPageDirty(), S_FALSE);
        // Empties the log of UI calls so that the first entry below belongs to this case. The
        // dialog stays open across the reset.
        vnplat::ResetUi();
        vnplat::ScriptBrowseForFolder(c.chosen);
        vnplat::UserClick(dlg, IDC_BROWSE_FOLDERS);
        // ControlText reads into a buffer of 512 characters and would cut the long lists short, so
        // the whole text is fetched as a BSTR.
        CComBSTR text;
        CWindow(dlg).GetDlgItemText(IDC_REFERENCE_FOLDERS, text.m_str);
        EXPECT_TRUE(text == CComBSTR(c.after.c_str())) << c.list.size() << " + " << c.chosen;
        EXPECT_EQ(page->IsPageDirty(), S_OK); // a cancelled browse too
        const auto& calls = vnplat::UiCalls();
        // Has to stop the test on a mismatch, because the entries are indexed below. A refused
        // folder adds a message box as the second call.
        ASSERT_EQ(calls.size(), c.refused ? 2u : 1u);
        EXPECT_EQ(calls[0].function, "SHBrowseForFolder");
        EXPECT_EQ(calls[0].owner, dlg);
        EXPECT_EQ(calls[0].caption, "Choose Folder");
        EXPECT_EQ(calls[0].flags, BIF_RETURNONLYFSDIRS);
        EXPECT_TRUE(calls[0].rootIsDesktop);
        if (c.refused) {
            EXPECT_EQ(calls[1].function, "MessageBox");
            EXPECT_EQ(calls[1].owner, dlg);
            EXPECT_EQ(calls[1].text, "The 'ReferenceFolders' field cannot hold another folder!");
            EXPECT_EQ(calls[1].flags, MB_ICONEXCLAMATION | MB_OK);
        }
    }
    EXPECT_EQ(vnplat::LiveTaskMemCount(), 0); // every item list the browser gave was freed
}

TEST_F(ModulePage, TheFontFileBrowserStartsFromTheFieldAndReplacesItOnOk) {
    const HWND dlg = Activate();
    vnplat::ScriptOpenFile("");
    vnplat::UserClick(dlg, IDC_BROWSE_FONT_FILE);
    EXPECT_EQ(ControlText(dlg, IDC_FONT_FILE), "font.rsc");
    // Unlike the folder browser, which marks the page dirty even when cancelled.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE); // cancelled: nothing changes
    vnplat::ScriptOpenFile("C:\\fonts\\font.rsc");
    vnplat::UserClick(dlg, IDC_BROWSE_FONT_FILE);
    EXPECT_EQ(ControlText(dlg, IDC_FONT_FILE), "C:\\fonts\\font.rsc");
    EXPECT_EQ(page->IsPageDirty(), S_OK);

    const auto& calls = vnplat::UiCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "GetOpenFileName");
    EXPECT_EQ(calls[0].owner, dlg);
    EXPECT_EQ(calls[0].text, "font.rsc");
    EXPECT_EQ(calls[0].caption, ""); // the system's own title
    EXPECT_EQ(calls[0].flags, 0x1804u);
    EXPECT_EQ(calls[0].maxFile, 260u);
    EXPECT_EQ(calls[0].filter,
              (std::vector<std::string>{"(*.rsc) Microstation Font File", "*.rsc"}));
    // The log holds the name the browser started from, not the one chosen. The first browse was
    // cancelled, so the second starts from the same text.
    EXPECT_EQ(calls[1].text, "font.rsc");
}

TEST_F(ModulePage, ATextTheCodePageCannotHoldComesBackUnchanged) {
    PutSetting(u"ReferenceFolders", CComVariant(u"C:\\Карты;D:\\地図"));
    const HWND dlg = Activate();
    // The folder field itself is left alone. The edit elsewhere makes Apply write all six
    // settings, and the folder list with them.
    vnplat::UserClick(dlg, IDC_ADD_EXTENSION);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Setting(u"ReferenceFolders"), "\"C:\\Карты;D:\\地図\"");
}

// Puts a scripted setup object in the place of the real filter. The base's filter still exists but
// the page no longer sees it, so Setting says nothing about what the page wrote; these tests look
// at the scripted object and the controls.
class ScriptedFilterPage : public ModulePage {
protected:
    void SetUp() override {
        ModulePage::SetUp();
        ASSERT_EQ(CComObject<ScriptedSetup>::CreateInstance(&setup), S_OK);
        keep = setup->GetUnknown();
        // The page recognises its filter by this identifier; with another one, activation would
        // fail with E_FAIL.
        setup->classId = ClassIdText(CLSID_VnFilterDGN);
        Show(keep);
    }
    // Gives up the test's own reference first; the base then makes the page drop its objects
    // before the module's library is freed.
    void TearDown() override {
        keep.Release();
        ModulePage::TearDown();
    }
    // Not owning: the reference below keeps the object alive.
    CComObject<ScriptedSetup>* setup = nullptr;
    CComPtr<IUnknown> keep;
};

TEST_F(ScriptedFilterPage, AFailedLoadLeavesTheResourceStateAndAFailedSaveTheDirtyPage) {
    setup->getResult = E_OUTOFMEMORY;
    const HWND dlg = Activate(); // the failure is not shown
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_USE_FONTS), BST_UNCHECKED);
    EXPECT_EQ(ControlText(dlg, IDC_FONT_FILE), "");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    vnplat::UserClick(dlg, IDC_USE_FONTS);
    setup->putResult = E_ACCESSDENIED;
    // The page reports its own E_FAIL and not the filter's E_ACCESSDENIED. It stays dirty, so the
    // same edit can be applied again.
    EXPECT_EQ(page->Apply(), E_FAIL);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    setup->putResult = S_FALSE; // fewer settings than the filter has: still taken
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(setup->puts, 2);
}

TEST_F(ScriptedFilterPage, TheLoadStopsAtTheFirstSettingOfTheWrongType) {
    // Walked in key order: "2DDisplayList", "AddExtension", "FontFileName", "LoadRaster",
    // "ReferenceFolders", "UseMicrostationFonts".
    setup->settings = {{u"2DDisplayList", CComVariant(true)},
                       {u"AddExtension", CComVariant(true)},
                       {u"FontFileName", CComVariant(OLESTR("a.rsc"))},
                       {u"LoadRaster", CComVariant(OLESTR("yes"))},
                       {u"ReferenceFolders", CComVariant(OLESTR("C:\\refs"))},
                       {u"UseMicrostationFonts", CComVariant(true)}};
    const HWND dlg = Activate();
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_DISPLAY_LIST_2D), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ADD_EXTENSION), BST_CHECKED);
    EXPECT_EQ(ControlText(dlg, IDC_FONT_FILE), "a.rsc");
    // The text "yes" is not converted to a boolean. The load ends here, so the two settings after
    // it keep the dialog's initial state although their values have the right types, while the
    // three before it stay loaded.
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LOAD_RASTER), BST_UNCHECKED);
    EXPECT_EQ(ControlText(dlg, IDC_REFERENCE_FOLDERS), "");
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_USE_FONTS), BST_UNCHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(ModulePage, ReleasingThePageClosesItsDialog) {
    Activate();
    ASSERT_EQ(vnplat::LiveWindowCount(), 1 + 1 + 13); // the frame, the page and its controls
    // Deactivate is left out on purpose of the check: the last release alone has to destroy the
    // dialog and its controls, taking the count from 15 to the frame's 1.
    page->SetPageSite(nullptr);
    page.Release();
    EXPECT_EQ(vnplat::LiveWindowCount(), 1);
    EXPECT_EQ(frame->Page(), nullptr);
}

} // namespace

// The headless dialog model: a property page built on IPropertyPageImpl and CDialogImpl,
// its messages through the real handlers, and the scripted system dialogs.
#include <gtest/gtest.h>

#include <cstring>

#include "../kit/recording_page_site.h"
#include "platform/atl/atlctl.h"

namespace {

// Drives a property page through a dialog model that needs no screen. SetUp registers a template
// and strings for the module and creates the page; Activate builds the controls from the template
// and runs OnInitDialog, and simulated clicks return to the page as commands whose handlers set
// the dirty state that a recording site hears about. System dialogs take their answers from the
// script calls and log their arguments in UiCalls. Resources, scripted answers and log lie outside
// the fixture, so it resets them around each test and then checks that no window, module lock or
// site reference remains.
constexpr UINT IDD_PAGE = 106;

// The root class counts references, IPropertyPageImpl supplies the page methods not overridden
// here, and CDialogImpl owns the window. CComObject completes the class, so instances are made
// through its CreateInstance.
class CTestPage : public CComObjectRootEx<CComSingleThreadModel>,
                  public IPropertyPageImpl<CTestPage>,
                  public CDialogImpl<CTestPage> {
public:
    // CDialogImpl reads this name from the class to find the dialog template.
    enum { IDD = IDD_PAGE };
    CTestPage() {
        // String IDs that GetPageInfo looks up in the module's string table.
        m_dwTitleID = 102;
        m_dwHelpFileID = 103;
        m_dwDocStringID = 104;
    }
    BEGIN_COM_MAP(CTestPage)
    COM_INTERFACE_ENTRY(IPropertyPage)
    END_COM_MAP()

    BEGIN_MSG_MAP(CTestPage)
    CHAIN_MSG_MAP(IPropertyPageImpl<CTestPage>)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(201, EN_CHANGE, OnChange)
    COMMAND_HANDLER(202, BN_CLICKED, OnChange)
    COMMAND_HANDLER(206, BN_CLICKED, OnBrowse)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        SetDlgItemText(201, "font.rsc"); // an edit control notifies EN_CHANGE
        CheckDlgButton(202, BST_CHECKED);
        // Must come after the text is set: that EN_CHANGE runs OnChange and marks the page dirty,
        // so clearing first would leave a freshly loaded page dirty.
        SetDirty(FALSE);
        ++inits;
        return 0;
    }
    // Serves both the edit control 201 and the check box 202, since the reaction does not depend
    // on the control.
    LRESULT OnChange(WORD, WORD, HWND, BOOL&) {
        SetDirty(TRUE);
        return 0;
    }
    LRESULT OnBrowse(WORD, WORD, HWND, BOOL&) {
        BROWSEINFOA bi{};
        bi.hwndOwner = m_hWnd;
        bi.lpszTitle = "Choose Folder";
        bi.ulFlags = BIF_RETURNONLYFSDIRS;
        // A cancelled dialog returns null, and then control 203 keeps the text it had.
        if (PIDLIST_ABSOLUTE folder = SHBrowseForFolderA(&bi)) {
            char path[MAX_PATH];
            SHGetPathFromIDListA(folder, path);
            SetDlgItemText(203, path);
            // The returned folder ID list belongs to the caller and is freed once the path has
            // been read from it.
            CoTaskMemFree(folder);
        }
        SetDirty(TRUE);
        return 0;
    }
    // Shows a message and fails unconditionally, which gives the test a message box call to find
    // in the log.
    HRESULT Apply() override {
        MessageBox("The 'X' field contains invalid data!", "", MB_ICONEXCLAMATION | MB_OK);
        return E_FAIL;
    }
    // Counts WM_INITDIALOG deliveries; one activation must bring exactly one.
    int inits = 0;
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The module comes first, because creating the page locks it and the lock count is checked
        // in TearDown.
        module.Init(nullptr, VnThisModule());
        DialogTemplate page{270, 186, "MS Sans Serif", 8, 0, {}};
        page.controls = {
            {201, DialogControlKind::Edit, "", 22, 40, 217, 12, 0},
            {202, DialogControlKind::AutoCheckBox, "&Use Microstation Fonts", 10, 18, 200, 10, 0},
            {203, DialogControlKind::Edit, "", 22, 92, 217, 12, 0},
            {206, DialogControlKind::PushButton, "...", 240, 91, 16, 14, 0},
            {210, DialogControlKind::Static, "Enter full pathname", 22, 28, 218, 9, 0}};
        ASSERT_TRUE(vnplat::AddDialogResource(VnThisModule(), IDD_PAGE, page));
        vnplat::AddStringResource(VnThisModule(), 102, u"Microstation");
        vnplat::AddStringResource(VnThisModule(), 104, u"DGN filter setup");
        // Drops scripted answers and logged calls left from before, so that the indices into the
        // log start at zero.
        vnplat::ResetUi();
        // CreateInstance returns an object with no references. The AddRef below takes the first
        // one, and the Release in TearDown gives it back and destroys the page.
        ASSERT_EQ(CComObject<CTestPage>::CreateInstance(&page_), S_OK);
        page_->AddRef();
    }
    // The page is released before the checks, since it may still hold the site, a window and the
    // module lock. The one site reference left is the fixture's own.
    void TearDown() override {
        page_->Release();
        EXPECT_EQ(site.refs, 1u);
        EXPECT_EQ(vnplat::LiveWindowCount(), 0);
        EXPECT_EQ(module.GetLockCount(), 0);
        vnplat::RemoveModuleResources(VnThisModule());
        vnplat::ResetUi();
    }
    CComModule module;
    CComObject<CTestPage>* page_ = nullptr;
    RecordingSite site;
};

TEST_F(Dialogs, PageInfoComesFromTheStringsAndTheTemplate) {
    PROPPAGEINFO info{};
    ASSERT_EQ(page_->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"Microstation");
    EXPECT_EQ(std::u16string(info.pszDocString), u"DGN filter setup");
    EXPECT_EQ(info.pszHelpFile, nullptr); // string 103 is not in the table
    // Dialog units become pixels: 270 * 6 / 4 = 405, and 186 * 13 / 8 = 302.25, cut to 302.
    EXPECT_EQ(info.size.cx, 405);
    EXPECT_EQ(info.size.cy, 302);
    // The strings were allocated for the caller, who frees them with the COM task allocator.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
}

TEST_F(Dialogs, MessagesReachThePageHandlers) {
    // The site is set before activation so that it also hears the changes made while the page
    // loads.
    ASSERT_EQ(page_->SetPageSite(&site), S_OK);
    const RECT r = {0, 0, 405, 302};
    ASSERT_EQ(page_->Activate(nullptr, &r, FALSE), S_OK);
    const HWND dlg = page_->m_hWnd;
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_EQ(page_->inits, 1);
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE); // the load's EN_CHANGE was cleared again
    // The first status comes from the EN_CHANGE during loading, the 0 from SetDirty(FALSE) at the
    // end of OnInitDialog.
    EXPECT_EQ(site.statuses,
              (std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE, 0}));
    char text[16];
    GetDlgItemTextA(dlg, 201, text, sizeof text);
    EXPECT_STREQ(text, "font.rsc");
    EXPECT_EQ(GetDlgItemTextA(dlg, 201, text, 5), 4u); // cut to the buffer
    EXPECT_STREQ(text, "font");

    // OnInitDialog checked the box, so the click unchecks it; the click's command then reaches
    // OnChange and makes the page dirty.
    vnplat::UserClick(dlg, 202);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 202), BST_UNCHECKED);
    EXPECT_EQ(page_->IsPageDirty(), S_OK);

    // Answers are used in the order they were scripted. The first click stores the folder and the
    // second is cancelled, so control 203 still shows the first answer.
    vnplat::ScriptBrowseForFolder("C:\\refs");
    vnplat::ScriptBrowseForFolder(""); // cancelled
    vnplat::UserClick(dlg, 206);
    vnplat::UserClick(dlg, 206);
    GetDlgItemTextA(dlg, 203, text, sizeof text);
    EXPECT_STREQ(text, "C:\\refs");
    // This refers to the live log, not a copy, so the call that Apply makes later appears in it
    // without asking again.
    const auto& calls = vnplat::UiCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "SHBrowseForFolder");
    EXPECT_EQ(calls[0].owner, dlg);
    EXPECT_EQ(calls[0].caption, "Choose Folder");
    // The handler zeroed its BROWSEINFOA, and a null root folder means the desktop.
    EXPECT_TRUE(calls[0].rootIsDesktop);

    EXPECT_EQ(page_->Apply(), E_FAIL);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].text, "The 'X' field contains invalid data!");
    EXPECT_EQ(calls[2].flags, MB_ICONEXCLAMATION | MB_OK);

    EXPECT_EQ(page_->Deactivate(), S_OK);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_FALSE(SetDlgItemTextA(dlg, 201, "stale")); // a destroyed handle is refused
    // Makes the page give up its reference to the site.
    EXPECT_EQ(page_->SetPageSite(nullptr), S_OK);
}

// Handles no message; the frame needs a dialog procedure just to exist as a parent.
INT_PTR FrameProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST_F(Dialogs, APageDialogIsAChildOfItsFrameAndGoesWithIt) {
    // A template without controls, so the frame has no child until the page is activated in it.
    ASSERT_TRUE(
        vnplat::AddDialogResource(VnThisModule(), 300, {400, 300, "MS Sans Serif", 8, 0, {}}));
    const HWND frame =
        CreateDialogParamW(VnThisModule(), MAKEINTRESOURCEW(300), nullptr, &FrameProc, 0);
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_EQ(GetWindow(frame, GW_CHILD), nullptr);
    ASSERT_EQ(page_->Activate(frame, nullptr, FALSE), S_OK);
    const HWND dlg = page_->m_hWnd;
    EXPECT_EQ(GetWindow(frame, GW_CHILD), dlg);
    EXPECT_EQ(GetParent(dlg), frame);
    EXPECT_EQ(GetDlgCtrlID(GetWindow(dlg, GW_CHILD)), 201); // controls in template order
    EXPECT_EQ(GetDlgCtrlID(GetWindow(GetWindow(dlg, GW_CHILD), GW_HWNDNEXT)), 202);

    CComBSTR text;
    // The call allocates a string straight into the wrapper's member, so the wrapper must be empty
    // beforehand; its destructor then frees the string. For the unknown control 299 the member
    // stays null.
    EXPECT_TRUE(page_->GetDlgItemText(201, text.m_str));
    EXPECT_EQ(text, u"font.rsc");
    CComBSTR none;
    EXPECT_FALSE(page_->GetDlgItemText(299, none.m_str));
    EXPECT_EQ(none.m_str, nullptr);

    // Destroying the frame destroys the page's dialog first, through its handlers.
    EXPECT_TRUE(DestroyWindow(frame));
    EXPECT_FALSE(IsWindow(dlg));
    // A null handle shows that the page object learned of the destruction, although it was the
    // frame that was destroyed.
    EXPECT_EQ(page_->m_hWnd, nullptr);
    EXPECT_EQ(vnplat::LiveWindowCount(), 0);

    // Removing the module's resources removes its dialog templates too.
    vnplat::RemoveModuleResources(VnThisModule());
    EXPECT_EQ(vnplat::FindDialogResource(VnThisModule(), IDD_PAGE), nullptr);
    EXPECT_TRUE(FAILED(page_->Activate(nullptr, nullptr, FALSE)));
}

// What a host reads to draw a page: each control's class, style and rectangle, laid out
// from the template's dialog units and moved with the page.
TEST_F(Dialogs, WindowsKeepTheirClassStyleAndPlace) {
    ASSERT_TRUE(
        vnplat::AddDialogResource(VnThisModule(), 300, {400, 300, "MS Sans Serif", 8, 0, {}}));
    const HWND frame =
        CreateDialogParamW(VnThisModule(), MAKEINTRESOURCEW(300), nullptr, &FrameProc, 0);
    // Offset by 8 and 12, with the template's own size: 413 - 8 = 405 and 314 - 12 = 302.
    const RECT place = {8, 12, 413, 314};
    ASSERT_EQ(page_->Activate(frame, &place, FALSE), S_OK);
    const HWND dlg = page_->m_hWnd;

    // Right and bottom edges are scaled as sums, then cut. Control 206 has y 91 and height 14, so
    // its bottom is 105 * 13 / 8 = 170; scaling both parts separately would give 147 + 22 = 169.
    struct Case {
        int id;
        const char* className;
        DWORD type;
        RECT inDialog; // pixels: x * 6 / 4, y * 13 / 8
    } const cases[] = {
        {201, "Edit", 0, {33, 65, 358, 84}},
        {202, "Button", BS_AUTOCHECKBOX, {15, 29, 315, 45}},
        {206, "Button", BS_PUSHBUTTON, {360, 147, 384, 170}},
        {210, "Static", 0, {33, 45, 360, 60}},
    };
    for (const Case& c : cases) {
        const HWND control = GetDlgItem(dlg, c.id);
        char name[16];
        EXPECT_EQ(GetClassNameA(control, name, sizeof name),
                  static_cast<int>(std::strlen(c.className)));
        EXPECT_STREQ(name, c.className) << c.id;
        // The type bits have this meaning for buttons, so the zero in the other rows is never
        // compared.
        if (std::strcmp(c.className, "Button") == 0) {
            EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK, LONG_PTR{c.type})
                << c.id;
        }
        RECT r{};
        ASSERT_TRUE(GetWindowRect(control, &r));
        // GetWindowRect reports screen coordinates. Adding just the page's offset works because
        // the frame's client area starts at the screen origin.
        EXPECT_EQ(r.left, c.inDialog.left + place.left) << c.id;
        EXPECT_EQ(r.top, c.inDialog.top + place.top) << c.id;
        EXPECT_EQ(r.right, c.inDialog.right + place.left) << c.id;
        EXPECT_EQ(r.bottom, c.inDialog.bottom + place.top) << c.id;
        // Mapping two corners from the screen into the dialog takes the offset off again: for
        // control 206 the left edge goes from 368 back to 360.
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(HWND_DESKTOP, dlg, corners, 2);
        EXPECT_EQ(corners[0].x, c.inDialog.left) << c.id;
        EXPECT_EQ(corners[1].y, c.inDialog.bottom) << c.id;
    }
    char name[16];
    GetClassNameA(dlg, name, sizeof name);
    // The class name that Windows gives to standard dialogs.
    EXPECT_STREQ(name, "#32770");
    EXPECT_EQ(GetClassNameA(dlg, name, 4), 3); // cut to the buffer
    RECT client{};
    ASSERT_TRUE(GetClientRect(dlg, &client));
    EXPECT_EQ(client.right, 405);
    EXPECT_EQ(client.bottom, 302);

    // A destroyed window has no rectangle, and points are not mapped through it.
    DestroyWindow(frame);
    RECT stale{};
    EXPECT_FALSE(GetWindowRect(dlg, &stale));
    POINT p = {1, 1};
    // Returns 0 and leaves the point as it was.
    EXPECT_EQ(MapWindowPoints(dlg, HWND_DESKTOP, &p, 1), 0);
    EXPECT_EQ(p.x, 1);
}

TEST_F(Dialogs, OpenFileDialogRecordsItsArgumentsAndFillsTheBuffer) {
    // Seven characters and the null fill the buffer exactly.
    char file[8] = "old.rsc";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    // The filter is a list of null-terminated strings ended by an empty one; the literal's own
    // terminator supplies that last null.
    ofn.lpstrFilter = "(*.rsc) Microstation Font File\0*.rsc\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    vnplat::ScriptOpenFile("C:\\fonts\\font.rsc"); // longer than the buffer
    // The answer that does not fit is used up by this call, and the buffer keeps its old text. The
    // next call therefore gets the next scripted answer.
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(file, "old.rsc");
    vnplat::ScriptOpenFile("a.rsc");
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "a.rsc");
    EXPECT_FALSE(GetOpenFileNameA(&ofn)); // nothing scripted: cancelled
    const auto& calls = vnplat::UiCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The log holds the buffer's content on entry, and it records the failed and cancelled calls
    // too.
    EXPECT_EQ(calls[0].text, "old.rsc");
    // 0x4 for the read-only flag, 0x800 for the path and 0x1000 for the file add up to 0x1804.
    EXPECT_EQ(calls[0].flags, 0x1804u);
    EXPECT_EQ(calls[0].filter,
              (std::vector<std::string>{"(*.rsc) Microstation Font File", "*.rsc"}));
    EXPECT_EQ(calls[0].maxFile, 8u);
}

} // namespace

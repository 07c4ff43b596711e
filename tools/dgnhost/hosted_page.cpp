/*
 * Drives the filter's property page through the steps a property sheet takes. Open has to succeed
 * first, because the other methods use the page and its dialog without checking them. It gets the
 * page class from the filter, creates the page, hands it the filter and activates it in the frame;
 * after that Layout reads the live child windows, Change works the controls and Apply has the page
 * commit them.
 */
#include "hosted_page.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/win32.h"
#include "platform/winuser.h"
#include "resource.h"
#include "text_helpers.h"

namespace dgnhost {
namespace {

// The sheet's frame, a dialog of dgnhost's own that the page's dialog is made in.
constexpr UINT kFrameTemplate = 1;

// The control that shows each setting on the page, by the ids of the module's dialog
// resource: a host scripting the page knows its controls as a person knows their labels.
struct PageSetting {
    const char* key;
    int control;
};
const PageSetting kPageSettings[] = {
    {"2DDisplayList", IDC_DISPLAY_LIST_2D},
    {"AddExtension", IDC_ADD_EXTENSION},
    {"FontFileName", IDC_FONT_FILE},
    {"LoadRaster", IDC_LOAD_RASTER},
    {"ReferenceFolders", IDC_REFERENCE_FOLDERS},
    {"UseMicrostationFonts", IDC_USE_FONTS},
};

std::string ClassOf(HWND window) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

ControlKind KindOf(HWND control) {
    const std::string name = ClassOf(control);
    if (name == "Edit") return ControlKind::kEdit;
    if (name == "ComboBox") return ControlKind::kComboBox;
    if (name != "Button") return ControlKind::kLabel;
    // Group boxes, check boxes and push buttons all share the window class Button, so only the
    // type bits of the style tell them apart.
    switch (static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK) {
    case BS_GROUPBOX:
        return ControlKind::kGroupBox;
    case BS_AUTOCHECKBOX:
        return ControlKind::kCheckBox;
    default:
        return ControlKind::kPushButton;
    }
}

std::u16string TextOf(HWND window) {
    // The extra character is room for the terminating null that GetWindowTextW writes; the resize
    // below then cuts the string to the characters copied, without that null.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Copies a string the page allocated for its caller and frees the original; null gives an empty
// text, and CoTaskMemFree accepts null.
std::u16string TakeTaskText(LPOLESTR text) {
    const std::u16string out = text ? text : u"";
    CoTaskMemFree(text);
    return out;
}

std::string Settings() {
    std::vector<std::string> keys;
    for (const PageSetting& s : kPageSettings)
        keys.push_back(s.key);
    return Joined(keys);
}

Failure Usage(std::string reason) {
    Failure f = Failure::Because(std::move(reason));
    f.usage = true;
    return f;
}

} // namespace

HostedPage::~HostedPage() {
    // The page is deactivated and lets go of the filter before the frame, its parent window, is
    // destroyed.
    if (page_) {
        page_->Deactivate();
        page_->SetObjects(0, nullptr);
        page_.Release();
    }
    if (frame_) DestroyWindow(frame_);
    vnplat::RemoveDialogResources(VnThisModule());
}

bool HostedPage::Open(IUnknown* filter, Failure* failure) {
    CComQIPtr<ISpecifyPropertyPages> pages(filter);
    CAUUID list{};
    HRESULT hr = pages ? pages->GetPages(&list) : E_NOINTERFACE;
    // The class is copied out before the array is freed on the next line. Only the first page in
    // the list is used; an empty list gives GUID_NULL, which is reported as E_FAIL.
    const CLSID pageClass = SUCCEEDED(hr) && list.cElems > 0 ? list.pElems[0] : GUID_NULL;
    CoTaskMemFree(list.pElems);
    if (FAILED(hr) || pageClass == GUID_NULL) {
        *failure =
            Failure::Because("the import filter names no setup page", FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    hr = page_.CoCreateInstance(pageClass);
    PROPPAGEINFO info{};
    if (SUCCEEDED(hr)) hr = page_->GetPageInfo(&info);
    if (FAILED(hr)) {
        *failure = Failure::Because("the setup page cannot be created", hr);
        return false;
    }
    layout_.title = TakeTaskText(info.pszTitle);
    // Neither text is used, but both were allocated for the caller, so they are taken just to free
    // them.
    TakeTaskText(info.pszDocString);
    TakeTaskText(info.pszHelpFile);
    layout_.size = info.size;

    IUnknown* objects[] = {filter};
    hr = page_->SetObjects(1, objects);
    // The frame in dialog units that hold the page's pixels.
    const short cx = static_cast<short>((info.size.cx * 4 + 5) / 6);
    // Both sizes are rounded up so the frame is not smaller than the page. At 4 units to 6 pixels
    // across and 8 to 13 down, a page of 100 by 100 pixels gives 405 / 6 = 67 by 812 / 13 = 62
    // units.
    const short cy = static_cast<short>((info.size.cy * 8 + 12) / 13);
    if (SUCCEEDED(hr) && vnplat::AddDialogResource(VnThisModule(), kFrameTemplate,
                                                   {cx, cy, "MS Sans Serif", 8, DS_SETFONT, {}}))
        frame_ = CreateDialogParamW(
            VnThisModule(), MAKEINTRESOURCEW(kFrameTemplate), nullptr,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    const RECT place = {0, 0, info.size.cx, info.size.cy};
    if (SUCCEEDED(hr)) hr = frame_ ? page_->Activate(frame_, &place, FALSE) : E_OUTOFMEMORY;
    // Activate makes the page's dialog as a child of the frame, so the frame's first child is
    // taken as that dialog.
    dialog_ = frame_ ? GetWindow(frame_, GW_CHILD) : nullptr;
    if (FAILED(hr) || !dialog_) {
        *failure = Failure::Because("the setup page cannot be shown", FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    return true;
}

PageLayout HostedPage::Layout() const {
    PageLayout page = layout_;
    for (HWND c = GetWindow(dialog_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        PageControl control;
        control.kind = KindOf(c);
        control.id = GetDlgCtrlID(c);
        RECT r{};
        GetWindowRect(c, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        // GetWindowRect answers in screen coordinates; mapping both corners makes the place
        // relative to the dialog's client area, wherever the frame stands.
        MapWindowPoints(HWND_DESKTOP, dialog_, corners, 2);
        control.place = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        control.text = TextOf(c);
        control.check = static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0));
        page.controls.push_back(std::move(control));
    }
    return page;
}

bool HostedPage::Change(const std::string& setting, const std::string& value, Failure* failure) {
    const PageSetting* found = nullptr;
    for (const PageSetting& s : kPageSettings)
        if (SameIgnoringCase(s.key, setting)) found = &s;
    // An unknown key and a control absent from the dialog both end as a null handle, so the one
    // check below covers both.
    const HWND control = found ? GetDlgItem(dialog_, found->control) : nullptr;
    if (!control) {
        *failure = Usage("no setting \"" + setting + "\" on the page; settings: " + Settings());
        return false;
    }
    if (KindOf(control) != ControlKind::kCheckBox)
        return vnplat::UserType(dialog_, found->control, vnplat::Utf8ToAnsi(value).c_str());
    bool on = false;
    if (!ParseBool(value, &on)) {
        *failure = Usage("setting \"" + std::string(found->key) + "\" takes 1 or 0, not \"" +
                         value + "\"");
        return false;
    }
    if ((IsDlgButtonChecked(dialog_, found->control) == BST_CHECKED) != on)
        vnplat::UserClick(dialog_, found->control);
    return true;
}

bool HostedPage::Apply(Failure* failure) {
    // Marks where the recorded UI calls end now, so that only message boxes raised by this Apply
    // are read below; if there are several, the last one gives the message.
    const std::size_t shown = vnplat::UiCalls().size();
    const HRESULT hr = page_->Apply();
    if (SUCCEEDED(hr)) return true;
    std::string message;
    const auto& calls = vnplat::UiCalls();
    for (std::size_t i = shown; i < calls.size(); ++i)
        if (calls[i].function == "MessageBox") message = vnplat::AnsiToUtf8(calls[i].text);
    *failure = Failure::Because(
        message.empty() ? "the page refused the settings" : "the page says: " + message, hr);
    return false;
}

} // namespace dgnhost

// The headless window and dialog model and the scripted system dialogs.
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/win32.h"
#include "platform/winuser.h"

namespace {

// One record serves both dialogs and controls. isDialog decides which fields count: kind is read
// only for controls, and proc is set only on dialogs. Links to other windows are handles looked up
// through Find, so a stale one yields null and not a dangling pointer.
struct Window {
    HWND parent = nullptr;
    int id = 0;
    bool isDialog = false;
    DialogControlKind kind = DialogControlKind::Static;
    DWORD style = 0;
    RECT rect{}; // in the parent's client coordinates, pixels
    std::u16string text;
    UINT check = BST_UNCHECKED;
    std::vector<std::u16string> items;
    // An index into items, or CB_ERR when nothing is selected.
    LRESULT selection = CB_ERR;
    DLGPROC proc = nullptr;
    LONG_PTR user = 0;
    // Controls come first, in template order, then dialogs created later with this window as
    // parent. GetWindow and GetDlgItem depend on this order.
    std::vector<HWND> children;
};

// The whole state of the model behind one lock. The mutex is recursive because some functions call
// others that lock again, as CreateDialogParamW does with FindDialogResource.
struct Ui {
    std::recursive_mutex lock;
    // A map keeps its nodes in place, so a Window pointer from Find survives the insertion of
    // other windows and dies only when its own entry is erased.
    std::map<ULONG_PTR, Window> windows;
    // The value of the next handle. It only grows, in steps of 4, so a destroyed window's handle
    // is not given to a new one, and it starts above zero so that a null handle matches no entry.
    ULONG_PTR next = 0x20000;
    std::map<std::pair<HMODULE, UINT>, DialogTemplate> templates;
    std::vector<vnplat::UiCall> calls;
    // The three script queues are consumed from the front, one entry for each dialog call that
    // finds one.
    std::deque<int> boxAnswers;
    std::deque<std::string> folders;
    std::deque<std::string> files;
    DWORD dialogError = 0;
};

// The state is allocated once and not destroyed, so code that runs during program exit can still
// use the table.
Ui& U() {
    static Ui* u = new Ui();
    return *u;
}

ULONG_PTR Key(HWND h) {
    return reinterpret_cast<ULONG_PTR>(h);
}

// Call with the lock held and keep it while using the pointer, since another thread could erase
// the entry.
Window* Find(HWND h) {
    auto it = U().windows.find(Key(h));
    return it == U().windows.end() ? nullptr : &it->second;
}

// Adds the record but links nothing: the caller sets the parent and children fields. Call with the
// lock held.
HWND NewWindow(Window w) {
    Ui& u = U();
    const ULONG_PTR k = u.next;
    u.next += 4;
    u.windows[k] = std::move(w);
    return reinterpret_cast<HWND>(k);
}

std::u16string Wide(LPCSTR s) {
    return vnplat::AnsiToWide(s);
}

std::string Ansi(LPCWSTR s) {
    return vnplat::WideToAnsi(s);
}

// Dialog units to pixels for the model's one dialog font (base units 6 x 13).
LONG ToPixelsX(LONG units) {
    // Integer division drops the fraction: 50 units give 75 pixels, and 7 units give 42 / 4 = 10.
    return units * 6 / 4;
}
LONG ToPixelsY(LONG units) {
    // 14 units give 182 / 8 = 22 pixels, the fraction dropped.
    return units * 13 / 8;
}

// A button's type bits as its kind gives them; 0 for other controls.
DWORD ButtonType(DialogControlKind kind) {
    switch (kind) {
    case DialogControlKind::AutoCheckBox:
        return BS_AUTOCHECKBOX;
    case DialogControlKind::GroupBox:
        return BS_GROUPBOX;
    case DialogControlKind::PushButton:
        return BS_PUSHBUTTON;
    default:
        return 0;
    }
}

// Check boxes, group boxes and push buttons all share the class "Button"; only their style bits
// tell them apart.
const char* ClassName(const Window& w) {
    if (w.isDialog) return "#32770";
    switch (w.kind) {
    case DialogControlKind::Edit:
        return "Edit";
    case DialogControlKind::Static:
        return "Static";
    case DialogControlKind::ComboBox:
        return "ComboBox";
    default:
        return "Button";
    }
}

// The screen position of a window's client origin; false for an unknown window.
bool ScreenOrigin(HWND h, POINT* origin) {
    *origin = {0, 0};
    if (!h) return true; // the desktop
    // Each rect is relative to its parent, so the offsets add up along the chain: a control at
    // left 10 in a top-level dialog at left 100 has its origin at x = 110.
    for (Window* w = Find(h); w; w = Find(w->parent)) {
        origin->x += w->rect.left;
        origin->y += w->rect.top;
        if (!w->parent) return true;
    }
    // Reached when the window, or a parent further up the chain, is not in the table; origin may
    // then hold a partial sum.
    return false;
}

// Calls a dialog's procedure (outside the table's lock, so handlers may use the table).
LRESULT ToDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        if (Window* w = Find(dlg)) proc = w->proc;
    }
    // Controls have no procedure, so a message sent to one through here yields 0, as does an
    // unknown handle.
    return proc ? static_cast<LRESULT>(proc(dlg, msg, wParam, lParam)) : 0;
}

// Sends WM_COMMAND to the control's parent with the id in the low word, the code in the high word
// and the control's handle in lParam. Parent and id are copied out first so that the lock is free
// while the handler runs.
void Notify(HWND control, WORD code) {
    HWND parent = nullptr;
    int id = 0;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(control);
        if (!w) return;
        parent = w->parent;
        id = w->id;
    }
    if (parent)
        ToDialog(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                 reinterpret_cast<LPARAM>(control));
}

BOOL SetText(HWND h, const std::u16string& text) {
    bool isEdit = false;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(h);
        if (!w) return FALSE;
        w->text = text;
        isEdit = !w->isDialog && w->kind == DialogControlKind::Edit;
    }
    // Sent after the lock is released and the text is stored, so the handler reads the new text.
    // It goes out even if the text did not change, so a handler that sets the same edit box's text
    // triggers itself again.
    if (isEdit) Notify(h, EN_CHANGE);
    return TRUE;
}

// Copies text into a caller's buffer of cch characters: at most cch - 1 and the null.
template <class Char> int CopyText(const std::basic_string<Char>& s, Char* buf, int cch) {
    if (!buf || cch <= 0) return 0;
    // With cch 4, "hello" is cut to 3 characters, "hel", and the null takes the fourth place; the
    // result is 3. A string of exactly cch characters also loses its last one.
    const std::size_t n = s.size() < static_cast<std::size_t>(cch) ? s.size() : cch - 1;
    std::memcpy(buf, s.data(), n * sizeof(Char));
    buf[n] = 0;
    return static_cast<int>(n);
}

// Handles a control's messages directly on its record, with the lock held by SendMessageW. Nothing
// here notifies the parent, so setting a check or a selection by message runs no handler. Unknown
// messages yield 0.
LRESULT ControlMessage(Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w.text.size());
    case BM_GETCHECK:
        return w.check;
    case BM_SETCHECK:
        w.check = static_cast<UINT>(wParam);
        return 0;
    case CB_ADDSTRING:
        // CB_ERR is returned for a null string because building the item from it would be
        // undefined.
        if (!lParam) return CB_ERR;
        w.items.push_back(reinterpret_cast<LPCWSTR>(lParam));
        return static_cast<LRESULT>(w.items.size() - 1);
    case CB_GETCOUNT:
        return static_cast<LRESULT>(w.items.size());
    case CB_RESETCONTENT:
        w.items.clear();
        w.selection = CB_ERR;
        return 0;
    case CB_GETCURSEL:
        return w.selection;
    case CB_SETCURSEL: {
        // The signed cast turns a WPARAM of -1 back into a negative number, which the range check
        // then treats as a request to clear the selection.
        const auto i = static_cast<LRESULT>(static_cast<INT_PTR>(wParam));
        if (i < 0 || i >= static_cast<LRESULT>(w.items.size())) {
            // An index out of range also drops the earlier selection; it does not leave it as it
            // was.
            w.selection = CB_ERR;
            return CB_ERR;
        }
        w.selection = i;
        return i;
    }
    default:
        return 0;
    }
}

} // namespace

// Stores a copy of the template, replacing one already held for the same module and id. False
// means that storing it threw, for example when memory ran out.
bool vnplat::AddDialogResource(HMODULE module, UINT id, const DialogTemplate& dialog) {
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        U().templates[{module, id}] = dialog;
    } catch (...) {
        return false;
    }
    return true;
}

// The pointer refers to the stored entry, so it is valid only until RemoveDialogResources drops
// that module, and adding the same id again changes what it points to.
const DialogTemplate* vnplat::FindDialogResource(HMODULE module, UINT id) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    auto it = U().templates.find({module, id});
    return it == U().templates.end() ? nullptr : &it->second;
}

// The size stays in dialog units; CreateDialogParamW is what converts it to pixels.
bool vnplat::DialogTemplateSize(HINSTANCE module, UINT id, SIZE* size) {
    const DialogTemplate* t = FindDialogResource(module, id);
    if (!t) return false;
    *size = {t->cx, t->cy};
    return true;
}

// Windows already created are unaffected, because they hold their own copies of the template's
// data. The loop continues from the iterator that erase returns, since the erased one is no longer
// valid.
void vnplat::RemoveDialogResources(HMODULE module) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    auto& templates = U().templates;
    for (auto it = templates.begin(); it != templates.end();)
        it = it->first.first == module ? templates.erase(it) : std::next(it);
}

// Builds the dialog and its controls in the table under the lock, then sends WM_INITDIALOG with
// the lock released. Null is returned for a template named by a string, an unknown template, an
// unknown parent or an exception while building.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    if (!IS_INTRESOURCE(lpTemplateName)) return nullptr;
    HWND dlg = nullptr;
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        const DialogTemplate* t = vnplat::FindDialogResource(
            hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpTemplateName)));
        if (!t || (hWndParent && !Find(hWndParent))) return nullptr;
        Window d;
        d.isDialog = true;
        d.parent = hWndParent;
        d.proc = lpDialogFunc;
        d.style = t->style;
        d.rect = {0, 0, ToPixelsX(t->cx), ToPixelsY(t->cy)};
        std::vector<HWND> children;
        for (const DialogControlTemplate& c : t->controls) {
            Window w;
            w.id = static_cast<int>(c.id);
            w.kind = c.kind;
            w.style = c.style | ButtonType(c.kind);
            // The right and bottom edges are converted as positions, not as sizes, so controls
            // that touch in dialog units also touch in pixels. At x = 1 with cx = 1 the edges are
            // 6 / 4 = 1 and 12 / 4 = 3, a width of 2, though one unit alone converts to 1.
            w.rect = {ToPixelsX(c.x), ToPixelsY(c.y), ToPixelsX(c.x + c.cx), ToPixelsY(c.y + c.cy)};
            w.text = Wide(c.text.c_str());
            children.push_back(NewWindow(w));
        }
        // The dialog gets its handle only after its controls have theirs, so the controls' parent
        // fields are filled in afterwards.
        dlg = NewWindow(d);
        for (HWND child : children)
            Find(child)->parent = dlg;
        Find(dlg)->children = children;
        if (hWndParent) Find(hWndParent)->children.push_back(dlg);
    } catch (...) {
        return nullptr;
    }
    // By now the controls are linked, so the handler can already reach them with GetDlgItem. Its
    // return value is not used.
    ToDialog(dlg, WM_INITDIALOG, 0, dwInitParam);
    return dlg;
}

// Works in three steps: destroy the nested dialogs, send WM_DESTROY, then erase the records.
// Nested dialogs therefore receive their WM_DESTROY before this window does.
BOOL DestroyWindow(HWND hWnd) {
    // The handles are collected first because each nested DestroyWindow removes its dialog from
    // w->children, which would break a loop running over that list.
    std::vector<HWND> dialogs;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        for (HWND child : w->children)
            if (Window* c = Find(child); c && c->isDialog) dialogs.push_back(child);
    }
    for (HWND child : dialogs)
        DestroyWindow(child);
    // Sent while the window and its controls are still in the table, so the handler can read their
    // final values.
    ToDialog(hWnd, WM_DESTROY, 0, 0);
    std::lock_guard<std::recursive_mutex> g(U().lock);
    // The lookup is repeated because the handler ran without the lock and may have destroyed this
    // window itself; that still counts as success.
    Window* w = Find(hWnd);
    if (!w) return TRUE;
    for (HWND child : w->children)
        U().windows.erase(Key(child));
    if (Window* parent = Find(w->parent)) {
        auto& siblings = parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == hWnd) {
                siblings.erase(it);
                break;
            }
        }
    }
    // This must come last, since w points into the entry erased here.
    U().windows.erase(Key(hWnd));
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    return Find(hWnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    return w ? w->parent : nullptr;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return nullptr;
    // GW_CHILD gives the first child, and repeated GW_HWNDNEXT calls then walk the siblings until
    // null. Other commands yield null.
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (uCmd != GW_HWNDNEXT) return nullptr;
    Window* parent = Find(w->parent);
    if (!parent) return nullptr;
    const auto& siblings = parent->children;
    // Writing i + 1 < size() avoids size() - 1, which would wrap round for an empty list. The last
    // sibling has no successor, so the loop ends without a match.
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i] == hWnd) return siblings[i + 1];
    return nullptr;
}

// Searches direct children only, not the controls of nested dialogs. If two children share an id,
// the earlier one wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* d = Find(hDlg);
    if (!d) return nullptr;
    for (HWND child : d->children)
        if (Window* w = Find(child); w && w->id == nIDDlgItem) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    return w ? w->id : 0;
}

// Controls answer from their record under the lock, and dialogs answer through their procedure.
// The two text messages take the same path for both kinds.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    bool isDialog = false;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(hWnd);
        if (!w) return 0;
        isDialog = w->isDialog;
        if (!isDialog && Msg != WM_SETTEXT && Msg != WM_GETTEXT)
            return ControlMessage(*w, Msg, wParam, lParam);
    }
    // Handled after the lock is released because setting an edit box's text calls the parent's
    // procedure.
    if (Msg == WM_SETTEXT) return SetWindowTextW(hWnd, reinterpret_cast<LPCWSTR>(lParam));
    if (Msg == WM_GETTEXT)
        return GetWindowTextW(hWnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    return ToDialog(hWnd, Msg, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return 0;
    // Any index other than GWL_STYLE reads the single user value that SetWindowLongPtrW stores.
    return nIndex == GWL_STYLE ? static_cast<LONG_PTR>(w->style) : w->user;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int, LONG_PTR dwNewLong) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return 0;
    const LONG_PTR old = w->user;
    w->user = dwNewLong;
    return old;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    try {
        // Null text is stored as an empty string.
        return SetText(hWnd, lpString ? std::u16string(lpString) : std::u16string());
    } catch (...) {
        return FALSE;
    }
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    try {
        return SetText(hWnd, Wide(lpString));
    } catch (...) {
        return FALSE;
    }
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return 0;
    return CopyText(w->text, lpString, nMaxCount);
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(hWnd);
        if (!w) return 0;
        // The text is converted before it is cut, so nMaxCount and the result count ANSI bytes,
        // not UTF-16 units.
        return CopyText(vnplat::WideToAnsi(w->text.data(), w->text.size()), lpString, nMaxCount);
    } catch (...) {
        return 0;
    }
}

// Counts UTF-16 units without the null, so a buffer for GetWindowTextW needs one more.
int GetWindowTextLengthW(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR s) {
    return SetWindowTextA(GetDlgItem(hDlg, id), s);
}
BOOL SetDlgItemTextW(HWND hDlg, int id, LPCWSTR s) {
    return SetWindowTextW(GetDlgItem(hDlg, id), s);
}

UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR s, int cchMax) {
    HWND item = GetDlgItem(hDlg, id);
    if (!item) {
        // A missing control leaves the caller with an empty string. GetWindowTextA would leave the
        // buffer untouched for an unknown handle.
        if (s && cchMax > 0) s[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, s, cchMax));
}

UINT GetDlgItemTextW(HWND hDlg, int id, LPWSTR s, int cchMax) {
    HWND item = GetDlgItem(hDlg, id);
    if (!item) {
        if (s && cchMax > 0) s[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, s, cchMax));
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// A missing control gives 0, the same value as BST_UNCHECKED, so the result cannot tell the two
// apart.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return 0;
    return CopyText(std::string(ClassName(*w)), lpClassName, nMaxCount);
}

// The model keeps no visible state, so the result only says whether the handle exists.
BOOL ShowWindow(HWND hWnd, int) {
    return IsWindow(hWnd);
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w) return FALSE;
    // The position is relative to the parent. Children need no update, since their own rects are
    // relative to this window.
    w->rect = {X, Y, X + nWidth, Y + nHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    POINT origin;
    // The parent's origin is used, not the window's own, because rect already holds the window's
    // offset within that parent.
    if (!w || !lpRect || !ScreenOrigin(w->parent, &origin)) return FALSE;
    *lpRect = {w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x,
               w->rect.bottom + origin.y};
    return TRUE;
}

// The model has no borders or caption, so the client area is as large as the window itself.
BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    Window* w = Find(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

// Shifts points by the difference of the two origins; a null handle stands for the screen. A
// result of 0 means either an unknown window or that no shift was needed.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    POINT from, to;
    if (!ScreenOrigin(hWndFrom, &from) || !ScreenOrigin(hWndTo, &to)) return 0;
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The vertical shift goes in the high word and the horizontal one in the low word: dx = 10 and
    // dy = 5 give 0x0005000A. The masks keep a negative dx from spilling into the high word.
    return static_cast<int>((static_cast<DWORD>(dy & 0xFFFF) << 16) | (dx & 0xFFFF));
}
BOOL EnableWindow(HWND hWnd, BOOL) {
    return IsWindow(hWnd);
}

BOOL MapDialogRect(HWND hDlg, RECT* lpRect) {
    if (!lpRect || !IsWindow(hDlg)) return FALSE;
    lpRect->left = ToPixelsX(lpRect->left);
    lpRect->right = ToPixelsX(lpRect->right);
    lpRect->top = ToPixelsY(lpRect->top);
    lpRect->bottom = ToPixelsY(lpRect->bottom);
    return TRUE;
}

// Shows nothing: it records the call, then returns the next scripted answer, or IDOK when none is
// queued. A result of 0 means that an exception was caught.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        vnplat::UiCall call;
        call.function = "MessageBox";
        call.owner = hWnd;
        call.text = Ansi(lpText);
        call.caption = Ansi(lpCaption);
        call.flags = uType;
        U().calls.push_back(call);
        if (U().boxAnswers.empty()) return IDOK;
        const int answer = U().boxAnswers.front();
        U().boxAnswers.pop_front();
        return answer;
    } catch (...) {
        return 0;
    }
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    try {
        // The converted strings are temporaries that live until the end of this full expression,
        // so the pointers stay valid throughout the MessageBoxW call. A null caption is passed on
        // as null.
        return MessageBoxW(hWnd, Wide(lpText).c_str(),
                           lpCaption ? Wide(lpCaption).c_str() : nullptr, uType);
    } catch (...) {
        return 0;
    }
}

// Records the call and answers with the next scripted folder. The caller owns the returned memory
// and releases it with CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* lpbi) {
    if (!lpbi) return nullptr;
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        vnplat::UiCall call;
        call.function = "SHBrowseForFolder";
        call.owner = lpbi->hwndOwner;
        call.caption = lpbi->lpszTitle ? lpbi->lpszTitle : "";
        call.flags = lpbi->ulFlags;
        call.rootIsDesktop = lpbi->pidlRoot == nullptr;
        U().calls.push_back(call);
        // No script and a scripted empty string both act as a cancel, but the empty string uses up
        // its entry, so a test can script a cancel followed by a choice.
        if (U().folders.empty()) return nullptr;
        const std::string folder = U().folders.front();
        U().folders.pop_front();
        if (folder.empty()) return nullptr;
        if (lpbi->pszDisplayName) {
            const std::size_t cut = folder.find_last_of("\\/");
            // The display name is the part after the last separator: "C:\Games\Saves" is cut at
            // index 8 and gives "Saves".
            const std::string name = cut == std::string::npos ? folder : folder.substr(cut + 1);
            CopyText(name, lpbi->pszDisplayName, static_cast<int>(MAX_PATH));
        }
        // The item list of the stand-in holds the path itself.
        auto* pidl = static_cast<char*>(CoTaskMemAlloc(folder.size() + 1));
        if (!pidl) return nullptr;
        std::memcpy(pidl, folder.c_str(), folder.size() + 1);
        return reinterpret_cast<PIDLIST_ABSOLUTE>(pidl);
    } catch (...) {
        return nullptr;
    }
}

// Reads the path straight out of the block, so it suits only lists made by SHBrowseForFolderA
// above. The caller's buffer must hold MAX_PATH characters.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath) {
    if (!pidl || !pszPath) return FALSE;
    const std::string path = reinterpret_cast<const char*>(pidl);
    CopyText(path, pszPath, static_cast<int>(MAX_PATH));
    return TRUE;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* lpofn) {
    if (!lpofn) return FALSE;
    try {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        // Cleared at the start so that after a cancel CommDlgExtendedError returns 0, which sets
        // it apart from a buffer that was too small.
        U().dialogError = 0;
        vnplat::UiCall call;
        call.function = "GetOpenFileName";
        call.owner = lpofn->hwndOwner;
        call.caption = lpofn->lpstrTitle ? lpofn->lpstrTitle : "";
        call.flags = lpofn->Flags;
        call.maxFile = lpofn->nMaxFile;
        if (lpofn->lpstrFile && lpofn->nMaxFile > 0)
            call.text.assign(lpofn->lpstrFile, strnlen(lpofn->lpstrFile, lpofn->nMaxFile));
        // The filter is a run of null-terminated strings closed by an empty one: "Text\0*.txt\0\0"
        // adds "Text" and "*.txt".
        for (const char* f = lpofn->lpstrFilter; f && *f; f += std::strlen(f) + 1)
            call.filter.push_back(f);
        U().calls.push_back(call);
        if (U().files.empty()) return FALSE;
        const std::string path = U().files.front();
        U().files.pop_front();
        if (path.empty()) return FALSE;
        // The test is >= because the null needs a place too: a path of 10 characters needs
        // nMaxFile of at least 11. The scripted path has already been used up when this fails.
        if (!lpofn->lpstrFile || path.size() >= lpofn->nMaxFile) {
            U().dialogError = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::memcpy(lpofn->lpstrFile, path.c_str(), path.size() + 1);
        const std::size_t cut = path.find_last_of("\\/");
        // Both offsets count from the start of the path. "C:\a\b.txt" has its last separator at 4
        // and its dot at 6, so the name starts at 5 and the extension at 7.
        lpofn->nFileOffset = static_cast<WORD>(cut == std::string::npos ? 0 : cut + 1);
        const std::size_t dot = path.find_last_of('.');
        lpofn->nFileExtension =
            static_cast<WORD>(dot == std::string::npos || dot < lpofn->nFileOffset ? 0 : dot + 1);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

DWORD CommDlgExtendedError() {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    return U().dialogError;
}

// Returns the live list, not a copy: later dialog calls append to it and may move its elements,
// and ResetUi empties it.
const std::vector<vnplat::UiCall>& vnplat::UiCalls() {
    return U().calls;
}

void vnplat::ScriptMessageBox(int answer) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    U().boxAnswers.push_back(answer);
}

void vnplat::ScriptBrowseForFolder(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    U().folders.push_back(folder);
}

void vnplat::ScriptOpenFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    U().files.push_back(path);
}

// Clears the recorded calls, the scripts and the last error. Windows and templates stay, so open
// dialogs must still be destroyed.
void vnplat::ResetUi() {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    U().calls.clear();
    U().boxAnswers.clear();
    U().folders.clear();
    U().files.clear();
    U().dialogError = 0;
}

BOOL vnplat::UserClick(HWND hDlg, int id) {
    HWND item = GetDlgItem(hDlg, id);
    if (!item) return FALSE;
    {
        std::lock_guard<std::recursive_mutex> g(U().lock);
        Window* w = Find(item);
        // The check flips before BN_CLICKED is sent, so the handler reads the new state. Any state
        // other than checked becomes checked.
        if (w->kind == DialogControlKind::AutoCheckBox)
            w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    }
    Notify(item, BN_CLICKED);
    return TRUE;
}

// Replaces the whole text in one step, so an edit box sends a single EN_CHANGE, not one for each
// character.
BOOL vnplat::UserType(HWND hDlg, int id, const char* text) {
    HWND item = GetDlgItem(hDlg, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

// Controls count as well: one dialog with three controls makes 4.
long vnplat::LiveWindowCount() {
    std::lock_guard<std::recursive_mutex> g(U().lock);
    return static_cast<long>(U().windows.size());
}

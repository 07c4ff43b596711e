// ATL-style windows: CWindow, message maps and CDialogImpl over the headless dialog model
// of platform/winuser.h.
#pragma once

#include "platform/atl/atlcom.h"
#include "platform/winuser.h"

// 8-bit texts of windows are in the module's code page, Windows-1252, whatever the
// process's own: they travel to and from the window as UTF-16.
class CWindow {
public:
    // Wraps the handle without owning it: there is no destructor, copies share the same window,
    // and the window lives on when the object goes.
    CWindow(HWND hWnd = nullptr) noexcept : m_hWnd(hWnd) {}
    operator HWND() const noexcept { return m_hWnd; }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    // The CA2W temporary lives until the end of the full expression, so its buffer stays valid
    // during the whole call.
    BOOL SetWindowText(LPCSTR text) { return ::SetWindowTextW(m_hWnd, CA2W(text)); }
    // At most max - 1 characters and the terminating null; answers the characters copied.
    int GetWindowText(LPSTR text, int max) const { return AnsiText(m_hWnd, text, max); }
    BOOL SetDlgItemText(int id, LPCSTR text) { return ::SetDlgItemTextW(m_hWnd, id, CA2W(text)); }
    // A missing control gives a null window, for which AnsiText writes an empty string and answers
    // 0.
    UINT GetDlgItemText(int id, LPSTR text, int max) const {
        return static_cast<UINT>(AnsiText(::GetDlgItem(m_hWnd, id), text, max));
    }
    // The control's whole text in a new BSTR (bstrText must be null); FALSE when there is
    // no such control or no memory.
    BOOL GetDlgItemText(int id, BSTR& bstrText) const {
        HWND item = ::GetDlgItem(m_hWnd, id);
        if (!item) return FALSE;
        // SysAllocStringLen reserves room for a terminator beyond the n characters, which is why n
        // + 1 may be passed as the size when reading. The caller frees the BSTR with
        // SysFreeString.
        const int n = ::GetWindowTextLengthW(item);
        bstrText = ::SysAllocStringLen(nullptr, static_cast<UINT>(n));
        if (!bstrText) return FALSE;
        ::GetWindowTextW(item, bstrText, n + 1);
        return TRUE;
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    BOOL CheckDlgButton(int id, UINT check) { return ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendDlgItemMessageW(m_hWnd, id, msg, wParam, lParam);
    }
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK) {
        return ::MessageBoxW(m_hWnd, CA2W(text), CA2W(caption), type);
    }
    BOOL ShowWindow(int show) { return ::ShowWindow(m_hWnd, show); }
    BOOL MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
        // A RECT holds edges, the call wants width and height: {10, 20, 110, 70} becomes position
        // 10, 20 and size 100 x 50.
        return r ? ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top,
                                repaint)
                 : FALSE;
    }
    BOOL DestroyWindow() {
        const BOOL ok = ::DestroyWindow(m_hWnd);
        // Cleared only on success, so after a failure the object still refers to the existing
        // window.
        if (ok) m_hWnd = nullptr;
        return ok;
    }

    HWND m_hWnd;

private:
    static int AnsiText(HWND window, LPSTR text, int max) {
        // Without room for even the terminator nothing is written; otherwise the text is made
        // empty first, so every early return leaves a valid string.
        if (!text || max <= 0) return 0;
        text[0] = '\0';
        const int length = window ? ::GetWindowTextLengthW(window) : 0;
        if (length <= 0) return 0;
        // One unit more than the length, because GetWindowTextW also writes a terminating null.
        vnplat::OleString wide(static_cast<std::size_t>(length) + 1, OLECHAR{0});
        // Cuts the string to what was actually copied, dropping the terminator and any unused tail
        // before conversion.
        wide.resize(static_cast<std::size_t>(::GetWindowTextW(window, &wide[0], length + 1)));
        const std::string ansi = vnplat::WideToAnsi(wide.data(), wide.size());
        // Keeps one byte for the terminator: "hello" with max 4 copies "hel" and answers 3.
        // std::string::copy adds no null itself, so it is written separately.
        const std::size_t n = ansi.size() < static_cast<std::size_t>(max) - 1
                                  ? ansi.size()
                                  : static_cast<std::size_t>(max) - 1;
        ansi.copy(text, n);
        text[n] = '\0';
        return static_cast<int>(n);
    }
};

// Message maps: ProcessWindowMessage answers TRUE when a handler took the message.
#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,                  \
                              LRESULT& lResult, DWORD dwMsgMapID = 0) {                            \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)bHandled;                                                                            \
        (void)lResult;                                                                             \
        if (dwMsgMapID == 0) {

// Entries are tried in map order. bHandled is set to TRUE before each call, so a handler that does
// nothing with it ends the search; setting it to FALSE passes the message on to the entries below.
#define MESSAGE_HANDLER(msg, func)                                                                 \
    if (uMsg == (msg)) {                                                                           \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled) return TRUE;                                                                 \
    }

// WM_COMMAND packs the control ID into the low word of wParam and the notification code into the
// high word: ID 1001 (0x03E9) with EN_CHANGE (0x0300) arrives as 0x030003E9. lParam carries the
// control's window.
#define COMMAND_HANDLER(id, code, func)                                                            \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled) return TRUE;                                                                 \
    }

// Matches any notification code of the ID. A COMMAND_HANDLER for the same ID has to stand above
// it, or it is reached only when this handler clears bHandled.
#define COMMAND_ID_HANDLER(id, func)                                                               \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                            \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled) return TRUE;                                                                 \
    }

// Tries the map of a base class at this place in the order, with its default map ID 0. When the
// base does not take the message, the entries below still get their turn.
#define CHAIN_MSG_MAP(theChainClass)                                                               \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

// Closes the block for map ID 0 and the function. Messages that no entry took, and all other map
// IDs, end in FALSE.
#define END_MSG_MAP()                                                                              \
    }                                                                                              \
    return FALSE;                                                                                  \
    }

// A modeless dialog made from T::IDD in the module's resources; T has a message map. A
// message that reaches the dialog goes through T::ProcessWindowMessage inside a boundary
// that keeps exceptions out of the window system.
template <class T, class TBase = CWindow> class CDialogImpl : public TBase {
public:
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        // Stored before the window is made, because WM_INITDIALOG arrives while CreateDialogParamW
        // is still running and reads it.
        m_initParam = dwInitParam;
        HINSTANCE resources = _pAtlModule ? _pAtlModule->GetResourceInstance() : nullptr;
        // The creation parameter carries this object's address to DialogProc, so the object must
        // stay in place while the window exists. m_hWnd is set by DialogProc and not from the
        // returned handle.
        return ::CreateDialogParamW(resources, MAKEINTRESOURCEW(T::IDD), hWndParent,
                                    &CDialogImpl::DialogProc, reinterpret_cast<LPARAM>(this));
    }
    BOOL DestroyWindow() { return TBase::DestroyWindow(); }

protected:
    LPARAM m_initParam = 0;

private:
    // A static function, as the window system needs a plain function pointer. It finds its object
    // through the address kept in the window's DWLP_USER slot.
    static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        CDialogImpl* self = nullptr;
        if (uMsg == WM_INITDIALOG) {
            self = reinterpret_cast<CDialogImpl*>(lParam);
            // Set before the message map runs, so that a WM_INITDIALOG handler can already use the
            // window's methods.
            self->m_hWnd = hWnd;
            ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
            // The handler sees the value given to Create, not the object pointer that travelled in
            // its place.
            lParam = self->m_initParam;
        } else {
            self = reinterpret_cast<CDialogImpl*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        }
        // Messages sent before WM_INITDIALOG find an empty slot, as no object is attached yet;
        // they are left to default processing.
        if (!self) return FALSE;
        LRESULT result = 0;
        BOOL handled = FALSE;
        // If a handler throws, the assignment to handled never happens, so it stays FALSE and the
        // message counts as not taken.
        vnplat::ComBoundary([&]() -> HRESULT {
            handled =
                static_cast<T*>(self)->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
            return S_OK;
        });
        // Done after the map has run, so a WM_DESTROY handler still has a valid m_hWnd. It also
        // covers windows destroyed from outside, for example together with their parent. Since
        // self is used here, a handler must not delete the object.
        if (uMsg == WM_DESTROY) self->m_hWnd = nullptr;
        return handled ? static_cast<INT_PTR>(result) : FALSE;
    }
};

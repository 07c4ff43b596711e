// The headless window and dialog model. Nothing is drawn: a dialog is made from a
// template held as data, its controls keep their text, check state and list items, and
// messages go to the dialog's procedure (the page's real handlers). The system dialogs
// (MessageBox, SHBrowseForFolder, GetOpenFileName) record their arguments and answer
// from a script that a test sets. Window handles come from a table; a destroyed or
// unknown handle is refused, never followed.
#pragma once

#include <string>
#include <vector>

#include "platform/ocidl.h"
#include "platform/winerror.h"

#ifndef _WIN32

// --- Messages and notifications
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD BN_CLICKED = 0;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>((static_cast<DWORD>(high) << 16) | low);
}

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
constexpr int DWLP_USER = 16;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_STYLE = -16;

// --- Dialog templates as data (dialog units).
enum class DialogControlKind { Edit, AutoCheckBox, PushButton, GroupBox, Static, ComboBox };

// Window and control styles a template records (the model keeps them; it draws nothing).
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD SS_LEFT = 0x0000;

struct DialogControlTemplate {
    UINT id;
    DialogControlKind kind;
    std::string text; // ANSI code page
    short x, y, cx, cy;
    DWORD style;
};

struct DialogTemplate {
    short cx, cy;
    std::string font;
    WORD pointSize;
    DWORD style;
    std::vector<DialogControlTemplate> controls;
};

namespace vnplat {
// The template is copied; it stays until the module's resources are removed
// (RemoveModuleResources).
bool AddDialogResource(HMODULE module, UINT id, const DialogTemplate& dialog);
const DialogTemplate* FindDialogResource(HMODULE module, UINT id);
void RemoveDialogResources(HMODULE module);
} // namespace vnplat

// Creates the dialog and its controls and sends WM_INITDIALOG (lParam = dwInitParam). A
// dialog made in a parent window is that window's child. Null when the template or the
// parent is missing.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Destroys the child dialogs first, then sends WM_DESTROY and removes the dialog and its
// controls.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
// GW_CHILD: the first child window (controls and child dialogs, in creation order);
// GW_HWNDNEXT: the next window of the same parent. Null when there is none.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// GWL_STYLE: the template's style, with a button's type (BS_AUTOCHECKBOX, BS_GROUPBOX,
// BS_PUSHBUTTON) as its kind gives it; any other index: the window's user data.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// Text in the ANSI code page (A) or UTF-16 (W); setting an edit control's text sends
// EN_CHANGE to its dialog, as the platform's edit controls do.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// "#32770" for a dialog; "Button" (push buttons, check boxes and group boxes, told apart by
// their style), "Edit", "Static" or "ComboBox" for a control.
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Windows keep their rectangles in their parent's client coordinates: a dialog starts at its
// parent's origin with its template's size, its controls at their template positions, in
// pixels as MapDialogRect gives them; MoveWindow places a window in its parent. Screen
// coordinates add up the positions of the parents; a window without a parent lies at the
// screen's origin.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL GetWindowRect(HWND hWnd, RECT* lpRect); // screen coordinates
BOOL GetClientRect(HWND hWnd, RECT* lpRect); // at 0, 0
inline const HWND HWND_DESKTOP = nullptr;
// Converts points from one window's client coordinates to another's (HWND_DESKTOP: the
// screen). Answers the vertical offset in the high word and the horizontal one in the low
// word; 0 with nothing converted when a window is unknown.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
// Dialog units to pixels for the template's font (base units 6 x 13).
BOOL MapDialogRect(HWND hDlg, RECT* lpRect);

// --- System dialogs
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using LPITEMIDLIST = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot; // null: the desktop
    LPSTR pszDisplayName;       // MAX_PATH characters
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
// The chosen folder as an item list (free it with CoTaskMemFree), or null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* lpbi);
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath); // MAX_PATH characters

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of null-terminated strings, ended by an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile; // in: the initial name; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// TRUE with the chosen path in lpstrFile; FALSE when cancelled or when the path does
// not fit (CommDlgExtendedError then answers FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileNameA(OPENFILENAMEA* lpofn);
DWORD CommDlgExtendedError();

namespace vnplat {

// What a system dialog was asked: one record per call.
struct UiCall {
    std::string function; // "MessageBox", "SHBrowseForFolder", "GetOpenFileName"
    HWND owner = nullptr;
    std::string text;                // message text, or the open dialog's initial file name
    std::string caption;             // caption or title (empty when none was given)
    UINT flags = 0;                  // type or flags
    std::vector<std::string> filter; // the open dialog's filter strings
    DWORD maxFile = 0;
    bool rootIsDesktop = false;
};
const std::vector<UiCall>& UiCalls();
// Answers for the next calls, taken in order; when none is left a message box answers
// IDOK and the other two are cancelled.
void ScriptMessageBox(int answer);
void ScriptBrowseForFolder(const std::string& folder); // "" cancels
void ScriptOpenFile(const std::string& path);          // "" cancels
void ResetUi();

// A person using a dialog: a click on a button (an auto check box toggles first), or
// typing into an edit control (the text is replaced, EN_CHANGE follows).
BOOL UserClick(HWND hDlg, int id);
BOOL UserType(HWND hDlg, int id, const char* text);
long LiveWindowCount();

} // namespace vnplat

#endif // _WIN32

namespace vnplat {
// The size in dialog units of the module's dialog template `id`; false when it has none.
bool DialogTemplateSize(HINSTANCE module, UINT id, SIZE* size);
} // namespace vnplat

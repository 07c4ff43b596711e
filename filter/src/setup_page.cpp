// The page base's exchange between a filter's settings and the dialog's controls.
#include <cstdio>
#include <string>

#include "setup_page_impl.h"

namespace {

// Compares with fixed characters instead of asking the locale, so bytes above 0x7F are not trimmed
// and make ParseLong refuse the text.
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A signed decimal number that fits in 32 bits, blanks around it allowed.
bool ParseLong(const std::string& text, LONG* value) {
    std::size_t i = 0, end = text.size();
    while (i < end && IsBlank(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && IsBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    // The sign is noted before it is skipped, and only one is taken: "--5" fails at the second
    // '-', while an empty text or a sign alone fails at the i == end test.
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == end) return false;
    long long n = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
        // One more than the largest LONG passes here because the sign is applied later:
        // "-2147483648" is valid, while "2147483648" is refused by the test after the negation.
        // The bound also keeps n from overflowing.
        if (n > 2147483648LL) return false;
    }
    if (negative) n = -n;
    if (n > 2147483647LL) return false;
    *value = static_cast<LONG>(n);
    return true;
}

// The control's whole text in the ANSI code page; false when there is no such control.
bool ControlTextA(HWND dialog, UINT id, std::string* text) {
    // GetDlgItemText allocates the string into wide.m_str, and wide frees it on return.
    CComBSTR wide;
    if (!CWindow(dialog).GetDlgItemText(static_cast<int>(id), wide.m_str)) return false;
    *text = vnplat::WideToAnsi(wide.m_str ? wide.m_str : OLESTR(""));
    return true;
}

// One setting from its control: false when the field holds no valid value (refused),
// with *failed set when the control cannot be read at all.
bool ControlValue(HWND dialog, const CSetupControlEntry& entry, CComVariant& value, bool* failed) {
    const int id = static_cast<int>(entry.ControlId);
    // A break means the control could not be read and ends at *failed = true; a direct return of
    // false means its content was refused. ControlsToSettings shows its message only for the
    // second case, so a new type must keep the two apart.
    switch (entry.Type) {
    case SETUP_CHECKBOX:
        // An indeterminate check box counts as unchecked.
        value = CComVariant(IsDlgButtonChecked(dialog, id) == BST_CHECKED);
        return true;
    case SETUP_INTEDIT: {
        std::string text;
        LONG n = 0;
        if (!ControlTextA(dialog, entry.ControlId, &text)) break;
        // An empty or blank field is refused here, not taken as 0.
        if (!ParseLong(text, &n)) return false;
        value = CComVariant(static_cast<int>(n));
        return true;
    }
    case SETUP_TEXTEDIT:
    case SETUP_TEXTEDIT2: {
        CComBSTR text;
        if (!CWindow(dialog).GetDlgItemText(id, text.m_str)) break;
        value.Clear();
        // The type is set by hand so that Detach can hand the string over without a copy; from
        // then on value frees it.
        value.vt = VT_BSTR;
        value.bstrVal = text.Detach(); // an empty control gives an empty string
        return true;
    }
    case SETUP_COMBOBOX: {
        // A missing control is ruled out first, because the answer to the message alone would not
        // tell it from a valid selection.
        if (!GetDlgItem(dialog, id)) break;
        const LRESULT selection = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
        // With nothing selected the answer is CB_ERR, which is -1, so a combo box without a
        // selection counts as invalid data.
        if (selection < 0 || selection > 0x7FFFFFFF) return false;
        value = CComVariant(static_cast<int>(selection));
        return true;
    }
    default:
        break;
    }
    *failed = true;
    return false;
}

} // namespace

namespace vnfilter {

BOOL SettingsToControls(HWND dialog, const CSetupControlTable& controls, IVnAttribute* set) {
    if (!set) return FALSE;
    for (const auto& [key, entry] : controls) {
        const int id = static_cast<int>(entry.ControlId);
        switch (entry.Type) {
        case SETUP_CHECKBOX: {
            BOOL on = FALSE;
            if (!CSetupSupport::GetBool(set, key.c_str(), on) ||
                !CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED))
                return FALSE;
            break;
        }
        case SETUP_INTEDIT: {
            LONG n = 0;
            // Sixteen bytes hold the longest output, "-2147483648", which takes eleven characters
            // and the null.
            char text[16];
            if (!CSetupSupport::GetLong(set, key.c_str(), n)) return FALSE;
            std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
            if (!SetDlgItemTextA(dialog, id, text)) return FALSE;
            break;
        }
        case SETUP_TEXTEDIT:
        case SETUP_TEXTEDIT2: {
            // Shown as the setting holds it: a text the ANSI code page cannot hold would come
            // back changed with the next Apply.
            CComBSTR text;
            if (!CSetupSupport::GetString(set, key.c_str(), text) ||
                !SetDlgItemTextW(dialog, id, text.m_str ? text.m_str : OLESTR("")))
                return FALSE;
            break;
        }
        case SETUP_COMBOBOX: {
            LONG index = 0;
            // An index beyond the end of the list makes CB_SETCURSEL answer CB_ERR and ends the
            // load. The control's existence is tested separately, since sending to a missing one
            // need not give CB_ERR.
            if (!CSetupSupport::GetLong(set, key.c_str(), index) || !GetDlgItem(dialog, id) ||
                SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0) ==
                    CB_ERR)
                return FALSE;
            break;
        }
        default:
            return FALSE;
        }
    }
    return TRUE;
}

BOOL ControlsToSettings(HWND dialog, const CSetupControlTable& controls, IVnAttribute** set) {
    *set = nullptr;
    // The new set stays in fresh until every entry has been put. An early return releases it and
    // leaves *set null, so the caller gets a complete set or none.
    CComPtr<IVnAttribute> fresh;
    if (FAILED(fresh.CoCreateInstance(OLESTR("KavEngine.VnAttribute"), nullptr, CLSCTX_ALL)))
        return FALSE;
    for (const auto& [key, entry] : controls) {
        CComVariant value;
        bool failed = false;
        if (!ControlValue(dialog, entry, value, &failed)) {
            if (!failed) {
                // The message names the setting's key. Only the first refused field in key order
                // is reported, as the function returns right after it.
                const std::string message = "The '" + key + "' field contains invalid data!";
                MessageBoxA(dialog, message.c_str(), "", MB_ICONEXCLAMATION | MB_OK);
            }
            return FALSE;
        }
        const CComBSTR name(key.c_str());
        if (!name || FAILED(fresh->PutAttribute(name, value, 0))) return FALSE;
    }
    *set = fresh.Detach();
    return TRUE;
}

// *setup is written only on a match, and Detach then passes on the reference that the query took,
// which the caller must release.
BOOL FindSetupObject(REFCLSID clsid, IUnknown* const* objects, ULONG count, IVnSetup** setup) {
    RPC_CSTR text = nullptr;
    // UuidToStringA gives 36 lower-case characters without braces, the same form as ClassIdText,
    // so the two can be compared directly. The text is copied into wanted and freed at once, so
    // the returns below need not free it.
    if (UuidToStringA(&clsid, &text) != RPC_S_OK) return FALSE;
    const CComBSTR wanted(reinterpret_cast<const char*>(text));
    RpcStringFreeA(&text);
    if (!wanted) return FALSE;
    for (ULONG i = 0; objects && i < count; ++i) {
        CComQIPtr<IVnSetup> candidate(objects[i]);
        CComBSTR id;
        // An object without IVnSetup, or one that fails to give its identifier, is passed over and
        // does not end the search.
        if (!candidate || FAILED(candidate->get_ClassID(&id))) continue;
        if (id == wanted) {
            *setup = candidate.Detach();
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace vnfilter

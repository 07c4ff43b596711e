// The registration-script interpreter.
#include <cstring>
#include <string>
#include <vector>

#include "platform/registrar.h"
#include "platform/registry.h"

namespace {

using vnplat::OleString;

// Runs a registration script against the registry, either adding its keys and values or taking
// them away. Run expands the %name% replacements, splits the text into tokens and then acts while
// it parses: Items handles a braced block, passing values to Val and keys to KeyItem, which calls
// Items again for nested blocks. All of them advance the shared position pos_, so each must
// consume exactly its own tokens. Changes made before an error stay in place.
struct Token {
    OleString text;
    bool quoted = false;
};

// Folds ASCII letters only. AddReplacement stores names through it and Preprocess looks them up
// through it, which makes replacement names case-insensitive.
OleString Upper(OleString s) {
    for (OLECHAR& c : s)
        if (c >= OLESTR('a') && c <= OLESTR('z')) c = static_cast<OLECHAR>(c - 32);
    return s;
}

bool IsSpace(OLECHAR c) {
    return c == OLESTR(' ') || c == OLESTR('\t') || c == OLESTR('\r') || c == OLESTR('\n');
}

// Tokens are separated by white space, so a brace counts as one only when it stands alone: "Key{"
// is a single word.
bool Tokenize(const OleString& s, std::vector<Token>* out) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (IsSpace(s[i])) {
            ++i;
            continue;
        }
        Token t;
        if (s[i] == OLESTR('\'')) {
            t.quoted = true;
            ++i;
            for (;;) {
                if (i >= s.size()) return false; // unterminated
                if (s[i] == OLESTR('\'')) {
                    // A doubled quote stands for one: 'It''s' gives It's, while '' on its own
                    // gives an empty quoted token.
                    if (i + 1 < s.size() && s[i + 1] == OLESTR('\'')) {
                        t.text.push_back(OLESTR('\''));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text.push_back(s[i++]);
            }
        } else {
            while (i < s.size() && !IsSpace(s[i]))
                t.text.push_back(s[i++]);
        }
        out->push_back(std::move(t));
    }
    return true;
}

bool EqualsNoCase(const OleString& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        OLECHAR c = a[i];
        if (c >= OLESTR('a') && c <= OLESTR('z')) c = static_cast<OLECHAR>(c - 32);
        char d = b[i];
        if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 32);
        if (c != static_cast<OLECHAR>(d)) return false;
    }
    return true;
}

class Interpreter {
public:
    Interpreter(const std::map<OleString, OleString>& replacements, bool reg)
        : replacements_(replacements), register_(reg) {}

    // Meant for one call per object, since tokens_ and pos_ are not reset.
    HRESULT Run(const OleString& script) {
        OleString text;
        if (!Preprocess(script, &text) || !Tokenize(text, &tokens_)) return DISP_E_EXCEPTION;
        while (pos_ < tokens_.size()) {
            const HKEY root = RootKey(tokens_[pos_].text);
            // Each top-level block needs an unquoted root key name followed by an opening brace.
            if (!root || tokens_[pos_].quoted) return DISP_E_EXCEPTION;
            ++pos_;
            if (!IsBrace(OLESTR("{"))) return DISP_E_EXCEPTION;
            ++pos_;
            const HRESULT hr = Items(root, true);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

private:
    static HKEY RootKey(const OleString& t) {
        if (EqualsNoCase(t, "HKCR") || EqualsNoCase(t, "HKEY_CLASSES_ROOT"))
            return HKEY_CLASSES_ROOT;
        if (EqualsNoCase(t, "HKCU") || EqualsNoCase(t, "HKEY_CURRENT_USER"))
            return HKEY_CURRENT_USER;
        if (EqualsNoCase(t, "HKLM") || EqualsNoCase(t, "HKEY_LOCAL_MACHINE"))
            return HKEY_LOCAL_MACHINE;
        if (EqualsNoCase(t, "HKU") || EqualsNoCase(t, "HKEY_USERS")) return HKEY_USERS;
        return nullptr;
    }

    // Quoted tokens never match, so a key can be named '{' by quoting it. Also used to test for
    // "=".
    bool IsBrace(const OLECHAR* b) const {
        return pos_ < tokens_.size() && !tokens_[pos_].quoted && tokens_[pos_].text == b;
    }
    bool IsWord(const char* w) const {
        return pos_ < tokens_.size() && !tokens_[pos_].quoted &&
               EqualsNoCase(tokens_[pos_].text, w);
    }

    // The script with its replacements made, before it is parsed: the text of a
    // replacement becomes part of the script as it stands.
    bool Preprocess(const OleString& in, OleString* out) const {
        out->clear();
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] != OLESTR('%')) {
                out->push_back(in[i]);
                continue;
            }
            const std::size_t end = in.find(OLESTR('%'), i + 1);
            // A percent sign without a partner, like an unknown name further down, fails the whole
            // script before the registry is touched.
            if (end == OleString::npos) return false;
            const OleString name = in.substr(i + 1, end - i - 1);
            // "%%" encloses an empty name and yields one percent sign.
            if (name.empty()) {
                out->push_back(OLESTR('%'));
            } else {
                auto it = replacements_.find(Upper(name));
                if (it == replacements_.end()) return false;
                *out += it->second;
            }
            // Continues after the closing percent sign, so percent signs inside a replacement's
            // text are not expanded again.
            i = end;
        }
        return true;
    }

    bool Name(OleString* out) {
        if (pos_ >= tokens_.size()) return false;
        const Token& t = tokens_[pos_];
        // Bare punctuation is not a name, and an empty quoted name is refused at the end.
        if (!t.quoted && (t.text == OLESTR("{") || t.text == OLESTR("}") || t.text == OLESTR("=")))
            return false;
        ++pos_;
        *out = t.text;
        return !out->empty();
    }

    struct ValueSpec {
        DWORD type = REG_SZ;
        std::vector<BYTE> data;
    };

    // Reads a type letter and its text, for example d '0x10'. The letter must be unquoted; the
    // text may be either.
    bool Value(ValueSpec* v) {
        if (pos_ + 1 >= tokens_.size() || tokens_[pos_].quoted) return false;
        const OleString kind = tokens_[pos_].text;
        OleString text = tokens_[pos_ + 1].text;
        pos_ += 2;
        if (EqualsNoCase(kind, "s") || EqualsNoCase(kind, "e")) {
            v->type = EqualsNoCase(kind, "s") ? REG_SZ : REG_EXPAND_SZ;
            // String data in the registry includes its terminator: "ab" is stored as 3 characters.
            text.push_back(OLESTR('\0'));
            v->data.resize(text.size() * sizeof(OLECHAR));
            std::memcpy(v->data.data(), text.data(), v->data.size());
            return true;
        }
        if (EqualsNoCase(kind, "d")) {
            std::string digits(text.begin(), text.end());
            char* end = nullptr;
            // Base 0 lets the prefix choose: "16" and "0x10" both give 16, and "010" gives 8. The
            // result is held in 64 bits so that values too large for a DWORD are refused rather
            // than cut off.
            const unsigned long long n = std::strtoull(digits.c_str(), &end, 0);
            if (digits.empty() || *end != '\0' || n > 0xFFFFFFFFull) return false;
            const DWORD d = static_cast<DWORD>(n);
            v->type = REG_DWORD;
            v->data.resize(4);
            std::memcpy(v->data.data(), &d, 4);
            return true;
        }
        if (EqualsNoCase(kind, "b")) {
            // Each byte takes two hex digits, so "0AFF" becomes 0x0A, 0xFF and an odd length is an
            // error.
            if (text.size() % 2) return false;
            v->type = REG_BINARY;
            for (std::size_t i = 0; i < text.size(); i += 2) {
                const std::string pair{static_cast<char>(text[i]), static_cast<char>(text[i + 1])};
                char* end = nullptr;
                const unsigned long b = std::strtoul(pair.c_str(), &end, 16);
                if (*end != '\0') return false;
                v->data.push_back(static_cast<BYTE>(b));
            }
            return true;
        }
        return false;
    }

    HRESULT SetValue(HKEY key, const OLECHAR* name, const ValueSpec& v) {
        if (!register_) return S_OK;
        const LONG e =
            RegSetValueExW(key, name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
        return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(e));
    }

    // Items up to and including the closing brace. `key` is null when the items belong to
    // a key that does not exist (unregistering) or is being deleted: they are only parsed.
    HRESULT Items(HKEY key, bool live) {
        for (;;) {
            // Tokens ran out before the closing brace.
            if (pos_ >= tokens_.size()) return DISP_E_EXCEPTION;
            if (IsBrace(OLESTR("}"))) {
                ++pos_;
                return S_OK;
            }
            // Only an unquoted val introduces a value; a key of that name has to be quoted.
            const HRESULT hr = IsWord("val") ? Val(key, live) : KeyItem(key, live);
            if (FAILED(hr)) return hr;
        }
    }

    HRESULT Val(HKEY key, bool live) {
        ++pos_;
        OleString name;
        if (!Name(&name) || !IsBrace(OLESTR("="))) return DISP_E_EXCEPTION;
        ++pos_;
        ValueSpec v;
        // The value is parsed even when it will not be used, as in unregistering, because pos_ has
        // to move past it.
        if (!Value(&v)) return DISP_E_EXCEPTION;
        if (!live) return S_OK;
        if (!register_) {
            // The result is ignored, so a value that is already gone does not stop the
            // unregistering.
            RegDeleteValueW(key, name.c_str());
            return S_OK;
        }
        return SetValue(key, name.c_str(), v);
    }

    // Takes an optional flag, a name, an optional "= value" and an optional block. Registering
    // creates the key, except that Delete removes its tree. Unregistering removes the whole tree
    // for ForceRemove, removes a plain key only once it has no subkeys, and leaves NoRemove and
    // Delete keys alone.
    HRESULT KeyItem(HKEY parent, bool live) {
        enum { Plain, NoRemove, ForceRemove, Delete } flag = Plain;
        if (IsWord("NoRemove"))
            flag = NoRemove;
        else if (IsWord("ForceRemove"))
            flag = ForceRemove;
        else if (IsWord("Delete"))
            flag = Delete;
        // An unquoted flag word is consumed here, so a key with such a name must be quoted.
        if (flag != Plain) ++pos_;
        OleString name;
        if (!Name(&name)) return DISP_E_EXCEPTION;
        bool hasValue = false;
        ValueSpec v;
        if (IsBrace(OLESTR("="))) {
            ++pos_;
            if (!Value(&v)) return DISP_E_EXCEPTION;
            hasValue = true;
        }
        const bool hasItems = IsBrace(OLESTR("{"));
        if (hasItems) ++pos_;

        HKEY key = nullptr;
        HRESULT hr = S_OK;
        if (live && register_ && flag != Delete) {
            // Clears out what an earlier registration left, so the new key holds only what the
            // script lists.
            if (flag == ForceRemove) RegDeleteTreeW(parent, name.c_str());
            const LONG e = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr);
            if (e != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(e));
            // A null name sets the key's default value.
            if (hasValue) hr = SetValue(key, nullptr, v);
        } else if (live && register_ && flag == Delete) {
            RegDeleteTreeW(parent, name.c_str());
        } else if (live && !register_ && flag != Delete) {
            // A key that cannot be opened is treated as absent: its block is still parsed, but
            // with live false nothing in it is touched.
            if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                key = nullptr;
        }
        if (SUCCEEDED(hr) && hasItems) hr = Items(key, key != nullptr);
        // Closed before the error check, so the handle is not leaked when a nested item fails.
        if (key) RegCloseKey(key);
        if (FAILED(hr)) return hr;
        // Runs after the nested items, so subkeys the script created are gone before their parent
        // is tried.
        if (live && !register_ && key) {
            if (flag == ForceRemove) {
                RegDeleteTreeW(parent, name.c_str());
            } else if (flag == Plain) {
                RegDeleteKeyW(parent, name.c_str()); // refused while subkeys remain
            }
        }
        return S_OK;
    }

    // Held by reference, so the map must outlive the interpreter; CRegObject uses it only as a
    // temporary within one call.
    const std::map<OleString, OleString>& replacements_;
    bool register_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

} // namespace

HRESULT CRegObject::AddReplacement(LPCOLESTR key, LPCOLESTR item) {
    if (!key || !item) return E_INVALIDARG;
    try {
        // Adding the same name again, in any ASCII letter case, replaces the earlier text.
        replacements_[Upper(key)] = item;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CRegObject::ClearReplacements() {
    replacements_.clear();
    return S_OK;
}

HRESULT CRegObject::StringRegister(LPCOLESTR data) {
    if (!data) return E_INVALIDARG;
    try {
        // Copying the script and growing the token list can throw, which the handler turns into
        // E_OUTOFMEMORY.
        return Interpreter(replacements_, true).Run(data);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CRegObject::StringUnregister(LPCOLESTR data) {
    if (!data) return E_INVALIDARG;
    try {
        // The same script serves both directions; false makes the interpreter remove what the
        // script describes.
        return Interpreter(replacements_, false).Run(data);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

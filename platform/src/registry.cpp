// The in-memory registry.
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/codepage.h"
#include "platform/registry.h"

namespace {

using Name = std::u16string;

// Keeps a tree of keys and typed values in memory, answers the Win32 Reg* calls from it, and can
// write it to text and read it back. A handle maps to a root number and a folded path instead of a
// pointer, and KeyOf walks that path again on each call, so deleting a key leaves no handle
// dangling. Lookups use names passed through Fold, which lowers A to Z alone, while the given
// spelling is kept beside them for enumeration and dumps. One mutex guards the tree and the handle
// table; helpers that take a Registry& expect the caller to hold it.
Name Fold(const Name& s) {
    Name f = s;
    for (char16_t& c : f)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return f;
}

// The bytes are stored just as the caller passed them, so a string includes its terminator only if
// the caller counted it in the size.
struct Value {
    Name name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key owns its subtree: erasing an entry from subkeys frees everything below it. A child's
// address stays fixed while its siblings come and go.
struct Key {
    Name name;
    std::map<Name, std::unique_ptr<Key>> subkeys; // by folded name
    std::map<Name, Value> values;                 // by folded name; "" the default
};

// Indexed by the number RootIndex returns, so the order must follow the handle values: 0x80000002
// gives 2, HKEY_LOCAL_MACHINE. The dump and the parser both use these spellings.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// An empty path stands for the root itself. Because names are kept and not pointers, a key that is
// deleted and created again under the same path is reached by its old handles.
struct OpenKey {
    int root;
    std::vector<Name> path; // folded names from the root
};

struct Registry {
    std::mutex lock;
    Key roots[4];
    // Holds the handles given out by create and open. The predefined roots are recognised by
    // number and have no entry here.
    std::map<ULONG_PTR, OpenKey> handles;
    // Goes up by 4 for each handle, 0x1000 and then 0x1004, and is not wound back when a handle is
    // closed.
    ULONG_PTR nextHandle = 0x1000;
};

// Created on first use and never destroyed, so a call made from a destructor at program exit still
// finds a live mutex and tree.
Registry& Reg() {
    static Registry* r = new Registry();
    return *r;
}

// Gives 0 to 3 for a predefined root and -1 for other handles. A null handle also gives -1, is
// then not found in the table, and ends as ERROR_INVALID_HANDLE.
int RootIndex(HKEY h) {
    const auto v = reinterpret_cast<ULONG_PTR>(h);
    if (v >= 0x80000000u && v <= 0x80000003u) return static_cast<int>(v - 0x80000000u);
    return -1;
}

std::vector<Name> Split(LPCWSTR subKey) {
    std::vector<Name> parts;
    if (!subKey) return parts;
    Name cur;
    for (const char16_t* p = subKey; *p; ++p) {
        if (*p == u'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(*p);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Resolves a handle to its root and folded path; false for an unknown handle.
bool Resolve(Registry& r, HKEY h, OpenKey* out) {
    const int root = RootIndex(h);
    if (root >= 0) {
        *out = {root, {}};
        return true;
    }
    auto it = r.handles.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == r.handles.end()) return false;
    *out = it->second;
    return true;
}

// Returns nullptr when a name on the path is gone, because the key or one of its ancestors was
// deleted after the handle was made. The names must be folded already, since none are folded here.
Key* Walk(Registry& r, const OpenKey& k) {
    Key* key = &r.roots[k.root];
    for (const Name& n : k.path) {
        auto it = key->subkeys.find(n);
        if (it == key->subkeys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// The key a handle names; sets *error when there is none.
Key* KeyOf(Registry& r, HKEY h, LONG* error, OpenKey* where = nullptr) {
    OpenKey k;
    if (!Resolve(r, h, &k)) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    Key* key = Walk(r, k);
    // The handle is known but its path no longer leads anywhere, which callers can tell apart from
    // a handle that is closed or was never issued.
    if (!key) *error = ERROR_KEY_DELETED;
    if (where) *where = k;
    return key;
}

// Opening one key twice makes two entries, and each has to be closed on its own.
HKEY NewHandle(Registry& r, const OpenKey& k) {
    const ULONG_PTR v = r.nextHandle;
    r.nextHandle += 4;
    r.handles[v] = k;
    return reinterpret_cast<HKEY>(v);
}

// A null name and an empty name both give the empty map key, so either one reaches the default
// value.
Name ValueKey(LPCWSTR name) {
    return name ? Fold(name) : Name();
}

// --- Text form
std::string Escape(const std::string& s) {
    // A dumped value must stay on one line, since the parser splits the text at newlines and ends
    // a string at the first bare quote. The characters that would break this become two-character
    // escapes, which Unescape turns back.
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Utf8(const Name& n) {
    return vnplat::WideToUtf8(n.data(), n.size());
}

// The division drops an odd last byte, and trailing NULs are then stripped, so a string stored
// with a terminator and one stored without it dump alike. ParseValueLine puts one terminator back.
std::u16string StringData(const Value& v) {
    std::u16string s(v.data.size() / 2, u'\0');
    if (!s.empty()) std::memcpy(&s[0], v.data.data(), s.size() * 2);
    while (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return s;
}

// Writes the header and the values before going down into the subkeys, because the parser gives
// each value line to the latest header above it. The maps are sorted by folded name, so the order
// in which entries were added does not show in the output.
void DumpKey(const Key& key, const std::string& path, std::ostringstream& out) {
    out << '[' << path << "]\n";
    for (const auto& [folded, v] : key.values) {
        // The default value has an empty name and is written as a bare @. A value really named @
        // is written in quotes, so the two stay distinct.
        out << (v.name.empty() ? std::string("@") : "\"" + Escape(Utf8(v.name)) + "\"") << '=';
        if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
            out << (v.type == REG_SZ ? "s:\"" : "e:\"") << Escape(Utf8(StringData(v))) << "\"\n";
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            DWORD d = 0;
            std::memcpy(&d, v.data.data(), 4);
            out << "d:" << d << '\n';
        } else {
            // Fallback for the remaining types, including a REG_DWORD whose data is not 4 bytes:
            // the type in decimal, then two hex digits per byte. Type 3 with the bytes 01 AB
            // becomes b3:01ab.
            out << "b" << v.type << ':';
            static const char* hex = "0123456789abcdef";
            for (BYTE b : v.data)
                out << hex[b >> 4] << hex[b & 15];
            out << '\n';
        }
    }
    for (const auto& [folded, sub] : key.subkeys)
        DumpKey(*sub, path + "\\" + Utf8(sub->name), out);
}

// Starts at *pos, just after an opening quote, and leaves *pos just past the closing one. Without
// a closing quote it stops at the end and sets *pos to size + 1, so callers must check the range
// before they index.
std::string Unescape(const std::string& s, std::size_t* pos) {
    std::string out;
    std::size_t i = *pos;
    while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            // A backslash before a character other than n, r or 0 yields that character, which
            // covers the escaped quote and backslash.
            out += s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i] == '0' ? '\0' : s[i];
        } else {
            out += s[i];
        }
        ++i;
    }
    *pos = i + 1;
    return out;
}

// Makes the missing keys on the way. A key that exists is reused with its first spelling, so two
// headers that differ only in the case of A to Z merge into one key.
Key* CreatePath(Key* key, const std::vector<Name>& parts) {
    for (const Name& n : parts) {
        auto& slot = key->subkeys[Fold(n)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = n;
        }
        key = slot.get();
    }
    return key;
}

// Reads one line as DumpKey writes it: name, equals sign, kind letter, data. The line must not be
// empty, because line[0] is read at once. A number without digits makes stoul throw, which
// RegistryFromText catches and reports as a failed load.
bool ParseValueLine(const std::string& line, Key* key) {
    std::size_t pos = 0;
    Name name;
    if (line[0] == '@') {
        pos = 1;
    } else if (line[0] == '"') {
        pos = 1;
        name = vnplat::Utf8ToWide(Unescape(line, &pos));
    } else {
        return false;
    }
    // This also rejects a name with no closing quote, because Unescape then leaves pos beyond the
    // end of the line.
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    Value v;
    v.name = name;
    const char kind = pos < line.size() ? line[pos] : '\0';
    if ((kind == 's' || kind == 'e') && line.compare(pos + 1, 2, ":\"") == 0) {
        // Steps over the kind letter, the colon and the opening quote: in "a"=s:"x" pos goes from
        // 4 to 7, where x stands.
        pos += 3;
        std::u16string text = vnplat::Utf8ToWide(Unescape(line, &pos));
        // The dump leaves the terminator out, so it is added here and counted in the size: the
        // text x becomes 4 bytes.
        text.push_back(u'\0');
        v.type = kind == 's' ? REG_SZ : REG_EXPAND_SZ;
        v.data.resize(text.size() * 2);
        std::memcpy(v.data.data(), text.data(), v.data.size());
    } else if (kind == 'd' && line.compare(pos + 1, 1, ":") == 0) {
        const DWORD d = static_cast<DWORD>(std::stoul(line.substr(pos + 2)));
        v.type = REG_DWORD;
        v.data.resize(4);
        std::memcpy(v.data.data(), &d, 4);
    } else if (kind == 'b') {
        const std::size_t colon = line.find(':', pos);
        if (colon == std::string::npos) return false;
        // The digits between b and the colon are the type: b3:01ab gives type 3, and the loop
        // below turns 01 and ab into two bytes.
        v.type = static_cast<DWORD>(std::stoul(line.substr(pos + 1, colon - pos - 1)));
        for (std::size_t i = colon + 1; i + 1 < line.size(); i += 2)
            v.data.push_back(static_cast<BYTE>(std::stoul(line.substr(i, 2), nullptr, 16)));
    } else {
        return false;
    }
    // A name that occurs twice under one key keeps the later value and its spelling.
    key->values[Fold(name)] = v;
    return true;
}

} // namespace

// Walks down from the key behind hKey and makes each level that is missing, so one call can create
// a whole path. The disposition says created if at least one level was new. With no subkey the
// caller gets another handle to the same key, reported as opened.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, void*,
                     PHKEY phkResult, DWORD* lpdwDisposition) {
    // Exceptions are turned into error codes so that none crosses this API boundary. The other
    // Reg* functions are wrapped in the same way.
    try {
        if (!phkResult) return ERROR_INVALID_PARAMETER;
        *phkResult = nullptr;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        OpenKey where;
        Key* key = KeyOf(r, hKey, &error, &where);
        if (!key) return error;
        try {
            bool created = false;
            for (const Name& n : Split(lpSubKey)) {
                auto& slot = key->subkeys[Fold(n)];
                if (!slot) {
                    slot = std::make_unique<Key>();
                    slot->name = n;
                    created = true;
                }
                // The pointer and where.path must advance together, because the new handle records
                // the path and not the pointer.
                key = slot.get();
                where.path.push_back(Fold(n));
            }
            if (lpdwDisposition)
                *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(r, where);
        } catch (...) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Creates nothing: the first missing name ends the walk and *phkResult stays null. The options and
// the access mask are not used.
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    try {
        if (!phkResult) return ERROR_INVALID_PARAMETER;
        *phkResult = nullptr;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        OpenKey where;
        Key* key = KeyOf(r, hKey, &error, &where);
        if (!key) return error;
        for (const Name& n : Split(lpSubKey)) {
            auto it = key->subkeys.find(Fold(n));
            if (it == key->subkeys.end()) return ERROR_FILE_NOT_FOUND;
            key = it->second.get();
            where.path.push_back(Fold(n));
        }
        *phkResult = NewHandle(r, where);
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegCloseKey(HKEY hKey) {
    try {
        // A predefined root has no table entry to remove, so closing it succeeds and changes
        // nothing. No lock is needed, as only the handle's own number is looked at.
        if (RootIndex(hKey) >= 0) return ERROR_SUCCESS;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        // Only the table entry goes; the key stays. Closing the same handle again finds no entry
        // and fails.
        return r.handles.erase(reinterpret_cast<ULONG_PTR>(hKey)) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Creates the value or replaces it whole, so type, data and spelling of the name come from the
// latest call. A null lpData is accepted with a size of 0 and stores an empty value.
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    try {
        if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        try {
            // The value is built in full before the map is touched, so a failed allocation while
            // copying leaves the old value in place.
            Value v;
            v.name = lpValueName ? lpValueName : u"";
            v.type = dwType;
            v.data.assign(lpData, lpData + cbData);
            key->values[ValueKey(lpValueName)] = std::move(v);
        } catch (...) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Serves the usual two-step use: a call with a null lpData learns the type and size, and a second
// call fetches the bytes.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD*, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
    try {
        if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        auto it = key->values.find(ValueKey(lpValueName));
        if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
        const Value& v = it->second;
        // Set before the size check, so the caller learns the type even when the buffer turns out
        // too small.
        if (lpType) *lpType = v.type;
        const auto size = static_cast<DWORD>(v.data.size());
        if (!lpcbData) return ERROR_SUCCESS;
        // Nothing is copied in part. With room for 2 bytes and a value of 6, the caller gets 6
        // back and can try again.
        if (lpData && *lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (lpData && size) std::memcpy(lpData, v.data.data(), size);
        *lpcbData = size;
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    try {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        return key->values.erase(ValueKey(lpValueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

namespace {
// Does the work for RegDeleteKeyW and RegDeleteTreeW. It walks to the parent of the last name,
// because a key is removed by erasing it from its parent's map. Handles to removed keys stay in
// the table and report ERROR_KEY_DELETED until they are closed or the path exists again.
LONG DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    const std::vector<Name> parts = Split(lpSubKey);
    // A plain delete has to name a subkey; the key behind the handle cannot be its target.
    if (parts.empty() && !tree) return ERROR_INVALID_PARAMETER;
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    LONG error = ERROR_SUCCESS;
    Key* parent = KeyOf(r, hKey, &error);
    if (!parent) return error;
    if (parts.empty()) { // RegDeleteTree with no subkey empties the key itself
        parent->subkeys.clear();
        parent->values.clear();
        return ERROR_SUCCESS;
    }
    // Stops one short of the last name: for A\B\C it follows A and B, which leaves parent at B.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->subkeys.find(Fold(parts[i]));
        if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
        parent = it->second.get();
    }
    auto it = parent->subkeys.find(Fold(parts.back()));
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    // Only subkeys block a plain delete. Values do not, and they go with the key.
    if (!tree && !it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(it);
    return ERROR_SUCCESS;
}
} // namespace

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    try {
        return DeleteKey(hKey, lpSubKey, false);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    try {
        return DeleteKey(hKey, lpSubKey, true);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The index counts in folded-name order, so adding or deleting a subkey during an enumeration
// shifts the entries after it.
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD*, LPWSTR,
                   DWORD*, void*) {
    try {
        if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        if (dwIndex >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        auto it = key->subkeys.begin();
        std::advance(it, dwIndex);
        const Name& n = it->second->name;
        // The count passed in includes room for the terminator, while the count handed back leaves
        // it out: Abc needs 4 and reports 3. When the room is too small, the count is left as it
        // was.
        if (*lpcchName <= n.size()) return ERROR_MORE_DATA;
        std::memcpy(lpName, n.c_str(), (n.size() + 1) * sizeof(char16_t));
        *lpcchName = static_cast<DWORD>(n.size());
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The name is handled before the data, so ERROR_MORE_DATA can come from either. If the data did
// not fit, the name, its length, the type and the needed size are already written.
LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD*,
                   DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    try {
        if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
        auto it = key->values.begin();
        std::advance(it, dwIndex);
        const Value& v = it->second;
        if (*lpcchValueName <= v.name.size()) return ERROR_MORE_DATA;
        std::memcpy(lpValueName, v.name.c_str(), (v.name.size() + 1) * sizeof(char16_t));
        *lpcchValueName = static_cast<DWORD>(v.name.size());
        if (lpType) *lpType = v.type;
        if (lpcbData) {
            const auto size = static_cast<DWORD>(v.data.size());
            if (lpData && *lpcbData < size) {
                *lpcbData = size;
                return ERROR_MORE_DATA;
            }
            if (lpData && size) std::memcpy(lpData, v.data.data(), size);
            *lpcbData = size;
        }
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Fills in only the two counts. The unnamed parameters are not written, so a caller must not read
// results from them.
LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR, DWORD*, DWORD*, DWORD* lpcSubKeys, DWORD*, DWORD*,
                      DWORD* lpcValues, DWORD*, DWORD*, DWORD*, void*) {
    try {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        LONG error = ERROR_SUCCESS;
        Key* key = KeyOf(r, hKey, &error);
        if (!key) return error;
        if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(key->subkeys.size());
        if (lpcValues) *lpcValues = static_cast<DWORD>(key->values.size());
        return ERROR_SUCCESS;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Open handles are left in the table. Roots go on working, now empty, while a handle to a deeper
// key gives ERROR_KEY_DELETED until its path is created again.
void vnplat::RegistryClear() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    for (Key& k : r.roots) {
        k.subkeys.clear();
        k.values.clear();
    }
}

std::string vnplat::RegistryDump() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    std::ostringstream out;
    for (int i = 0; i < 4; ++i) {
        const Key& root = r.roots[i];
        // An empty root gets no header, so an empty registry dumps as an empty string, which
        // RegistryFromText accepts in turn.
        if (root.subkeys.empty() && root.values.empty()) continue;
        DumpKey(root, kRootNames[i], out);
    }
    return out.str();
}

// Parses into separate roots and moves them in at the end, so malformed text leaves the live
// registry as it was. On success the old contents are replaced, not merged.
bool vnplat::RegistryFromText(const std::string& text) {
    Key fresh[4];
    Key* current = nullptr;
    std::istringstream in(text);
    std::string line;
    try {
        while (std::getline(in, line)) {
            // Lets text with CRLF line ends load too. A carriage return inside string data was
            // escaped and is not affected.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (line[0] == '[') {
                if (line.back() != ']') return false;
                const Name path = Utf8ToWide(line.substr(1, line.size() - 2));
                // HKEY_USERS\A\B splits into the root HKEY_USERS and the rest A\B. Without a
                // backslash the whole path is the root name and the rest is empty.
                const std::size_t slash = path.find(u'\\');
                const std::string root = WideToUtf8(path.substr(0, slash).c_str());
                int index = -1;
                // Root names are compared exactly, case included, unlike the key names below them.
                for (int i = 0; i < 4; ++i)
                    if (root == kRootNames[i]) index = i;
                if (index < 0) return false;
                const Name rest = slash == Name::npos ? Name() : path.substr(slash + 1);
                current = CreatePath(&fresh[index], Split(rest.c_str()));
            } else if (!current || !ParseValueLine(line, current)) {
                return false;
            }
        }
    } catch (...) {
        return false;
    }
    // The lock is taken only now, because parsing works on local data alone. Open handles are kept
    // and find their paths in the new tree, if they exist there.
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    for (int i = 0; i < 4; ++i) {
        r.roots[i].subkeys = std::move(fresh[i].subkeys);
        r.roots[i].values = std::move(fresh[i].values);
    }
    return true;
}

bool vnplat::RegistrySave(const std::string& nativePath) {
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // RegistryDump takes the lock itself, so it must not be held here: std::mutex cannot be locked
    // twice by one thread.
    out << RegistryDump();
    return static_cast<bool>(out);
}

// A file that cannot be opened leaves the registry unchanged, while an empty file counts as valid
// text and empties it.
bool vnplat::RegistryLoad(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return RegistryFromText(text.str());
}

// Counts entries from create and open that are not yet closed, including those whose key has been
// deleted.
long vnplat::OpenRegistryHandleCount() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<long>(r.handles.size());
}

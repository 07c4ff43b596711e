// Typed reads of registry values, over the registry functions of the platform or of the
// stand-in.
#include <cstring>
#include <vector>

#include "platform/registry.h"

// Opens the key for each read, checks that the value has the expected type and closes the key
// before returning. The string reader asks for the type and size first and then for the data,
// while the number reader needs one call because its size is fixed. The output is written only on
// success.
bool vnplat::RegistryGetString(HKEY root, const OLECHAR* path, const OLECHAR* valueName,
                               vnplat::OleString* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
        std::vector<BYTE> data(size);
        ok =
            RegQueryValueExW(key, valueName, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS;
        // The size is in bytes and may include a terminator, so trailing NULs are cut below.
        vnplat::OleString s(size / sizeof(OLECHAR), OLECHAR{0});
        if (!s.empty()) std::memcpy(&s[0], data.data(), s.size() * sizeof(OLECHAR));
        while (!s.empty() && s.back() == OLECHAR{0})
            s.pop_back();
        if (ok && out) *out = s;
    }
    RegCloseKey(key);
    return ok;
}

bool vnplat::RegistryGetDword(HKEY root, const OLECHAR* path, const OLECHAR* valueName,
                              DWORD* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // The size goes in as 4, so longer data does not fit and the read fails.
    DWORD type = 0, value = 0, size = sizeof value;
    const bool ok = RegQueryValueExW(key, valueName, nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                    type == REG_DWORD;
    if (ok && out) *out = value;
    RegCloseKey(key);
    return ok;
}

// False means the key could not be opened for reading, whatever the reason.
bool vnplat::RegistryKeyExists(HKEY root, const OLECHAR* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Modules, resources, version information, paths and UUID text.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/filesystem.h"
#include "platform/win32.h"
#include "platform/winuser.h"

namespace {

// Returns an empty string when the link cannot be read. readlink writes no terminator, so one byte
// of the buffer is kept back for it.
std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = '\0';
    return buf;
}

// A null handle means the executable, and so does an address for which dladdr reports no file
// name.
std::string ModulePath(HMODULE h) {
    if (!h) return ExecutablePath();
    Dl_info info{};
    if (!::dladdr(h, &info) || !info.dli_fname || !*info.dli_fname) return ExecutablePath();
    char resolved[PATH_MAX];
    // The resolved form has no symbolic links or relative parts, which lets VersionBlock compare
    // it directly with the result of RealPath.
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

// A path that cannot be resolved, for instance because the file does not exist, comes back
// unchanged.
std::string RealPath(const std::string& native) {
    char resolved[PATH_MAX];
    return ::realpath(native.c_str(), resolved) ? std::string(resolved) : native;
}

struct ResourceEntry {
    // Holds the normalised key from TypeKey, not the caller's spelling, so lookups must normalise
    // as well.
    std::string type;
    UINT id;
    std::vector<BYTE> data;
};

struct Resources {
    // Guards both maps; code that reads or changes either one holds it.
    std::mutex lock;
    // Entries are held by pointer because their addresses are handed out as HRSRC values, and
    // growth of the vector must not move them.
    std::map<HMODULE, std::vector<std::unique_ptr<ResourceEntry>>> byModule;
    std::map<HMODULE, std::map<UINT, std::u16string>> strings;
};

// The table is created on first use and never deleted, so it remains usable from static
// constructors and destructors of any module, in whatever order they run.
Resources& Res() {
    static Resources* r = new Resources();
    return *r;
}

// "#n" for a numeric type, else the name in upper case.
std::string TypeKey(LPCSTR type) {
    // A small integer passed in place of a pointer must be recognised before anything is
    // dereferenced. The number 16 gives "#16", the same key as the literal text "#16"; "Dialog"
    // and "DIALOG" also share one key.
    if (IS_INTRESOURCE(type)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(type));
    std::string s = type;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Named types are narrowed and handed to TypeKey, so a resource added with a narrow name is found
// by a wide one.
std::string TypeKeyW(LPCWSTR type) {
    if (IS_INTRESOURCE(type)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(type));
    return TypeKey(vnplat::WideToAnsi(type).c_str());
}

// Expects a type already normalised by TypeKey or TypeKeyW. The returned HRSRC is the entry's
// address, valid until RemoveModuleResources drops the module.
HRSRC Find(HMODULE module, const std::string& type, ULONG_PTR id) {
    Resources& r = Res();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byModule.find(module);
    if (it == r.byModule.end()) return nullptr;
    for (const auto& e : it->second)
        if (e->type == type && e->id == id) return reinterpret_cast<HRSRC>(e.get());
    return nullptr;
}

// The version block of the loaded module whose file is `native`.
bool VersionBlock(const std::string& native, std::vector<BYTE>* out) {
    // Both sides are compared as resolved paths, so a symbolic link to the module's file also
    // matches. Only modules with registered resources are searched; the file itself is not read.
    const std::string wanted = RealPath(native);
    Resources& r = Res();
    // The block is copied out under the lock, so the caller's bytes do not depend on the module
    // staying registered.
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& [module, entries] : r.byModule) {
        if (ModulePath(module) != wanted) continue;
        for (const auto& e : entries) {
            // This is the key TypeKey makes of RT_VERSION, with the id that AddVersionResource
            // uses.
            if (e->type == "#16" && e->id == 1) {
                *out = e->data;
                return true;
            }
        }
    }
    return false;
}

// The size counts characters, including the terminator. For "abc", a size of 4 copies everything
// and returns 3; a size of 3 writes "ab", sets ERROR_INSUFFICIENT_BUFFER and returns 3. A return
// equal to the size therefore signals truncation.
template <class Char> DWORD CopyOut(const std::basic_string<Char>& s, Char* buf, DWORD size) {
    if (!buf || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (s.size() >= size) {
        std::memcpy(buf, s.data(), (size - 1) * sizeof(Char));
        buf[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buf, s.c_str(), (s.size() + 1) * sizeof(Char));
    return static_cast<DWORD>(s.size());
}

// Works on the text alone apart from asking for the current directory, so the path need not exist.
// "C:\a\.\b\..\c" becomes "C:\a\c".
std::string FullPath(const std::string& in, bool* endsWithSeparator) {
    std::string p = in;
    for (char& c : p)
        if (c == '/') c = '\\';
    std::string drive;
    // The drive is taken off so that ".." can never remove it, and it is put back in front at the
    // end.
    if (p.size() >= 2 && p[1] == ':') {
        drive = p.substr(0, 2);
        p.erase(0, 2);
    }
    // A path without a leading separator is placed under the current directory, even after a
    // drive: with /home as the current directory, "C:x" becomes "C:\home\x".
    if (p.empty() || p[0] != '\\') {
        char cwd[PATH_MAX];
        std::string base = ::getcwd(cwd, sizeof cwd) ? vnplat::Utf8ToAnsi(cwd) : std::string();
        for (char& c : base)
            if (c == '/') c = '\\';
        p = base + "\\" + p;
    }
    *endsWithSeparator = !p.empty() && p.back() == '\\';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('\\', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        if (part == "..") {
            // At the root there is nothing left to remove, so further ".." parts are ignored.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = drive;
    for (const std::string& part : parts)
        out += "\\" + part;
    // A path reduced to nothing still needs its root separator, and a trailing separator in the
    // input is kept.
    if (parts.empty() || *endsWithSeparator) out += "\\";
    return out;
}

} // namespace

// Any address inside a loaded object, code or data, yields the same base address, which serves as
// its HMODULE. An address outside all loaded objects gives null.
HMODULE vnplat::ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info)) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// The size and the result follow CopyOut, in UTF-16 units. A conversion failure returns 0 and sets
// the last error, so no exception leaves the function.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    try {
        return CopyOut(vnplat::Utf8ToWide(ModulePath(hModule)), lpFilename, nSize);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

// The narrow form converts the path to the ANSI code page first, so the size counts bytes of that
// encoding.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    try {
        return CopyOut(vnplat::Utf8ToAnsi(ModulePath(hModule)), lpFilename, nSize);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

namespace {

// The loads of each module by LoadLibrary: its instance and one loader handle per load.
struct Loads {
    std::mutex lock;
    // Keyed by base address, not by the dlopen handle. Each successful load adds one element and
    // FreeLibrary removes one, so the vector's length is the number of loads still outstanding.
    std::map<HMODULE, std::vector<void*>> handles;
};

// Never deleted, so modules can still be freed while static destructors run.
Loads& LoadTable() {
    static Loads* l = new Loads();
    return *l;
}

// The instance of a loaded object: the base address its own code sees (VnThisModule).
HMODULE InstanceOf(void* handle) {
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
    // l_ld points at the dynamic section inside the object, so dladdr leads to the object's real
    // base. The map's l_addr would not do, as it is only the offset added to link-time addresses.
    return vnplat::ModuleFromAddress(map->l_ld);
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    try {
        if (!lpLibFileName || !*lpLibFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const std::string native = vnplat::NativePathFromWide(lpLibFileName);
        // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call, and
        // RTLD_LOCAL keeps the module's symbols out of the lookup of other modules.
        void* handle = native.empty() ? nullptr : ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        const HMODULE module = InstanceOf(handle);
        if (!module) {
            ::dlclose(handle);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        Loads& l = LoadTable();
        // The lock is taken only after dlopen has returned. The module's static constructors run
        // inside dlopen and may call LoadLibrary or GetProcAddress themselves, which would
        // deadlock on a held lock.
        std::lock_guard<std::mutex> guard(l.lock);
        l.handles[module].push_back(handle);
        return module;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    try {
        // Null is passed on so that the wide form sets the last error for it.
        if (!lpLibFileName) return LoadLibraryW(nullptr);
        return LoadLibraryW(vnplat::AnsiToWide(lpLibFileName).c_str());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
}

// Knows only modules loaded through LoadLibrary and not yet freed; the executable and libraries
// linked at start-up give ERROR_INVALID_HANDLE unless they were also loaded that way.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    void* handle = nullptr;
    {
        Loads& l = LoadTable();
        std::lock_guard<std::mutex> guard(l.lock);
        auto it = l.handles.find(hModule);
        // Any outstanding handle of the module serves for the lookup, as they all refer to the
        // same object.
        if (it != l.handles.end() && !it->second.empty()) handle = it->second.front();
    }
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* proc = lpProcName ? ::dlsym(handle, lpProcName) : nullptr;
    if (!proc) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(proc);
}

// Undoes one LoadLibrary call, so a module loaded twice has to be freed twice before the loader
// can unload it.
BOOL FreeLibrary(HMODULE hLibModule) {
    void* handle = nullptr;
    {
        Loads& l = LoadTable();
        std::lock_guard<std::mutex> guard(l.lock);
        auto it = l.handles.find(hLibModule);
        if (it == l.handles.end() || it->second.empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        handle = it->second.back();
        it->second.pop_back();
        // An emptied entry is removed, so a freed module is no longer known and a later one at the
        // same address starts with its own count.
        if (it->second.empty()) l.handles.erase(it);
    }
    // Called outside the lock, because the module's static destructors may run here and call back
    // into these functions.
    return ::dlclose(handle) == 0 ? TRUE : FALSE;
}

// Loads the module just for the call to its registration entry point and returns that function's
// result, or the last error when the module or the entry point is not found.
HRESULT vnplat::RegisterServerModule(LPCWSTR modulePath, BOOL unregister) {
    const HMODULE module = LoadLibraryW(modulePath);
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    using EntryPoint = HRESULT (*)();
    // Through void (*)(), the function type that stands for any other.
    const auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(
        GetProcAddress(module, unregister ? "DllUnregisterServer" : "DllRegisterServer")));
    // The last error is read before FreeLibrary, which could overwrite it.
    const HRESULT hr = entry ? entry() : HRESULT_FROM_WIN32(GetLastError());
    FreeLibrary(module);
    return hr;
}

// Copies the data, so the caller's buffer may go away afterwards. Null data is accepted only with
// size 0, which registers an empty resource.
bool vnplat::AddResource(HMODULE module, LPCSTR type, UINT id, const void* data, std::size_t size) {
    if (!type || (size && !data)) return false;
    try {
        auto entry = std::make_unique<ResourceEntry>();
        entry->type = TypeKey(type);
        entry->id = id;
        const auto* p = static_cast<const BYTE*>(data);
        entry->data.assign(p, p + size);
        Resources& r = Res();
        std::lock_guard<std::mutex> guard(r.lock);
        auto& list = r.byModule[module];
        for (auto& e : list) {
            if (e->type == entry->type && e->id == id) {
                // Adding the same type and id again replaces the bytes inside the existing entry.
                // An HRSRC found earlier stays valid and sees the new data, but a data pointer
                // from LoadResource does not survive.
                e->data = std::move(entry->data);
                return true;
            }
        }
        list.push_back(std::move(entry));
    } catch (...) {
        return false;
    }
    return true;
}

bool vnplat::AddStringResource(HMODULE module, UINT id, const char16_t* text) {
    if (!text) return false;
    try {
        Resources& r = Res();
        std::lock_guard<std::mutex> guard(r.lock);
        // The text is copied, and a second call with the same id replaces the first text.
        r.strings[module][id] = text;
    } catch (...) {
        return false;
    }
    return true;
}

bool vnplat::AddVersionResource(HMODULE module, WORD major, WORD minor, WORD build, WORD revision) {
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = 0x00010000;
    info.dwFileVersionMS = info.dwProductVersionMS = (DWORD{major} << 16) | minor;
    info.dwFileVersionLS = info.dwProductVersionLS = (DWORD{build} << 16) | revision;
    info.dwFileFlagsMask = 0x3F;
    info.dwFileOS = 0x00040004;
    info.dwFileType = 2; // a DLL
    // The stored block is the bare structure with nothing before it, which is the layout
    // VerQueryValueW expects.
    return AddResource(module, RT_VERSION, 1, &info, sizeof info);
}

// Ends the life of everything handed out for the module: HRSRC values, data pointers, and string
// pointers from the zero-length form of LoadStringW.
void vnplat::RemoveModuleResources(HMODULE module) {
    {
        Resources& r = Res();
        std::lock_guard<std::mutex> guard(r.lock);
        r.byModule.erase(module);
        r.strings.erase(module);
    }
    // Called after the block above has released the lock, so the two tables are never locked
    // together here.
    vnplat::RemoveDialogResources(module);
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    try {
        // Resources are stored by numeric id only, so a textual name finds nothing.
        if (!lpType || !IS_INTRESOURCE(lpName)) return nullptr;
        return Find(hModule, TypeKey(lpType), reinterpret_cast<ULONG_PTR>(lpName));
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    try {
        if (!lpType || !IS_INTRESOURCE(lpName)) return nullptr;
        // Differs from the narrow form only in how the type is turned into a key; both search the
        // same table.
        return Find(hModule, TypeKeyW(lpType), reinterpret_cast<ULONG_PTR>(lpName));
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) return nullptr;
    auto* e = reinterpret_cast<ResourceEntry*>(hResInfo);
    // Returns a pointer into the stored entry, not a copy. An empty resource gives the entry's own
    // address, so success still differs from null; with a size of 0 there is nothing to read
    // there.
    return e->data.empty() ? static_cast<void*>(e) : e->data.data();
}

void* LockResource(HGLOBAL hResData) {
    // LoadResource already returned the data address, so locking changes nothing and needs no
    // matching release.
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
    return hResInfo ? static_cast<DWORD>(reinterpret_cast<ResourceEntry*>(hResInfo)->data.size())
                    : 0;
}

// A missing module or id returns 0, which is also the result for an empty string.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    try {
        if (!lpBuffer || cchBufferMax < 0) return 0;
        Resources& r = Res();
        std::lock_guard<std::mutex> guard(r.lock);
        auto m = r.strings.find(hInstance);
        if (m == r.strings.end()) return 0;
        auto it = m->second.find(uID);
        if (it == m->second.end()) return 0;
        const std::u16string& s = it->second;
        // In this form lpBuffer receives a pointer instead of text, so it needs room for one. The
        // text still belongs to the table and lasts until the string is replaced or its module
        // removed.
        if (cchBufferMax == 0) { // the platform's read-only pointer form
            const char16_t* p = s.c_str();
            std::memcpy(lpBuffer, &p, sizeof p);
            return static_cast<int>(s.size());
        }
        // One place is kept for the terminator: with a buffer of 4, "Hello" is stored as "Hel" and
        // 3 is returned.
        const std::size_t n =
            s.size() < static_cast<std::size_t>(cchBufferMax) ? s.size() : cchBufferMax - 1;
        std::memcpy(lpBuffer, s.data(), n * sizeof(char16_t));
        lpBuffer[n] = 0;
        return static_cast<int>(n);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    try {
        // Unlike the wide form, a size of 0 is refused, because the table holds no narrow text to
        // point at.
        if (!lpBuffer || cchBufferMax <= 0) return 0;
        // The text is fetched whole and cut only after conversion, since the caller's size counts
        // bytes of the ANSI encoding. LoadStringW limits it to 65535 characters here.
        std::vector<char16_t> wide(65536);
        if (LoadStringW(hInstance, uID, wide.data(), static_cast<int>(wide.size())) <= 0) return 0;
        const std::string s = vnplat::WideToAnsi(wide.data());
        const std::size_t n =
            s.size() < static_cast<std::size_t>(cchBufferMax) ? s.size() : cchBufferMax - 1;
        std::memcpy(lpBuffer, s.data(), n);
        lpBuffer[n] = '\0';
        return static_cast<int>(n);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

// Reports the size of the block GetFileVersionInfoW will copy. The handle carries no information
// and is set to 0 even when the lookup fails.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, DWORD* lpdwHandle) {
    try {
        if (lpdwHandle) *lpdwHandle = 0;
        std::vector<BYTE> block;
        if (!lptstrFilename || !VersionBlock(vnplat::NativePathFromWide(lptstrFilename), &block)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        return static_cast<DWORD>(block.size());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle) {
    try {
        // Passing null on lets the wide form reset the handle and set the last error.
        if (!lptstrFilename) return GetFileVersionInfoSizeW(nullptr, lpdwHandle);
        return GetFileVersionInfoSizeW(vnplat::AnsiToWide(lptstrFilename).c_str(), lpdwHandle);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

// Looks the block up again rather than relying on the earlier size call, so the module must still
// be registered at this point.
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, void* lpData) {
    try {
        std::vector<BYTE> block;
        if (!lptstrFilename || !lpData ||
            !VersionBlock(vnplat::NativePathFromWide(lptstrFilename), &block)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        // A buffer that is too small gets nothing; there is no partial copy.
        if (dwLen < block.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(lpData, block.data(), block.size());
        return TRUE;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return FALSE;
    }
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData) {
    try {
        if (!lptstrFilename) return FALSE;
        return GetFileVersionInfoW(vnplat::AnsiToWide(lptstrFilename).c_str(), dwHandle, dwLen,
                                   lpData);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return FALSE;
    }
}

// The result points into the caller's block, so it lives as long as that buffer. The block must
// hold at least a whole VS_FIXEDFILEINFO, because that many bytes are read before the signature is
// checked.
BOOL VerQueryValueW(const void* pBlock, LPCWSTR lpSubBlock, void** lplpBuffer, UINT* puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return FALSE;
    // Only the root query "\" is answered; any other sub-block returns FALSE.
    if (!(lpSubBlock[0] == u'\\' && lpSubBlock[1] == 0)) return FALSE;
    VS_FIXEDFILEINFO info;
    // Copied out before reading, since the caller's buffer need not be aligned for the structure.
    std::memcpy(&info, pBlock, sizeof info);
    if (info.dwSignature != VS_FFI_SIGNATURE) return FALSE;
    *lplpBuffer = const_cast<void*>(pBlock);
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

BOOL VerQueryValueA(const void* pBlock, LPCSTR lpSubBlock, void** lplpBuffer, UINT* puLen) {
    try {
        if (!lpSubBlock) return FALSE;
        // The temporary wide string may vanish after the call, because the result points into
        // pBlock and not into the query text.
        return VerQueryValueW(pBlock, vnplat::AnsiToWide(lpSubBlock).c_str(), lplpBuffer, puLen);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return FALSE;
    }
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    try {
        if (lpFilePart) *lpFilePart = nullptr;
        if (!lpFileName || !*lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        bool trailing = false;
        const std::string full = FullPath(lpFileName, &trailing);
        // Too small a buffer is left unwritten and the needed size, terminator included, is
        // returned. For "\a\b" a buffer of 4 returns 5, while a buffer of 5 is filled and returns
        // 4.
        if (!lpBuffer || nBufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
        std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
        // A path ending in a separator names a directory, so it has no file part and the pointer
        // stays null.
        if (lpFilePart && !trailing) {
            char* last = std::strrchr(lpBuffer, '\\');
            if (last && last[1]) *lpFilePart = last + 1;
        }
        return static_cast<DWORD>(full.size());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                       LPWSTR* lpFilePart) {
    try {
        if (lpFilePart) *lpFilePart = nullptr;
        if (!lpFileName || !*lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        bool trailing = false;
        // The path is normalised in its narrow form and widened afterwards, so the sizes below
        // count UTF-16 units.
        const std::u16string full =
            vnplat::AnsiToWide(FullPath(vnplat::WideToAnsi(lpFileName), &trailing));
        if (!lpBuffer || nBufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
        std::memcpy(lpBuffer, full.c_str(), (full.size() + 1) * sizeof(char16_t));
        if (lpFilePart && !trailing) {
            // Walks back from the last character to the last separator; the test before the
            // decrement ends the loop at index 0 without wrapping the unsigned index.
            for (std::size_t i = full.size(); i-- > 0;) {
                if (lpBuffer[i] == u'\\') {
                    if (lpBuffer[i + 1]) *lpFilePart = lpBuffer + i + 1;
                    break;
                }
            }
        }
        return static_cast<DWORD>(full.size());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

// Follows the size rule of GetFullPathNameA: the needed size with terminator when the buffer is
// too small, else the length without it. No drive is added to the path.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    try {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return 0;
        std::string s = vnplat::Utf8ToAnsi(cwd);
        for (char& c : s)
            if (c == '/') c = '\\';
        if (!lpBuffer || nBufferLength <= s.size()) return static_cast<DWORD>(s.size() + 1);
        std::memcpy(lpBuffer, s.c_str(), s.size() + 1);
        return static_cast<DWORD>(s.size());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
}

namespace {
// stat follows symbolic links, so a link reports the attributes of its target. Every failure of
// stat, whatever its cause, is reported as ERROR_FILE_NOT_FOUND.
DWORD Attributes(const std::string& native) {
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Read-only means that this process may not write, as access reports it, so the same file can
    // differ between users. Directories are tested as well.
    if (::access(native.c_str(), W_OK) != 0) a |= FILE_ATTRIBUTE_READONLY;
    return a;
}
} // namespace

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    try {
        // A null path becomes an empty one, which Attributes reports as not found.
        return Attributes(lpFileName ? vnplat::NativePathFromAnsi(lpFileName) : std::string());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return INVALID_FILE_ATTRIBUTES; // a failure never reads as an existing file
    }
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    try {
        return Attributes(lpFileName ? vnplat::NativePathFromWide(lpFileName) : std::string());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return INVALID_FILE_ATTRIBUTES;
    }
}

// True for directories as well as files, since any valid attributes count.
BOOL PathFileExistsA(LPCSTR pszPath) {
    return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL PathFileExistsW(LPCWSTR pszPath) {
    return GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

namespace {

// The access test of a native path: 0 when every right of mode (4 read, 2 write, 0 existence)
// is granted, else -1. Nothing is opened.
int AccessNative(const std::string& native, int mode) {
    if (native.empty()) return -1;
    // Mode 6 asks for both rights together; mode 0 leaves this at zero and turns the call below
    // into a plain existence test.
    const int wanted = ((mode & 4) ? R_OK : 0) | ((mode & 2) ? W_OK : 0);
    return ::access(native.c_str(), wanted ? wanted : F_OK) == 0 ? 0 : -1;
}

} // namespace

int _access(const char* path, int mode) {
    try {
        // Only the bits for 4 and 2 are accepted, so a mode of 1 fails without looking at the
        // file.
        if (!path || (mode & ~6) != 0) return -1;
        return AccessNative(vnplat::NativePathFromAnsi(path), mode);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return -1;
    }
}

int _waccess(const OLECHAR* path, int mode) {
    try {
        if (!path || (mode & ~6) != 0) return -1;
        return AccessNative(vnplat::NativePathFromWide(path), mode);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return -1;
    }
}

// Cuts the path into four adjoining pieces: "C:\dir\a.tar.gz" gives "C:", "\dir\", "a.tar" and
// ".gz". Joined again they form the input, unless a piece was truncated. An output may be null
// when it is not wanted.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    auto put = [](char* out, const char* from, std::size_t n, std::size_t max) {
        if (!out) return;
        // The limit includes the terminator, so an overlong piece is cut to max - 1 characters.
        if (n >= max) n = max - 1;
        std::memcpy(out, from, n);
        out[n] = '\0';
    };
    if (!path) path = "";
    const char* p = path;
    if (p[0] && p[1] == ':') {
        put(drive, p, 2, _MAX_DRIVE);
        p += 2;
    } else {
        put(drive, p, 0, _MAX_DRIVE);
    }
    const char* lastSep = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/') lastSep = q;
    const char* name = lastSep ? lastSep + 1 : p;
    put(dir, p, static_cast<std::size_t>(name - p), _MAX_DIR);
    // The dot is searched for only after the last separator, so "\a.b\c" has no extension. Without
    // a dot, the extension becomes an empty string at the end of the name.
    const char* dot = std::strrchr(name, '.');
    const char* end = name + std::strlen(name);
    if (!dot) dot = end;
    put(fname, name, static_cast<std::size_t>(dot - name), _MAX_FNAME);
    put(ext, dot, static_cast<std::size_t>(end - dot), _MAX_EXT);
}

// The sharing argument is ignored. The caller closes the returned stream with fclose.
std::FILE* _fsopen(const char* filename, const char* mode, int) {
    try {
        if (!filename || !mode) return nullptr;
        const std::string native = vnplat::NativePathFromAnsi(filename);
        if (native.empty()) return nullptr;
        std::string m;
        for (const char* c = mode; *c; ++c)
            if (*c != 't') m.push_back(*c); // text mode is the only mode here
        return std::fopen(native.c_str(), m.c_str());
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
}

// Writes the first three fields as numbers and the last eight bytes in order, all in lower-case
// hexadecimal. The caller owns the string and frees it with RpcStringFreeA.
RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid) {
    if (!Uuid || !StringUuid) return RPC_S_INVALID_STRING_UUID;
    // 32 digits and 4 hyphens make 36 characters, plus the terminator.
    auto* out = static_cast<unsigned char*>(std::malloc(37));
    if (!out) return RPC_S_OUT_OF_MEMORY;
    std::snprintf(reinterpret_cast<char*>(out), 37,
                  "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(Uuid->Data1), Uuid->Data2, Uuid->Data3, Uuid->Data4[0],
                  Uuid->Data4[1], Uuid->Data4[2], Uuid->Data4[3], Uuid->Data4[4], Uuid->Data4[5],
                  Uuid->Data4[6], Uuid->Data4[7]);
    *StringUuid = out;
    return RPC_S_OK;
}

// Must match the malloc in UuidToStringA. The pointer is reset afterwards, so a second call frees
// null and does no harm.
RPC_STATUS RpcStringFreeA(RPC_CSTR* String) {
    if (String) {
        std::free(*String);
        *String = nullptr;
    }
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringA(RPC_CSTR StringUuid, UUID* Uuid) {
    try {
        if (!StringUuid || !Uuid) return RPC_S_INVALID_STRING_UUID;
        const std::u16string w = vnplat::AnsiToWide(reinterpret_cast<const char*>(StringUuid));
        // The exact length admits only the bare form; the same text in braces has 38 characters
        // and is refused before parsing.
        if (w.size() != 36) return RPC_S_INVALID_STRING_UUID;
        return vnplat::ParseGuid(w.c_str(), w.size(), Uuid) ? RPC_S_OK : RPC_S_INVALID_STRING_UUID;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return RPC_S_OUT_OF_MEMORY;
    }
}

// The module's own path, the files beside it, and its version text.
#include "module_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/atl/atlcom.h"

namespace {

// GetModuleFileName into a buffer that grows until the path fits.
template <class Char, class Get> bool WholeFileName(Get get, std::basic_string<Char>* path) {
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<Char> buf(size);
        // The call returns the length without the terminator when the path fits, but the full
        // buffer size when it cut the path. A count equal to size therefore means another round
        // with a doubled buffer (260, 520, 1040, ...), and 0 means the call itself failed.
        const DWORD n = get(buf.data(), size);
        if (n == 0) return false;
        if (n < size) {
            path->assign(buf.data(), n);
            return true;
        }
    }
    return false;
}

} // namespace

namespace vnfilter {

bool ModuleFileNameW(HMODULE module, vnplat::OleString* path) {
    return WholeFileName<OLECHAR>(
        [module](LPWSTR buf, DWORD size) { return GetModuleFileNameW(module, buf, size); }, path);
}

bool FileBesideModule(HMODULE module, const char* name, std::string* path) {
    std::string self;
    if (!WholeFileName<char>(
            [module](LPSTR buf, DWORD size) { return GetModuleFileNameA(module, buf, size); },
            &self))
        return false;
    // The drive and folder end after the last separator (either one, as the platform's
    // path splitting takes them); a bare name keeps only its drive.
    std::size_t folderEnd = self.find_last_of("\\/");
    // For "C:\app\f.dll" the last separator is at 6, so the first 7 characters, "C:\app\", are
    // kept with their separator and the name can follow directly. "C:f.dll" keeps "C:", and
    // "f.dll" keeps nothing.
    if (folderEnd == std::string::npos)
        folderEnd = self.size() >= 2 && self[1] == ':' ? 2 : 0;
    else
        ++folderEnd;
    *path = self.substr(0, folderEnd) + name;
    // True means only that the path was built; whether the file exists is not checked.
    return true;
}

void FormatVersionText(const VS_FIXEDFILEINFO& info, OLECHAR (&text)[kVersionTextSize]) {
    char ansi[kVersionTextSize];
    // Each 32-bit half holds two numbers, the high word first: an MS of 0x00020005 gives "2.5".
    std::snprintf(ansi, sizeof ansi, "%u.%u.%u.%u", unsigned{HIWORD(info.dwProductVersionMS)},
                  unsigned{LOWORD(info.dwProductVersionMS)},
                  unsigned{HIWORD(info.dwProductVersionLS)},
                  unsigned{LOWORD(info.dwProductVersionLS)});
    for (std::size_t i = 0; i < kVersionTextSize; ++i)
        text[i] = static_cast<OLECHAR>(static_cast<unsigned char>(ansi[i]));
}

void ModuleVersionText(HMODULE module, OLECHAR (&text)[kVersionTextSize]) {
    // The fallback is written before anything can fail, so each early return below leaves a
    // complete, terminated text.
    static const char kNone[] = "0.0.0.0";
    for (std::size_t i = 0; i < sizeof kNone; ++i)
        text[i] = static_cast<OLECHAR>(kNone[i]);
    vnplat::OleString name;
    if (!ModuleFileNameW(module, &name)) return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0) return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(name.c_str(), handle, size, block.data())) return;
    void* fixed = nullptr;
    UINT length = 0;
    // The root block "\" is the fixed version info. The pointer returned points into block, so the
    // structure is copied out, after its length is checked, while block is alive.
    if (!VerQueryValueW(block.data(), OLESTR("\\"), &fixed, &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, fixed, sizeof info);
    FormatVersionText(info, text);
}

HRESULT UpdateRegistryWithVersion(UINT scriptId, BOOL registering) {
    if (!_pAtlModule) return E_FAIL;
    OLECHAR version[kVersionTextSize];
    ModuleVersionText(_pAtlModule->GetResourceInstance(), version);
    // Escaping doubles a quote, so twice the text size holds even a text made up of quotes.
    OLECHAR escaped[2 * kVersionTextSize];
    if (!CAtlModule::EscapeSingleQuote(escaped, 2 * kVersionTextSize, version)) return E_FAIL;
    // The pair of nulls ends the list.
    const _ATL_REGMAP_ENTRY replacements[] = {{OLESTR("VERSION"), escaped}, {nullptr, nullptr}};
    return _pAtlModule->UpdateRegistryFromResource(scriptId, registering, replacements);
}

} // namespace vnfilter

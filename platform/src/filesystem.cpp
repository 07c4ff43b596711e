// Windows paths to Linux paths (see filesystem.h).
#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/filesystem.h"

namespace {

// Maps Windows path spelling onto a case-sensitive file system. NativePath turns backslashes into
// slashes, drops the drive letter and, if the result does not exist, walks it component by
// component, using FindEntry to find a directory entry that differs only in case. The Ansi and
// Wide variants convert to UTF-8 first and turn null into an empty string.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Case folding as the platform's file system does it, for the characters of the ANSI
// code page: ASCII and the Latin-1 letters.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    // Capitals sit 32 below their small letters, as 0xC9 and 0xE9 do; 0xD7 is the multiplication
    // sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    // These three have their small letter at the next code point.
    if (c == 0x160 || c == 0x152 || c == 0x17D) return static_cast<char16_t>(c + 1);
    if (c == 0x178) return 0xFF;
    return c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Compared as UTF-16 because Fold works on whole characters, while an accented letter takes
    // several bytes in UTF-8.
    const std::u16string wa = vnplat::Utf8ToWide(a);
    const std::u16string wb = vnplat::Utf8ToWide(b);
    if (wa.size() != wb.size()) return false;
    for (std::size_t i = 0; i < wa.size(); ++i)
        if (Fold(wa[i]) != Fold(wb[i])) return false;
    return true;
}

// The entry of `dir` whose name equals `name` ignoring case; empty when none does.
std::string FindEntry(const std::string& dir, const std::string& name) {
    // An empty dir is the start of a relative path, so the current directory is searched.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // If several names differ only in case, the first that readdir returns wins.
        if (SameIgnoringCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

} // namespace

std::string vnplat::NativePath(const std::string& windowsPathUtf8) {
    std::string p = windowsPathUtf8;
    for (char& c : p)
        if (c == '\\') c = '/';
    // Only the letter and colon go: "C:\Data" becomes "/Data", while "C:Data" becomes "Data",
    // relative to the current directory.
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        p.erase(0, 2);
    // An exact match is returned at once, so the directory scans below are paid for only when the
    // spelling differs or the file is missing.
    if (p.empty() || Exists(p)) return p;

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        // Empty pieces are skipped, so "/a//b" yields "a" and "b".
        if (end > start) parts.push_back(p.substr(start, end - start));
        start = end + 1;
    }
    std::string result = p[0] == '/' ? "/" : "";
    bool lost = false; // once a component is missing, the rest keep their spelling
    for (const std::string& part : parts) {
        // Dot components are kept as they are and not looked up, so ".." is left to the system to
        // resolve.
        if (part == "." || part == ".." || lost) {
            result = Join(result, part);
            continue;
        }
        const std::string spelled = Join(result, part);
        if (Exists(spelled)) {
            result = spelled;
            continue;
        }
        const std::string entry = FindEntry(result, part);
        if (entry.empty()) {
            lost = true;
            result = spelled;
        } else {
            result = Join(result, entry);
        }
    }
    // Splitting lost the trailing slash, so it is put back.
    if (p.back() == '/' && !result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string vnplat::NativePathFromAnsi(const char* windowsPathAnsi) {
    return windowsPathAnsi ? NativePath(AnsiToUtf8(windowsPathAnsi)) : std::string();
}

std::string vnplat::NativePathFromWide(const char16_t* windowsPath) {
    return windowsPath ? NativePath(WideToUtf8(windowsPath)) : std::string();
}

bool vnplat::PathExists(const std::string& windowsPathUtf8) {
    const std::string native = NativePath(windowsPathUtf8);
    return !native.empty() && Exists(native);
}

// Bounded path joining and the file-name part of a path.
#include "path_functions.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/win32.h"

bool CopyPath(char* out, std::size_t size, const char* text) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (text == nullptr) return false;
    const std::size_t length = std::strlen(text);
    if (length >= size) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

bool MakeFilePath(char* out, std::size_t size, const char* folder, const char* fileName) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (folder == nullptr || fileName == nullptr) return false;
    const std::size_t folderLength = std::strlen(folder);
    const std::size_t nameLength = std::strlen(fileName);
    const std::size_t separator = (folderLength > 0 && folder[folderLength - 1] != '\\') ? 1 : 0;
    // folderLength + separator + nameLength + 1 <= size, without overflow.
    if (folderLength >= size || nameLength >= size - folderLength ||
        separator + 1 > size - folderLength - nameLength)
        return false;
    std::memcpy(out, folder, folderLength);
    if (separator) out[folderLength] = '\\';
    std::memcpy(out + folderLength + separator, fileName, nameLength + 1);
    return true;
}

const char* GetFileNamePart(const char* path) {
    if (path == nullptr) return "";
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    return name;
}

// The path is the module's 8-bit text, Windows-1252: it reaches the file system as UTF-16,
// whatever the process's own code page.
bool PathNameExists(const char* path) {
    return path != nullptr && path[0] != '\0' &&
           PathFileExistsW(vnplat::AnsiToWide(path).c_str()) != FALSE;
}

std::string FolderOfPath(const std::string& path) {
    const std::size_t cut = path.rfind('\\');
    return (cut != std::string::npos && cut > 0) ? path.substr(0, cut) : path;
}

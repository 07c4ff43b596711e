// The file-system boundary. The module sees Windows paths; here they become Linux paths:
// "\" and "/" both separate, a drive prefix ("C:") is dropped, and a path that does not
// exist as spelled is looked up component by component, ignoring letter case, as Windows
// would find it. Text reaching the Linux file system is UTF-8.
#pragma once

#include <string>

#ifndef _WIN32

namespace vnplat {

// From a Windows path in UTF-8. Components that do not exist keep their spelling, so the
// result also names a file about to be created.
std::string NativePath(const std::string& windowsPathUtf8);
std::string NativePathFromAnsi(const char* windowsPathAnsi);
std::string NativePathFromWide(const char16_t* windowsPath);

// Whether a file or folder exists at the Windows path.
bool PathExists(const std::string& windowsPathUtf8);

} // namespace vnplat

#endif // _WIN32

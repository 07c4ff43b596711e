// Path helpers of the reference and font search. Paths are 8-bit text in the ANSI code
// page held in buffers of DGN_MAX_PATH characters with the terminator. A path that does
// not fit its buffer is refused (the buffer is left empty), never cut: a cut path could
// name another file.
#pragma once

#include <cstddef>
#include <string>

// Copies text into out (size characters with the terminator). False, and out empty, when
// the text is null or does not fit.
bool CopyPath(char* out, std::size_t size, const char* text);

// out = folder, a backslash when the folder does not end with one, then the file name. An
// empty folder gives the file name alone. False, and out empty, when the path does not fit.
bool MakeFilePath(char* out, std::size_t size, const char* folder, const char* fileName);

// The part of the path after its last backslash or colon; the whole path when it has
// neither. Points into path; "" for a null path.
const char* GetFileNamePart(const char* path);

// The folder of a design path: the text before its last backslash when that stands above
// position 0; else the whole text ("a.dgn", "\\a.dgn" and forward-slash paths stay whole).
std::string FolderOfPath(const std::string& path);

// Whether a file or folder of that name exists; an empty or null name never does. May throw
// std::bad_alloc.
bool PathNameExists(const char* path);

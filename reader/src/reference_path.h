// The name of a file that an attachment element refers to (a reference design, a raster
// image), as the reader takes it from the element and has the callback resolve it. Names
// live in DGN_MAX_PATH buffers; a name that does not fit is refused, never cut, since a
// cut name could be another file's.
#pragma once

#include <cstddef>

#include "dgn/parser_callback.h"
#include "element_view.h"

// The most characters a name holds, without its NUL.
constexpr std::size_t DGN_MAX_NAME_CHARS = DGN_MAX_PATH - 1;

// Appends the text at byte `at` of the element to out (length *n, NUL-terminated after
// it): up to its NUL, the element's end or byte `end`, whichever comes first. False when
// the text would not fit DGN_MAX_NAME_CHARS characters.
bool AppendElementText(const DgnElementView& e, std::size_t at, std::size_t end, char* out,
                       std::size_t* n);

// A name without a backslash taken against the current folder; a full path that cannot be
// had or does not fit leaves the name as it is.
void MakeBareNameAbsolute(char name[DGN_MAX_PATH]);

// Asks the callback where the named file is: the path to use (name itself, or resolved,
// which then holds what the callback wrote), or null when it says to skip the file.
const char* ResolveReference(CParserCallbackClass& callback, const char* name,
                             char resolved[DGN_MAX_PATH]);

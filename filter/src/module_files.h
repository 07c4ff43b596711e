// The module's own file, as its version text and its translation file are found by it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/codepage.h"
#include "platform/win32.h"

namespace vnfilter {
// The module's full path, however long; false when it cannot be read.
bool ModuleFileNameW(HMODULE module, vnplat::OleString* path);
// The path of the file `name` in the module's own folder (the module's drive and folder,
// then the name), in the ANSI code page; false when the module's path cannot be read.
bool FileBesideModule(HMODULE module, const char* name, std::string* path);
// The product version of the module's version resource as "major.minor.build.revision",
// or "0.0.0.0" when the module has no readable version resource. The longest text,
// "65535.65535.65535.65535", takes 23 characters and the terminating null.
constexpr std::size_t kVersionTextSize = 24;
void ModuleVersionText(HMODULE module, OLECHAR (&text)[kVersionTextSize]);
void FormatVersionText(const VS_FIXEDFILEINFO& info, OLECHAR (&text)[kVersionTextSize]);
// Runs registration script `scriptId` with the module's version text as the replacement
// "VERSION" (escaped for the script) and the standard "MODULE".
HRESULT UpdateRegistryWithVersion(UINT scriptId, BOOL registering);
} // namespace vnfilter

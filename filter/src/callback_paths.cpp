// Path resolution of reference attachments and of the font resource. A reference file is
// looked for at its stored path, then by file name in the design's folder and in each
// folder of "ReferenceFolders"; whatever is found is offered through the load's sink (the
// filter's XrefPath event), whose answer may skip the file or give another path. Every path is built
// in a DGN_MAX_PATH buffer; a candidate that does not fit is left out, never cut.
#include <string>

#include "parser_callback_impl.h"
#include "path_functions.h"
#include "platform/codepage.h"

namespace {

// XrefPath actions: the filter passes kAsk; a sink answers kSkip or kUseGiven.
constexpr LONG kSkip = 2;
constexpr LONG kAsk = 3;
constexpr LONG kUseGiven = 4;

std::string Ansi(BSTR text) {
    return vnplat::WideToAnsi(text); // a null string counts as empty
}

} // namespace

bool CParserCallback::FindReferenceFile(const char* path, char* out) {
    const char* name = GetFileNamePart(path);
    out[0] = '\0';
    // A path ending in a separator names no file to look for.
    if (name[0] == '\0') return false;
    // The design-folder candidate stays in out when no candidate exists.
    if (MakeFilePath(out, DGN_MAX_PATH, settings.designFolder, name) && PathNameExists(out))
        return true;
    const std::string folders = Ansi(settings.referenceFolders);
    char candidate[DGN_MAX_PATH];
    std::size_t start = 0;
    while (start <= folders.size() && !folders.empty()) {
        std::size_t end = folders.find(';', start);
        if (end == std::string::npos) end = folders.size();
        const std::string entry = folders.substr(start, end - start);
        // An empty entry (as after a trailing ';') names no folder and is skipped.
        if (!entry.empty() && MakeFilePath(candidate, sizeof candidate, entry.c_str(), name) &&
            PathNameExists(candidate))
            return CopyPath(out, DGN_MAX_PATH, candidate);
        start = end + 1;
    }
    return false;
}

int CParserCallback::AskForReferencePath(char* out) {
    LONG action = kAsk;
    CComBSTR offered(out);
    sink.ReferencePath(&offered.m_str, &action);
    if (action == kSkip) {
        out[0] = '\0';
        return DGN_PATH_SKIP;
    }
    if (action == kUseGiven) {
        // Taken without an existence test; a path that does not fit, or none, is skipped.
        if (!CopyPath(out, DGN_MAX_PATH, Ansi(offered).c_str()) || out[0] == '\0')
            return DGN_PATH_SKIP;
        return DGN_PATH_USE_OUTPUT;
    }
    return PathNameExists(out) ? DGN_PATH_USE_OUTPUT : DGN_PATH_SKIP;
}

int CParserCallback::ResolveReferencePath(const char* path, char* outPath) {
    if (outPath == nullptr) return DGN_PATH_SKIP;
    outPath[0] = '\0';
    if (path == nullptr || path[0] == '\0') return DGN_PATH_SKIP;
    try {
        // A stored path too long for the buffer is no candidate; its file name still is.
        if (!CopyPath(outPath, DGN_MAX_PATH, path) || !PathNameExists(outPath))
            FindReferenceFile(path, outPath);
        // The host is asked in every case, also when the stored path exists.
        return AskForReferencePath(outPath);
    } catch (...) {
        outPath[0] = '\0';
        return DGN_PATH_SKIP;
    }
}

int CParserCallback::ResolveFontPath(const char* fileName, char* outPath) {
    if (outPath == nullptr) return DGN_PATH_SKIP;
    outPath[0] = '\0';
    if (!settings.useMicrostationFonts) return DGN_PATH_SKIP;
    try {
        if (CopyPath(outPath, DGN_MAX_PATH, Ansi(settings.fontFileName).c_str()) &&
            PathNameExists(outPath))
            return DGN_PATH_USE_OUTPUT;
        if (fileName != nullptr &&
            MakeFilePath(outPath, DGN_MAX_PATH, settings.designFolder, GetFileNamePart(fileName)) &&
            PathNameExists(outPath))
            return DGN_PATH_USE_OUTPUT;
        outPath[0] = '\0';
        // The name as the reader gave it, against the current folder.
        return PathNameExists(fileName) ? DGN_PATH_USE_INPUT : DGN_PATH_SKIP;
    } catch (...) {
        outPath[0] = '\0';
        return DGN_PATH_SKIP;
    }
}

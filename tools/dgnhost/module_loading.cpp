/*
 * Fills the registry that COM class lookup reads and picks from it the filters for .dgn files.
 * PrepareRegistry must come first: it loads a registry file or runs the registration entry point
 * of the module beside the program. FindDesignFilters then asks the host's filter list and tries
 * the import filter's class object. RegisterModule works on a registry file, or on the registry in
 * memory alone, and reports what changed by comparing two text dumps. ModuleCopy registers a
 * temporary copy of a module with extra files beside it and removes the folder at the end.
 */
#include "module_loading.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "host/engine.h"
#include "output_file.h"
#include "platform/atl/atlbase.h"
#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/win32.h"
#include "text_helpers.h"

namespace dgnhost {
namespace {

namespace fs = std::filesystem;

// The name the host's filter list is asked about: any file with the .dgn extension.
constexpr const char16_t* kDesignFileName = u"design.dgn";
constexpr const char* kSaveExtension = "DGN";

Failure About(const std::string& subject, const std::string& reason) {
    return Failure::Because(subject + ": " + reason);
}
Failure About(const std::string& subject, const std::string& reason, HRESULT hr) {
    return Failure::Because(subject + ": " + reason, hr);
}

// Why `path` is not a file to open, or empty when it is one. `noun` names what it should be.
std::string NotAFile(const std::string& path, const char* noun) {
    struct stat st = {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file"
                               : std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::string("is a folder, not ") + noun;
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

bool LoadRegistry(const std::string& file, Failure* failure) {
    // Each check runs only while no problem is known, so the first one found is reported. The
    // trial fopen is there for its errno, such as a denied permission, since RegistryLoad is only
    // asked for success or failure.
    std::string problem = NotAFile(file, "a registry file");
    if (problem.empty()) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) problem = std::string("cannot be read: ") + std::strerror(errno);
        if (in) std::fclose(in);
    }
    if (problem.empty() && !vnplat::RegistryLoad(file)) problem = "not a registry file";
    if (problem.empty()) return true;
    *failure = About(file, problem);
    return false;
}

bool SaveRegistry(const std::string& file, Failure* failure) {
    OutputFile output(file);
    // Cleared so that a value left by an earlier call is not reported; a failure that sets no
    // errno is shown as EIO.
    errno = 0;
    if (vnplat::RegistrySave(output.PartialPath()) && output.Commit()) return true;
    *failure =
        About(file, std::string("cannot be written: ") + std::strerror(errno != 0 ? errno : EIO));
    return false;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Runs the module's registration entry point as the platform's registration tool does.
bool RunRegistration(const std::string& modulePath, bool unregister, Failure* failure) {
    const std::string problem = NotAFile(modulePath, "a module");
    if (!problem.empty()) {
        *failure = About(modulePath, problem);
        return false;
    }
    // An absolute path: a bare file name would be looked for on the library path instead.
    const std::u16string path = vnplat::Utf8ToWide(Absolute(modulePath));
    const HRESULT hr = vnplat::RegisterServerModule(path.c_str(), unregister ? TRUE : FALSE);
    if (SUCCEEDED(hr)) return true;
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    if (hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND))
        *failure = About(modulePath, "not a module that can be loaded", hr);
    else if (hr == HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND))
        *failure =
            About(modulePath, std::string("not an in-process server: it exports no ") + entry, hr);
    else
        *failure = About(modulePath, std::string("its ") + entry + " failed", hr);
    return false;
}

// The registry's text form as its keys below the roots, in order, each with its value lines.
using KeyLines = std::vector<std::pair<std::string, std::vector<std::string>>>;
// A bracketed line without a backslash is a root: "[R]" and the lines under it are skipped, while
// "[R\K]" starts an entry that collects the lines up to the next bracket. Lines before the first
// key are dropped.
KeyLines Keys(const std::string& dump) {
    KeyLines keys;
    std::istringstream in(dump);
    std::string line;
    bool inRoot = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inRoot = line.find('\\') == std::string::npos; // the roots are nobody's keys
            if (!inRoot) keys.push_back({line, {}});
        } else if (!inRoot && !keys.empty()) {
            keys.back().second.push_back(line);
        }
    }
    return keys;
}

// The keys of `to` that are not in `from` as they are, each with the value lines `from`
// lacks: what registration wrote (from before to after) or what unregistration removed
// (from after to before).
std::string Gained(const std::string& from, const std::string& to) {
    // If `from` has a=1 under [R\K] and `to` has a=1 and b=2 there, the result is the key line and
    // b=2. Lines are compared whole, so a changed value counts as gained and shows the text it has
    // in `to`.
    std::map<std::string, std::vector<std::string>> old;
    for (auto& [key, lines] : Keys(from))
        old[key] = std::move(lines);
    std::string out;
    for (const auto& [key, lines] : Keys(to)) {
        const auto was = old.find(key);
        std::string gained;
        for (const std::string& l : lines)
            if (was == old.end() ||
                std::find(was->second.begin(), was->second.end(), l) == was->second.end())
                gained += l + "\n";
        // A new key is listed even when it has no values; a known key appears only when some line
        // of it is new.
        if (was == old.end() || !gained.empty()) out += key + "\n" + gained;
    }
    return out;
}

std::u16string ClassKey(REFCLSID clsid) {
    // Room for the 36 characters of a GUID, its two braces and the terminator.
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    return u"CLSID\\" + std::u16string(text);
}

// The module file the registry names for a class, as a Linux path; empty when none.
std::string ServerOf(const std::u16string& progId) {
    CLSID clsid;
    std::u16string server;
    // Goes from ProgID to CLSID and then to the InprocServer32 key of that class, where the null
    // value name stands for the key's default value.
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)) ||
        !vnplat::RegistryGetString(
            HKEY_CLASSES_ROOT, (ClassKey(clsid) + u"\\InprocServer32").c_str(), nullptr, &server))
        return {};
    return vnplat::NativePathFromWide(server.c_str());
}

std::string Utf8(const std::u16string& text) {
    return vnplat::WideToUtf8(text.c_str(), text.size());
}

} // namespace

std::string ModuleBesideProgram() {
    std::u16string program(32768, u'\0');
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    // Never a bare file name: that would be looked for in the current folder.
    if (n == 0 || n >= program.size()) return {};
    program.resize(n);
    return (fs::path(Utf8(program)).parent_path() / DGNHOST_MODULE_FILE).string();
}

bool PrepareRegistry(const std::string& registryFile, Failure* failure) {
    if (!registryFile.empty()) return LoadRegistry(registryFile, failure);
    // Starts from an empty registry, so that the run sees just what the module's registration
    // writes.
    vnplat::RegistryClear();
    const std::string module = ModuleBesideProgram();
    if (module.empty()) {
        *failure = Failure::Because("the program's own folder, where the module lies, is unknown");
        return false;
    }
    if (RunRegistration(module, false, failure)) return true;
    // The hint is added only when the reason equals, word for word, what NotAFile and About build
    // for a missing file. A change of wording there must be made here too, or the hint disappears
    // without an error.
    if (failure->reason == module + ": no such file")
        failure->reason += " (dgnhost registers the module beside it unless --registry names a "
                           "registry file)";
    return false;
}

bool FindDesignFilters(const std::string& source, DesignFilters* filters, Failure* failure) {
    *filters = DesignFilters();
    CComPtr<IVnFilters> list;
    HRESULT hr = vnhost::CreateFilterList(&list);
    CComBSTR progId;
    if (SUCCEEDED(hr)) hr = list->FindFilter(CComBSTR(kDesignFileName), &progId);
    if (FAILED(hr) || !progId) {
        *failure = About(source, "no filter registered for .dgn");
        return false;
    }
    filters->import.assign(progId.m_str, progId.Length());

    LONG count = 0;
    list->get_Count(&count);
    // Stops at the first entry whose SaveExtension is DGN in any case, passing over entries
    // without a name or a save filter. Finding none is no failure here: save stays empty, and
    // RunConvert, which needs it, reports that.
    for (LONG i = 0; i < count && filters->save.empty(); ++i) {
        CComBSTR name, save;
        std::u16string extension;
        if (FAILED(list->GetFilter(i, &name, &save)) || !name || !save) continue;
        const std::u16string key = std::u16string(vnhost::kFilterListKey) + u"\\" + name.m_str;
        if (vnplat::RegistryGetString(HKEY_LOCAL_MACHINE, key.c_str(), u"SaveExtension",
                                      &extension) &&
            SameIgnoringCase(Utf8(extension), kSaveExtension))
            filters->save.assign(save.m_str, save.Length());
    }

    // The import filter's class object, so that a module that cannot be loaded is reported
    // once, here, rather than by every file.
    CLSID clsid;
    CComPtr<IClassFactory> factory;
    hr = CLSIDFromProgID(filters->import.c_str(), &clsid);
    if (SUCCEEDED(hr))
        hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                              reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        // The module's path is added to the message only when the registry names one.
        const std::string server = ServerOf(filters->import);
        *failure = About(source,
                         "the import filter " + Utf8(filters->import) + " cannot be created" +
                             (server.empty() ? "" : " from its module " + server),
                         hr);
        return false;
    }
    return true;
}

bool RegisterModule(const std::string& modulePath, bool unregister, const std::string& registryFile,
                    std::string* changes, Failure* failure) {
    changes->clear();
    const bool kept = !registryFile.empty();
    const bool exists = kept && ::access(registryFile.c_str(), F_OK) == 0;
    // An existing file is loaded first so that its other entries survive the save. Unregistering
    // from a named file needs that file, so a missing one fails in LoadRegistry instead of being
    // taken as an empty registry.
    if (exists || (kept && unregister)) {
        if (!LoadRegistry(registryFile, failure)) return false;
    } else {
        vnplat::RegistryClear(); // a new registry file, or the run's own registry
    }
    const std::string before = vnplat::RegistryDump();
    if (!RunRegistration(modulePath, unregister, failure)) return false;
    const std::string after = vnplat::RegistryDump();
    *changes = unregister ? Gained(after, before) : Gained(before, after);
    // The file is written only after the registration call succeeded, so a failing module leaves
    // it as it was. Without a file name the result lives in memory only.
    return !kept || SaveRegistry(registryFile, failure);
}

ModuleCopy::~ModuleCopy() {
    if (folder_.empty()) return;
    // The copied module is unloaded before its file is deleted. That works only once its objects
    // are released, so a ModuleCopy must outlive them; RunPage declares it before the filter and
    // the page for this.
    FreeFilterModules();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

bool ModuleCopy::Make(const std::u16string& progId, const std::vector<Beside>& files,
                      Failure* failure) {
    const std::string server = ServerOf(progId);
    if (server.empty()) {
        *failure = Failure::Because("the module of " + Utf8(progId) + " is not registered");
        return false;
    }
    // All sources are checked before the folder is made, so a mistyped path leaves nothing behind.
    for (const Beside& f : files) {
        const std::string problem = NotAFile(f.source, "a file");
        if (!problem.empty()) {
            *failure = About(f.source, problem);
            return false;
        }
    }
    std::error_code ec;
    // mkdtemp replaces the six X characters in place, hence the modifiable string.
    std::string folder = (fs::temp_directory_path(ec) / "dgnhost-module-XXXXXX").string();
    if (ec || !::mkdtemp(folder.data())) {
        *failure = Failure::Because(std::string("no folder for a copy of the module: ") +
                                    std::strerror(errno));
        return false;
    }
    // Stored as soon as the folder exists, so that the destructor also removes it when a copy or
    // the registration below fails.
    folder_ = folder;
    const fs::path copy = fs::path(folder_) / fs::path(server).filename();
    if (!fs::copy_file(server, copy, ec)) {
        *failure = About(server, "cannot be copied: " + ec.message());
        return false;
    }
    for (const Beside& f : files) {
        if (!fs::copy_file(f.source, fs::path(folder_) / f.name, ec)) {
            *failure = About(f.source, "cannot be copied: " + ec.message());
            return false;
        }
    }
    // Runs the copy's own registration, so it must come before the caller creates the filter by
    // its ProgID.
    return RunRegistration(copy.string(), false, failure);
}

void FreeFilterModules() {
    // COM unloads only modules that report no objects in use; the others stay loaded, so callers
    // release their filter objects first.
    CoFreeUnusedLibraries();
}

} // namespace dgnhost

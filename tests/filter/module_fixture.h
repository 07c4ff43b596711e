// Tests of the module as a host meets it: the shared library loaded from its file through
// the platform's loading of in-process servers (LoadLibrary, or CoCreateInstance through
// the registry's InprocServer32), never linked into the test.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/registrar.h"
#include "platform/registry.h"
#include "platform/win32.h"

// The module's file as GetModuleFileName names it (links resolved).
inline std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}
inline std::string ModulePath() {
    return RealPath(VN_FILTER_MODULE_PATH);
}
inline std::u16string Wide(const std::string& s) {
    return vnplat::Utf8ToWide(s);
}

// Whether the shared object is loaded, without loading it or keeping a reference.
inline bool IsLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The module loaded for the test's lifetime, with its exported entry points.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path = ModulePath())
        : module_(LoadLibraryW(Wide(path).c_str())) {}
    ~LoadedModule() {
        if (module_) FreeLibrary(module_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    explicit operator bool() const { return module_ != nullptr; }
    HMODULE Instance() const { return module_; }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
        return Entry<LPFNGETCLASSOBJECT>("DllGetClassObject")(clsid, iid, ppv);
    }
    HRESULT CanUnloadNow() const { return Entry<LPFNCANUNLOADNOW>("DllCanUnloadNow")(); }
    HRESULT RegisterServer() const { return Entry<LPFNCANUNLOADNOW>("DllRegisterServer")(); }
    HRESULT UnregisterServer() const { return Entry<LPFNCANUNLOADNOW>("DllUnregisterServer")(); }

private:
    template <class F> F Entry(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }
    HMODULE module_;
};

// The registry as a table: each key's path with its value lines, as the registry's text
// form writes them ("@=s:\"VnFilterDGN Class\"", "\"Setup\"=d:1").
using RegistryTable = std::map<std::string, std::vector<std::string>>;
inline RegistryTable RegistryAsTable() {
    RegistryTable table;
    std::istringstream in(vnplat::RegistryDump());
    std::string line, key;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            key = line.substr(1, line.size() - 2);
            table[key];
        } else {
            table[key].push_back(line);
        }
    }
    return table;
}

// The braced text of a GUID, as registration scripts write it.
inline std::string GuidText(const GUID& id) {
    OLECHAR text[39];
    StringFromGUID2(id, text, 39);
    return vnplat::WideToUtf8(text);
}

// A copy of the module in a folder of this test process's own (files beside it stay this
// test's), removed again when the copy goes.
class ModuleCopy {
public:
    explicit ModuleCopy(const std::string& folder) : folder_(folder) {
        ::mkdir(folder_.c_str(), 0700);
        path_ = folder_ + "/libVnFilter_DGN.so";
        std::ifstream from(ModulePath(), std::ios::binary);
        std::ofstream to(path_, std::ios::binary);
        to << from.rdbuf();
    }
    ~ModuleCopy() {
        std::remove(path_.c_str());
        for (const std::string& f : files_)
            std::remove(f.c_str());
        ::rmdir(folder_.c_str());
    }
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file beside the copy.
    void WriteBeside(const std::string& name, const std::string& bytes) {
        const std::string file = folder_ + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        files_.push_back(file);
    }

private:
    std::string folder_, path_;
    std::vector<std::string> files_;
};

// The filter module as dgnhost reaches it, as a host does. The module is registered in the
// registry (by this run, or by an earlier `register` into a registry file); the host's
// filter list names the filters for design files by ProgID, and CoCreateInstance loads the
// module that the registry's InprocServer32 names and asks its DllGetClassObject. This is
// the one place that knows how the module comes to be registered; nothing in dgnhost names
// the module's classes.
#pragma once

#include <string>
#include <vector>

#include "failure.h"

namespace dgnhost {

// The module a run without a registry file registers: the one beside dgnhost's own program
// (empty when the program's path is unknown).
std::string ModuleBesideProgram();

// The run's registry: the one saved in `registryFile`, or, when that is empty, the empty
// registry with the module beside the program registered in it. False with the reason (which
// names the file) when the file cannot be read or the module cannot be registered.
bool PrepareRegistry(const std::string& registryFile, Failure* failure);

// The ProgIDs the host's filter list names for design files (.dgn).
struct DesignFilters {
    std::u16string import; // the import filter: its "Extension" matches a .dgn file
    std::u16string save;   // the export filter: its "SaveExtension" is DGN; empty when none
};
// False when no import filter is registered for .dgn files, or when it cannot be created
// (its module cannot be loaded, say); the reason names `source`, where the registration came
// from (the registry file, or the module the run registered).
bool FindDesignFilters(const std::string& source, DesignFilters* filters, Failure* failure);

// Registers or unregisters `modulePath` as the platform's registration tool does: in the
// registry saved in `registryFile`, which is written back, or, without a file, in the run's
// empty registry. `changes` receives the keys written (or removed) in the registry's text
// form: each key's "[ROOT\path]" line followed by the values it gained (or lost).
bool RegisterModule(const std::string& modulePath, bool unregister, const std::string& registryFile,
                    std::string* changes, Failure* failure);

// The module of the import filter `progId` copied into a private folder with files beside it,
// and registered in the original's place for the run: the copy reads those files as the
// module's own (its page's translation file, say). The folder goes with the object.
class ModuleCopy {
public:
    ModuleCopy() = default;
    ~ModuleCopy();
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    struct Beside {
        std::string name;   // the file's name beside the copy
        std::string source; // the file copied there
    };
    bool Make(const std::u16string& progId, const std::vector<Beside>& files, Failure* failure);

private:
    std::string folder_;
};

// Unloads the modules that the run loaded and that no longer hold an object.
void FreeFilterModules();

} // namespace dgnhost

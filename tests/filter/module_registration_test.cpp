// Registration of the module: the registry trees DllRegisterServer writes and
// DllUnregisterServer removes, the version text from the module's version resource, the
// keys other filters share, and a module path that needs escaping.
#include <gtest/gtest.h>

#include "export_guids.h"
#include "host/filter_interfaces.h"
#include "module_fixture.h"
#include "temp_dir.h"
#include "type_library.h"

namespace {

// Runs the module's registration and unregistration and compares the complete registry with tables
// built here. WrittenTree derives the expected keys from a module path and a version text, and
// merges in kLeftAfterUnregistering, which also serves alone as the expected state after removal.
// The registry outlives a single test, so the fixture empties it before and after the body. Tests
// either call a loaded module directly or go through RegisterServerModule, whose second argument
// TRUE asks for unregistration.
class Registration : public ::testing::Test {
protected:
    void SetUp() override { vnplat::RegistryClear(); }
    // The open-handle check stands here so that a registry key left open is reported against the
    // test that has just run.
    void TearDown() override {
        vnplat::RegistryClear();
        EXPECT_EQ(vnplat::OpenRegistryHandleCount(), 0);
    }
};

// What unregistering the module leaves of what it wrote: the keys that other classes and filters
// live under.
const RegistryTable kLeftAfterUnregistering = {
    {"HKEY_CLASSES_ROOT", {}},
    {"HKEY_CLASSES_ROOT\\CLSID", {}},
    {"HKEY_CLASSES_ROOT\\Interface", {}},
    {"HKEY_CLASSES_ROOT\\TypeLib", {}},
    {"HKEY_LOCAL_MACHINE", {}},
    {"HKEY_LOCAL_MACHINE\\Software", {}},
    {"HKEY_LOCAL_MACHINE\\Software\\Marvolt", {}},
    {"HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters", {"@=s:\"Marvolt COM Filters\""}},
};

// What registering the module at `module` writes into an empty registry, as a table.
RegistryTable WrittenTree(const std::string& module, const std::string& version) {
    const std::string lib = GuidText(LIBID_VNFILTER_DGNLib);
    // An entry is a value's name, an equals sign, its type and its data: @ is the key's default
    // value, s: a string and d: a number. For the module /x/m.so this one reads @=s:"/x/m.so".
    const std::string server = "@=s:\"" + module + "\"";
    // Maps a full key path to the entries of that key. An empty list still demands the key, but
    // with no values in it. Entries are listed with the default value first and the others in name
    // order.
    RegistryTable t;
    // Script 101, the import filter.
    const std::string filter = "HKEY_CLASSES_ROOT\\CLSID\\" + GuidText(CLSID_VnFilterDGN);
    t[filter] = {"@=s:\"VnFilterDGN Class\""};
    t[filter + "\\InprocServer32"] = {server, "\"ThreadingModel\"=s:\"Apartment\""};
    // The class key names its versioned ProgID here and the version-independent one under a key of
    // its own, so both must agree with the name keys further down.
    t[filter + "\\ProgID"] = {"@=s:\"VnFilter_DGN.VnFilterDGN.1\""};
    t[filter + "\\TypeLib"] = {"@=s:\"" + lib + "\""};
    t[filter + "\\VersionIndependentProgID"] = {"@=s:\"VnFilter_DGN.VnFilterDGN\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN"] = {"@=s:\"VnFilterDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN\\CLSID"] = {"@=s:\"" +
                                                               GuidText(CLSID_VnFilterDGN) + "\""};
    // CurVer leads from the version-independent name to the versioned one. Both names also carry
    // their own CLSID key, so a lookup by either reaches the class without following CurVer.
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN\\CurVer"] = {
        "@=s:\"VnFilter_DGN.VnFilterDGN.1\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN.1"] = {"@=s:\"VnFilterDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterDGN.1\\CLSID"] = {
        "@=s:\"" + GuidText(CLSID_VnFilterDGN) + "\""};
    // The filter list refers to the class by its version-independent name. Of all the import
    // filter's keys, this is the one that depends on `version`.
    t["HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters\\VnFilterDGN"] = {
        "\"AppID\"=s:\"P3Filter\"",
        "\"Designer\"=s:\"Marvolt Software\"",
        "\"Extension\"=s:\"*.DGN\"",
        "\"Format\"=s:\"Microstation Drawing Format\"",
        "\"Group\"=s:\"Vector\"",
        "\"ProgID\"=s:\"VnFilter_DGN.VnFilterDGN\"",
        "\"Setup\"=d:1",
        "\"Version\"=s:\"" + version + "\""};
    // Script 105, the setup page: no ProgID, type library or filter-list entry.
    const std::string page = "HKEY_CLASSES_ROOT\\CLSID\\" + GuidText(CLSID_VnSetupDGN);
    t[page] = {"@=s:\"VnSetupDGN Class\""};
    t[page + "\\InprocServer32"] = {server, "\"ThreadingModel\"=s:\"Apartment\""};
    t[page + "\\Programmable"] = {};
    // The page has name keys too, so it can be created by name, although its class key does not
    // point back to them.
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnSetupDGN"] = {"@=s:\"VnSetupDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnSetupDGN\\CLSID"] = {"@=s:\"" +
                                                              GuidText(CLSID_VnSetupDGN) + "\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnSetupDGN\\CurVer"] = {"@=s:\"VnFilter_DGN.VnSetupDGN.1\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnSetupDGN.1"] = {"@=s:\"VnSetupDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnSetupDGN.1\\CLSID"] = {"@=s:\"" +
                                                                GuidText(CLSID_VnSetupDGN) + "\""};
    // Script 107, the export filter.
    const std::string save = "HKEY_CLASSES_ROOT\\CLSID\\" + GuidText(CLSID_VnFilterSaveDGN);
    t[save] = {"@=s:\"VnFilterSaveDGN Class\""};
    t[save + "\\InprocServer32"] = {server, "\"ThreadingModel\"=s:\"Apartment\""};
    t[save + "\\ProgID"] = {"@=s:\"VnFilter_DGN.VnFilterSaveDGN.1\""};
    t[save + "\\TypeLib"] = {"@=s:\"" + lib + "\""};
    t[save + "\\VersionIndependentProgID"] = {"@=s:\"VnFilter_DGN.VnFilterSaveDGN\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterSaveDGN"] = {"@=s:\"VnFilterSaveDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterSaveDGN\\CLSID"] = {
        "@=s:\"" + GuidText(CLSID_VnFilterSaveDGN) + "\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterSaveDGN\\CurVer"] = {
        "@=s:\"VnFilter_DGN.VnFilterSaveDGN.1\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterSaveDGN.1"] = {"@=s:\"VnFilterSaveDGN Class\""};
    t["HKEY_CLASSES_ROOT\\VnFilter_DGN.VnFilterSaveDGN.1\\CLSID"] = {
        "@=s:\"" + GuidText(CLSID_VnFilterSaveDGN) + "\""};
    // The export entry uses SaveExtension and SaveFormat where the import entry has Extension and
    // Format, and its extension is the bare DGN, not the pattern *.DGN.
    t["HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters\\VnFilterSaveDGN"] = {
        "\"BlockSupport\"=d:16",       "\"Designer\"=s:\"Marvolt Software\"",
        "\"Group\"=s:\"Vector\"",      "\"ProgID\"=s:\"VnFilter_DGN.VnFilterSaveDGN\"",
        "\"SaveExtension\"=s:\"DGN\"", "\"SaveFormat\"=s:\"Microstation Drawing Format\"",
        "\"StorageType\"=d:1",         "\"Version\"=s:\"" + version + "\""};
    // The type library and the module's interfaces.
    const std::string typelib = "HKEY_CLASSES_ROOT\\TypeLib\\" + lib;
    t[typelib] = {};
    t[typelib + "\\1.0"] = {"@=s:\"VnFilter_DGN 1.0 Type Library\""};
    // Below the version key, 0 is the neutral locale and win32 the platform. The file named there
    // is the module itself, which carries its type library.
    t[typelib + "\\1.0\\0"] = {};
    t[typelib + "\\1.0\\0\\win32"] = {server};
    t[typelib + "\\1.0\\FLAGS"] = {"@=s:\"0\""};
    // HELPDIR is the module's folder without the trailing slash: /x/m.so gives /x. The path needs
    // a slash, since otherwise rfind finds nothing and substr returns the whole name.
    t[typelib + "\\1.0\\HELPDIR"] = {"@=s:\"" + module.substr(0, module.rfind('/')) + "\""};
    const std::pair<const char*, const IID*> interfaces[] = {
        {"IVnFilter", &IID_IVnFilter},
        {"_IVnFilterEvents", &IID__IVnFilterEvents},
        {"IVnSetup", &IID_IVnSetup},
        {"IVnFilterSave", &IID_IVnFilterSave},
        {"IVnSaveStructure", &IID_IVnSaveStructure},
        {"IVnSaveVectorData", &IID_IVnSaveVectorData},
        {"IVnSaveRasterData", &IID_IVnSaveRasterData},
        {"IVnSaveVectorDataD", &IID_IVnSaveVectorDataD},
    };
    for (const auto& [name, iid] : interfaces) {
        const std::string key = "HKEY_CLASSES_ROOT\\Interface\\" + GuidText(*iid);
        t[key] = {std::string("@=s:\"") + name + "\""};
        // This is the system's type library marshaler. It builds proxies from the library's
        // description, which is why the TypeLib key and its version must stand beside it.
        t[key + "\\ProxyStubClsid32"] = {"@=s:\"{00020424-0000-0000-C000-000000000046}\""};
        t[key + "\\TypeLib"] = {"@=s:\"" + lib + "\"", "\"Version\"=s:\"1.0\""};
    }
    // The keys on the way, and those that stay.
    t.insert(kLeftAfterUnregistering.begin(), kLeftAfterUnregistering.end());
    return t;
}

// Whole tables are compared, so a stray key or value fails the test just as a missing one does.
TEST_F(Registration, WritesTheClassesTheFilterListAndTheTypeLibraryAndRemovesThem) {
    const LoadedModule module;
    ASSERT_TRUE(module);
    ASSERT_EQ(module.RegisterServer(), S_OK);
    EXPECT_EQ(RegistryAsTable(), WrittenTree(ModulePath(), "2.1.0.7"));
    ASSERT_EQ(module.RegisterServer(), S_OK); // again: the same tree
    EXPECT_EQ(RegistryAsTable(), WrittenTree(ModulePath(), "2.1.0.7"));
    // One call undoes both registrations, so registering must not keep a count.
    ASSERT_EQ(module.UnregisterServer(), S_OK);
    EXPECT_EQ(RegistryAsTable(), kLeftAfterUnregistering);
}

// Both filters' list entries take the text from the resource. Without one the value must still be
// written, as four zeros.
TEST_F(Registration, TheVersionTextComesFromTheModulesVersionResource) {
    struct Case {
        const char* module;
        const char* version;
    } cases[] = {
        {VN_FILTER_MODULE_PATH, "2.1.0.7"},
        {VN_UNVERSIONED_MODULE_PATH, "0.0.0.0"}, // the same module without a version resource
    };
    for (const Case& c : cases) {
        // Starting each case from an empty registry keeps the version of the module before it from
        // being read as this one's.
        vnplat::RegistryClear();
        ASSERT_EQ(vnplat::RegisterServerModule(Wide(c.module).c_str()), S_OK) << c.module;
        for (const char16_t* key : {u"Software\\Marvolt\\VnFilters\\VnFilterDGN",
                                    u"Software\\Marvolt\\VnFilters\\VnFilterSaveDGN"}) {
            // Declared inside the loop, so text read for an earlier key cannot satisfy the
            // comparison when this read fails.
            std::u16string version;
            EXPECT_TRUE(vnplat::RegistryGetString(HKEY_LOCAL_MACHINE, key, u"Version", &version));
            EXPECT_EQ(vnplat::WideToUtf8(version.c_str()), c.version) << c.module;
        }
        EXPECT_FALSE(IsLoaded(RealPath(c.module))); // the registration tool freed it again
    }
}

TEST_F(Registration, UnregisteringLeavesOtherFiltersAndTheVendorsKeys) {
    // One foreign key is a sibling of the module's entries under VnFilters, the other a sibling of
    // VnFilters itself. Deleting either parent as a whole would take one of them along.
    CRegObject other;
    ASSERT_EQ(other.StringRegister(u"HKLM { Software { Marvolt { Viewer { val Path = s 'v' } "
                                   u"VnFilters { VnFilterTIF { val ProgID = s 'VnFilter_TIF' } } "
                                   u"} } }"),
              S_OK);
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(ModulePath()).c_str()), S_OK);
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(ModulePath()).c_str(), TRUE), S_OK);
    std::u16string value;
    EXPECT_TRUE(vnplat::RegistryGetString(
        HKEY_LOCAL_MACHINE, u"Software\\Marvolt\\VnFilters\\VnFilterTIF", u"ProgID", &value));
    EXPECT_TRUE(vnplat::RegistryGetString(HKEY_LOCAL_MACHINE, u"Software\\Marvolt\\Viewer", u"Path",
                                          &value));
    // Shows that unregistering really removed the module's own entry, without which the two checks
    // above would prove nothing.
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_LOCAL_MACHINE,
                                           u"Software\\Marvolt\\VnFilters\\VnFilterDGN"));
}

TEST_F(Registration, AModulePathWithAQuoteAndBracesRegistersAsItIs) {
    // In a registrar script a single quote ends a string and braces open and close keys, so a path
    // pasted in unescaped would break the script at "it's" or at "{the}".
    const ModuleCopy copy(dgntest::ProcessTempDir() + "it's {the} module");
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(copy.Path()).c_str()), S_OK);
    for (const GUID* clsid : {&CLSID_VnFilterDGN, &CLSID_VnSetupDGN, &CLSID_VnFilterSaveDGN}) {
        std::u16string server;
        const std::u16string key = Wide("CLSID\\" + GuidText(*clsid) + "\\InprocServer32");
        // A null value name reads the key's default value, which holds the server path.
        EXPECT_TRUE(vnplat::RegistryGetString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &server));
        EXPECT_EQ(vnplat::WideToUtf8(server.c_str()), RealPath(copy.Path()));
    }
    {
        // The class loads from there.
        CComPtr<IVnFilter> filter;
        // Creating by name exercises the whole chain: from the name key to the class identifier,
        // then to InprocServer32 and the file with the odd path.
        EXPECT_EQ(filter.CoCreateInstance(OLESTR("VnFilter_DGN.VnFilterDGN")), S_OK);
    }
    // The filter was released at the end of the block above, so nothing created here holds the
    // module when COM is asked to free it.
    CoFreeUnusedLibraries();
    ASSERT_EQ(vnplat::RegisterServerModule(Wide(copy.Path()).c_str(), TRUE), S_OK);
    EXPECT_EQ(RegistryAsTable(), kLeftAfterUnregistering);
}

} // namespace

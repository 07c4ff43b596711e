// The registry tree, the registrar's script language and the saved text form.
#include "../kit/temp_dir.h"
#include <gtest/gtest.h>

#include "platform/atl/atlcom.h"
#include "platform/registrar.h"
#include "platform/registry.h"

namespace {

// Runs registration scripts through CRegObject and reads the resulting keys back with the vnplat
// helpers, the platform registry functions and the text dump. A script first has its %NAME% marks
// filled from the replacements added to reg, then it is parsed and its keys are written or
// removed, so replacements must be added before the script is run. The tests work on one shared
// registry tree, which the fixture empties before and after each test; it also checks that no key
// handle stays open.
class Registrar : public ::testing::Test {
protected:
    void SetUp() override { vnplat::RegistryClear(); }
    void TearDown() override {
        vnplat::RegistryClear();
        EXPECT_EQ(vnplat::OpenRegistryHandleCount(), 0);
    }
    // Reads a string value, or the key's default value when no name is given. The marker for a
    // missing value differs from an empty string that is really stored.
    static std::u16string Str(HKEY root, const char16_t* path, const char16_t* value = nullptr) {
        std::u16string s;
        return vnplat::RegistryGetString(root, path, value, &s) ? s : u"<none>";
    }
    CRegObject reg;
};

// The script used by several tests; it needs replacements for MODULE and VERSION. A name opens a
// key, an equals sign after it sets the key's default value, and val adds a named one; s marks a
// string and d a number. Inside quotes, two apostrophes stand for one and two percent signs for
// one.
const char16_t kFilterScript[] =
    u"HKCR\n"
    u"{\n"
    u"    NoRemove CLSID\n"
    u"    {\n"
    u"        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Filter Class'\n"
    u"        {\n"
    u"            InprocServer32 = s '%MODULE%'\n"
    u"            {\n"
    u"                val ThreadingModel = s 'Apartment'\n"
    u"            }\n"
    u"            'TypeLib' = s '{AAAAAAAA-2222-3333-4444-555555555555}'\n"
    u"        }\n"
    u"    }\n"
    u"}\n"
    u"HKLM\n"
    u"{\n"
    u"    Software\n"
    u"    {\n"
    u"        Marvolt\n"
    u"        {\n"
    u"            VnFilters = s 'Marvolt COM Filters'\n"
    u"            {\n"
    u"                ForceRemove VnFilterDGN\n"
    u"                {\n"
    u"                    val ProgID = s 'VnFilter_DGN.VnFilterDGN'\n"
    u"                    val Setup = d 1\n"
    u"                    val Mask = d '0x10'\n"
    u"                    val Version = s '%VERSION%'\n"
    u"                    val Quote = s 'it''s 100%%'\n"
    u"                }\n"
    u"            }\n"
    u"        }\n"
    u"    }\n"
    u"}\n";

TEST_F(Registrar, RegistersKeysValuesAndReplacements) {
    // Added in mixed case although the script writes it in capitals: replacement names are matched
    // without regard to case.
    reg.AddReplacement(u"Module", u"/lib/filter.so");
    reg.AddReplacement(u"VERSION", u"2.1.0.7");
    ASSERT_EQ(reg.StringRegister(kFilterScript), S_OK);
    const char16_t* clsid = u"CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(Str(HKEY_CLASSES_ROOT, clsid), u"Filter Class");
    EXPECT_EQ(
        Str(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32"),
        u"/lib/filter.so");
    // The same key and value again in lower case, since registry names ignore case as well.
    EXPECT_EQ(Str(HKEY_CLASSES_ROOT,
                  u"clsid\\{11111111-2222-3333-4444-555555555555}\\inprocserver32",
                  u"threadingmodel"),
              u"Apartment");
    const char16_t* filter = u"Software\\Marvolt\\VnFilters\\VnFilterDGN";
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, filter, u"Version"), u"2.1.0.7");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, filter, u"Quote"), u"it's 100%");
    DWORD setup = 0, mask = 0;
    EXPECT_TRUE(vnplat::RegistryGetDword(HKEY_LOCAL_MACHINE, filter, u"Setup", &setup));
    EXPECT_TRUE(vnplat::RegistryGetDword(HKEY_LOCAL_MACHINE, filter, u"Mask", &mask));
    EXPECT_EQ(setup, 1u);
    // The script gives the number as quoted hexadecimal text, and 0x10 is 16.
    EXPECT_EQ(mask, 16u);
}

TEST_F(Registrar, ForceRemoveClearsOldContentAndUnregisterKeepsNoRemoveKeys) {
    reg.AddReplacement(u"MODULE", u"m");
    reg.AddReplacement(u"VERSION", u"1");
    // Sets up old content: a stale value in the key that the main script force-removes, and a
    // sibling key that the script does not mention.
    ASSERT_EQ(reg.StringRegister(
                  u"HKLM { Software { Marvolt { VnFilters { VnFilterDGN { val Stale = s 'x' } "
                  u"Other { val Keep = d 1 } } } } }"),
              S_OK);
    ASSERT_EQ(reg.StringRegister(kFilterScript), S_OK);
    // ForceRemove empties an existing key before writing it, so values from an earlier
    // registration do not linger.
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, u"Software\\Marvolt\\VnFilters\\VnFilterDGN", u"Stale"),
              u"<none>");

    // Unregistering removes the keys the script names, except CLSID, which is marked NoRemove.
    // VnFilters carries no such mark and stays because Other is still below it.
    ASSERT_EQ(reg.StringUnregister(kFilterScript), S_OK);
    EXPECT_TRUE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT,
                                           u"CLSID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_LOCAL_MACHINE,
                                           u"Software\\Marvolt\\VnFilters\\VnFilterDGN"));
    // A key that still has subkeys of others stays.
    EXPECT_TRUE(
        vnplat::RegistryKeyExists(HKEY_LOCAL_MACHINE, u"Software\\Marvolt\\VnFilters\\Other"));
}

TEST_F(Registrar, RefusesBadScripts) {
    // One error per script: an open quote, an unknown root, a mark without a replacement, a val
    // without a name, an unknown type letter, a number that is not one, and a missing closing
    // brace.
    const char16_t* bad[] = {
        u"HKCR { Key = s 'unterminated }",
        u"HKXX { }",
        u"HKCR { Key = s '%UNKNOWN%' }",
        u"HKCR { Key { val = s 'x' } }",
        u"HKCR { Key = q 'x' }",
        u"HKCR { Key = d 'abc' }",
        u"HKCR { Key ",
    };
    for (const char16_t* script : bad)
        EXPECT_EQ(reg.StringRegister(script), DISP_E_EXCEPTION);
    // A null script is a bad argument and gets its own code, apart from the code for script
    // errors.
    EXPECT_EQ(reg.StringRegister(nullptr), E_INVALIDARG);
}

TEST_F(Registrar, ReplacementsBecomePartOfTheScriptBeforeItIsParsed) {
    const char16_t* script = u"HKCR { Key = s '%MODULE%' { val Raw = s '%PLAIN%' } }";
    // The apostrophe is doubled because the text is parsed as part of the script. Braces inside
    // quotes are plain text, and the lone percent sign at the end is kept.
    reg.AddReplacement(u"MODULE", u"C:\\it''s {here}\\100%");
    reg.AddReplacement(u"PLAIN", u"%MODULE%");
    ASSERT_EQ(reg.StringRegister(script), S_OK);
    EXPECT_EQ(Str(HKEY_CLASSES_ROOT, u"Key"), u"C:\\it's {here}\\100%");
    EXPECT_EQ(Str(HKEY_CLASSES_ROOT, u"Key", u"Raw"), u"%MODULE%"); // not replaced again
    // An apostrophe left as it is ends the quoted text there.
    reg.AddReplacement(u"MODULE", u"C:\\it's");
    // Adding the same name again replaced the earlier text. The script still parses, but the
    // stored value stops at the apostrophe.
    ASSERT_EQ(reg.StringRegister(script), S_OK);
    EXPECT_EQ(Str(HKEY_CLASSES_ROOT, u"Key"), u"C:\\it");
}

TEST(EscapeSingleQuote, DoublesQuotesAndRefusesWhatDoesNotFit) {
    // The size counts the output with its null: "it's" grows to five characters, so 6 fits and 5
    // is refused.
    struct Case {
        const char16_t* in;
        std::size_t size;
        bool fits;
        const char16_t* out;
    } cases[] = {
        {u"plain", 6, true, u"plain"}, {u"plain", 5, false, u""}, {u"it's", 6, true, u"it''s"},
        {u"it's", 5, false, u""},      {u"''", 5, true, u"''''"}, {u"", 1, true, u""},
    };
    for (const Case& c : cases) {
        // Filled without a null, so the comparison below depends on the function ending the text
        // itself, also when it refuses and must leave an empty string.
        OLECHAR buf[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
        EXPECT_EQ(CAtlModule::EscapeSingleQuote(buf, c.size, c.in), c.fits)
            << vnplat::WideToUtf8(c.in) << " in " << c.size;
        EXPECT_EQ(std::u16string(buf), c.out);
    }
}

TEST_F(Registrar, DeleteRemovesAKeyWhenRegistering) {
    // Names without a value make bare keys, and neighbours need no separator. Old gets a subkey so
    // that the Delete below has to remove a whole branch.
    ASSERT_EQ(reg.StringRegister(u"HKCR { Old { Sub } Kept }"), S_OK);
    ASSERT_EQ(reg.StringRegister(u"HKCR { Delete Old }"), S_OK);
    EXPECT_FALSE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"Old"));
    EXPECT_TRUE(vnplat::RegistryKeyExists(HKEY_CLASSES_ROOT, u"Kept"));
}

TEST_F(Registrar, RegistryFunctionsFollowThePlatformRules) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the missing parent A along with B in one call, and the handle refers to B.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const char16_t value[] = u"v";
    ASSERT_EQ(
        RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
        ERROR_SUCCESS);
    // The size goes in as the buffer's capacity and comes out as the size needed: one character
    // and the null, 4 bytes.
    DWORD size = 1;
    BYTE small[1];
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof value);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"A"), ERROR_ACCESS_DENIED); // has a subkey
    // Removes A together with B although a handle to B is open. That handle then refuses writes,
    // but it still counts as open and has to be closed.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"A"), ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
        ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The first close ended the handle, so a second one is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registrar, SavedTextLoadsBackIdentically) {
    // Backslashes, quotes and a line break in one value, so the saved text must escape them to
    // load back unchanged.
    reg.AddReplacement(u"MODULE", u"C:\\dir\\\"q\"\nx");
    reg.AddReplacement(u"VERSION", u"1");
    ASSERT_EQ(reg.StringRegister(kFilterScript), S_OK);
    const std::string text = vnplat::RegistryDump();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Marvolt\\VnFilters\\VnFilterDGN]"),
              std::string::npos);
    const std::string path = dgntest::ProcessTempDir() + "registry.txt";
    ASSERT_TRUE(vnplat::RegistrySave(path));
    // Emptied so that the content compared below can come from nowhere but the file.
    vnplat::RegistryClear();
    EXPECT_EQ(vnplat::RegistryDump(), "");
    ASSERT_TRUE(vnplat::RegistryLoad(path));
    EXPECT_EQ(vnplat::RegistryDump(), text);
    EXPECT_FALSE(vnplat::RegistryFromText("[HKEY_NOWHERE\\x]\n"));
    EXPECT_EQ(vnplat::RegistryDump(), text); // a bad text changes nothing
    std::remove(path.c_str());
}

} // namespace

// The filter's six settings through IVnSetup: the attribute set GetSettings hands out,
// what PutSettings takes and refuses, the ClassID text, and the setting the load mode reads.
#include <utility>

#include "filter_fixture.h"

namespace {

using Entries = std::vector<std::pair<const char16_t*, CComVariant>>;

// A VT_BSTR VARIANT holding exactly these characters (null: a null string).
CComVariant Text(const char16_t* text, UINT length) {
    // Filled in by hand because the constructor taking a text stops at the first null character,
    // which would lose the tail of "ab\0cd". The VARIANT owns the string and frees it.
    CComVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = text ? SysAllocStringLen(text, length) : nullptr;
    return v;
}

// Adds the IVnSetup interface of the fixture's filter, plus helpers that build a host attribute
// set to put in and turn the set handed out into one comparable line of text.
class SettingsTest : public FilterTest {
protected:
    void SetUp() override {
        // The base makes the filter, so it runs first; the query below needs it.
        FilterTest::SetUp();
        setup = CComQIPtr<IVnSetup>(filter);
        ASSERT_TRUE(setup);
    }
    void TearDown() override {
        // Released before the base, since this reference would keep the filter alive into the leak
        // check.
        setup.Release();
        FilterTest::TearDown();
    }

    // A host attribute set holding the entries, put with type 0.
    static CComPtr<IUnknown> Set(const Entries& entries) {
        CComPtr<IVnAttribute> set;
        EXPECT_EQ(set.CoCreateInstance(u"KavEngine.VnAttribute"), S_OK);
        for (const auto& [name, value] : entries)
            EXPECT_EQ(set->PutAttribute(CComBSTR(name), value, 0), S_OK);
        return CComPtr<IUnknown>(set.p);
    }

    // What GetSettings hands out, one "name = value" per attribute in the set's order, with
    // the type argument when it is not 0.
    std::string Settings() {
        // Each call asks for a new set, so the text shows the filter's values at that moment, and
        // the puts that fill the set appear in the host journal.
        CComPtr<IUnknown> set;
        const HRESULT hr = setup->GetSettings(&set);
        if (hr != S_OK) return "GetSettings failed";
        std::string out;
        for (const std::u16string& name : vnhost::AttributeNames(set)) {
            CComVariant v;
            LONG type = -1;
            vnhost::Attribute(set, name, &v, &type);
            out += vnplat::WideToAnsi(name.c_str()) + " = ";
            // Booleans print as stored, with -1 for VARIANT_TRUE. A null string gets its own
            // wording, because converted to text it could not be told from an empty one.
            if (v.vt == VT_BOOL)
                out += "BOOL " + std::to_string(v.boolVal);
            else if (v.vt == VT_BSTR && !v.bstrVal)
                out += "BSTR null";
            else if (v.vt == VT_BSTR)
                out += "BSTR \"" + vnplat::WideToAnsi(v.bstrVal) + "\"";
            else
                out += "vt " + std::to_string(v.vt);
            if (type != 0) out += " (type " + std::to_string(type) + ")";
            out += "; ";
        }
        return out;
    }

    CComPtr<IVnSetup> setup;
};

// The names are in character order, the digit of "2DDisplayList" before the letters.
// ReferenceFolders starts as a null string, which is distinct from an empty one.
const std::string kDefaults = "2DDisplayList = BOOL -1; AddExtension = BOOL 0; "
                              "FontFileName = BSTR \"font.rsc\"; LoadRaster = BOOL -1; "
                              "ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; ";

TEST_F(SettingsTest, ANewFilterHandsOutItsDefaultsInKeyOrder) {
    EXPECT_EQ(Settings(), kDefaults);
    // One put for each of the six settings, the null text included: it is handed out, not left
    // out.
    EXPECT_EQ(vnhost::CountCalls("IVnAttribute::PutAttribute"), 6u);
}

// Three results are told apart. S_OK means all six settings were given and taken, S_FALSE that
// some were missing but nothing was refused, and E_FAIL that at least one entry was refused.
// Entries that can be taken are stored even when the result is E_FAIL.
TEST_F(SettingsTest, PutSettingsTakesWhatItCanAndSaysWhatItRefused) {
    // Each case makes its set's values when it runs: the check for leaks follows each case.
    const struct {
        const char* title;
        Entries (*entries)();
        HRESULT result;
        std::string settings;
    } cases[] = {
        {"only LoadRaster, off",
         [] {
             return Entries{{u"LoadRaster", CComVariant(false)}};
         },
         S_FALSE,
         "2DDisplayList = BOOL -1; AddExtension = BOOL 0; FontFileName = BSTR \"font.rsc\"; "
         "LoadRaster = BOOL 0; ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; "},
        {"all six",
         [] {
             // Given in a different order from the one handed out: the names decide, not the
             // positions.
             return Entries{{u"UseMicrostationFonts", CComVariant(false)},
                            {u"FontFileName", CComVariant(u"C:\\fonts\\font.rsc")},
                            {u"ReferenceFolders", CComVariant(u"C:\\a;C:\\b\\")},
                            {u"LoadRaster", CComVariant(false)},
                            {u"AddExtension", CComVariant(true)},
                            {u"2DDisplayList", CComVariant(false)}};
         },
         S_OK,
         "2DDisplayList = BOOL 0; AddExtension = BOOL -1; FontFileName = BSTR "
         "\"C:\\fonts\\font.rsc\"; LoadRaster = BOOL 0; ReferenceFolders = BSTR \"C:\\a;C:\\b\\\"; "
         "UseMicrostationFonts = BOOL 0; "},
        {"numbers as booleans: I4 2, I2 0, UI1 7",
         [] {
             // Integers of any of these widths count as booleans, non-zero meaning true. 2 and 7
             // are stored as true and come out as -1, not as the number given; 0 turns LoadRaster
             // off.
             return Entries{{u"AddExtension", CComVariant(2)},
                            {u"LoadRaster", CComVariant(short{0})},
                            {u"2DDisplayList", CComVariant(static_cast<unsigned char>(7))}};
         },
         S_FALSE,
         "2DDisplayList = BOOL -1; AddExtension = BOOL -1; FontFileName = BSTR \"font.rsc\"; "
         "LoadRaster = BOOL 0; ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; "},
        {"a text for a boolean: the rest still applied",
         [] {
             // LoadRaster keeps its default while AddExtension is still stored, so after E_FAIL a
             // caller cannot assume that nothing changed.
             return Entries{{u"LoadRaster", CComVariant(u"no")},
                            {u"AddExtension", CComVariant(true)}};
         },
         E_FAIL,
         "2DDisplayList = BOOL -1; AddExtension = BOOL -1; FontFileName = BSTR \"font.rsc\"; "
         "LoadRaster = BOOL -1; ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; "},
        {"a double for a boolean",
         [] {
             // Only integer and boolean types are taken. Had 0.0 been converted, LoadRaster would
             // have come out as 0.
             return Entries{{u"LoadRaster", CComVariant(0.0)}};
         },
         E_FAIL, kDefaults},
        {"a number for a text",
         [] {
             // The number is not turned into the text "1"; the font name stays as it was.
             return Entries{{u"FontFileName", CComVariant(1)}};
         },
         E_FAIL, kDefaults},
        {"a name that is no setting: the settings applied",
         [] {
             // An unknown name spoils the result but not the known setting next to it.
             return Entries{{u"Colour", CComVariant(3)}, {u"AddExtension", CComVariant(true)}};
         },
         E_FAIL,
         "2DDisplayList = BOOL -1; AddExtension = BOOL -1; FontFileName = BSTR \"font.rsc\"; "
         "LoadRaster = BOOL -1; ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; "},
        {"names compare exactly",
         [] {
             return Entries{{u"loadraster", CComVariant(false)}};
         },
         E_FAIL, kDefaults},
        {"texts end at their first null; a null text stores null, an empty one empty",
         [] {
             // The length of 5 counts the null in the middle. Only "ab" is stored, as the setting
             // ends at the first null. The empty text replaces the null default of
             // ReferenceFolders and stays empty.
             return Entries{{u"FontFileName", Text(u"ab\0cd", 5)},
                            {u"ReferenceFolders", Text(u"", 0)}};
         },
         S_FALSE,
         "2DDisplayList = BOOL -1; AddExtension = BOOL 0; FontFileName = BSTR \"ab\"; "
         "LoadRaster = BOOL -1; ReferenceFolders = BSTR \"\"; UseMicrostationFonts = BOOL -1; "},
        {"a null text",
         [] {
             // A null text is a value and not a missing entry: it replaces the default "font.rsc".
             return Entries{{u"FontFileName", Text(nullptr, 0)}};
         },
         S_FALSE,
         "2DDisplayList = BOOL -1; AddExtension = BOOL 0; FontFileName = BSTR null; "
         "LoadRaster = BOOL -1; ReferenceFolders = BSTR null; UseMicrostationFonts = BOOL -1; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new filter for each case, so a setting changed by one case cannot show up in the next.
        SetUp();
        EXPECT_EQ(setup->PutSettings(Set(c.entries())), c.result);
        EXPECT_EQ(Settings(), c.settings);
        // The framework's own TearDown follows the last case and finds the smart pointers already
        // null, for which Release does nothing.
        TearDown();
    }
}

TEST_F(SettingsTest, SetsThatCannotBeReadChangeNothing) {
    // No set means that nothing was given and nothing refused, so this is S_FALSE. An object that
    // is not an attribute set is an error.
    EXPECT_EQ(setup->PutSettings(nullptr), S_FALSE);
    CComPtr<IVnDataObject> notASet = DataOn(Bytes{1, 2});
    EXPECT_EQ(setup->PutSettings(notASet), E_FAIL);
    CComPtr<IUnknown> set = Set({{u"LoadRaster", CComVariant(false)}});
    vnhost::FailCall("IVnAttribute::_EnumAttributes", E_FAIL);
    EXPECT_EQ(setup->PutSettings(set), E_FAIL);
    // Lifts the planned failure so that the settings below are read through a working host.
    vnhost::ClearFaults();
    EXPECT_EQ(Settings(), kDefaults);
}

TEST_F(SettingsTest, GetSettingsFailuresHandOutNothing) {
    EXPECT_EQ(setup->GetSettings(nullptr), E_POINTER);

    IUnknown* out = reinterpret_cast<IUnknown*>(this);
    vnhost::FailCreate("KavEngine.VnAttribute", E_OUTOFMEMORY);
    // A creation failure comes back with the host's own code.
    EXPECT_EQ(setup->GetSettings(&out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);

    // A put that fails: the walk goes on, the call fails, and the set is not handed out
    // (a caller does not release what a failed call leaves).
    out = reinterpret_cast<IUnknown*>(this);
    vnhost::FailCall("IVnAttribute::PutAttribute", E_FAIL, 2);
    EXPECT_EQ(setup->GetSettings(&out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    // The earlier call failed before it had a set, so all six puts belong to this one: the walk
    // did not stop at the failing put.
    EXPECT_EQ(vnhost::CountCalls("IVnAttribute::PutAttribute"), 6u);
    // The failed call has to release the set itself, since its caller gets no pointer to release.
    EXPECT_EQ(vnhost::LiveObjects("Attribute"), 0);
}

TEST_F(SettingsTest, ClassIdIsTheFilterIdentifierAsLowerCaseTextWithoutBraces) {
    CComBSTR id;
    EXPECT_EQ(setup->get_ClassID(&id), S_OK);
    EXPECT_EQ(vnplat::WideToAnsi(id), "5e5a7d21-ae2d-42cc-abd4-e585c6b0ebd6");
    // The same identifier as the platform's braced text of CLSID_VnFilterDGN.
    OLECHAR braced[39] = {};
    // 39 counts 36 characters of identifier, two braces and the closing null.
    ASSERT_EQ(StringFromGUID2(CLSID_VnFilterDGN, braced, 39), 39);
    std::string expected = vnplat::WideToAnsi(braced).substr(1, 36);
    // The platform writes the hex digits in upper case, while the setting's text is in lower case.
    for (char& ch : expected)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(vnplat::WideToAnsi(id), expected);
    // A null output is accepted here, unlike in GetSettings, which answers E_POINTER.
    EXPECT_EQ(setup->get_ClassID(nullptr), S_OK);
}

// The shared machinery beyond the filter's own settings: LONG values, and a type code it
// does not know.
TEST_F(SettingsTest, LongSettingsAndUnknownTypeCodes) {
    LONG count = 0;
    BOOL flag = 0;
    // The entries point at the two locals above, so reading a set writes straight into them; they
    // have to outlive the table.
    CSetupTable table{{"Count", {SETUP_LONG, &count}}, {"Flag", {SETUP_BOOL, &flag}}};
    const struct {
        const char* title;
        CComVariant (*value)();
        HRESULT result;
        LONG count;
    } cases[] = {
        {"I4", [] { return CComVariant(-70000); }, S_OK, -70000},
        {"I2, sign-extended", [] { return CComVariant(short{-5}); }, S_OK, -5},
        {"UI1, zero-extended", [] { return CComVariant(static_cast<unsigned char>(200)); }, S_OK,
         200},
        {"BOOL", [] { return CComVariant(true); }, E_FAIL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Reset so that the refused boolean shows as an untouched 0 and not as the 200 left by the
        // case before.
        count = 0;
        // The I2 value -5 stays -5, while the UI1 value 200 stays 200 and does not become -56. A
        // LONG setting refuses a boolean, though a boolean setting takes integers. Flag goes along
        // in each set and is stored as 1.
        EXPECT_EQ(vnfilter::SettingsFromAttributeSet(
                      table, Set({{u"Count", c.value()}, {u"Flag", CComVariant(1)}})),
                  c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(flag, 1);
    }
    CComPtr<IUnknown> out;
    EXPECT_EQ(vnfilter::SettingsToAttributeSet(table, &out), S_OK);
    CComVariant v;
    EXPECT_TRUE(vnhost::Attribute(out, u"Count", &v));
    // A LONG setting is handed out as I4, whatever width it was read from.
    EXPECT_EQ(v.vt, VT_I4);
    // Emptied before its address is passed again, so the first set is not leaked.
    out.Release();

    // A type code that is neither SETUP_LONG nor SETUP_BOOL nor one of the others in use. Both
    // directions have to refuse it, and the set begun for the output is not handed out.
    table["Odd"] = CSetupEntry{9, &count};
    EXPECT_EQ(vnfilter::SettingsToAttributeSet(table, &out), E_FAIL);
    EXPECT_FALSE(out);
    EXPECT_EQ(vnfilter::SettingsFromAttributeSet(table, Set({{u"Odd", CComVariant(1)}})), E_FAIL);
}

// "2DDisplayList" put through IVnSetup decides the load mode of a 3-D design when the
// document says nothing about "Load3DModel".
TEST_F(SettingsTest, TheDisplayListSettingDecidesTheLoadModeOfA3DDesign) {
    // S_FALSE because only one of the six settings is given. It is a success, and the setting is
    // stored.
    EXPECT_EQ(setup->PutSettings(Set({{u"2DDisplayList", CComVariant(false)}})), S_FALSE);
    ASSERT_EQ(filter->OpenDocument(DataOn(SmallDesign(true)), document, nullptr), S_OK);
    // The filter writes the load mode it chose to the document, so the setting's effect can be
    // read there: a 3-D design with the display list off gives 4.
    EXPECT_EQ(DocAttribute(u"DocType"), "2: I4 4");
}

} // namespace

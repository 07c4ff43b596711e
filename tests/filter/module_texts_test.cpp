// The setup page's texts replaced from "VnFilter_DGN.txt" beside the module: a copy of the
// module in a folder of this test's own, so that the file beside it is this test's only.
#include <gtest/gtest.h>

#include "host/filter_interfaces.h"
#include "module_fixture.h"
#include "page_fixture.h"
#include "resource.h"
#include "temp_dir.h"

namespace {

// Opens the setup page from a private copy of the module and compares its control texts with a
// table. PageTexts does a full round: it registers the copy, creates the filter and the page,
// activates the page in a frame, reads the controls, then unloads and unregisters the copy.
// kResourceTexts is the result expected without a text file, and the second test changes just the
// entries its file replaces.
class ModuleTexts : public HostTest {
protected:
    void TearDown() override {
        CoFreeUnusedLibraries();
        HostTest::TearDown();
    }
    // The text of every labelled control of the page as it opens in the module at `copy`.
    std::map<int, std::string> PageTexts(const ModuleCopy& copy) {
        std::map<int, std::string> texts;
        // The checks here are EXPECT ones because the ASSERT macros return without a value, which
        // a function returning a map does not allow.
        EXPECT_EQ(vnplat::RegisterServerModule(Wide(copy.Path()).c_str()), S_OK);
        {
            // Both pointers live in this block so that they are released before the libraries are
            // freed below.
            CComPtr<IUnknown> filter;
            CComPtr<IPropertyPage> page;
            EXPECT_EQ(filter.CoCreateInstance(CLSID_VnFilterDGN), S_OK);
            EXPECT_EQ(page.CoCreateInstance(CLSID_VnSetupDGN), S_OK);
            IUnknown* objects[] = {filter};
            // A property page is given its objects before it is activated; here that object is the
            // filter whose settings it shows.
            page->SetObjects(1, objects);
            SheetFrame frame;
            EXPECT_EQ(page->Activate(frame.hwnd, nullptr, FALSE), S_OK);
            // Runs over consecutive identifiers. The map comparison includes the keys, so a
            // control added to this range needs an entry in kResourceTexts too.
            for (int id = IDC_FONT_FILE; id <= IDC_DISPLAY_LIST_GROUP; ++id)
                texts[id] = ControlText(frame.Page(), id);
            page->Deactivate();
        }
        CoFreeUnusedLibraries();
        EXPECT_FALSE(IsLoaded(RealPath(copy.Path())));
        EXPECT_EQ(vnplat::RegisterServerModule(Wide(copy.Path()).c_str(), TRUE), S_OK);
        return texts;
    }
};

const std::map<int, std::string> kResourceTexts = {
    {IDC_FONT_FILE, "font.rsc"},
    {IDC_USE_FONTS, "&Use Microstation Fonts"},
    {IDC_REFERENCE_FOLDERS, ""},
    {IDC_ADD_EXTENSION, "&Add .DGN Extension to Refence Files"},
    {IDC_LOAD_RASTER, "Load &Raster Reference Files"},
    {IDC_BROWSE_FOLDERS, "..."},
    {IDC_BROWSE_FONT_FILE, "..."},
    {IDC_DISPLAY_LIST_2D, "&Always Use 2D Display List."},
    {IDC_FONT_GROUP, "Font Support"},
    {IDC_FONT_FILE_LABEL, "Enter full pathname of Microstation Font Resource file:"},
    {IDC_REFERENCE_GROUP, "External Reference Files"},
    {IDC_REFERENCE_FOLDERS_LABEL, "Reference File Folders:"},
    {IDC_DISPLAY_LIST_GROUP, "Display List"},
};

TEST_F(ModuleTexts, WithoutAFileThePageKeepsItsResourceTexts) {
    const ModuleCopy copy(dgntest::ProcessTempDir() + "plain");
    EXPECT_EQ(PageTexts(copy), kResourceTexts);
}

TEST_F(ModuleTexts, TheFileReplacesTheTextsOfSectionZero) {
    ModuleCopy copy(dgntest::ProcessTempDir() + "translated");
    // A line is a section, a number and a quoted text; spaces between them and a note after a
    // semicolon are allowed. The first definition of 0-1 wins. A third number, a section that is
    // no number, a missing closing quote, another section and number 9 each leave the page
    // unchanged.
    copy.WriteBeside("VnFilter_DGN.txt", "; Deutsch\r\n"
                                         "0-0 \"Schriften\"\r\n"
                                         "0-1 \"&Microstation-Schriften verwenden\"\r\n"
                                         "  0 - 7   \"Anzeigeliste\"  ; a note\r\n"
                                         "0-1 \"second definition\"\r\n"
                                         "0-5 \"\"\r\n"
                                         "0-6 \"Rasterdateien \xFC"
                                         "bernehmen\"\r\n"
                                         "0-1-2 \"bad key\"\r\n"
                                         "x-3 \"bad section\"\r\n"
                                         "0-4 \"no closing quote\r\n"
                                         "1-2 \"another section\"\r\n"
                                         "0-9 \"an id above 8\"\r\n");
    // Starting from the resource texts also checks that controls the file does not validly name
    // keep theirs.
    std::map<int, std::string> expected = kResourceTexts;
    expected[IDC_FONT_GROUP] = "Schriften";
    expected[IDC_USE_FONTS] = "&Microstation-Schriften verwenden";
    expected[IDC_DISPLAY_LIST_GROUP] = "Anzeigeliste";
    // An empty quoted text is a real replacement and blanks the control, unlike a missing or
    // malformed line.
    expected[IDC_ADD_EXTENSION] = "";
    // The literal is split after \xFC because the following b and e are hex digits and would be
    // taken into the escape.
    expected[IDC_LOAD_RASTER] = "Rasterdateien \xFC"
                                "bernehmen";
    EXPECT_EQ(PageTexts(copy), expected);
}

} // namespace

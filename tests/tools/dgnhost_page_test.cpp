// dgnhost page: the import filter's setup page as the dialog model lays it out, listed and
// drawn (the picture rendered by rsvg-convert and looked at), with a translation file, and
// settings changed through its controls and applied to the filter.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <filesystem>

#include "dgnhost_run.h"
#include "picture.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

// Bytes as they stand (Windows-1252 for the translation files).
void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The page of a filter at its settings' defaults: every control of the module's dialog at
// its dialog-unit place in pixels (x * 6 / 4, y * 13 / 8), in resource order.
const std::vector<std::string> kDefaultPage = {
    "page \"Microstation\": 405 x 302 pixels",
    "edit 201 at 33,65 size 325x19 \"font.rsc\"",
    "check 202 at 15,29 size 300x16 checked \"&Use Microstation Fonts\"",
    "group 209 at 3,6 size 390x94 \"Font Support\"",
    "label 210 at 33,45 size 327x15 \"Enter full pathname of Microstation Font Resource file:\"",
    "group 211 at 3,107 size 390x128 \"External Reference Files\"",
    "label 212 at 15,130 size 316x14 \"Reference File Folders:\"",
    "edit 203 at 33,149 size 325x20 \"\"",
    "check 204 at 15,183 size 288x15 unchecked \"&Add .DGN Extension to Refence Files\"",
    "check 205 at 15,206 size 324x16 checked \"Load &Raster Reference Files\"",
    "button 206 at 360,147 size 24x23 \"...\"",
    "button 207 at 360,63 size 24x23 \"...\"",
    "group 213 at 4,240 size 389x44 \"Display List\"",
    "check 208 at 13,258 size 336x16 checked \"&Always Use 2D Display List.\"",
};

TEST(DgnhostPage, ListsEveryControlWhereTheDialogModelPutsIt) {
    const Ran r = RunDgnhost({"page"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.out), kDefaultPage);
}

TEST(DgnhostPage, ATranslationFileReplacesTheTextsItDefines) {
    Scratch s("page-texts");
    WriteText(s.Path("de.txt"), "; German texts\n"
                                "0-0 \"Schriften\"\n"
                                "0-1 \"&Microstation-Schriften verwenden\"\n"
                                "0 - 2 \"Vollst\xE4ndiger Pfad der Schriftdatei:\"\n"
                                "1-0 \"not a text of the page\"\n");
    // The copy of the module the page comes from is made, and removed, in TMPDIR.
    fs::create_directory(s.Path("tmp"));
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    ::setenv("TMPDIR", s.Path("tmp").c_str(), 1);
    const Ran r = RunDgnhost({"page", "--texts", s.Path("de.txt")});
    tmp ? ::setenv("TMPDIR", savedTmp.c_str(), 1) : ::unsetenv("TMPDIR");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> expected = kDefaultPage;
    expected[2] = "check 202 at 15,29 size 300x16 checked \"&Microstation-Schriften verwenden\"";
    expected[3] = "group 209 at 3,6 size 390x94 \"Schriften\"";
    expected[4] = "label 210 at 33,45 size 327x15 \"Vollst\u00e4ndiger Pfad der Schriftdatei:\"";
    EXPECT_EQ(Lines(r.out), expected);
    EXPECT_TRUE(fs::is_empty(s.Path("tmp")));
    // Nothing was written beside the module itself.
    EXPECT_FALSE(FileExists(fs::path(VN_FILTER_MODULE_PATH).parent_path() / "VnFilter_DGN.txt"));

    const Ran missing = RunDgnhost({"page", "--texts", s.Path("missing.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "dgnhost: " + s.Path("missing.txt") + ": no such file\n");
}

TEST(DgnhostPage, SettingsChangedThroughTheControlsReachTheFilterOnApply) {
    struct Case {
        std::vector<std::string> sets;
        std::vector<std::string> settings; // what the filter holds afterwards
    } const cases[] = {
        // Nothing to change: the page stays clean and Apply writes nothing.
        {{"LoadRaster=1"},
         {"2DDisplayList=1", "AddExtension=0", "FontFileName=font.rsc", "LoadRaster=1",
          "ReferenceFolders=", "UseMicrostationFonts=1"}},
        // A click and two edits typed; names in any case.
        {{"LoadRaster=0", "FontFileName=C:\\fonts\\other.rsc", "referencefolders=C:\\refs"},
         {"2DDisplayList=1", "AddExtension=0", "FontFileName=C:\\fonts\\other.rsc", "LoadRaster=0",
          "ReferenceFolders=C:\\refs", "UseMicrostationFonts=1"}},
        {{"2DDisplayList=off", "AddExtension=yes", "UseMicrostationFonts=0"},
         {"2DDisplayList=0", "AddExtension=1", "FontFileName=font.rsc", "LoadRaster=1",
          "ReferenceFolders=", "UseMicrostationFonts=0"}},
        // A text in the ANSI code page's letters, through the control and back.
        {{"FontFileName=C:\\Schriften\\gr\u00f6\u00dfe.rsc"},
         {"2DDisplayList=1", "AddExtension=0", "FontFileName=C:\\Schriften\\gr\u00f6\u00dfe.rsc",
          "LoadRaster=1", "ReferenceFolders=", "UseMicrostationFonts=1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"page"};
        for (const std::string& set : c.sets)
            args.insert(args.end(), {"--set", set});
        const Ran r = RunDgnhost(args);
        EXPECT_EQ(r.exitCode, 0) << c.sets[0] << ": " << r.err;
        EXPECT_EQ(Lines(r.out), c.settings) << c.sets[0];
    }
}

TEST(DgnhostPage, WrongUseGivesTheUsageAndStatusTwo) {
    const std::string settings = "settings: 2DDisplayList, AddExtension, FontFileName, LoadRaster, "
                                 "ReferenceFolders, UseMicrostationFonts";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } const cases[] = {
        {{"page", DGN_SHOWCASE}, "dgnhost: page takes no file\nusage: dgnhost page"},
        {{"page", "--view", "1"}, "dgnhost: no option --view for page\n"},
        {{"page", "--texts"}, "dgnhost: --texts needs a translation file\n"},
        {{"info", "--texts", "de.txt", DGN_SHOWCASE}, "dgnhost: no option --texts for info\n"},
        {{"register"}, "dgnhost: register takes one MODULE\nusage: dgnhost register"},
        {{"unregister", "--3d", VN_FILTER_MODULE_PATH}, "dgnhost: no option --3d for unregister\n"},
        {{"info", "--registry", "", DGN_SHOWCASE}, "dgnhost: --registry needs a registry file\n"},
        {{"page", "--set", "Nothing=1"},
         "dgnhost: page: no setting \"Nothing\" on the page; " + settings + "\n"},
        {{"page", "--set", "LoadRaster=maybe"},
         "dgnhost: page: setting \"LoadRaster\" takes 1 or 0, not \"maybe\"\n"},
    };
    for (const Case& c : cases) {
        const Ran r = RunDgnhost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << c.says << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.says;
    }
}

// The page drawn and rendered; pixels of the picture (twice the page's pixels).
struct DrawnPage {
    Ran ran;
    std::string svg;
    Picture picture;
    bool rendered = false;
};

DrawnPage Draw(const Scratch& s, const std::string& name, std::vector<std::string> options) {
    DrawnPage d;
    std::vector<std::string> args = {"page", "-o", s.Path(name + ".svg")};
    args.insert(args.end(), options.begin(), options.end());
    d.ran = RunDgnhost(args);
    d.svg = ReadFile(s.Path(name + ".svg"));
    d.rendered =
        d.ran.exitCode == 0 && Render(s.Path(name + ".svg"), s.Path(name + ".png"), &d.picture);
    return d;
}

// Dark pixels (ink) inside a rectangle of page pixels.
int Ink(const Picture& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = 2 * top; y < 2 * bottom; ++y)
        for (int x = 2 * left; x < 2 * right; ++x) {
            const Rgba c = p.At(x, y);
            if (c.r < 128 && c.g < 128 && c.b < 128) ++n;
        }
    return n;
}

TEST(DgnhostPage, ThePictureShowsTheControlsWithTheirStateAndText) {
    Scratch s("page-picture");
    const DrawnPage page = Draw(s, "default", {});
    ASSERT_EQ(page.ran.exitCode, 0) << page.ran.err;
    ASSERT_TRUE(page.rendered);
    EXPECT_EQ(page.ran.out, "");
    EXPECT_EQ(page.picture.width, 810);
    EXPECT_EQ(page.picture.height, 604);
    const Picture& p = page.picture;
    // The face, and a group box's frame at its left edge.
    EXPECT_TRUE(Near(p.At(2 * 200, 2 * 295), 0xF0, 0xF0, 0xF0)) << Text(p.At(400, 590));
    EXPECT_TRUE(Near(p.At(2 * 3 + 1, 2 * 60), 0xA0, 0xA0, 0xA0, 40)) << Text(p.At(7, 120));
    // Check box 202 (its 13-pixel box at 15,31) is checked, 204 (at 15,184) is not.
    EXPECT_GT(Ink(p, 17, 33, 27, 42), 20);
    EXPECT_EQ(Ink(p, 17, 186, 27, 195), 0);
    // Edit 201 shows "font.rsc"; edit 203 is empty.
    EXPECT_GT(Ink(p, 35, 67, 90, 83), 40);
    EXPECT_EQ(Ink(p, 35, 151, 356, 168), 0);
    // Labels and titles are drawn, the mnemonic letters underlined.
    EXPECT_GT(Ink(p, 33, 45, 200, 60), 100);
    EXPECT_NE(page.svg.find("<tspan text-decoration=\"underline\">U</tspan>se Microstation Fonts"),
              std::string::npos);

    // Changed through the page, the picture shows the new state and text.
    const DrawnPage changed =
        Draw(s, "changed", {"--set", "UseMicrostationFonts=0", "--set", "FontFileName="});
    ASSERT_TRUE(changed.rendered) << changed.ran.err;
    EXPECT_EQ(Ink(changed.picture, 17, 33, 27, 42), 0);
    EXPECT_EQ(Ink(changed.picture, 35, 67, 90, 83), 0);
    EXPECT_TRUE(HasLine(changed.ran.out, "UseMicrostationFonts=0")) << changed.ran.out;
}

TEST(DgnhostPage, AnyTranslatedTextMakesAPictureThatRendersAndStaysInItsControl) {
    Scratch s("page-hostile");
    // Markup, control characters, a lone ampersand at the end, and a text far too long for
    // its control (in a line short enough to be read).
    WriteText(s.Path("odd.txt"), "0-0 \"<b>&amp; \x01\x1F</b>&\"\n"
                                 "0-2 \"" +
                                     std::string(240, 'W') +
                                     "\"\n"
                                     "0-8 \"&&Both &&& kept\"\n");
    const DrawnPage page = Draw(s, "odd", {"--texts", s.Path("odd.txt")});
    ASSERT_EQ(page.ran.exitCode, 0) << page.ran.err;
    ASSERT_TRUE(page.rendered);
    // Label 210 ends at x 360; nothing of its text is drawn beyond, above button 207.
    EXPECT_GT(Ink(page.picture, 33, 45, 360, 60), 200);
    EXPECT_EQ(Ink(page.picture, 361, 45, 392, 60), 0);
    EXPECT_NE(page.svg.find("&lt;b&gt;"), std::string::npos);
    EXPECT_NE(page.svg.find("&amp;Both &amp;<tspan text-decoration=\"underline\"> </tspan>kept"),
              std::string::npos)
        << page.svg;
}

} // namespace

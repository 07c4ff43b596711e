// Path joining, and the reference and font search: the stored path, the design folder,
// each "ReferenceFolders" folder, then the XrefPath event with its skip and other-path
// answers; paths too long for their buffers are refused, never cut.
#include <cstdio>
#include <cstring>
#include <string>

#include "owner_fixture.h"
#include "path_functions.h"
#include "temp_dir.h"

namespace {

TEST(PathFunctions, JoinAndFileNamePart) {
    const struct {
        const char* folder;
        const char* name;
        // Counts the terminating zero: ab\cd has 5 characters and needs 6 bytes. The separator is
        // added even before an empty name, so abcdef needs 8 bytes and is refused at 7.
        std::size_t size;
        bool fits;
        const char* out;
    } joins[] = {
        {"C:\\dir", "a.dgn", 260, true, "C:\\dir\\a.dgn"},
        {"C:\\dir\\", "a.dgn", 260, true, "C:\\dir\\a.dgn"},
        {"", "a.dgn", 260, true, "a.dgn"},
        {"ab", "cd", 6, true, "ab\\cd"}, // exactly full
        {"ab", "cd", 5, false, ""},      // one short
        {"ab\\", "cd", 6, true, "ab\\cd"},
        {"abcdef", "", 7, false, ""},
    };
    for (const auto& j : joins) {
        SCOPED_TRACE(std::string(j.folder) + " + " + j.name);
        // Starting with text in the buffer shows that a refused join empties it.
        char out[260] = "junk";
        EXPECT_EQ(MakeFilePath(out, j.size, j.folder, j.name), j.fits);
        EXPECT_STREQ(out, j.out);
    }
    // The name starts after the last backslash or colon. A forward slash does not separate, so
    // dir/a.dgn comes back whole, and a null path gives an empty name.
    const struct {
        const char* path;
        const char* name;
    } names[] = {{"C:\\dir\\a.dgn", "a.dgn"}, {"C:a.dgn", "a.dgn"}, {"a.dgn", "a.dgn"},
                 {"dir/a.dgn", "dir/a.dgn"},  {"C:\\dir\\", ""},    {nullptr, ""}};
    for (const auto& n : names)
        EXPECT_STREQ(GetFileNamePart(n.path), n.name);

    // The folder is what stands before the last backslash. Without a backslash, or with only a
    // leading one, the path comes back unchanged, so a caller cannot take the result to be a
    // folder in every case.
    const struct {
        const char* path;
        const char* folder;
    } folders[] = {{"C:\\dir\\a.dgn", "C:\\dir"},
                   {"a.dgn", "a.dgn"},
                   {"\\a.dgn", "\\a.dgn"},
                   {"C:/dir/a.dgn", "C:/dir/a.dgn"},
                   {"", ""}};
    for (const auto& f : folders)
        EXPECT_EQ(FolderOfPath(f.path), f.folder);

    // Four bytes hold three characters and the zero: abcd is refused and the buffer emptied, while
    // abc just fits.
    char out[4] = "xyz";
    EXPECT_FALSE(CopyPath(out, sizeof out, "abcd"));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(CopyPath(out, sizeof out, "abc"));
    EXPECT_STREQ(out, "abc");
}

// A folder tree of this test: design/ (the design's folder), refs1/, refs2/ and old/.
class PathTest : public OwnedCallbackTest {
protected:
    void SetUp() override {
        OwnedCallbackTest::SetUp();
        root = dgntest::ProcessTempDir() + "paths/";
        for (const char* sub : {"", "design", "refs1", "refs2", "old"})
            MakeFolder(root + sub);
        Remake(PathSettings());
    }
    // The fixture's settings with the design folder of this tree.
    LoadSettings PathSettings() const {
        LoadSettings settings = OwnedSettings();
        EXPECT_TRUE(
            CopyPath(settings.designFolder, sizeof settings.designFolder, Design().c_str()));
        return settings;
    }
    void TearDown() override {
        for (const std::string& f : files)
            std::remove(f.c_str());
        for (const char* sub : {"design", "refs1", "refs2", "old", ""})
            std::remove((root + sub).c_str());
        OwnedCallbackTest::TearDown();
    }
    static void MakeFolder(const std::string& path) { ::mkdir(path.c_str(), 0700); }
    void MakeFile(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        files.push_back(path);
    }
    std::string Design() const { return root + "design"; }

    // The answer and the out path of the reference search.
    std::string Resolve(const char* path, int* answer) {
        char out[DGN_MAX_PATH];
        // Filling the buffer with a non-zero byte makes a missing terminator show: memchr must
        // find a zero that the search itself wrote.
        std::memset(out, 'x', sizeof out);
        *answer = cb->ResolveReferencePath(path, out);
        EXPECT_NE(std::memchr(out, '\0', sizeof out), nullptr);
        return out;
    }

    std::string root;
    std::vector<std::string> files;
};

TEST_F(PathTest, AReferenceIsLookedForAtItsPathThenInTheDesignAndReferenceFolders) {
    MakeFile(root + "old/stored.dgn");
    MakeFile(root + "design/indesign.dgn");
    MakeFile(root + "refs1/both.dgn");
    MakeFile(root + "refs2/both.dgn");
    MakeFile(root + "refs2/inrefs.dgn");
    LoadSettings settings = PathSettings();
    settings.referenceFolders = (root + "refs0;" + root + "refs1;;" + root + "refs2\\").c_str();
    Remake(std::move(settings));
    const std::string longFolder = "C:\\" + std::string(270, 'q') + "\\";
    const struct {
        const char* title;
        std::string path;
        int answer;
        std::string out;
    } cases[] = {
        {"stored path", root + "old/stored.dgn", DGN_PATH_USE_OUTPUT, root + "old/stored.dgn"},
        {"design folder", "C:\\gone\\indesign.dgn", DGN_PATH_USE_OUTPUT,
         Design() + "\\indesign.dgn"},
        {"letter case", "C:\\gone\\INDESIGN.DGN", DGN_PATH_USE_OUTPUT, Design() + "\\INDESIGN.DGN"},
        {"first reference folder that holds it", "C:\\gone\\both.dgn", DGN_PATH_USE_OUTPUT,
         root + "refs1\\both.dgn"},
        {"folder with a trailing backslash", "inrefs.dgn", DGN_PATH_USE_OUTPUT,
         root + "refs2\\inrefs.dgn"},
        {"nowhere: the design-folder candidate is offered", "C:\\gone\\missing.dgn", DGN_PATH_SKIP,
         Design() + "\\missing.dgn"},
        {"stored path too long for the buffer", longFolder + "indesign.dgn", DGN_PATH_USE_OUTPUT,
         Design() + "\\indesign.dgn"},
        {"a name without a file", "C:\\gone\\", DGN_PATH_SKIP, ""},
        {"an empty path", "", DGN_PATH_SKIP, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        int answer = -1;
        const std::string out = Resolve(c.path.c_str(), &answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(PathTest, EveryReferenceIsOfferedToTheSinksWithAction3) {
    MakeFile(root + "old/stored.dgn");
    MakeFile(root + "design/indesign.dgn");
    Connect();
    int answer = -1;
    Resolve((root + "old/stored.dgn").c_str(), &answer);
    Resolve("C:\\gone\\indesign.dgn", &answer);
    Resolve("C:\\gone\\missing.dgn", &answer);
    // One event for each search, in order, whether the file was found or not. The sink gets the
    // path the search settled on, not the one stored in the design, unless the file exists there.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "sink XrefPath \"" + root + "old/stored.dgn\" 3",
                          "sink XrefPath \"" + Design() + "\\indesign.dgn\" 3",
                          "sink XrefPath \"" + Design() + "\\missing.dgn\" 3",
                      }));
}

TEST_F(PathTest, SinksSkipOrRedirectAReference) {
    MakeFile(root + "design/indesign.dgn");
    MakeFile(root + "refs1/other.dgn");
    const std::string tooLong = "C:\\" + std::string(300, 'z') + ".dgn";
    const struct {
        const char* title;
        // What the sink writes back: 2 skips the reference and 4 takes the sink's path. With 1 the
        // path written is ignored and the callback's candidate stands.
        LONG action;
        bool writePath;
        bool writeNull;
        std::string path;
        // A path given with action 4 is not tested for existence: the missing C:\none\x.dgn is
        // still answered with use-output. It must fit the buffer, though; one that is too long, or
        // null, turns into a skip with an empty path.
        int answer;
        std::string out;
    } cases[] = {
        {"skip an existing file", 2, false, false, "", DGN_PATH_SKIP, ""},
        {"another path, missing", 4, true, false, "C:\\none\\x.dgn", DGN_PATH_USE_OUTPUT,
         "C:\\none\\x.dgn"},
        {"another path, existing", 4, true, false, root + "refs1/other.dgn", DGN_PATH_USE_OUTPUT,
         root + "refs1/other.dgn"},
        {"another path too long", 4, true, false, tooLong, DGN_PATH_SKIP, ""},
        {"no path", 4, true, true, "", DGN_PATH_SKIP, ""},
        // Other actions leave the callback's own candidate to the existence test.
        {"other action", 1, true, false, "C:\\none\\x.dgn", DGN_PATH_USE_OUTPUT,
         Design() + "\\indesign.dgn"},
    };
    // One sink serves all rows and is given new answers before each search. Each row asks for the
    // same file, which the design folder holds, so a result other than that file is the sink's
    // doing.
    ScriptedSink* sink = Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        sink->answerAction = c.action;
        sink->answerPath = c.writePath;
        sink->answerNull = c.writeNull;
        sink->answer = c.path;
        int answer = -1;
        EXPECT_EQ(Resolve("C:\\gone\\indesign.dgn", &answer), c.out);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(PathTest, TheSecondSinkSeesThePathAndActionOfTheFirst) {
    ScriptedSink* first = Connect("first");
    ScriptedSink* second = Connect("second");
    // The first sink redirects and the second skips. The second is shown the first one's path and
    // action 4 in place of the candidate and 3, and its own 2 decides, so the redirected path is
    // dropped and the out path is empty.
    first->answerAction = 4;
    first->answerPath = true;
    first->answer = "C:\\elsewhere\\a.dgn";
    second->answerAction = 2;
    int answer = -1;
    EXPECT_EQ(Resolve("C:\\gone\\a.dgn", &answer), "");
    EXPECT_EQ(answer, DGN_PATH_SKIP);
    EXPECT_EQ(events, (std::vector<std::string>{"first XrefPath \"" + Design() + "\\a.dgn\" 3",
                                                "second XrefPath \"C:\\elsewhere\\a.dgn\" 4"}));
}

TEST_F(PathTest, TheFontResourceIsTheSettingThenTheDesignFolderThenTheNameAsGiven) {
    MakeFile(root + "refs1/font.rsc");
    MakeFile(root + "old/FONT.RSC");
    const std::string setting = root + "refs1/font.rsc";
    const std::string longName = "C:\\" + std::string(300, 'f');
    const std::string designFont = Design() + "/FONT.RSC";
    const struct {
        const char* title;
        BOOL use;
        std::string fontFile;
        bool inDesign;
        std::string name;
        int answer;
        std::string out;
    } cases[] = {
        {"fonts off", 0, setting, true, "FONT.RSC", DGN_PATH_SKIP, ""},
        {"the setting", 1, setting, true, "FONT.RSC", DGN_PATH_USE_OUTPUT, setting},
        {"the design folder", 1, "C:\\none\\font.rsc", true, "FONT.RSC", DGN_PATH_USE_OUTPUT,
         Design() + "\\FONT.RSC"},
        {"a setting too long", 1, longName, true, "FONT.RSC", DGN_PATH_USE_OUTPUT,
         Design() + "\\FONT.RSC"},
        {"an empty setting", 1, "", true, "FONT.RSC", DGN_PATH_USE_OUTPUT, Design() + "\\FONT.RSC"},
        {"the name as given", 1, "", false, root + "old/FONT.RSC", DGN_PATH_USE_INPUT, ""},
        {"nowhere", 1, "", false, "FONT.RSC", DGN_PATH_SKIP, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.inDesign != PathNameExists(designFont.c_str())) {
            if (c.inDesign)
                MakeFile(designFont);
            else
                std::remove(designFont.c_str());
        }
        LoadSettings settings = PathSettings();
        settings.useMicrostationFonts = c.use;
        settings.fontFileName = c.fontFile.c_str();
        Remake(std::move(settings));
        char out[DGN_MAX_PATH];
        EXPECT_EQ(cb->ResolveFontPath(c.name.c_str(), out), c.answer);
        EXPECT_EQ(std::string(out), c.out);
    }
    EXPECT_EQ(events, std::vector<std::string>{}); // no font event is raised
}

} // namespace

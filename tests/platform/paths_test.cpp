// The file-system boundary, Win32 path helpers and the floating-point control word.
#include "../kit/temp_dir.h"
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filesystem.h"
#include "platform/fpcontrol.h"
#include "platform/win32.h"

namespace {

// Looks up files by Windows spellings in a small real folder tree, then compares path, module name
// and floating-point functions with known results. The fixture creates a folder holding
// Refs/Plan.DGN in the process's temporary directory and removes it from the inside out, because
// rmdir refuses a folder that still has content. The other tests use no fixture; the
// floating-point one changes the control word and must put it back at its end.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dgntest::ProcessTempDir() + "PathsRoot";
        ::mkdir(root_.c_str(), 0755);
        ::mkdir((root_ + "/Refs").c_str(), 0755);
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // test looks for it.
        std::ofstream(root_ + "/Refs/Plan.DGN") << "x";
    }
    void TearDown() override {
        std::remove((root_ + "/Refs/Plan.DGN").c_str());
        ::rmdir((root_ + "/Refs").c_str());
        ::rmdir(root_.c_str());
    }
    std::string root_;
};

TEST_F(Paths, WindowsSpellingsFindTheFile) {
    // The spelling on disk. NativePath must return exactly this, whatever the case, slashes or
    // drive letter of its input.
    const std::string want = root_ + "/Refs/Plan.DGN";
    std::string windows = "C:" + root_ + "\\refs\\PLAN.dgn";
    for (char& c : windows)
        if (c == '/') c = '\\';
    const std::string spellings[] = {want, root_ + "\\Refs\\Plan.DGN", root_ + "/REFS/plan.dgn",
                                     windows, "d:" + root_ + "/Refs/Plan.DGN"};
    for (const std::string& s : spellings) {
        EXPECT_EQ(vnplat::NativePath(s), want) << s;
        EXPECT_NE(GetFileAttributesA(s.c_str()), INVALID_FILE_ATTRIBUTES) << s;
    }
    // The existing folder takes its real case, while the last part has nothing to match and stays
    // as given.
    EXPECT_EQ(vnplat::NativePath(root_ + "\\refs\\missing.dgn"), root_ + "/Refs/missing.dgn");
    EXPECT_EQ(GetFileAttributesA((root_ + "/Refs/missing.dgn").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((root_ + "\\REFS").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(PathFileExistsA((root_ + "\\refs\\plan.dgn").c_str()));
    EXPECT_FALSE(PathFileExistsA(nullptr));
}

// Access rights by Windows spelling; a named pipe is tested without waiting for a writer.
TEST_F(Paths, AccessTestsRightsWithoutOpening) {
    const std::string plan = root_ + "\\refs\\PLAN.dgn";
    // Mode 0 asks for existence and mode 4 for read access.
    EXPECT_EQ(_access(plan.c_str(), 0), 0);
    EXPECT_EQ(_access(plan.c_str(), 4), 0);
    EXPECT_EQ(_access((root_ + "\\refs\\missing.dgn").c_str(), 4), -1);
    EXPECT_EQ(_access(plan.c_str(), 1), -1); // not a mode of the call
    EXPECT_EQ(_access(nullptr, 4), -1);
    const std::string pipe = root_ + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(_access(pipe.c_str(), 4), 0);
    // TearDown does not know about the pipe and could not remove the root folder with it inside.
    std::remove(pipe.c_str());
}

TEST(Win32Paths, FullPathNameIsAbsoluteAndNormalised) {
    char buf[260];
    char* part = nullptr;
    // The dot is dropped and b cancels out with the two dots. The result counts the 10 characters
    // without the null, and part points at the file name inside buf.
    EXPECT_EQ(GetFullPathNameA("C:\\a\\.\\b\\..\\c.dgn", sizeof buf, buf, &part), 10u);
    EXPECT_STREQ(buf, "C:\\a\\c.dgn");
    EXPECT_STREQ(part, "c.dgn");
    char cwd[260];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    // A relative path is put after the current directory, with its forward slash turned round.
    const DWORD n = GetFullPathNameA("x/y.dgn", sizeof buf, buf, nullptr);
    EXPECT_EQ(std::string(buf, n), std::string(cwd) + "\\x\\y.dgn");
    EXPECT_EQ(GetFullPathNameA("\\a", 2, buf, nullptr), 3u); // the size needed, with the null
}

TEST(Win32Paths, SplitPath) {
    // The extension starts at the last dot of the last part, so a dot in a folder name does not
    // count. The folder keeps its closing separator.
    const struct {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    } cases[] = {{"C:\\dir\\sub\\VnFilter_DGN.so", "C:", "\\dir\\sub\\", "VnFilter_DGN", ".so"},
                 {"/lib/a.b.c", "", "/lib/", "a.b", ".c"},
                 {"name", "", "", "name", ""},
                 {"dir.x\\file", "", "dir.x\\", "file", ""}};
    for (const auto& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(Win32Paths, ModuleFileNameTruncatesToTheBuffer) {
    char full[4096];
    const DWORD n = GetModuleFileNameA(nullptr, full, sizeof full);
    ASSERT_GT(n, 4u);
    char small[4];
    // A cut result reports the buffer size, 4, and holds three characters and a null.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(std::string(small), std::string(full, 3));
    EXPECT_EQ(GetModuleFileNameA(VnThisModule(), full, sizeof full), n); // the executable
}

TEST(FloatingPointControl, MasksAndRoundingRoundTrip) {
    // A zero mask reads the control word without changing it.
    const unsigned int saved = _controlfp(0, 0);
    EXPECT_EQ(saved & _MCW_EM, _MCW_EM); // everything masked by default
    _controlfp(_RC_CHOP, _MCW_RC);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    EXPECT_EQ(_controlfp(0, 0) & _MCW_RC, _RC_CHOP);
    // Clears one mask bit, so division by zero would trap from here until the masks are set again
    // below; no division happens in between.
    const unsigned int unmasked = _controlfp(_MCW_EM & ~_EM_ZERODIVIDE, _MCW_EM);
    EXPECT_EQ(unmasked & _EM_ZERODIVIDE, 0u);
    _controlfp(_MCW_EM | _RC_NEAR, _MCW_EM | _MCW_RC);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // Puts back the masks, rounding and precision found at the start, and the returned word must
    // equal the saved one.
    EXPECT_EQ(_controlfp(saved, _MCW_EM | _MCW_RC | _MCW_PC), saved);
}

} // namespace

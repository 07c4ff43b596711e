// dgnhost on a master with reference designs in folders on disk: the references found
// through --ref-dir are drawn in their placement and clip (the picture rendered by
// rsvg-convert and looked at pixel by pixel), and info lists each attachment, found or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "picture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;

dgntest::Element Square(std::int32_t x, std::int32_t y, std::uint16_t color) {
    return dgntest::Shape2D({{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x, y + 1000}, {x, y}})
        .Level(1)
        .Linkage(dgntest::FillColorLinkage(color));
}

// plan/plan.dgn (a green square at the origin) attaches site.dgn, stored in a folder that
// is gone and kept in refs/, 3000 to the right and clipped to its lower half; and gone.dgn,
// which is nowhere. site.dgn holds a red square at its origin.
struct Sheets {
    std::string dir = dgntest::ProcessTempDir() + "sheets/";
    std::string master = dir + "plan/plan.dgn";
    std::string refs = dir + "refs";

    Sheets() {
        fs::create_directories(dir + "plan");
        fs::create_directories(refs);
        dgntest::Design site;
        site.Add(dgntest::DesignHeader());
        site.Add(Square(0, 0, 3));
        WriteFile(refs + "/site.dgn", site.ToBytes());

        dgntest::ReferenceSpec attach;
        attach.file = "C:\\old\\site.dgn";
        attach.name = "SITE";
        attach.offset = {3000, 0, 0};
        attach.clip = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}};
        dgntest::ReferenceSpec gone;
        gone.file = "C:\\old\\gone.dgn";
        dgntest::Design plan;
        plan.Add(dgntest::DesignHeader());
        plan.Add(Square(0, 0, 2));
        plan.Add(dgntest::ReferenceAttachment(attach));
        plan.Add(dgntest::ReferenceAttachment(gone));
        WriteFile(master, plan.ToBytes());
    }
    ~Sheets() { fs::remove_all(dir); }
};

TEST(DgnhostReferences, ReferencesFoundInTheFoldersGivenAreDrawnInTheirPlaceAndClip) {
    const Sheets sheets;
    const std::string svg = sheets.dir + "plan.svg";
    const std::string png = sheets.dir + "plan.png";
    const Ran r = RunDgnhost(
        {"svg", "-q", "--width", "800", "--ref-dir", sheets.refs, sheets.master, "-o", svg});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    PageToPixels map;
    ASSERT_TRUE(ReadMapping(ReadFile(svg), &map));
    Picture picture;
    ASSERT_TRUE(Render(svg, png, &picture));
    auto at = [&](double x, double y) { return picture.At(map.X(x), map.Y(y)); };
    EXPECT_TRUE(Near(at(500, 500), 0, 255, 0)) << Text(at(500, 500));       // the master's
    EXPECT_TRUE(Near(at(3500, 250), 255, 0, 0)) << Text(at(3500, 250));     // the reference's
    EXPECT_TRUE(Near(at(3500, 750), 255, 255, 255)) << Text(at(3500, 750)); // clipped away
    EXPECT_TRUE(Near(at(2000, 500), 255, 255, 255)) << Text(at(2000, 500)); // between them

    // Without the folder the reference is not found, and the master draws alone.
    const Ran alone = RunDgnhost({"svg", "-q", "--width", "800", sheets.master, "-o", svg});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const std::string drawn = ReadFile(svg);
    EXPECT_NE(drawn.find("#00ff00"), std::string::npos);
    EXPECT_EQ(drawn.find("#ff0000"), std::string::npos);
}

TEST(DgnhostReferences, InfoListsEachAttachmentFoundOrNot) {
    const Sheets sheets;
    const Ran r = RunDgnhost({"info", "-q", "--ref-dir", sheets.refs, sheets.master});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : {
             std::string("blocks: 2"),
             std::string("references: 2"),
             "reference " + sheets.refs + "/site.dgn: found",
             "reference " + sheets.dir + "plan/gone.dgn: not found",
         })
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;

    const Ran alone = RunDgnhost({"info", "-q", sheets.master});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_TRUE(HasLine(alone.out, "blocks: 1")) << alone.out;
    EXPECT_TRUE(HasLine(alone.out, "reference " + sheets.dir + "plan/site.dgn: not found"))
        << alone.out;
}

TEST(DgnhostReferences, AReferenceThatIsAPipeIsLeftOutWithoutWaiting) {
    const Sheets sheets;
    ASSERT_EQ(::mkfifo((sheets.refs + "/pipe.dgn").c_str(), 0600), 0);
    dgntest::ReferenceSpec pipe;
    pipe.file = "C:\\old\\pipe.dgn";
    dgntest::Design plan;
    plan.Add(dgntest::DesignHeader());
    plan.Add(dgntest::ReferenceAttachment(pipe));
    plan.Add(Square(0, 0, 2));
    const std::string master = sheets.dir + "plan/piped.dgn";
    WriteFile(master, plan.ToBytes());
    const Ran r = RunDgnhost({"info", "-q", "--ref-dir", sheets.refs, master});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(HasLine(r.out, "blocks: 1")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "primitives polygon: 1")) << r.out;
}

TEST(DgnhostReferences, AReferenceFoundThatIsNoDesignIsListedSoAndLeftOut) {
    // refs/ holds a folder and a PNG under the names attached beside site.dgn.
    const Sheets sheets;
    fs::create_directory(sheets.refs + "/folder.dgn");
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(1024, 0);
    WriteFile(sheets.refs + "/picture.dgn", png);
    dgntest::Design plan;
    plan.Add(dgntest::DesignHeader());
    for (const char* name : {"C:\\old\\folder.dgn", "C:\\old\\picture.dgn", "C:\\old\\site.dgn"}) {
        dgntest::ReferenceSpec attach;
        attach.file = name;
        plan.Add(dgntest::ReferenceAttachment(attach));
    }
    plan.Add(Square(0, 0, 2));
    const std::string master = sheets.dir + "plan/mixed.dgn";
    WriteFile(master, plan.ToBytes());
    const Ran r = RunDgnhost({"info", "-q", "--ref-dir", sheets.refs, master});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : {
             "reference " + sheets.refs + "/folder.dgn: found, not a design (not drawn)",
             "reference " + sheets.refs + "/picture.dgn: found, not a design (not drawn)",
             "reference " + sheets.refs + "/site.dgn: found",
             std::string("blocks: 2"),
         })
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
}

} // namespace

// dgnhost svg as a person meets it on larger and other designs: weights as fixed widths on
// the picture, texts whose strings have no strokes drawn as text in their place, the PNG
// output, the picture on standard output, the primitives of one pen joined into one path,
// and the two-million-element showcase that a renderer can open. Pictures are rendered by
// rsvg-convert (or are dgnhost's own PNG) and looked at pixel by pixel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dgn_builder.h"
#include "dgnhost_run.h"
#include "picture.h"
#include "showcase_layout.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnhosttest;
using dgntest::Point2;

// A frame from (0, 0) to (40000, 20000) that fixes the picture's extent, in colour 1.
dgntest::Element Frame() {
    return dgntest::LineString2D({{0, 0}, {40000, 0}, {40000, 20000}, {0, 20000}, {0, 0}})
        .Symbology(1);
}

struct Drawn {
    Ran ran;
    std::string svg;
    Picture picture;
    PageToPixels map;
    bool rendered = false;
    Rgba At(double x, double y) const { return picture.At(map.X(x), map.Y(y)); }
};

// Writes the design and draws it with the given options, rendered by rsvg-convert.
Drawn Draw(const Scratch& s, const dgntest::Design& design, std::vector<std::string> options) {
    const std::string file = s.Path("design.dgn"), svg = s.Path("out.svg"),
                      png = s.Path("out.png");
    WriteFile(file, design.ToBytes());
    std::vector<std::string> args = {"svg", "-q", file, "-o", svg};
    args.insert(args.end(), options.begin(), options.end());
    Drawn d;
    d.ran = RunDgnhost(args);
    d.svg = ReadFile(svg);
    d.rendered = d.ran.exitCode == 0 && Render(svg, png, &d.picture) && ReadMapping(d.svg, &d.map);
    return d;
}

// The ink across a line at page x, over the pixel rows from page y - reach to y + reach:
// the sum of each pixel's darkness (0 white, 1 black), which antialiasing keeps equal to
// the line's width in pixels.
double InkAcross(const Drawn& d, double x, double y, double reach) {
    const long column = d.map.X(x);
    long top = d.map.Y(y + reach), bottom = d.map.Y(y - reach);
    if (top > bottom) std::swap(top, bottom);
    double ink = 0;
    for (long row = top; row <= bottom; ++row)
        ink += (255 - d.picture.At(column, row).g) / 255.0;
    return ink;
}

bool Dark(const Rgba& p) {
    return p.a == 255 && p.r < 128 && p.g < 128 && p.b < 128;
}

// Whether any pixel of the page rectangle is dark.
bool AnyDark(const Drawn& d, double x1, double y1, double x2, double y2) {
    long left = d.map.X(x1), right = d.map.X(x2), top = d.map.Y(y2), bottom = d.map.Y(y1);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (long y = top; y <= bottom; ++y)
        for (long x = left; x <= right; ++x)
            if (Dark(d.picture.At(x, y))) return true;
    return false;
}

TEST(DgnhostPicture, AWeightIsTheSameNumberOfPixelsAtEveryWidth) {
    Scratch s("weights");
    dgntest::Design design;
    design.Add(dgntest::DesignHeader());
    design.Add(Frame());
    // Black lines (colour 0, white in the table, is drawn black) of weights 0 and 5.
    design.Add(dgntest::Line2D({2000, 5000}, {38000, 5000}).Level(1).Symbology(0, 0));
    design.Add(dgntest::Line2D({2000, 15000}, {38000, 15000}).Level(1).Symbology(0, 5));
    for (const char* width : {"800", "3200"}) {
        const Drawn d = Draw(s, design, {"--width", width});
        ASSERT_TRUE(d.rendered) << d.ran.err;
        // Weight 0 is one pixel, each step one pixel more.
        EXPECT_NEAR(InkAcross(d, 20000, 5000, 2000), 1.0, 0.2) << width;
        EXPECT_NEAR(InkAcross(d, 20000, 15000, 2000), 6.0, 0.3) << width;
    }
}

TEST(DgnhostPicture, TwoByteLabelsThatDrawNoStrokesAreShownAsTextInTheirBoxes) {
    // "嘉義" in Big5 (0xB9C5 0xB871), 6,000 units a character and high, at (10000, 4000)
    // unturned and at (30000, 2000) turned a quarter left (its box from x 24000 to 30000,
    // y 2000 to 14000); the built-in font has no strokes for it. "AB" is stroked as usual.
    Scratch s("two-byte");
    const std::string label = dgntest::WideText({0xB9C5, 0xB871});
    constexpr std::int32_t kMult = 1000000; // 6,000 design units
    const struct {
        const char* what;
        Point2 origin;
        double rotation;
        double box[4]; // x1, y1, x2, y2
    } cases[] = {
        {"unturned", {10000, 4000}, 0.0, {10000, 4000, 22000, 10000}},
        {"turned a quarter", {30000, 2000}, 90.0, {24000, 2000, 30000, 14000}},
    };
    for (const auto& c : cases) {
        dgntest::Design design;
        design.Add(dgntest::DesignHeader());
        design.Add(Frame());
        design.Add(dgntest::Text2D(c.origin, label, c.rotation, kMult, kMult).Symbology(0));
        design.Add(dgntest::Text2D({2000, 16000}, "AB", 0.0, 300000, 300000).Symbology(0));
        const Drawn d = Draw(s, design, {"--width", "800"});
        ASSERT_TRUE(d.rendered) << c.what << ": " << d.ran.err;
        EXPECT_NE(d.svg.find("\">嘉義</text>"), std::string::npos) << c.what;
        EXPECT_EQ(d.svg.find(">AB</text>"), std::string::npos) << c.what;
        const double* b = c.box;
        // The characters fill their box; the page around it stays white.
        const double w = b[2] - b[0], h = b[3] - b[1];
        EXPECT_TRUE(AnyDark(d, b[0], b[1], b[0] + w / 2, b[3])) << c.what << ": first half";
        EXPECT_TRUE(AnyDark(d, b[0] + w / 2, b[1], b[2], b[3])) << c.what << ": second half";
        EXPECT_TRUE(AnyDark(d, b[0], b[1], b[2], b[1] + h / 2)) << c.what << ": lower half";
        EXPECT_TRUE(AnyDark(d, b[0], b[1] + h / 2, b[2], b[3])) << c.what << ": upper half";
        EXPECT_FALSE(AnyDark(d, b[2] + 1000, b[1], b[2] + 3000, b[3])) << c.what << ": right";
        EXPECT_FALSE(AnyDark(d, b[0] - 3000, b[1], b[0] - 1000, b[3])) << c.what << ": left";
        EXPECT_FALSE(AnyDark(d, b[0], b[3] + 800, b[2], b[3] + 1500)) << c.what << ": above";

        const Ran info = RunDgnhost({"info", "-q", s.Path("design.dgn")});
        EXPECT_TRUE(HasLine(info.out, "texts drawn as text (no strokes in the font): 1"))
            << info.out;
    }
}

TEST(DgnhostPicture, APngNameGivesThePictureAsPngWithTheSvgsPixels) {
    Scratch s("png");
    const std::string svg = s.Path("showcase.svg"), png = s.Path("showcase.png"),
                      rendered = s.Path("rendered.png");
    const Ran asPng = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", png});
    ASSERT_EQ(asPng.exitCode, 0) << asPng.err;
    const Ran asSvg = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", svg});
    ASSERT_EQ(asSvg.exitCode, 0) << asSvg.err;
    EXPECT_EQ(s.Others({"showcase.svg", "showcase.png"}), std::vector<std::string>());
    Picture own, byRenderer;
    PageToPixels map;
    ASSERT_TRUE(ReadPng(png, &own));
    ASSERT_TRUE(Render(svg, rendered, &byRenderer));
    ASSERT_TRUE(ReadMapping(ReadFile(svg), &map));
    EXPECT_EQ(own.width, 1600);
    EXPECT_EQ(own.height, byRenderer.height);
    const struct {
        const char* what;
        showcase::Spot at;
        int r, g, b;
    } spots[] = {
        {"red square", showcase::kRedSquareCentre, 255, 0, 0},
        {"cyan complex shape", showcase::kComplexInside, 0, 255, 255},
        {"orange cell", showcase::kHoleCellSolid, 255, 127, 0},
        {"the hole", showcase::kHoleCentre, 255, 255, 255},
    };
    for (const auto& spot : spots) {
        const Rgba p = own.At(map.X(spot.at.x), map.Y(spot.at.y));
        EXPECT_TRUE(Near(p, spot.r, spot.g, spot.b)) << spot.what << " " << Text(p);
        const Rgba q = byRenderer.At(map.X(spot.at.x), map.Y(spot.at.y));
        EXPECT_TRUE(Near(q, p.r, p.g, p.b, 8)) << spot.what << " " << Text(q);
    }
}

TEST(DgnhostPicture, APngTooLargeToMakeIsRefusedInOneLineAndLeavesNothing) {
    Scratch s("huge-png");
    const std::string png = s.Path("huge.png");
    const Ran r = RunDgnhost({"svg", "-q", "--width", "20000", DGN_SHOWCASE, "-o", png});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "dgnhost: " + png +
                         ": the picture, 20000 x 14300 pixels, is too large for a PNG; a smaller "
                         "--width draws it\n");
    EXPECT_EQ(s.Others({}), std::vector<std::string>());
}

TEST(DgnhostPicture, ADashWritesThePictureToStandardOutput) {
    Scratch s("stdout");
    const std::string file = s.Path("showcase.svg");
    const Ran r = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(FileExists("-"));
    EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
    ASSERT_GE(r.out.size(), 7u);
    EXPECT_EQ(r.out.substr(r.out.size() - 7), "</svg>\n");
    const Ran toFile = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", file});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(r.out, ReadFile(file));
}

// An output path that is a pipe (or a device such as /dev/null) is written into, not
// replaced by a file renamed over it.
TEST(DgnhostPicture, APipeAsTheOutputIsWrittenIntoAndStaysAPipe) {
    Scratch s("pipe-output");
    const std::string pipe = s.Path("picture.svg");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The read end is held open from the start, so dgnhost's open never waits; a thread
    // drains it until dgnhost has ended.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::atomic<bool> ended{false};
    std::string got;
    std::thread reader([&] {
        char chunk[65536];
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            ::poll(&p, 1, 50);
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                got.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (ended) break;
        }
    });
    const Ran r = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", pipe});
    ended = true;
    reader.join();
    ::close(fd);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(s.Others({"picture.svg"}), std::vector<std::string>());
    const Ran toStdout = RunDgnhost({"svg", "-q", DGN_SHOWCASE, "-o", "-"});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(got, toStdout.out);
}

TEST(DgnhostPicture, ARunOfOnePenIsOnePath) {
    // 1,000 short lines in red, then 1,000 in blue, each its own element (a path holds up
    // to 64 KB of path data, these 20 KB or so).
    Scratch s("runs");
    dgntest::Design design;
    design.Add(dgntest::DesignHeader());
    for (int color : {3, 1})
        for (int i = 0; i < 1000; ++i)
            design.Add(dgntest::Line2D({i * 30, color * 1000}, {i * 30, color * 1000 + 500})
                           .Level(1)
                           .Symbology(color));
    const Drawn d = Draw(s, design, {"--width", "800"});
    ASSERT_TRUE(d.rendered) << d.ran.err;
    std::size_t paths = 0;
    for (std::size_t at = d.svg.find("<path"); at != std::string::npos;
         at = d.svg.find("<path", at + 1))
        ++paths;
    EXPECT_EQ(paths, 2u);
    EXPECT_TRUE(Near(d.At(15000, 3250), 255, 0, 0, 60)) << Text(d.At(15000, 3250));
    EXPECT_TRUE(Near(d.At(15000, 1250), 0, 0, 255, 60)) << Text(d.At(15000, 1250));
}

// dgnhost with its standard error on a terminal of its own: what it wrote there, and its
// exit status (-1 when it could not be run).
struct OnTerminal {
    std::string err;
    int status = -1;
};

OnTerminal RunOnTerminal(const std::vector<std::string>& args) {
    OnTerminal result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
    const std::string slave = ::ptsname(master);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int tty = ::open(slave.c_str(), O_RDWR);
        const int null = ::open("/dev/null", O_RDWR);
        if (tty < 0 || null < 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(tty, 2);
        std::vector<char*> argv;
        std::string program = DGNHOST_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Read until the terminal's last writer is gone (EIO), then reap the child.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            result.err.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    ::close(master);
    return result;
}

TEST(DgnhostPicture, TheProgressBarGoesOnThroughTheWritingOfThePicture) {
    Scratch s("progress");
    const std::string svg = s.Path("showcase.svg");
    const OnTerminal r = RunOnTerminal({"svg", DGN_SHOWCASE, "-o", svg});
    ASSERT_EQ(r.status, 0) << r.err;
    // After the load, the picture's bar, up to its end, cleared again.
    const std::size_t picture = r.err.find("showcase.dgn: picture [");
    ASSERT_NE(picture, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] 100%", picture), std::string::npos) << r.err;
    EXPECT_NE(r.err.rfind("\r\033[K"), std::string::npos);
    EXPECT_TRUE(FileExists(svg));
}

TEST(DgnhostPicture, TheTwoMillionElementShowcaseRenders) {
    Scratch s("two-million");
    const std::string design = s.Path("large.dgn"), svg = s.Path("large.svg"),
                      png = s.Path("large.png");
    const Ran made =
        dgntest::RunProcess({DGN_SHOWCASE_PROGRAM, "--elements", "2000000", design});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const Ran r = RunDgnhost({"svg", "-q", design, "-o", svg});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Every element changes pen and level: drawn by level and pen, and said so.
    EXPECT_NE(r.err.find("drawn by level and pen, not in drawing order"), std::string::npos)
        << r.err;
    fs::remove(design);
    Picture picture;
    ASSERT_TRUE(Render(svg, png, &picture));
    PageToPixels map;
    ASSERT_TRUE(ReadMapping(ReadFile(svg), &map));
    EXPECT_EQ(picture.width, 1600);
    // The filled squares of the grid (every fifth element, 700 units of a 1,000-unit cell)
    // show their colours: the middle of the sheet is not white.
    const Rgba middle = picture.At(picture.width / 2, picture.height / 2);
    EXPECT_FALSE(Near(middle, 255, 255, 255, 8)) << Text(middle);
}

} // namespace

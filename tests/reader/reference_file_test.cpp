// Reference attachments: pairs and trios of builder designs, the master read through a file
// handle and its references served by path, as the import filter's callback opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "pass_run.h"
#include "platform/win32.h"
#include "recording_callback.h"

namespace {

using dgntest::Calls;
using dgntest::Design;
using dgntest::Element;
using dgntest::Point2;
using dgntest::RecordingCallback;
using dgntest::ReferenceSpec;

const char* const kRef = "C:\\refs\\ref.dgn";
const char* const kOther = "C:\\refs\\other.dgn";

ReferenceSpec Attach(const std::string& file) {
    ReferenceSpec spec;
    spec.file = file;
    spec.name = "REF";
    return spec;
}

// The master read through its own handle, with the callback a test has set up (path
// files, failures, answers).
struct RefRead {
    RecordingCallback cb;
    CDgnParser parser;
    HRESULT read = E_FAIL;

    void Serve(const std::string& path, const Design& design) {
        cb.AddPathFile(path, design.ToBytes());
    }
    HRESULT Read(const Design& master, std::uint32_t options = 0) {
        cb.fontPathResult = DGN_PATH_SKIP; // no font resource: the opens are the references'
        parser.SetCallback(&cb);
        const DgnHandle file = cb.AddFile(master.ToBytes());
        EXPECT_EQ(parser.CheckDesignFile(file), 0);
        cb.FileOf(file).pos = 0;
        parser.SetUseColorTable(!(options & DGN_OPTION_NO_COLOR_TABLE));
        parser.SetDoubleOutput(options & DGN_OPTION_DOUBLE_OUTPUT);
        parser.SetNativeArcs(options & DGN_OPTION_NATIVE_ARCS);
        read = parser.ParseDesignFile(file, nullptr);
        return read;
    }
    // The calls of the given slots, in order.
    Calls Only(const std::vector<std::string>& slots) const {
        Calls out;
        for (const std::string& call : cb.Calls())
            for (const std::string& slot : slots)
                if (call == slot || call.rfind(slot + " ", 0) == 0) out.push_back(call);
        return out;
    }
    Calls Lines() const { return Only({"DrawLine", "DrawPolyline", "DrawPolygon"}); }
    // The pen each line was drawn with: "block style colour weight" from the last pen
    // calls before it.
    Calls PenOfLines() const {
        std::string style, color, weight;
        Calls out;
        const auto value = [](const std::string& call) { return call.substr(call.rfind(' ') + 1); };
        for (const std::string& call : cb.Calls()) {
            if (call.rfind("SetLineStyle ", 0) == 0) style = value(call);
            if (call.rfind("SetLineColor ", 0) == 0) color = value(call);
            if (call.rfind("SetLineWeight ", 0) == 0) weight = value(call);
            if (call.rfind("DrawLine ", 0) == 0)
                out.push_back(call.substr(9, 3) + " " + style + " " + color + " " + weight);
        }
        return out;
    }
};

TEST(ReferenceFile, MapsReferencePointsThroughTheAttachmentAndTheMaster) {
    // A 2-D attachment turned a quarter, scale 2, origin (10, 0), offset (1000, 0): the
    // reference point (11, 0) lands on (1000, 2) of the master.
    ReferenceSpec spec = Attach(kRef);
    spec.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    spec.scale = 2;
    spec.origin = {10, 0, 0};
    spec.offset = {1000, 0, 0};
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({11, 0}, {12, 0}).Level(1)}));
    EXPECT_EQ(r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(spec)})), S_OK);
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 1000 2 1000 4"}));
    EXPECT_TRUE(r.cb.BracketErrors().empty());

    // A 3-D master reads nine values; its reference, 3-D as well, is drawn with doubles.
    ReferenceSpec deep = Attach(kRef);
    deep.master3D = true;
    deep.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    deep.offset = {0, 0, 50};
    RefRead d;
    d.Serve(kRef, dgntest::Design3D({dgntest::Line3D({10, 0, 1}, {10, 5, 1}).Level(1)}));
    EXPECT_EQ(
        d.Read(dgntest::Design3D({dgntest::ReferenceAttachment(deep)}), DGN_OPTION_DOUBLE_OUTPUT),
        S_OK);
    EXPECT_EQ(d.Only({"DrawLine3D"}), (Calls{"DrawLine3D 102 0 10 51 -5 10 51"}));
}

TEST(ReferenceFile, MakesTheCallsOfAPassInOrder) {
    ReferenceSpec spec = Attach(kRef);
    spec.stateFlag = 7;
    spec.offset = {300, 400, 0};
    RefRead r;
    r.cb.recordFileOps = true;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({0, 0}, {10, 0}).Level(2)}));
    r.Read(dgntest::Design2D(
        {dgntest::ReferenceAttachment(spec), dgntest::Line2D({5, 5}, {6, 6}).Level(1)}));
    // The reference file is handle 2 (the master is 1).
    const Calls expected = {
        "BeginBlock 101 1 \"Master\" null",
        "ResolveReferencePath \"C:\\refs\\ref.dgn\"",
        "OpenFile \"C:\\refs\\ref.dgn\" 1",
        "GetFileSize 2",
        "ReadFile 2 28",
        "BeginReference \"C:\\refs\\ref.dgn\" 1 300 400 0 0",
        "BeginBlock 102 1 \"REF\" \"C:\\refs\\ref.dgn\"",
        "SeekFile 2 0 0",
        "DrawLine 102 300 400 310 400",
        "CloseFile 2",
        "EndReference \"C:\\refs\\ref.dgn\"",
        "EndBlock 102",
        "DrawLine 101 5 5 6 6",
        "EndBlock 101",
    };
    EXPECT_EQ(r.Only({"ResolveReferencePath", "OpenFile", "GetFileSize 2", "ReadFile 2 28",
                      "BeginReference", "BeginBlock", "SeekFile", "DrawLine", "CloseFile",
                      "EndReference", "EndBlock"}),
              expected);
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

TEST(ReferenceFile, ABareNameArrivesAbsoluteAndAPathAsItStands) {
    char full[DGN_MAX_PATH];
    ASSERT_GT(GetFullPathNameA("plain.dgn", DGN_MAX_PATH, full, nullptr), 0u);
    struct Case {
        std::string file;
        std::string offered;
    } const cases[] = {
        {"plain.dgn", full},
        {"sub\\plain.dgn", "sub\\plain.dgn"},
        {"C:\\x\\plain.dgn", "C:\\x\\plain.dgn"},
    };
    for (const auto& c : cases) {
        RefRead r;
        r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(c.file))}));
        EXPECT_EQ(r.Only({"ResolveReferencePath"}),
                  (Calls{"ResolveReferencePath \"" + c.offered + "\""}))
            << c.file;
    }
}

TEST(ReferenceFile, FileNamesThatDoNotFitAreSkippedNotCut) {
    struct Case {
        const char* name;
        std::string file;
        std::optional<int16_t> length;
        const char* offered; // null: nothing is resolved
    } const cases[] = {
        {"259 characters", "C:\\" + std::string(256, 'a'), std::nullopt, "fits"},
        {"260 characters", "C:\\" + std::string(257, 'a'), std::nullopt, nullptr},
        {"length beyond the element", "C:\\a.dgn", 30000, "fits"}, // up to the NUL
        {"length cuts the name", "C:\\abc.dgn", 5, "C:\\ab"},
        {"length 0", "C:\\a.dgn", 0, nullptr},
        {"negative length", "C:\\a.dgn", -4, nullptr},
    };
    for (const auto& c : cases) {
        ReferenceSpec spec = Attach(c.file);
        spec.fileLength = c.length;
        RefRead r;
        r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(spec)}));
        const Calls offered = r.Only({"ResolveReferencePath"});
        if (c.offered == nullptr) {
            EXPECT_TRUE(offered.empty()) << c.name;
        } else if (std::string(c.offered) == "fits") {
            EXPECT_EQ(offered, (Calls{"ResolveReferencePath \"" + c.file + "\""})) << c.name;
        } else {
            EXPECT_EQ(offered, (Calls{std::string("ResolveReferencePath \"") + c.offered + "\""}))
                << c.name;
        }
        EXPECT_EQ(r.read, S_OK) << c.name;
    }
}

// A reference line along y = 10 from x = -50 to 150, clipped by the attachment's list
// under an identity master and no offset.
Calls ClippedAlongTen(const std::vector<Point2>& clip, std::optional<int16_t> count = {}) {
    ReferenceSpec spec = Attach(kRef);
    spec.clip = clip;
    spec.clipCount = count;
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({-50, 10}, {150, 10}).Level(1)}));
    r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(spec)}));
    return r.Lines();
}

TEST(ReferenceFile, ClipListsEndSkipAndClose) {
    constexpr std::int32_t kEnd = INT32_MIN;
    constexpr std::int32_t kSkip = INT32_MAX;
    constexpr std::int32_t kSkipToo = INT32_MIN + 1;
    const Calls triangle = {"DrawLine 102 10 10 100 10"};
    const Calls whole = {"DrawLine 102 -50 10 150 10"};
    struct Case {
        const char* name;
        std::vector<Point2> clip;
        Calls drawn;
    } const cases[] = {
        {"ended by a marker", {{0, 0}, {100, 0}, {100, 100}, {kEnd, 0}, {-500, 500}}, triangle},
        {"y marks the end", {{0, 0}, {100, 0}, {100, 100}, {7, kEnd}, {-500, 500}}, triangle},
        {"skipped points", {{0, 0}, {kSkip, 5}, {100, 0}, {5, kSkipToo}, {100, 100}}, triangle},
        // Closed by a fourth point: the closing edge from (0, 100) cuts the line too.
        {"open triangle", {{0, 0}, {100, 0}, {0, 100}}, {"DrawLine 102 0 10 90 10"}},
        {"two usable points clip nothing", {{0, 0}, {kSkip, 0}, {100, 0}, {kEnd, 0}}, whole},
        {"no points", {}, whole},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClippedAlongTen(c.clip), c.drawn) << c.name;
}

TEST(ReferenceFile, ClipListsReadAtMost200PointsAndCloseThemInRoomOfTheirOwn) {
    // A square traced in 200 points (the top edge in many), then 50 points that would
    // pull a spike out to x = 1000 if they were read.
    std::vector<Point2> square = {{0, 0}, {100, 0}, {100, 100}};
    for (int i = 0; i < 197; ++i)
        square.push_back({99 - i / 2, 100});
    ASSERT_EQ(square.size(), 200u);
    std::vector<Point2> longer = square;
    for (int i = 0; i < 50; ++i)
        longer.push_back({1000, 50});
    // The 200 points end at (1, 100); the closing point (0, 0) makes the ring's 201st,
    // and its edge is where the line enters.
    EXPECT_EQ(ClippedAlongTen(longer, 250), (Calls{"DrawLine 102 0 10 100 10"}));
    EXPECT_EQ(ClippedAlongTen(square), (Calls{"DrawLine 102 0 10 100 10"}));
}

TEST(ReferenceFile, ASingularMasterRotationLeavesTheReferenceUnclipped) {
    // A 2-D view whose rotation has no inverse: the clip points cannot be brought back
    // into the master's units, so the reference is drawn whole (through that rotation).
    dgntest::HeaderOptions options;
    options.views[0].rotation = {1, 1, 0, 1, 1, 0, 0, 0, 1};
    Design master;
    master.Add(dgntest::DesignHeader(options));
    ReferenceSpec spec = Attach(kRef);
    spec.clip = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    master.Add(dgntest::ReferenceAttachment(spec));
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({-50, 10}, {150, 10}).Level(1)}));
    r.Read(master);
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 -40 -40 160 160"}));
}

TEST(ReferenceFile, TheTwoHundredthClipPointStillBounds) {
    // A square whose last corner, (0, 100), is the list's 200th point: the closing edge
    // runs down the left side, so the line enters at x = 0. Were the list read short, the
    // ring would close from (50, 100) and the line would enter at x = 5.
    std::vector<Point2> square = {{0, 0}, {100, 0}, {100, 100}};
    for (int i = 0; i < 196; ++i)
        square.push_back({99 - i / 4, 100});
    square.push_back({0, 100});
    ASSERT_EQ(square.size(), 200u);
    EXPECT_EQ(ClippedAlongTen(square), (Calls{"DrawLine 102 0 10 100 10"}));
}

TEST(ReferenceFile, AClipUnderATurnedMasterViewIsTurnedBack) {
    // The master's view is turned a quarter turn: view (x, y) is the master's (y, -x)
    // turned. The clip x in [-100, 0], y in [-20, 0] of the view is the master's x in
    // [-20, 0], y in [0, 100]: the reference's line x = -10 is kept from y = 0 to 100, and
    // drawn through the turned view from (0, -10) to (-100, -10).
    dgntest::HeaderOptions options;
    options.views[0].rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    Design master;
    master.Add(dgntest::DesignHeader(options));
    ReferenceSpec spec = Attach(kRef);
    spec.clip = {{-100, -20}, {0, -20}, {0, 0}, {-100, 0}};
    master.Add(dgntest::ReferenceAttachment(spec));
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({-10, -50}, {-10, 150}).Level(1)}));
    r.Read(master);
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 0 -10 -100 -10"}));
}

TEST(ReferenceFile, TheLevelMaskFiltersTheReferenceOnly) {
    ReferenceSpec spec = Attach(kRef);
    spec.levels = {0x0005, 0, 0, 0}; // levels 1 and 3
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({1, 0}, {1, 1}).Level(1),
                                     dgntest::Line2D({2, 0}, {2, 1}).Level(2),
                                     dgntest::Line2D({3, 0}, {3, 1}).Level(3),
                                     dgntest::Line2D({0, 0}, {0, 1})})); // level 0 always
    r.Read(dgntest::Design2D(
        {dgntest::ReferenceAttachment(spec), dgntest::Line2D({9, 0}, {9, 1}).Level(2)}));
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 1 0 1 1", "DrawLine 102 3 0 3 1",
                                "DrawLine 102 0 0 0 1", "DrawLine 101 9 0 9 1"}));
}

// A master whose active view turns level symbology on, with its own symbology element.
Design SymbologyMaster(const ReferenceSpec& spec, bool levelSymbologyOn) {
    dgntest::HeaderOptions options;
    if (levelSymbologyOn) options.views[0].flags |= dgntest::kViewLevelSymbology;
    Design d;
    d.Add(dgntest::DesignHeader(options));
    std::vector<uint16_t> words(63, 0);
    words[0] = 0x0300 | (2 << 3) | 1;         // level 1: colour 3, weight 2, style 1
    d.Add(dgntest::LevelSymbology(6, words)); // style, weight and colour
    d.Add(dgntest::Line2D({0, 0}, {1, 1}).Level(1).Symbology(9, 9, 4));
    d.Add(dgntest::ReferenceAttachment(spec));
    d.Add(dgntest::Line2D({2, 2}, {3, 3}).Level(1).Symbology(9, 9, 4));
    return d;
}

Design SymbologyReference() {
    std::vector<uint16_t> words(63, 0);
    words[0] = 0x0500 | (4 << 3) | 3; // the reference's own: colour 5, weight 4, style 3
    return dgntest::Design2D({dgntest::LevelSymbology(6, words),
                              dgntest::Line2D({5, 5}, {6, 6}).Level(1).Symbology(8, 7, 6)});
}

TEST(ReferenceFile, AnAttachmentsLevelSymbologyHoldsForItsPassOnly) {
    ReferenceSpec spec = Attach(kRef);
    spec.symbologyMask = 0x00FF; // style and weight, not colour
    spec.levelSymbology.assign(63, 0);
    spec.levelSymbology[0] = 0x0600 | (11 << 3) | 5; // colour 6, weight 11, style 5
    RefRead r;
    r.Serve(kRef, SymbologyReference());
    r.Read(SymbologyMaster(spec, true));
    // Style values go out through the line-style table (DGN 1 -> 2, 5 -> 2). The master's
    // line takes its level's style, colour and weight; the reference's style and weight
    // from the attachment and its colour its own (its own level symbology element is not
    // read); the master's after the pass as before it.
    EXPECT_EQ(r.PenOfLines(),
              (Calls{"101 2 0x000000FF 2", "102 2 0x00404040 11", "101 2 0x000000FF 2"}));
    EXPECT_EQ(DgnParserProbe::LevelSymbology(r.parser).words[0], 0x0300 | (2 << 3) | 1);
    EXPECT_EQ(DgnParserProbe::RefLevelSymbology(r.parser), 0);

    // Level symbology off in the master: the mask is not looked at, the reference's own
    // element is read for its pass and undone after it.
    RefRead off;
    off.Serve(kRef, SymbologyReference());
    off.Read(SymbologyMaster(spec, false));
    EXPECT_EQ(off.PenOfLines(),
              (Calls{"101 3 0x00C0C0C0 9", "102 4 0x00404040 7", "101 3 0x00C0C0C0 9"}));
    EXPECT_EQ(DgnParserProbe::LevelSymbology(off.parser).words[0], 0x0300 | (2 << 3) | 1);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(off.parser).colorOverride, 1);
}

TEST(ReferenceFile, AnAttachmentOverridesOnlyWhatItsMaskHoldsWhole) {
    // The master's level symbology on; the attachment's words give level 1 colour 6,
    // weight 11 and style 5. Style (bits 0-2), weight (3-7) and colour (8-15) are each
    // taken only with all of their bits set. A mask of 0 takes nothing from the
    // attachment: the reference reads its own level symbology (colour 5, weight 4, style 3).
    // Otherwise the line keeps what is not overridden of its own: colour 8, weight 7,
    // style 6 (style values go out through the line-style table).
    struct Case {
        const char* name;
        std::uint16_t mask;
        const char* pen; // "block style colour weight" of the reference's line
    } const cases[] = {
        {"weight whole", 0x00F8, "102 4 0x00404040 11"},
        {"weight without its high bit", 0x0078, "102 4 0x00404040 7"},
        {"style without its high bit", 0x0003, "102 4 0x00404040 7"},
        {"colour without its high bit", 0x7F00, "102 4 0x00404040 7"},
        {"colour whole", 0xFF00, "102 4 0x00007FFF 7"},
        {"no mask", 0x0000, "102 1 0x00FF00FF 4"},
    };
    for (const auto& c : cases) {
        ReferenceSpec spec = Attach(kRef);
        spec.symbologyMask = c.mask;
        spec.levelSymbology.assign(63, 0);
        spec.levelSymbology[0] = 0x0600 | (11 << 3) | 5;
        RefRead r;
        r.Serve(kRef, SymbologyReference());
        r.Read(SymbologyMaster(spec, true));
        const Calls pens = r.PenOfLines();
        ASSERT_EQ(pens.size(), 3u) << c.name;
        EXPECT_EQ(pens[1], c.pen) << c.name;
    }
}

TEST(ReferenceFile, AHoleGroupStillPendingAtTheReferencesEndIsDrawnInItsBlock) {
    // The reference ends inside a hole cell that claims 500 words more than it holds: its
    // square and hole are drawn as one area in the reference's block before it ends.
    Design reference;
    reference.Add(dgntest::DesignHeader());
    const Element outer = dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
                              .Level(1)
                              .Linkage(dgntest::FillColorLinkage(5));
    const Element hole = dgntest::Shape2D({{2, 2}, {3, 2}, {3, 3}, {2, 2}}).Level(1).Hole();
    reference.Add(dgntest::CellHeader2D("HOLES", {0, 0})
                      .Hole()
                      .ComponentWords(
                          static_cast<std::uint32_t>(outer.WordCount() + hole.WordCount() + 500)));
    reference.Add(Element(outer).Complex());
    reference.Add(Element(hole).Complex());
    RefRead r;
    r.Serve(kRef, reference);
    r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef))}));
    EXPECT_EQ(r.Only({"DrawPolyPolygon", "EndBlock"}),
              (Calls{"DrawPolyPolygon 102 2 [0,0 10,0 10,10 0,10 0,0] [2,2 3,2 3,3 2,2]",
                     "EndBlock 102", "EndBlock 101"}));
}

TEST(ReferenceFile, FilesThatAreMissingOrNoDesignsAreSkippedAndTheRestLoads) {
    RefRead r;
    r.cb.recordFileOps = true;
    r.cb.AddPathFile(kOther, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'g', 'n', '!', 0, 0, 0, 0});
    r.Serve("C:\\refs\\good.dgn", dgntest::Design2D({dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach("C:\\refs\\missing.dgn")),
                              dgntest::ReferenceAttachment(Attach(kOther)),
                              dgntest::ReferenceAttachment(Attach("C:\\refs\\good.dgn")),
                              dgntest::Line2D({7, 7}, {8, 8}).Level(1)}));
    EXPECT_EQ(r.read, S_OK);
    EXPECT_EQ(r.Only({"OpenFile", "CloseFile", "BeginReference", "BeginBlock", "DrawLine"}),
              (Calls{"BeginBlock 101 1 \"Master\" null", "OpenFile \"C:\\refs\\missing.dgn\" 1",
                     "OpenFile \"C:\\refs\\other.dgn\" 1", "CloseFile 2",
                     "OpenFile \"C:\\refs\\good.dgn\" 1",
                     "BeginReference \"C:\\refs\\good.dgn\" 0 0 0 0 0",
                     "BeginBlock 102 0 \"REF\" \"C:\\refs\\good.dgn\"", "DrawLine 102 1 1 2 2",
                     "CloseFile 3", "DrawLine 101 7 7 8 8"}));
    EXPECT_TRUE(r.cb.BracketErrors().empty());

    // The callback's answer: a skip opens nothing.
    RefRead skip;
    skip.cb.referencePathResult = DGN_PATH_SKIP;
    skip.Serve(kRef, dgntest::Design2D({dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    skip.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef))}));
    EXPECT_EQ(skip.cb.Count("OpenFile"), 0u);
    // A path the callback gives is the one opened.
    RefRead given;
    given.cb.referencePathResult = DGN_PATH_USE_OUTPUT;
    given.cb.referencePathOut = kOther;
    given.Serve(kOther, dgntest::Design2D({dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    given.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef))}));
    EXPECT_EQ(given.Only({"OpenFile", "BeginBlock"}),
              (Calls{"BeginBlock 101 1 \"Master\" null", "OpenFile \"C:\\refs\\other.dgn\" 1",
                     "BeginBlock 102 0 \"REF\" \"C:\\refs\\other.dgn\""}));
}

TEST(ReferenceFile, AttachmentsInsideAReferenceAreNotFollowed) {
    // A design that attaches itself is drawn once more, as its own reference; two designs
    // that attach each other are each drawn once.
    const Element self = dgntest::ReferenceAttachment(Attach(kRef));
    const Design looped = dgntest::Design2D({self, dgntest::Line2D({1, 1}, {2, 2}).Level(1)});
    RefRead r;
    r.Serve(kRef, looped);
    r.Read(looped);
    EXPECT_EQ(r.cb.Count("OpenFile"), 1u);
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 1 1 2 2", "DrawLine 101 1 1 2 2"}));

    RefRead pair;
    pair.Serve(kOther, dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef)),
                                          dgntest::Line2D({3, 3}, {4, 4}).Level(1)}));
    pair.Serve(kRef, looped);
    pair.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kOther))}));
    EXPECT_EQ(pair.Only({"OpenFile", "DrawLine"}),
              (Calls{"OpenFile \"C:\\refs\\other.dgn\" 1", "DrawLine 102 3 3 4 4"}));
}

TEST(ReferenceFile, AReadFollowsAtMost255Attachments) {
    std::vector<Element> attachments(300, dgntest::ReferenceAttachment(Attach(kRef)));
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    EXPECT_EQ(r.Read(dgntest::Design2D(attachments)), S_OK);
    EXPECT_EQ(r.cb.Count("OpenFile"), std::size_t{DGN_MAX_REFERENCES_FOLLOWED});
    EXPECT_EQ(r.cb.Count("EndReference"), std::size_t{DGN_MAX_REFERENCES_FOLLOWED});
}

TEST(ReferenceFile, ProgressCountsMasterAndReferenceTogether) {
    // 200 master elements (the header, 198 lines, the attachment), then a reference of
    // 1,000 elements (its header and 999 lines): reports at the 256th, 512th, 768th and
    // 1,024th element of the read, each against the reference file.
    std::vector<Element> lines(198, dgntest::Line2D({0, 0}, {1, 1}).Level(1));
    lines.push_back(dgntest::ReferenceAttachment(Attach(kRef)));
    const Design master = dgntest::Design2D(lines);
    const Design reference =
        dgntest::Design2D(std::vector<Element>(999, dgntest::Line2D({0, 0}, {1, 1}).Level(1)));
    RefRead r;
    r.Serve(kRef, reference);
    r.Read(master);
    const std::size_t size = reference.ToBytes().size();
    Calls expected;
    for (std::size_t n : {56u, 312u, 568u, 824u})
        expected.push_back("Progress " + std::to_string(reference.Offset(n) * 100 / size));
    EXPECT_EQ(r.Only({"Progress"}), expected);
}

TEST(ReferenceFile, AStopInAReferenceEndsItsPassAndNoFurtherAttachmentIsFollowed) {
    const Design reference =
        dgntest::Design2D(std::vector<Element>(400, dgntest::Line2D({0, 0}, {1, 1}).Level(1)));
    RefRead r;
    r.cb.progressStopAtCall = 1;
    r.Serve(kRef, reference);
    r.Read(dgntest::Design2D(
        {dgntest::ReferenceAttachment(Attach(kRef)), dgntest::ReferenceAttachment(Attach(kRef))}));
    EXPECT_EQ(r.read, S_OK);
    EXPECT_EQ(r.cb.Count("OpenFile"), 1u);
    // The reference's 253rd line is the read's 256th element; it is still drawn.
    EXPECT_EQ(r.cb.Count("DrawLine"), 253u);
    EXPECT_TRUE(r.cb.BracketErrors().empty());
}

TEST(ReferenceFile, AFailureInsideAReferenceEndsItAndTheMasterGoesOn) {
    RefRead r;
    r.cb.failSlot["DrawPolyline"] = E_FAIL;
    r.cb.failSlotAfter["DrawPolyline"] = 1;
    r.Serve(kRef, dgntest::Design2D({dgntest::LineString2D({{1, 1}, {2, 2}}).Level(1),
                                     dgntest::LineString2D({{3, 3}, {4, 4}}).Level(1),
                                     dgntest::LineString2D({{5, 5}, {6, 6}}).Level(1)}));
    r.Read(dgntest::Design2D(
        {dgntest::ReferenceAttachment(Attach(kRef)), dgntest::Line2D({0, 0}, {9, 9}).Level(1)}));
    EXPECT_EQ(r.read, S_OK);
    // The second line string fails: the reference ends there, its brackets closed.
    EXPECT_EQ(r.Only({"DrawLine", "DrawPolyline", "EndReference", "EndBlock"}),
              (Calls{"DrawPolyline 102 2 1,1 2,2", "DrawPolyline 102 2 3,3 4,4",
                     "EndReference \"C:\\refs\\ref.dgn\"", "EndBlock 102", "DrawLine 101 0 0 9 9",
                     "EndBlock 101"}));
    EXPECT_TRUE(r.cb.BracketErrors().empty());

    // A block that cannot be begun stops the read, its announcement ended.
    RefRead block;
    block.cb.failSlot["BeginBlock"] = E_FAIL;
    block.cb.failSlotAfter["BeginBlock"] = 1;
    block.Serve(kRef, dgntest::Design2D({dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    EXPECT_EQ(block.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef))})), E_FAIL);
    EXPECT_EQ(block.Only({"BeginReference", "EndReference", "CloseFile"}),
              (Calls{"BeginReference \"C:\\refs\\ref.dgn\" 0 0 0 0 0",
                     "EndReference \"C:\\refs\\ref.dgn\""}));
}

TEST(ReferenceFile, AReferencesRastersAreNotPlacedInTheMastersUnits) {
    // Its image and its raster attachment have no place the callback could be given; the
    // master's own raster attachment is kept.
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({dgntest::RasterHeader(2, 1, 1, 10, {0, 10, 0}).Level(1),
                                     dgntest::RasterComponent(0, {1}).Level(1),
                                     dgntest::RasterReference("C:\\img\\b.png", 0, 0, 5, 5),
                                     dgntest::Line2D({1, 1}, {2, 2}).Level(1)}));
    r.Read(dgntest::Design2D({dgntest::ReferenceAttachment(Attach(kRef)),
                              dgntest::RasterReference("C:\\img\\a.png", 0, 0, 5, 5)}));
    EXPECT_EQ(r.cb.Count("CreateRasterBlock"), 0u);
    EXPECT_EQ(r.Only({"ResolveReferencePath", "DrawLine"}),
              (Calls{"ResolveReferencePath \"C:\\refs\\ref.dgn\"", "DrawLine 102 1 1 2 2",
                     "ResolveReferencePath \"C:\\img\\a.png\""}));
}

// ---- What a reference reads with: its own areas and stores. ----

TEST(ReferenceFile, TheMastersOpenComplexShapeWaitsForItsPassAndNoneLeaksOut) {
    // An attachment between the components of a complex shape: the reference's line is
    // its own, and the shape takes its second component after the pass. The reference's
    // own shape, left open at its end, is drawn with what it collected in its own block.
    Design master = dgntest::Design2D({});
    const Element line = dgntest::Line2D({0, 0}, {10, 0}).Level(1).Complex();
    const Element rest = dgntest::LineString2D({{10, 0}, {10, 10}, {0, 0}}).Level(1).Complex();
    master.Add(dgntest::ComplexShapeHeader(2).Level(1).ComponentWords(
        static_cast<std::uint32_t>(line.WordCount() + rest.WordCount())));
    master.Add(line);
    master.Add(dgntest::ReferenceAttachment(Attach(kRef)));
    master.Add(rest);
    master.Add(dgntest::Line2D({7, 7}, {8, 8}).Level(1));
    Design reference = dgntest::Design2D({dgntest::Line2D({50, 50}, {60, 60}).Level(1)});
    reference.Add(dgntest::ComplexShapeHeader(5).Level(1).ComponentWords(1000));
    reference.Add(dgntest::Line2D({0, 0}, {99, 99}).Level(1).Complex());
    RefRead r;
    r.Serve(kRef, reference);
    r.Read(master);
    EXPECT_EQ(r.Lines(), (Calls{"DrawLine 102 50 50 60 60", "DrawPolyline 102 2 0,0 99,99",
                                "DrawPolyline 101 4 0,0 10,0 10,10 0,0", "DrawLine 101 7 7 8 8"}));
}

TEST(ReferenceFile, SharedCellsAreFoundOnlyInTheFileThatDefinesThem) {
    const auto define = [](Design& d, const std::string& name, Point2 from, Point2 to) {
        d.AddGroup(dgntest::SharedCellDefinition(name), {dgntest::Line2D(from, to).Level(1)});
    };
    const auto place = [](const std::string& name) {
        return dgntest::SharedCellInstance(name).Level(1);
    };
    Design master = dgntest::Design2D({});
    define(master, "BOX", {0, 0}, {1, 1});
    master.Add(dgntest::ReferenceAttachment(Attach(kRef)));
    master.Add(place("TRI")); // defined by the reference only: not drawn
    master.Add(place("BOX"));
    Design reference = dgntest::Design2D({place("BOX")}); // the master's: not drawn
    define(reference, "TRI", {5, 5}, {6, 6});
    reference.Add(place("TRI"));
    RefRead r;
    r.Serve(kRef, reference);
    r.Read(master);
    EXPECT_EQ(
        r.Only({"BeginBlock", "DrawLine"}),
        (Calls{"BeginBlock 101 1 \"Master\" null", "BeginBlock 102 0 \"REF\" \"C:\\refs\\ref.dgn\"",
               "BeginBlock 103 1 \"TRI\" null", "DrawLine 103 5 5 6 6",
               "BeginBlock 104 1 \"BOX\" null", "DrawLine 104 0 0 1 1"}));
    EXPECT_EQ(r.parser.SharedCellCount(), 1); // the reference's went with its pass
}

// A dimension from (0, 0) to vertex 1 of the element with association ID `id`, with a
// stored text naming it.
Element Waiting(std::uint32_t id, const std::string& name) {
    dgntest::DimensionSpec s;
    s.points = {dgntest::PlainPoint(0, 0, 0, 100), dgntest::AssocPoint(id, 1, 1)};
    s.textWidth = s.textHeight = 10;
    s.points[1].stringOffset = s.AddString(name);
    s.points[1].flags |= 0x0100;
    return dgntest::Dimension(s).Level(1);
}

Element Target(std::uint32_t id, std::int32_t y) {
    return dgntest::Line2D({0, y}, {1000, 0}).Level(2).Linkage(dgntest::AssocIdLinkage(id));
}

// The lines and polylines of one block, moved by dx and named as block `into`.
Calls Moved(const Calls& calls, const std::string& block, std::int64_t dx,
            const std::string& into) {
    Calls out;
    for (const std::string& call : calls) {
        std::istringstream in(call);
        std::string slot, b;
        in >> slot >> b;
        if (b != block) continue;
        std::string moved = slot + " " + into;
        if (slot == "DrawLine") {
            std::int64_t v[4];
            in >> v[0] >> v[1] >> v[2] >> v[3];
            moved += " " + std::to_string(v[0] + dx) + " " + std::to_string(v[1]) + " " +
                     std::to_string(v[2] + dx) + " " + std::to_string(v[3]);
        } else if (slot == "DrawPolyline" || slot == "DrawPolygon") {
            std::string n, point;
            in >> n;
            moved += " " + n;
            while (in >> point) {
                const std::size_t comma = point.find(',');
                moved += " " + std::to_string(std::stoll(point.substr(0, comma)) + dx) +
                         point.substr(comma);
            }
        } else {
            continue;
        }
        out.push_back(moved);
    }
    return out;
}

TEST(ReferenceFile, AReferencesDimensionsWaitForItsOwnElementsAndDrawInItsPlace) {
    // Standalone, the reference's dimension waits for its target and is drawn at the end.
    const Design reference = dgntest::Design2D({Waiting(7, "R"), Target(7, -50)});
    const dgntest::PassRun alone(reference);
    const Calls standalone = Moved(alone.cb.Calls(), "101", 1000, "102");
    ASSERT_GT(standalone.size(), 2u);

    // Attached 1000 to the right of a master that has an element of ID 7 of its own and a
    // dimension waiting for ID 8, which only the reference carries: each file's IDs stay
    // its own, and the reference's dimension is drawn in its block, moved as its
    // elements are, before the block ends.
    ReferenceSpec spec = Attach(kRef);
    spec.offset = {1000, 0, 0};
    RefRead r;
    r.Serve(kRef, dgntest::Design2D({Waiting(7, "R"), Target(7, -50), Target(8, -9)}));
    r.Read(
        dgntest::Design2D({Target(7, -5000), dgntest::ReferenceAttachment(spec), Waiting(8, "M")}));
    Calls inReference = Moved(r.cb.Calls(), "102", 0, "102");
    const auto eight =
        std::find(inReference.begin(), inReference.end(), "DrawLine 102 1000 -9 2000 0");
    ASSERT_NE(eight, inReference.end());
    inReference.erase(eight);
    EXPECT_EQ(inReference, standalone);
    EXPECT_EQ(r.Only({"BeginText", "EndBlock"}),
              (Calls{"BeginText 102 \"R\" 0 10 0", "EndBlock 102", "EndBlock 101"}));
}

} // namespace

// Settings elements among the graphics: colour tables, named views, level symbology,
// level names, view fill and tag-set definitions, in the master and in reference models.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "dgn/dgn_api.h"
#include "dgn_builder.h"
#include "dgn_parser.h"
#include "parser_probe.h"
#include "recording_callback.h"

namespace {

using dgntest::Design;
using dgntest::Element;
using dgntest::TagSpec;
using Bytes = std::vector<std::uint8_t>;
using Matrix = std::array<double, 9>;

const Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A parser and a master context that elements are dispatched to one by one, and
// reference passes under the master: one for each element dispatched in a reference, or
// the one a test holds (Reference()).
struct Settings {
    // The parser and the master context both hold this object's address. Members are destroyed in
    // reverse order, so being declared first keeps it alive until the parser is gone.
    dgntest::RecordingCallback cb;
    std::unique_ptr<CDgnParser> p = std::make_unique<CDgnParser>();
    CDgnScaleContext master{nullptr};
    // Does by hand what these tests need of a read: the callback goes to both the parser and the
    // context, because elements are dispatched straight to the context with no DgnReadDesign
    // around them.
    explicit Settings(bool is3D = false) {
        p->SetCallback(&cb);
        p->ResetForFile();
        master.callback = &cb;
        master.is3D = is3D ? 1 : 0;
    }
    // A reference pass that lasts until the returned owner is let go.
    std::unique_ptr<CDgnPass> Reference() {
        auto pass = std::make_unique<CDgnPass>(*p, DgnPassKind::Reference, master,
                                               DgnParserProbe::AreaAt(*p, 1));
        // The reference takes the master's dimension, so one Settings object dispatches its
        // elements as 2-D or as 3-D in both.
        pass->sc.is3D = master.is3D;
        pass->Start();
        return pass;
    }
    // A pass pointer given to this overload would convert to true and open a new pass. A test that
    // holds a pass therefore calls ToBytes() first, which reaches the pointer overload.
    int Dispatch(const Element& e, bool inReference = false) {
        return Dispatch(e.ToBytes(), inReference);
    }
    // In the reference pass a test holds.
    int Dispatch(const Bytes& bytes, CDgnPass* reference) {
        auto buffer = std::make_unique<DgnElementBuffer>();
        // The copy checks no bounds: the element must fit into the buffer.
        std::copy(bytes.begin(), bytes.end(), buffer->bytes);
        // Bytes 2 and 3 hold, low byte first, the number of words that follow the first two, so 2
        // is added: 0x26 0x00 gives 38 + 2 = 40 words. With fewer than four bytes there is no such
        // field and the length is 0.
        const int words = bytes.size() >= 4 ? buffer->bytes[2] + (buffer->bytes[3] << 8) + 2 : 0;
        return p->DispatchElement(reference->sc, *buffer, words);
    }
    int Dispatch(const Bytes& bytes, bool inReference = false) {
        auto buffer = std::make_unique<DgnElementBuffer>();
        std::copy(bytes.begin(), bytes.end(), buffer->bytes);
        const int words = bytes.size() >= 4 ? buffer->bytes[2] + (buffer->bytes[3] << 8) + 2 : 0;
        if (!inReference) return p->DispatchElement(master, *buffer, words);
        // This pass lasts for one element only: it is destroyed once DispatchElement has returned.
        // Whatever a test still finds afterwards was kept by the parser and not by the pass.
        const std::unique_ptr<CDgnPass> pass = Reference();
        return p->DispatchElement(pass->sc, *buffer, words);
    }
    // Tests count levels from 1, as the elements do, and the parser from 0: LevelName(1) asks for
    // index 0.
    std::string LevelName(int level) const { return p->LevelName(level - 1); }
    // Reads a design header whose active view is record v (0-7), or that has none (-1).
    void SetActiveView(int v) {
        dgntest::HeaderOptions o;
        // All views are switched off first, so that at most record v is on. The two flag words
        // differ in bit 0x0080 alone.
        for (auto& view : o.views)
            view.flags = 0xB27C; // off
        if (v >= 0) {
            // The header counts views from 1 and ActiveView() from 0: for v = 2 the header holds 3
            // and the parser must answer 2.
            o.activeView = static_cast<std::uint8_t>(v + 1);
            o.views[v].flags = 0xB2FC; // on
        }
        Dispatch(dgntest::DesignHeader(o));
        // Checked here so that a header read wrongly is reported at its cause, and not only as a
        // wrong fill flag later.
        EXPECT_EQ(p->ActiveView(), v);
    }
};

// The bytes of an element whose header says `words` words fewer follow, cut to match.
Bytes Shortened(const Element& e, int words) {
    Bytes b = e.ToBytes();
    // The words are taken off the end and the header field is rewritten to agree. An element of 40
    // words cut by 2 becomes 76 bytes with 36 in bytes 2 and 3, so the parser meets a consistent
    // but short element and not a broken header. At least two words must remain.
    const int total = static_cast<int>(b.size() / 2) - words;
    b.resize(2 * total);
    b[2] = static_cast<std::uint8_t>((total - 2) & 0xFF);
    b[3] = static_cast<std::uint8_t>((total - 2) >> 8);
    return b;
}

std::vector<dgntest::Rgb> Triplets() {
    // Red rises and green falls with the index, so a stored colour tells which triplet it came
    // from, and a shift by one entry shows: triplet 1 is (1, 254, 7).
    std::vector<dgntest::Rgb> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return t;
}

TEST(ColorTable, EntriesFromTheElement) {
    Settings s;
    // The result is 0 whether a table is taken or ignored, so only the stored colours tell the two
    // apart. The three tables to be ignored come before the valid one, while entry 0 still has its
    // default red of 255; a table taken by mistake would change it.
    EXPECT_EQ(s.Dispatch(dgntest::ColorTable(Triplets(), 1)), 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].red,
              255); // the screen flag leaves the default table
    EXPECT_EQ(s.Dispatch(dgntest::ColorTable(Triplets(), 0), true), 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].red,
              255); // a reference's table is not taken
    EXPECT_EQ(s.Dispatch(Shortened(dgntest::ColorTable(Triplets(), 0), 40)), 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].red, 255); // too short for 255 entries

    EXPECT_EQ(s.Dispatch(dgntest::ColorTable(Triplets(), 0)), 0);
    // Entry i is triplet i + 1 (bytes 41 + 3i); entry 255 keeps its default.
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].red, 1);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].green, 254);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[0].blue, 7);
    // The last entry filled: 254 comes from triplet 255, which is (255, 0, 7).
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[254].red, 255);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[254].green, 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[255].red, 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[255].green, 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[255].blue, 0);
    EXPECT_EQ(DgnParserProbe::Design(*s.p).colorTable[100].reserved, 0);
}

TEST(NamedViews, NamesAndRotations) {
    // A quarter turn is not symmetric, so a matrix stored with rows and columns exchanged would
    // not compare equal.
    const Matrix turn = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    // RAD50 packs three characters into a 16-bit word, so TOP fills the first word and the second
    // holds only padding, which must not show in the name.
    const auto shortName = dgntest::Rad50Words("TOP", 2);
    Settings s;
    s.Dispatch(dgntest::NamedView("PLAN VIEW", turn, false));
    s.Dispatch(dgntest::NamedView("", kIdentity, false)
                   .Linkage({0x1003, 0x1234, shortName[0], shortName[1]}));
    // With neither a text nor a linkage name, the view is named after its place in the list: it is
    // the third one kept, hence "View 3" below.
    s.Dispatch(dgntest::NamedView("", turn, false));
    s.Dispatch(dgntest::NamedView("HIDDEN", turn, false).SetWord(28, 0)); // no view bit
    s.Dispatch(dgntest::NamedView("AWAY", turn, false), true);            // in a reference
    s.Dispatch(Shortened(dgntest::NamedView("CUT", turn, false), 1));     // rotation cut short
    // Six views were dispatched and three kept. The hidden, the reference's and the shortened one
    // take no place in the list.
    ASSERT_EQ(s.p->GetViewCount(), 3);
    EXPECT_STREQ(s.p->View(0).name, "PLAN VIEW");
    EXPECT_STREQ(s.p->View(1).name, "TOP");
    EXPECT_STREQ(s.p->View(2).name, "View 3");
    Matrix m;
    std::copy(s.p->View(0).matrix, s.p->View(0).matrix + 9, m.begin());
    EXPECT_EQ(m, turn);

    // The dimension is fixed when Settings is constructed, so the 3-D view needs an object of its
    // own.
    Settings three(true);
    const Matrix tilted = {1, 0, 0, 0, 0.5, -0.5, 0, 0.5, 0.5};
    three.Dispatch(dgntest::NamedView("SIDE", tilted, true));
    std::copy(three.p->View(0).matrix, three.p->View(0).matrix + 9, m.begin());
    EXPECT_EQ(m, tilted);

    // Three views are already held, so 25 more would make 28. The list stops at 19, and the
    // surplus is dropped without harm to the count.
    for (int i = 0; i < 25; ++i)
        s.Dispatch(dgntest::NamedView("V", kIdentity, false));
    EXPECT_EQ(s.p->GetViewCount(), 19);
}

TEST(LevelSymbology, OverrideCodes) {
    // For codes 0 to 7 the style flag is set when bit 0 is clear, weight when bit 1 is set and
    // colour when bit 2 is set. Code 6 is binary 110 and sets all three; code 1 is 001 and sets
    // none. Above 7 nothing is set, even where the low bits would ask for it, as in 12.
    struct Case {
        int code;
        int style, weight, color;
    } const cases[] = {
        {0, 1, 0, 0}, {1, 0, 0, 0}, {2, 1, 1, 0}, {3, 0, 1, 0},  {4, 1, 0, 1},   {5, 0, 0, 1},
        {6, 1, 1, 1}, {7, 0, 1, 1}, {8, 0, 0, 0}, {12, 0, 0, 0}, {255, 0, 0, 0},
    };
    // The high byte is the word's own index, so a word copied to the wrong place shows: word 62 is
    // 0x3E00 + 8 = 0x3E08.
    std::vector<std::uint16_t> words(63);
    for (int i = 0; i < 63; ++i)
        words[i] = static_cast<std::uint16_t>(0x0100 * i + 8);
    for (const auto& c : cases) {
        // The flags add up over the elements of one parser, so each code needs a new one.
        Settings s;
        EXPECT_EQ(s.Dispatch(dgntest::LevelSymbology(static_cast<std::uint8_t>(c.code), words)), 0);
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).styleOverride, c.style) << c.code;
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).weightOverride, c.weight) << c.code;
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).colorOverride, c.color) << c.code;
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[0], 8)
            << c.code; // the words are copied in every case
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[62], 0x3E08) << c.code;
    }
    // No flag is ever cleared by a later element.
    Settings s;
    s.Dispatch(dgntest::LevelSymbology(6, words));
    // Code 1 sets no flag, and the three set by code 6 stay, so the sum is still 3. The words
    // behave differently: each element replaces them, here with zeros.
    s.Dispatch(dgntest::LevelSymbology(1, {}));
    EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).styleOverride +
                  DgnParserProbe::LevelSymbology(*s.p).weightOverride +
                  DgnParserProbe::LevelSymbology(*s.p).colorOverride,
              3);
    EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[0], 0);
}

TEST(LevelSymbology, ReferencesAndShortElements) {
    const std::vector<std::uint16_t> words(63, 0x0328);
    Settings s;
    {
        // Dispatched in a reference pass, into the reference's own level symbology.
        const std::unique_ptr<CDgnPass> reference = s.Reference();
        // Both elements go to the same held pass. The bool overload would start a new reference
        // for each, and the state set between them would not be the one the second element meets.
        s.Dispatch(dgntest::LevelSymbology(3, words).ToBytes(), reference.get());
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[5],
                  0x0328); // a reference's own element counts
        // Sets directly the state in which the attachment's own level symbology is in force. The
        // words of 1 dispatched next must then leave 0x0328 in place.
        DgnParserProbe::RefLevelSymbology(*s.p) = 1;
        s.Dispatch(dgntest::LevelSymbology(3, std::vector<std::uint16_t>(63, 1)).ToBytes(),
                   reference.get());
        EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[5],
                  0x0328); // not while the attachment's is in force
    }
    s.Dispatch(dgntest::LevelSymbology(3, words));
    // Code 6 would set the colour flag, which the code 3 before it does not. A colour flag of 0
    // below therefore shows that a short element is refused whole, flags as well as words.
    s.Dispatch(Shortened(dgntest::LevelSymbology(6, std::vector<std::uint16_t>(63, 2)), 2));
    EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).words[5], 0x0328); // too short for 63 words
    EXPECT_EQ(DgnParserProbe::LevelSymbology(*s.p).colorOverride, 0);
}

TEST(LevelNames, EntriesLevelsAndLengths) {
    const std::string longName(60, 'N');
    Settings s;
    // Levels 0, 65 and -1 lie outside 1 to 64 and are passed over without ending the list: the
    // entries for 64 and 10 come after them and still count.
    EXPECT_EQ(s.Dispatch(dgntest::LevelNames({{1, "WALLS"},
                                              {3, "DOORS"},
                                              {3, "WINDOWS"}, // a later entry wins
                                              {0, "ZERO"},
                                              {65, "SIXTY-FIVE"},
                                              {-1, "MINUS"},
                                              {64, longName},
                                              {10, std::string(102, 'X')}})),
              0);
    EXPECT_EQ(s.LevelName(1), "WALLS");
    // A level that no entry names answers with a name made from its number.
    EXPECT_EQ(s.LevelName(2), "Level 2");
    EXPECT_EQ(s.LevelName(3), "WINDOWS");
    // At most 33 characters of a name are kept, so the 60 of this one and the 102 of the next both
    // end at the same length.
    EXPECT_EQ(s.LevelName(64), std::string(33, 'N'));
    EXPECT_EQ(s.LevelName(10), std::string(33, 'X'));

    // Level names in a reference file rename the master's levels.
    s.Dispatch(dgntest::LevelNames({{2, "REF"}}), true);
    // The reference pass has already ended here, so the name is kept with the design.
    EXPECT_EQ(s.LevelName(2), "REF");

    // Word 38 must be 0.
    s.Dispatch(dgntest::LevelNames({{4, "FOUR"}}, 1));
    EXPECT_EQ(s.LevelName(4), "Level 4");
}

TEST(LevelNames, CountIsLimitedToTheEntriesHeld) {
    struct Case {
        const char* name;
        std::int16_t count;
        // Taking one word off leaves the last entry incomplete. It is dropped whole, not stored as
        // a shorter name, and the entries before it stay.
        int cutWords;
        std::vector<std::string> names; // levels 1-3
    } const cases[] = {
        {"count as given", 3, 0, {"A", "B", "C"}},
        {"count above the entries", 500, 0, {"A", "B", "C"}},
        {"last entry cut short", 3, 1, {"A", "B", "Level 3"}},
        {"negative count", -3, 0, {"Level 1", "Level 2", "Level 3"}},
        {"count of one", 1, 0, {"A", "Level 2", "Level 3"}},
    };
    for (const auto& c : cases) {
        Element e = dgntest::LevelNames({{1, "A"}, {2, "B"}, {3, "C"}});
        // Word 20 is the entry count, overwritten so that it disagrees with the three entries
        // present. -3 is stored as 0xFFFD and has to be read as signed: taken as 65533 it would be
        // limited to three, and all three levels would get names.
        e.SetWord(20, static_cast<std::uint16_t>(c.count));
        Settings s;
        s.Dispatch(Shortened(e, c.cutWords));
        EXPECT_EQ((std::vector<std::string>{s.LevelName(1), s.LevelName(2), s.LevelName(3)}),
                  c.names)
            << c.name;
    }
}

TEST(ViewFill, FlagOfTheActiveView) {
    // Bit v of the mask belongs to view record v. 0xFB has only bit 2 clear, so view 2 gets 0;
    // 0x04 has only bit 2 set, so it gets 1; 0x7F clears bit 7 for the last view. The flag stands
    // at 1 beforehand, which is why the cases where the element is not applied expect 1 although
    // their mask is 0.
    struct Case {
        const char* name;
        int activeView;
        std::uint8_t mask;
        bool inReference;
        int viewFill;
    } const cases[] = {
        {"active view's bit clear", 2, 0xFB, false, 0},
        {"active view's bit set", 2, 0x04, false, 1},
        {"no active view", -1, 0x00, false, 1},
        {"in a reference", 0, 0x00, true, 1},
        {"last view", 7, 0x7F, false, 0},
    };
    for (const auto& c : cases) {
        Settings s;
        // The header has to come first: which bit counts is settled by the view active when the
        // fill element is dispatched.
        s.SetActiveView(c.activeView);
        EXPECT_EQ(s.Dispatch(dgntest::ViewFill(c.mask), c.inReference), 0) << c.name;
        EXPECT_EQ(DgnParserProbe::Design(*s.p).viewFill, c.viewFill) << c.name;
    }
    Settings cut;
    // View 7 has the last record, the first to be lost when the end is cut off. The mask of 0
    // would turn the flag to 0 if that byte were still read.
    cut.SetActiveView(7);
    cut.Dispatch(Shortened(dgntest::ViewFill(0), 300)); // record 7's byte is not held
    EXPECT_EQ(DgnParserProbe::Design(*cut.p).viewFill, 1);
}

TEST(ReferenceAttachments, GoToTheReferencePass) {
    // Type and level together mark an attachment: group data on level 9 and application elements
    // on level 5. The same types on levels 7 and 11, at the end of this test, are ordinary
    // elements and give 0.
    Element group(DGN_TYPE_GROUP_DATA);
    group.Level(9).Word(0);
    Element app(DGN_TYPE_APPLICATION);
    app.Level(5).Word(0);
    Settings s;
    EXPECT_EQ(s.Dispatch(group), 1); // an attachment that names no file is passed over
    EXPECT_EQ(s.Dispatch(app), 1);
    EXPECT_EQ(s.Dispatch(group, true), 0); // attachments inside a reference are not followed
    EXPECT_EQ(s.Dispatch(app, true), 0);
    Element other(DGN_TYPE_GROUP_DATA);
    EXPECT_EQ(s.Dispatch(other.Level(7).Word(0)), 0);
    EXPECT_EQ(s.Dispatch(Element(DGN_TYPE_APPLICATION).Level(11).Word(0)), 0);
}

TEST(TagSets, DefinitionsAndDefaults) {
    // In the order name, number, prompt, value type, then a text, an integer and a real default,
    // of which the value type picks one: 1 the text, 2 and 3 the integer, 4 the real. -70000 does
    // not fit into 16 bits, so type 3 must be read wider.
    const std::vector<TagSpec> tags = {
        {"NAME", 1, "Name?", 1, "unnamed", 0, 0.0}, {"COUNT", 2, "How many?", 2, "", -5, 0.0},
        {"BIG", 3, "", 3, "", -70000, 0.0},         {"SIZE", 4, "Size", 4, "", 0, 2.5},
        {"ODD", 5, "odd type", 9, "", 0, 0.0},      {"AFTER", 6, "p", 1, "x", 0, 0.0},
    };
    Settings s;
    EXPECT_EQ(s.Dispatch(dgntest::TagSetDefinition("DOORSET", tags, 0x0102)), 0);
    EXPECT_EQ(s.Dispatch(dgntest::TagSetDefinition("PLAIN", {tags[0]})), 0);
    ASSERT_EQ(s.p->TagSetCount(), 2);
    const DgnTagSet& set = s.p->TagSet(0);
    EXPECT_EQ(set.setNumber, 0x0102);
    EXPECT_STREQ(set.setName, "DOORSET");
    ASSERT_EQ(set.tagCount, 6);
    // Defaults are stored as text whatever their type, reals with six decimals. The unknown type 9
    // gives an empty text, and the tag after it must still be found.
    const char* defaults[] = {"unnamed", "-5", "-70000", "2.500000", "", "x"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(set.tags[i].tagName, tags[i].name.c_str()) << i;
        EXPECT_EQ(set.tags[i].tagNumber, tags[i].number) << i;
        EXPECT_STREQ(set.tags[i].prompt, tags[i].prompt.c_str()) << i;
        EXPECT_EQ(set.tags[i].valueType, tags[i].valueType) << i;
        EXPECT_STREQ(set.tags[i].defaultText, defaults[i]) << i;
    }
    EXPECT_EQ(s.p->TagSet(1).setNumber, 0xFFFF); // no association-ID linkage
    // A tag set found in a reference file is kept like the master's.
    EXPECT_EQ(s.Dispatch(dgntest::TagSetDefinition("REF", {}), true), 0);
    EXPECT_EQ(s.p->TagSetCount(), 3);
}

TEST(TagSets, LimitsOfTheStores) {
    const std::string huge(300, 'L');
    Settings s;
    s.Dispatch(dgntest::TagSetDefinition(
        huge, {{huge, 1, huge, 1, huge, 0, 0.0}, {"NEXT", 2, "", 2, "", 7, 0.0}}));
    const DgnTagSet& set = s.p->TagSet(0);
    // Each field has its own limit: 32 characters for the set name, 33 for a tag name, 255 for a
    // prompt and 63 for a default. Building a string from each also needs the cut text to be
    // terminated.
    EXPECT_EQ(std::string(set.setName), std::string(32, 'L'));
    ASSERT_EQ(set.tagCount, 2); // long texts are read past, not into the next field
    EXPECT_EQ(std::string(set.tags[0].tagName), std::string(33, 'L'));
    EXPECT_EQ(std::string(set.tags[0].prompt), std::string(255, 'L'));
    EXPECT_EQ(std::string(set.tags[0].defaultText), std::string(63, 'L'));
    // This tag is found only if the parser steps over all 300 characters of each long text, not
    // over the part it keeps.
    EXPECT_STREQ(set.tags[1].tagName, "NEXT");
    EXPECT_STREQ(set.tags[1].defaultText, "7");

    std::vector<TagSpec> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({"T" + std::to_string(i), 0, "", 2, "", i, 0.0});
    s.Dispatch(dgntest::TagSetDefinition("MANY", many));
    // Too many tags do not refuse the set: the first 20 are kept in order, so the last one is T19.
    ASSERT_EQ(s.p->TagSet(1).tagCount, 20);
    EXPECT_STREQ(s.p->TagSet(1).tags[19].tagName, "T19");

    // 99 sets at most; the dispatcher gets 1 for each further one.
    Settings full;
    // The sets all have the same name, and each still takes a place of its own.
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(full.Dispatch(dgntest::TagSetDefinition("S", {})), 0) << i;
    EXPECT_EQ(full.Dispatch(dgntest::TagSetDefinition("S", {})), 1);
    EXPECT_EQ(full.p->TagSetCount(), 99);
}

TEST(TagSets, ElementsThatEndEarly) {
    const std::vector<TagSpec> tags = {{"A", 1, "pa", 1, "da", 0, 0.0},
                                       {"B", 2, "pb", 4, "", 0, 1.0}};
    const Element whole = dgntest::TagSetDefinition("SET", tags);
    // A set whose start and name can be read is kept with the tags that are complete, and gives 0.
    // If the start or the name is cut, or the sub-type is another one, the result is 1 and nothing
    // is stored.
    struct Case {
        const char* name;
        Bytes bytes;
        int result;
        int tagCount;
    } const cases[] = {
        {"whole", whole.ToBytes(), 0, 2},
        {"second tag's default cut", Shortened(whole, 2), 0, 1},
        {"count beyond the tags held",
         dgntest::TagSetDefinition("SET", tags, {}, 0x0F81, 9).ToBytes(), 0, 2},
        {"negative count", dgntest::TagSetDefinition("SET", tags, {}, 0x0F81, -2).ToBytes(), 0, 0},
        {"set name without its end",
         Shortened(dgntest::TagSetDefinition(std::string(40, 'S'), {}), 12), 1, 0},
        {"shorter than the packed start", Shortened(dgntest::TagSetDefinition("", {}), 2), 1, 0},
        {"other sub-type", dgntest::TagSetDefinition("SET", tags, {}, 0x0F82).ToBytes(), 1, 0},
    };
    for (const auto& c : cases) {
        Settings s;
        EXPECT_EQ(s.Dispatch(c.bytes), c.result) << c.name;
        EXPECT_EQ(s.p->TagSetCount(), c.result == 0 ? 1 : 0) << c.name;
        // Read even when no set was stored, so a refused element must also leave the first place
        // with a tag count of 0.
        EXPECT_EQ(s.p->TagSet(0).tagCount, c.tagCount) << c.name;
    }
}

TEST(TagSets, RealDefaultIgnoresTheProcessLocale) {
    // The pointer may refer to storage that a later setlocale call overwrites, so the name is
    // copied before the locale is changed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and changes nothing, so the skip leaves the locale as it
    // was.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    Settings s;
    s.Dispatch(dgntest::TagSetDefinition("SET", {{"R", 1, "", 4, "", 0, -2.25}}));
    // The default became text during the dispatch, under the comma locale. The old locale is put
    // back before the check, so that a failure can't leave it changed for later tests. Text that
    // followed the locale would read "-2,250000".
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(s.p->TagSet(0).tags[0].defaultText, "-2.250000");
}

TEST(SettingsPass, ElementsOfAWholeDesign) {
    // Through a read and the handle API: names, colours and the scale.
    std::vector<std::uint16_t> words(63, 0);
    words[1] = 0x0500; // level 2: colour 5
    Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::ColorTable(Triplets()));
    // Code 5 sets the colour flag alone, so level 2 has a colour of its own that the active view
    // could apply.
    d.Add(dgntest::LevelSymbology(5, words));
    d.Add(dgntest::LevelNames({{2, "SECOND"}}));
    d.Add(dgntest::NamedView("NAMED", kIdentity, false));
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(d.ToBytes());
    ASSERT_EQ(DgnOpenDesign(parser, file), 0);
    // The open has used the same file, so the read is started again from its first byte.
    cb.FileOf(file).pos = 0;
    ASSERT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    char name[DGN_LEVEL_NAME_CHARS];
    int display = 0;
    // Starts at a value other than the expected 0, so the check below also shows that the call
    // wrote to it.
    std::uint32_t rgb = 1;
    // The handle API counts levels from 0: index 1 is level 2, the one named SECOND.
    ASSERT_EQ(DgnGetLevel(parser, 1, name, &display, &rgb), S_OK);
    EXPECT_STREQ(name, "SECOND");
    EXPECT_EQ(display, 1);
    EXPECT_EQ(rgb, 0u); // level symbology is off in the active view
    DgnColor colors[1];
    int n = 0;
    DgnGetColorTable(parser, 1, colors, &n);
    // Entry 0 is triplet 1, so its red of 1 shows that the design's table replaced the default of
    // 255.
    EXPECT_EQ(colors[0].red, 1);
    double scale = 0;
    DgnGetScale(parser, &scale);
    EXPECT_EQ(scale, 10000.0);
    int views = 0;
    DgnGetViewCount(parser, &views);
    // Only one named view was added, yet the count is 2: after a whole read it is not simply the
    // number of named-view elements.
    EXPECT_EQ(views, 2);
    DgnDestroyParser(parser);
}

} // namespace

// Loading a node with a font resource on disk: found through "FontFileName" or in the
// design's folder, opened through the callback's file slots, its fonts drawing the
// design's text; without it, or with "UseMicrostationFonts" off, the built-in font draws.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "filter_fixture.h"
#include "font_builder.h"
#include "platform/codepage.h"
#include "temp_dir.h"

namespace {

class FontFileTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        folder = dgntest::ProcessTempDir() + "fonts";
        ::mkdir(folder.c_str(), 0700);
    }
    void TearDown() override {
        for (const std::string& f : files)
            std::remove(f.c_str());
        std::remove(folder.c_str());
        FilterTest::TearDown();
    }
    // A file of the folder; its path with a backslash before the name, as a host gives it.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        files.push_back(path);
        return folder + "\\" + name;
    }
    // Loads a design of the texts (by default two, "O" in font 1 and "A" in font 0),
    // stored in the folder.
    void Load(const std::vector<dgntest::Element>& texts = {
                  dgntest::Text2D({1000, 1000}, "O", 0.0, 100000, 100000, 1),
                  dgntest::Text2D({1000, 5000}, "A", 0.0, 100000, 100000, 0)}) {
        dgntest::Design d;
        d.Add(dgntest::DesignHeader());
        for (const dgntest::Element& text : texts)
            d.Add(text);
        const Bytes bytes = d.ToBytes();
        const std::u16string name = vnplat::AnsiToWide(folder + "\\plan.dgn");
        CComPtr<IVnDataObject> data;
        ASSERT_EQ(vnhost::CreateDataObjectOnBytes(bytes.data(), bytes.size(), name.c_str(), &data),
                  S_OK);
        ASSERT_EQ(filter->OpenDocument(data, document, nullptr), S_OK);
        vnhost::ClearJournal();
        CComPtr<IDispatch> node;
        ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    }
    long JournalCount(const std::string& method) const {
        return std::count_if(vnhost::Journal().begin(), vnhost::Journal().end(),
                             [&](const vnhost::JournalEntry& e) {
                                 return e.Text().find("::" + method + "(") != std::string::npos;
                             });
    }

    // The host's text elements, as the journal writes their calls.
    std::vector<std::string> TextElements() const {
        std::vector<std::string> texts;
        for (const vnhost::JournalEntry& e : vnhost::Journal())
            if (e.method == "AppendTextElement")
                texts.push_back(e.Text().substr(e.Text().find("::") + 2));
        return texts;
    }

    std::string folder;
    std::vector<std::string> files;
};

TEST_F(FontFileTest, TheFontResourceIsFoundAndDrawsTheText) {
    const Bytes font = dgntest::SampleFont(10, {1}).ToBytes();
    struct Case {
        const char* name;
        const char* fileName; // the file's name in the folder, or none
        bool setting;         // "FontFileName" names the file
        BOOL useFonts;
        bool drawn;
    } const cases[] = {
        {"FontFileName", "my.rsc", true, 1, true},
        {"FONT.RSC in the design's folder", "FONT.RSC", false, 1, true},
        {"no font resource", nullptr, false, 1, false},
        {"UseMicrostationFonts off", "my.rsc", true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filter.Release();
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        filter = object;
        impl = object;
        const std::string path = c.fileName ? Write(c.fileName, font) : folder + "\\none.rsc";
        impl->fontFileName = c.setting ? CComBSTR(vnplat::AnsiToWide(path).c_str())
                                       : CComBSTR(OLESTR("missing.rsc"));
        impl->useMicrostationFonts = c.useFonts;
        Load();
        // The sample font's "O" is an outline with a hole; the built-in "A" is six lines.
        EXPECT_EQ(JournalCount("AppendPolyPolygon"), c.drawn ? 1 : 0);
        EXPECT_EQ(JournalCount("AppendLine"), c.drawn ? 6 : 6 + 8);
        EXPECT_EQ(JournalCount("AppendTextElement"), 2);
        for (const std::string& f : files)
            std::remove(f.c_str());
        files.clear();
    }
}

TEST_F(FontFileTest, ASixteenBitLabelReachesTheHostAsItsCodesOverWhatIsDrawn) {
    // Font 1 has the code 0xA6B9 (a diagonal, advance 120) and "I"; references 100 wide
    // and high, so the text's 60 units scale it by 0.6.
    dgntest::FontSpec font;
    font.glyphs.push_back(
        {0xA6B9, 120, dgntest::GlyphProgram().Stroke({{0, 0}, {100, 100}}), {}, {}});
    font.glyphs.push_back({'I', 60, dgntest::GlyphProgram().Stroke({{0, 0}, {0, 100}}), {}, {}});
    const std::string path = Write("my.rsc", dgntest::FontResource(10).Add(font).ToBytes());
    impl->fontFileName = CComBSTR(vnplat::AnsiToWide(path).c_str());
    // The space between has a zero high byte; the label arrives whole, high bytes first.
    const dgntest::Element label =
        dgntest::Text2D({1000, 1000}, dgntest::WideText({0xA6B9, ' ', 'I'}), 0.0, 10000, 10000, 1);
    const std::string text = vnplat::AnsiToUtf8("\xA6\xB9 I");
    struct Case {
        const char* name;
        BOOL useFonts;
        std::string box; // the element's box: what the strokes cover
    } const cases[] = {
        // The diagonal from (1000, 1000) to (1060, 1060), the "I" at 1000 + 220 x 0.6.
        {"in the resource font", 1, "1000, 1000, 1132, 1060"},
        // The code without a glyph and the space advance 60.5 each: the "I" alone.
        {"in the built-in font", 0, "1121, 1000, 1121, 1060"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        impl->useMicrostationFonts = c.useFonts;
        Load({label});
        EXPECT_EQ(TextElements(), std::vector<std::string>{"AppendTextElement(" + c.box +
                                                           ", 0, 0, 0, \"" + text + "\") = S_OK"});
    }
}

} // namespace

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
    // Loads a design of two texts, "O" in font 1 and "A" in font 0, stored in the folder.
    void Load() {
        dgntest::Design d;
        d.Add(dgntest::DesignHeader());
        d.Add(dgntest::Text2D({1000, 1000}, "O", 0.0, 100000, 100000, 1));
        d.Add(dgntest::Text2D({1000, 5000}, "A", 0.0, 100000, 100000, 0));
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

} // namespace

// The translation file's parser: lines as a table, the numbers, and the file's reading at
// the line-length limit.
#include <gtest/gtest.h>

#include <fstream>

#include "res_strings.h"
#include "temp_dir.h"

namespace {

// One input line and the place to look afterwards. For a line that defines nothing, the section
// and id name the slot that must stay empty.
struct LineCase {
    const char* line;
    LONG section, id; // where a definition lands
    const char* text; // null: the line defines nothing
};

TEST(TranslationLines, DefineATextOrNothing) {
    // Accepted rows show where the text ends and how numbers are read: "007-08" lands at section
    // 7, id 8, and the text of 0-4 stops at its second quote, ignoring the rest. Among the refused
    // rows, 4294967297 is 2^32 + 1; cut to 32 bits it would become 1 and wrongly fill slot 0-1,
    // which is the slot checked.
    const LineCase cases[] = {
        {"0-1 \"Fonts\"", 0, 1, "Fonts"},
        {"0 - 7 \"Display\"", 0, 7, "Display"},
        {" \t0-2\t\"tabs\" \t", 0, 2, "tabs"},
        {"0-3\"no blank\"", 0, 3, "no blank"},
        {"0-4 \"text\" and what follows \"it\"", 0, 4, "text"},
        {"0-5 \"\"", 0, 5, ""},
        {"0-6 \"a ; is text\"", 0, 6, "a ; is text"},
        {"007-08 \"leading zeros\"", 7, 8, "leading zeros"},
        {"2147483647-2147483647 \"largest\"", 2147483647, 2147483647, "largest"},
        {"1-2 \"other section\"", 1, 2, "other section"},
        {"0-1 \"\xE9t\xE9 \xA0\"", 0, 1, "\xE9t\xE9 \xA0"}, // high bytes are text, not blanks
        {"\xA0"
         "0-1 \"x\"",
         0, 1, nullptr}, // ... nor blanks before the key
        {"0-1-2 \"two minus signs\"", 0, 1, nullptr},
        {"-1 \"no section\"", 0, 1, nullptr},
        {"01 \"no minus sign\"", 0, 1, nullptr},
        {"x-1 \"letters\"", 0, 1, nullptr},
        {"0-x1 \"letters\"", 0, 1, nullptr},
        {"+0-1 \"a sign\"", 0, 1, nullptr},
        {"0-+1 \"a sign\"", 0, 1, nullptr},
        {"0 1-1 \"a blank inside\"", 0, 1, nullptr},
        {"2147483648-1 \"past 32 bits\"", 0, 1, nullptr},
        {"0-4294967297 \"past 32 bits\"", 0, 1, nullptr},
        {"0-99999999999999999999 \"far past\"", 0, 1, nullptr},
        {"0-1 \"no closing quote", 0, 1, nullptr},
        {"0-1 no quotes", 0, 1, nullptr},
        {"\"0-1\" \"key inside quotes\"", 0, 1, nullptr},
        {"; 0-1 \"a comment\"", 0, 1, nullptr},
        {"   ;0-1 \"a comment\"", 0, 1, nullptr},
        {";", 0, 1, nullptr},
        {"", 0, 1, nullptr},
        {" \t ", 0, 1, nullptr},
    };
    for (const LineCase& c : cases) {
        // A new table for each line, since many rows use 0-1 and an earlier definition would hide
        // the result of a later one.
        CVnResStrings strings;
        strings.ParseLine(c.line);
        // The marker shows that a failed lookup leaves the caller's string as it was.
        CStringA text("untouched");
        const bool defined = strings.Get(c.section, c.id, text);
        EXPECT_EQ(defined, c.text != nullptr) << c.line;
        EXPECT_STREQ(text, c.text ? c.text : "untouched") << c.line;
    }
}

// A repeated key is ignored and does not overwrite. The failing lookups change the id and the
// section in turn, so both parts belong to the key.
TEST(TranslationLines, TheFirstDefinitionHolds) {
    CVnResStrings strings;
    strings.ParseLine("0-1 \"first\"");
    strings.ParseLine("0-1 \"second\"");
    strings.ParseLine("0-2 \"other id\"");
    CStringA text;
    ASSERT_TRUE(strings.Get(0, 1, text));
    EXPECT_STREQ(text, "first");
    EXPECT_FALSE(strings.Get(0, 3, text));
    EXPECT_FALSE(strings.Get(1, 1, text));
    EXPECT_STREQ(text, "first"); // untouched
}

// The limit is on the value and not on the number of digits: fourteen digits with leading zeros
// still give 12, while 2147483648 is one too many. 4294967296 is 2^32 and would turn into 0 if it
// were merely truncated.
TEST(TranslationLines, NumbersAreDigitsWithin31Bits) {
    const struct {
        const char* text;
        bool ok;
        LONG value;
    } cases[] = {
        {"0", true, 0},
        {"8", true, 8},
        {"00000000000012", true, 12},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"4294967296", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1a", false, 0},
        {"\xB2", false, 0}, // a superscript digit of the code page
    };
    for (const auto& c : cases) {
        // No accepted text can give a negative number, so -7 remaining proves that a refusal does
        // not write to the output.
        LONG value = -7;
        EXPECT_EQ(CVnResStrings::ParseUInt(c.text, value) != FALSE, c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -7) << c.text;
    }
}

// The test framework builds a new fixture for each test, so `strings` starts empty; within one
// test, repeated loads go into the same table.
class TranslationFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    // Opening the stream truncates what an earlier call wrote, and the temporary closes it before
    // the file is loaded.
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // Looks in section 0 only, and "none" stands for an id without a definition.
    std::string Text(LONG id) {
        CStringA text("none");
        strings.Get(0, id, text);
        return text.GetString();
    }
    const std::string path = dgntest::ProcessTempDir() + "VnFilter_DGN.txt";
    CVnResStrings strings;
};

// A definition of 0-id whose line is exactly `length` characters long.
std::string LineOfLength(int id, std::size_t length) {
    // The length counts the key, the blank and both quotes, but no line end. For id 2 and length
    // 10 the prefix takes 5 characters, then come 4 letters and the closing quote. The length must
    // be at least the prefix plus one, or the unsigned subtraction wraps.
    std::string line = "0-" + std::to_string(id) + " \"";
    line += std::string(length - line.size() - 1, 'a') + "\"";
    return line;
}

TEST_F(TranslationFile, ALineOfTheLimitIsReadAndALongerOneEndsTheReading) {
    const std::string longest = LineOfLength(2, CVnResStrings::kMaxLine);
    // The line at the limit is followed by a two-character line end, and the line after it must
    // still be read from its own start. The line one character longer defines nothing and stops
    // the reading, yet the load still reports success.
    Write("0-1 \"before\"\n" + longest + "\r\n0-3 \"after the longest\"\n" +
          LineOfLength(4, CVnResStrings::kMaxLine + 1) + "\n0-5 \"after the longer\"\n");
    ASSERT_TRUE(strings.Load(path.c_str()));
    EXPECT_EQ(Text(1), "before");
    // Drops the five characters before the text and the closing quote, six in all.
    EXPECT_EQ(Text(2), longest.substr(5, longest.size() - 6));
    EXPECT_EQ(Text(3), "after the longest"); // the line end went with the longest line
    EXPECT_EQ(Text(4), "none");
    EXPECT_EQ(Text(5), "none");
}

TEST_F(TranslationFile, LineEndsAndTheLastLine) {
    // A carriage return is removed only in front of a line feed; alone it stays part of the text.
    // The empty line is passed over, and the last line counts without a line end.
    Write("0-1 \"crlf\"\r\n\r\n0-2 \"lf\"\n0-3 \"cr \r inside\"\n0-4 \"no line end\"");
    ASSERT_TRUE(strings.Load(path.c_str()));
    EXPECT_EQ(Text(1), "crlf");
    EXPECT_EQ(Text(2), "lf");
    EXPECT_EQ(Text(3), "cr \r inside");
    EXPECT_EQ(Text(4), "no line end");
}

TEST_F(TranslationFile, AMissingFileIsTheOnlyFailure) {
    EXPECT_FALSE(strings.Load((path + ".missing").c_str()));
    EXPECT_FALSE(strings.Load(nullptr));
    // An empty file is a successful load without definitions, unlike a missing file or a null
    // path.
    Write("");
    EXPECT_TRUE(strings.Load(path.c_str()));
    // The length is given because a plain literal would stop at the null byte after 8 characters:
    // the first line has 16 bytes with its line feed and the second 11, together 27.
    Write(std::string("0-1 \"nul\0after\"\n0-2 \"next\"\n", 27));
    EXPECT_TRUE(strings.Load(path.c_str()));
    EXPECT_EQ(Text(1), "none"); // the line ends at its null byte: no closing quote
    EXPECT_EQ(Text(2), "next");
}

} // namespace

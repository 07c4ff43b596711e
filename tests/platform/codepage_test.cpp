// Windows-1252 against UTF-16, exactly in both directions, and UTF-8.
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// Converts text between Windows-1252, UTF-16 and UTF-8 and compares it with fixed values, through
// the vnplat helpers and through the platform functions that take buffers. The tests share no
// state and can run in any order.
TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::u16string wide = vnplat::AnsiToWide(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(vnplat::WideToAnsi(wide.data(), wide.size()), all);
}

TEST(CodePage, HighControlRangeMapsToTheCodePageCharacters) {
    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252. They map to the
    // control code of the same value, so they survive the way back.
    const struct {
        unsigned char byte;
        char16_t wide;
    } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
                 {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x9D, 0x009D},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0x7F, 0x007F}};
    for (const auto& c : cases) {
        EXPECT_EQ(vnplat::AnsiToWideChar(c.byte), c.wide) << int(c.byte);
        unsigned char back = 0;
        EXPECT_TRUE(vnplat::WideCharToAnsi(c.wide, &back));
        EXPECT_EQ(back, c.byte);
    }
}

TEST(CodePage, PlatformFunctionsFollowTheSizeRules) {
    // Size query, exact buffer with the null, and a buffer one short.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\x80", -1, nullptr, 0), 4);
    // A length of -1 includes the terminator, so three characters need four units. With room for
    // three the call returns 0 instead of a shortened result.
    WCHAR out[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\x80", -1, out, 4), 4);
    EXPECT_EQ(out[2], 0x20AC);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\x80", -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    BOOL usedDefault = FALSE;
    char narrow[4];
    const WCHAR cyrillic[] = {u'a', 0x0416, 0};
    // U+0416 has no Windows-1252 byte, so it becomes a question mark and the flag is set. The
    // result of 3 counts the null.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, cyrillic, -1, narrow, 4, nullptr, &usedDefault), 3);
    EXPECT_STREQ(narrow, "a?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, cyrillic, -1, nullptr, 0, nullptr, nullptr), 4);
    // Four bytes would be enough, as the query above shows; the call fails because UTF-8 does not
    // accept a used-default pointer.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, cyrillic, -1, narrow, 4, nullptr, &usedDefault), 0);
}

TEST(CodePage, Utf8AndBadSequences) {
    EXPECT_EQ(vnplat::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(vnplat::Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
    // A lead byte without its continuation becomes one replacement character, as does the lone
    // surrogate below.
    const std::u16string bad = vnplat::Utf8ToWide("a\xC3");
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[1], 0xFFFD);
    EXPECT_EQ(vnplat::Utf8ToWide("\xF0\x9F\x98\x80").size(), 2u); // a surrogate pair
    const char16_t lone[] = {0xD800, 0};
    EXPECT_EQ(vnplat::WideToUtf8(lone), "\xEF\xBF\xBD");
}

} // namespace

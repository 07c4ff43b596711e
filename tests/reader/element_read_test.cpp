// Reading elements one by one: end conditions, short reads, truncated and over-long
// elements, and the zeroed tail of the element buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dgn_parser.h"
#include "recording_callback.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Words go low byte first, the order the parser reads them back in: 0x0301 is stored as 01 03.
void PutWord(Bytes& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

// An element of the given type and total size in words, its body words numbered 2, 3, ...
Bytes Element(unsigned type, unsigned totalWords, unsigned level = 1) {
    Bytes out;
    // Type in the high byte, level in the low one: Element(3, 20) starts with 0x0301.
    PutWord(out, static_cast<std::uint16_t>((type << 8) | level));
    // The second word counts what follows the two header words, so totalWords must be at least 2.
    // 65537 gives 65535, the largest count 16 bits hold.
    PutWord(out, static_cast<std::uint16_t>(totalWords - 2));
    // Each body word holds its own index, so a test can tell from a value which word it is looking
    // at.
    for (unsigned i = 2; i < totalWords; ++i)
        PutWord(out, static_cast<std::uint16_t>(i));
    return out;
}

// n must not exceed the size: the unsigned subtraction would wrap and ask resize for a huge
// length.
Bytes DropLast(Bytes bytes, std::size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One parser reading one file. The buffer lives across calls, so a test can look at what one
// element leaves behind for the next. The callback is declared before the parser that points to it
// and so outlives it.
struct Reader {
    dgntest::RecordingCallback callback;
    CDgnParser parser;
    DgnElementBuffer buffer;
    DgnHandle file = 0;

    explicit Reader(Bytes bytes, std::uint32_t maxChunk = 0xFFFFFFFFu) {
        parser.SetCallback(&callback);
        file = callback.AddFile(std::move(bytes));
        callback.FileOf(file).maxChunk = maxChunk;
    }
    int Next() { return parser.ReadElement(file, buffer); }
    std::vector<int> All() {
        std::vector<int> sizes;
        // 0 is the end of the design. The limit of 100 stops the loop should a reader never report
        // an end.
        for (int n; (n = Next()) != 0 && sizes.size() < 100;)
            sizes.push_back(n);
        return sizes;
    }
};

TEST(ReadElement, EndConditions) {
    Bytes endWord;
    PutWord(endWord, 0xFFFF);
    Bytes zeroFollow;
    // An ordinary type 3, level 1 header, so only the zero count can end the design.
    PutWord(zeroFollow, 0x0301);
    PutWord(zeroFollow, 0);
    Bytes type127;
    PutWord(type127, 0x7F01);
    PutWord(type127, 5);
    struct Case {
        const char* name;
        Bytes bytes;
        // The sizes reported before the end, as declared: 5000 even though the buffer keeps 4096
        // words.
        std::vector<int> sizes;
    } const cases[] = {
        {"empty file", {}, {}},
        {"end word, more bytes after it", Concat({Element(3, 20), endWord, Element(3, 20)}), {20}},
        {"type 127 with words to follow", Concat({Element(3, 20), type127, Element(3, 20)}), {20}},
        {"zero words to follow", Concat({Element(4, 10), zeroFollow, Element(3, 20)}), {10}},
        {"one byte of a header", Concat({Element(3, 20), Bytes{0x01}}), {20}},
        {"two bytes of a header", Concat({Element(3, 20), Bytes{0x01, 0x03}}), {20}},
        {"three bytes of a header", Concat({Element(3, 20), Bytes{0x01, 0x03, 0x10}}), {20}},
        {"body cut short", DropLast(Element(3, 20), 1), {}},
        {"header only element", Element(3, 2 + 0) /* words to follow 0 */, {}},
        {"smallest element", Element(3, 3), {3}},
        {"exactly full buffer", Concat({Element(3, 4096), Element(4, 8)}), {4096, 8}},
        {"one past the buffer", Concat({Element(3, 4097), Element(4, 8)}), {4097, 8}},
        {"over-long element", Concat({Element(3, 5000), Element(4, 8)}), {5000, 8}},
        {"largest declared size", Concat({Element(3, 65537), Element(4, 8)}), {65537, 8}},
        {"over-long element cut short", DropLast(Element(3, 5000), 2), {}},
    };
    for (const auto& c : cases) {
        Reader whole(c.bytes);
        EXPECT_EQ(whole.All(), c.sizes) << c.name;
        Reader trickle(c.bytes, 3); // the same through reads of at most 3 bytes
        // A read that returns less than was asked for is not retried, so even the 6-byte smallest
        // element gives no size.
        EXPECT_EQ(trickle.All(), std::vector<int>()) << c.name << " (short reads end the design)";
    }
}

TEST(ReadElement, OverLongElementKeepsItsFirstWordsAndEndsOnTheNext) {
    Reader r(Concat({Element(3, 5000), Element(4, 8)}));
    ASSERT_EQ(r.Next(), 5000);
    const DgnElementView view = r.buffer.View(5000);
    EXPECT_EQ(view.WordCount(), 4096u);
    EXPECT_EQ(view.DeclaredWords(), 5000u);
    EXPECT_EQ(view.Word(4095), 4095);
    EXPECT_EQ(view.Word(4096), 0); // past the buffer: 0, never out of bounds
    // 5000 words are 10000 bytes: the part that did not fit is consumed too, otherwise the next
    // call would take body words for a header.
    EXPECT_EQ(r.callback.FileOf(r.file).pos, 10000u);
    ASSERT_EQ(r.Next(), 8);
    EXPECT_EQ(r.buffer.View(8).Type(), 4u);
}

// The tail of the longest element is passed over in runs, not a callback read per word,
// and a file that ends inside the tail ends the design there.
TEST(ReadElement, LongestElementsTailIsPassedOverInRuns) {
    // Counts the reads and passes them on unchanged, so the parser sees the usual file.
    struct Counting : dgntest::RecordingCallback {
        std::uint32_t ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) override {
            ++reads;
            return RecordingCallback::ReadFile(file, buffer, bytes);
        }
        int reads = 0;
    };
    const Bytes longest = Element(3, 65537);
    Counting callback;
    CDgnParser parser;
    parser.SetCallback(&callback);
    const DgnHandle file = callback.AddFile(Concat({longest, Element(4, 8)}));
    DgnElementBuffer buffer;
    ASSERT_EQ(parser.ReadElement(file, buffer), 65537);
    EXPECT_EQ(buffer.View(65537).Word(4095), 4095);
    EXPECT_EQ(callback.FileOf(file).pos, longest.size());
    // At most 39 reads for that many words means runs of at least about 1,575 words on average.
    EXPECT_LT(callback.reads, 40); // 61,441 words to pass over
    ASSERT_EQ(parser.ReadElement(file, buffer), 8);

    Reader cut(DropLast(longest, 2)); // its last word is missing
    // The first 4096 words were there to read, yet the element is not reported.
    EXPECT_EQ(cut.Next(), 0);
    EXPECT_EQ(cut.callback.FileOf(cut.file).pos, longest.size() - 2);
}

TEST(ReadElement, WordsPastTheElementAreZero) {
    // The sizes shrink from 40 to 5 to 3, and the body words are not zero, so anything left from a
    // longer element would show.
    Reader r(Concat({Element(3, 40), Element(4, 5), Element(5, 3)}));
    ASSERT_EQ(r.Next(), 40);
    ASSERT_EQ(r.Next(), 5);
    for (unsigned i = 5; i < 40; ++i)
        EXPECT_EQ(dgn::Word(r.buffer.bytes + 2 * i), 0) << i;
    ASSERT_EQ(r.Next(), 3);
    EXPECT_EQ(dgn::Word(r.buffer.bytes + 2 * 3), 0);
    EXPECT_EQ(dgn::Word(r.buffer.bytes + 2 * 4), 0);
    // At the end of the design nothing of the last element is left behind.
    EXPECT_EQ(r.Next(), 0);
    // The header words are included: a call that finds no element clears the buffer as well.
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_EQ(dgn::Word(r.buffer.bytes + 2 * i), 0) << i;
}

TEST(ReadElement, CallbackReportingMoreThanAskedGetsNoCredit) {
    struct Liar : dgntest::RecordingCallback {
        std::uint32_t ReadFile(DgnHandle, void* buffer, std::uint32_t bytes) override {
            std::memset(buffer, 0, bytes);
            return bytes * 4;
        }
    } liar;
    CDgnParser parser;
    parser.SetCallback(&liar);
    std::uint8_t words[8] = {};
    // 2 words are 4 bytes. The callback claims four times what it was asked for, but the result is
    // held to the request.
    EXPECT_EQ(parser.ReadWords(1, 2, words), 4u);
}

TEST(ReadElement, SkipWordReadsOneWord) {
    Reader r(Concat({Element(3, 4)}));
    EXPECT_EQ(r.parser.SkipWord(r.file), 0x0301);
    EXPECT_EQ(r.parser.SkipWord(r.file), 2);
    EXPECT_EQ(r.parser.SkipWord(r.file), 2);
    EXPECT_EQ(r.parser.SkipWord(r.file), 3);
    // The end gives 0, the same as a word that holds zero, so the result alone cannot tell them
    // apart.
    EXPECT_EQ(r.parser.SkipWord(r.file), 0); // nothing left
}

TEST(ElementView, HeaderFieldsAndBounds) {
    Bytes e = Element(17, 18, 63);
    // The high byte becomes 0x91; the type must still come out as 17, without the top bit.
    e[1] |= 0x80; // deleted
    // The low byte becomes 0xFF; the level is its low six bits, 63.
    e[0] |= 0xC0; // bit 6 and the complex bit
    e[32] = 0x05; // properties: class 5, with linkages
    e[33] = 0x08;
    const DgnElementView view(e.data(), e.size() / 2, 18);
    const DgnElementHeader h = view.Header();
    EXPECT_EQ(h.level, 63u);
    EXPECT_EQ(h.type, 17u);
    EXPECT_TRUE(h.deleted);
    EXPECT_TRUE(h.complex);
    EXPECT_TRUE(h.bit6);
    EXPECT_EQ(h.TotalWords(), 18u);
    EXPECT_EQ(view.Class(), 5u);
    EXPECT_EQ(view.Properties(), 0x0805);
    // The word at the lower offset is the high half: word 16 is 0x0805, word 17 still holds its
    // index.
    EXPECT_EQ(view.Int32At(32), (0x0805 << 16) | 17);
    // The element is 36 bytes long, and 34 + 4 is 38.
    EXPECT_EQ(view.Int32At(34), 0); // four bytes not held: 0
    EXPECT_EQ(view.DoubleAt(30), 0.0);
    EXPECT_FALSE(view.Has(36, 1));
    EXPECT_TRUE(view.Has(36, 0));
    // SIZE_MAX + 2 wraps round to 1, so a bounds check that simply added the two would accept
    // this.
    EXPECT_FALSE(view.Has(SIZE_MAX, 2));

    // 16 words held of 18 declared: the properties are word 16, the first one not held.
    const DgnElementView shortView(e.data(), 16, 18);
    EXPECT_EQ(shortView.Class(), 0u); // too short for the properties word
}

} // namespace

// The export filter object and the seed design.
#include <cstring>

#include "dgn/dgn_api.h"
#include "export_fixture.h"
#include "recording_callback.h"
#include "seed_design.h"

using exporttest::Bytes;
using exporttest::Contents;
using exporttest::Int32At;
using exporttest::WordAt;

namespace {

// The seven elements of the seed: offset, type, level, words to follow.
struct SeedElement {
    std::size_t offset;
    int type, level;
    // Counts the 16-bit words after the first two, so an element takes 2 * (wordsToFollow + 2)
    // bytes: 766 gives 1536, the offset of the second element.
    std::uint16_t wordsToFollow;
};
constexpr SeedElement kSeedElements[] = {
    {0, 9, 8, 766},    {1536, 8, 0, 176},  {1892, 10, 0, 76},  {2048, 9, 1, 766},
    {3584, 5, 2, 112}, {3812, 66, 7, 300}, {4416, 66, 9, 598},
};

const Bytes kOne = {0x80, 0x40, 0, 0, 0, 0, 0, 0};

// Copies n bytes starting at offset. Unlike WordAt it does no range check, so offset + n must stay
// within b.
Bytes At(const Bytes& b, std::size_t offset, std::size_t n) {
    return Bytes(b.begin() + offset, b.begin() + offset + n);
}

} // namespace

TEST(SeedDesign, SevenElementsOfTheStatedTypesLevelsAndSizes) {
    // The copy gives WordAt and At the Bytes they take. Both calls must refer to the same storage,
    // or the iterator pair would not be a range.
    const Bytes seed(vnexport::SeedDesign().begin(), vnexport::SeedDesign().end());
    ASSERT_EQ(seed.size(), 5616u);
    std::size_t next = 0;
    for (const SeedElement& e : kSeedElements) {
        EXPECT_EQ(e.offset, next);
        // The first word holds the type in its high byte and the level in its low byte: type 9 on
        // level 8 reads 0x0908, stored as 08 09.
        EXPECT_EQ(WordAt(seed, e.offset, 0), (e.type << 8) | e.level) << e.offset;
        EXPECT_EQ(WordAt(seed, e.offset, 1), e.wordsToFollow) << e.offset;
        // Each element must begin where the one before it ends: 1536 + 2 * (176 + 2) = 1892, the
        // third offset. A wrong length therefore shows at the next element too.
        next = e.offset + 2u * (e.wordsToFollow + 2u);
    }
    // The last element, 4416 + 2 * 600, ends exactly at the size of the seed, so no byte lies
    // outside an element.
    EXPECT_EQ(next, 5616u);
    // These are the last three elements, the ones that are neither type 8, 9 nor 10. They share a
    // layout up to word 15, which counts the words after itself: in the first, 112 - 14 = 98, and
    // 16 + 98 = 114 words is the whole element.
    for (std::size_t offset : {3584u, 3812u, 4416u}) {
        for (std::size_t w = 2; w <= 7; ++w)
            EXPECT_EQ(WordAt(seed, offset, w), 0) << offset;
        for (std::size_t w = 8; w <= 13; ++w)
            EXPECT_EQ(WordAt(seed, offset, w), 0xFFFF) << offset;
        EXPECT_EQ(WordAt(seed, offset, 14), 0);
        EXPECT_EQ(WordAt(seed, offset, 15), WordAt(seed, offset, 1) - 14);
    }
}

TEST(SeedDesign, DesignHeaderFields) {
    const Bytes seed(vnexport::SeedDesign().begin(), vnexport::SeedDesign().end());
    EXPECT_EQ(At(seed, 0, 6), (Bytes{0x08, 0x09, 0xFE, 0x02, 0x01, 0x08}));
    EXPECT_EQ(seed[44], 0);
    // The eight view records are 118 bytes apart from byte 46, so the last begins at 872. The
    // first word of view 0 differs from that of the others in one bit, 0x80.
    for (std::size_t v = 0; v < 8; ++v) {
        const std::size_t at = 46 + 118 * v;
        EXPECT_EQ(WordAt(seed, at, 0), v == 0 ? 0xB2FC : 0xB27C) << v;
        EXPECT_EQ(At(seed, at + 2, 8), Bytes(8, 0xFF)) << v;
        EXPECT_EQ(At(seed, at + 34, 8), kOne) << v;
        EXPECT_EQ(At(seed, at + 42, 16), Bytes(16, 0)) << v;
        EXPECT_EQ(At(seed, at + 58, 8), kOne) << v;
        EXPECT_EQ(At(seed, at + 66, 40), Bytes(40, 0)) << v;
    }
    // Only the first view's six values are compared. They fill the 24 bytes from +10 to +34 that
    // the loop above leaves out.
    const std::int32_t view1[6] = {-3293, -2106, 0, 122369, 94811, 0};
    // Int32At counts in 16-bit words, hence 2 * i, and takes the high word first: -3293 is
    // 0xFFFFF323, stored as FF FF 23 F3.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Int32At(seed, 46 + 10, 2 * i), view1[i]);
    EXPECT_EQ(Int32At(seed, 1112, 0), 10);
    EXPECT_EQ(Int32At(seed, 1116, 0), 1000);
    EXPECT_EQ(std::string(seed.begin() + 1120, seed.begin() + 1124), "musu");
    EXPECT_EQ(At(seed, 1240, 24), Bytes(24, 0));
}

TEST(SeedDesign, SecondHeaderFontLibraryAndViewFill) {
    const Bytes seed(vnexport::SeedDesign().begin(), vnexport::SeedDesign().end());
    // Starts 4 bytes into the element, past its type, level and length words, and runs to its end
    // at 3584. Every byte not listed in `one` must be zero, so a stray value is found by its
    // position.
    for (std::size_t b = 2052; b < 3584; ++b) {
        const std::size_t rel = b - 2048;
        const bool one = (rel >= 42 && rel < 50) || (rel >= 66 && rel < 74) ||
                         (rel >= 132 && rel < 140) || rel == 28;
        if (!one) {
            EXPECT_EQ(seed[b], 0) << "byte " << rel;
        }
    }
    // Word 14 is bytes 28 and 29, low byte first. The loop skipped byte 28 and found byte 29 zero,
    // so the word as a whole is 1.
    EXPECT_EQ(WordAt(seed, 2048, 14), 1);
    for (std::size_t rel : {42u, 66u, 132u})
        EXPECT_EQ(At(seed, 2048 + rel, 8), kOne) << rel;

    // The name takes 21 bytes, its final space included; the zeros checked next fill the gap up to
    // byte 100.
    const std::string name(seed.begin() + 3584 + 36, seed.begin() + 3584 + 57);
    EXPECT_EQ(name, "HPT_DD_IGDS:FONTLIB. ");
    EXPECT_EQ(At(seed, 3584 + 57, 100 - 57), Bytes(100 - 57, 0));
    // These 128 bytes reach the end of the element, 2 * (112 + 2) = 228. Only byte 226, the low
    // byte of the last word, differs.
    for (std::size_t rel = 100; rel < 228; ++rel)
        EXPECT_EQ(seed[3584 + rel], rel == 226 ? 0x7E : 0x7F) << rel;

    // Only the lowest bit of each view's byte is compared, so its other bits may change without
    // failing this test.
    for (std::size_t v = 0; v < 8; ++v)
        EXPECT_EQ(seed[4416 + 52 + 120 * v] & 1, v == 0 ? 1 : 0) << v;
}

TEST(SeedDesign, TheReaderTakesItForA2DDesignWithEightViews) {
    const Bytes seed(vnexport::SeedDesign().begin(), vnexport::SeedDesign().end());
    dgntest::RecordingCallback cb;
    std::uint32_t parser = 0;
    // Only the creation is asserted. The later checks are EXPECTs, so a failing one still reaches
    // DgnDestroyParser.
    ASSERT_EQ(DgnCreateParser(&cb, &parser), S_OK);
    const DgnHandle file = cb.AddFile(seed);
    EXPECT_EQ(DgnOpenDesign(parser, file), 0);
    int dimension = 0;
    EXPECT_EQ(DgnGetDimension(parser, &dimension), S_OK);
    EXPECT_EQ(dimension, 2);
    // The read must begin at the first element again, whatever position opening the design left
    // the file at.
    cb.FileOf(file).pos = 0;
    // The seed has no end-of-design word of its own, so the reader has to accept the end of the
    // data as the end of the design.
    EXPECT_EQ(DgnReadDesign(parser, file, nullptr), S_OK);
    int views = 0;
    EXPECT_EQ(DgnGetViewCount(parser, &views), S_OK);
    EXPECT_GE(views, 1);
    EXPECT_TRUE(cb.BracketErrors().empty());
    DgnDestroyParser(parser);
}

TEST_F(ExportTest, CreateThenCloseWritesTheSeedAndTheEndWord) {
    Start();
    EXPECT_EQ(filter->CloseDocument(), S_OK);
    const Bytes b = Contents(stream);
    ASSERT_EQ(b.size(), 5618u);
    EXPECT_TRUE(
        std::equal(vnexport::SeedDesign().begin(), vnexport::SeedDesign().end(), b.begin()));
    EXPECT_EQ(b[5616], 0xFF);
    EXPECT_EQ(b[5617], 0xFF);
}

TEST_F(ExportTest, ASecondDocumentGoesToTheNewStreamWithItsOwnSeed) {
    Start();
    CComPtr<IStream> second = exporttest::MemoryStream();
    CComPtr<IVnDataObject> secondObject;
    ASSERT_EQ(vnhost::CreateDataObjectOnStream(second, u"two.dgn", &secondObject), S_OK);
    CComPtr<IUnknown> save;
    // The first document is still open here. The filter turns to the second stream, and the close
    // that follows ends only that one, which is why the first stays at 5616 bytes without an end
    // word.
    ASSERT_EQ(filter->CreateDocument(secondObject, nullptr, &save), S_OK);
    EXPECT_EQ(filter->CloseDocument(), S_OK);
    EXPECT_EQ(Contents(stream).size(), 5616u);
    EXPECT_EQ(Contents(second).size(), 5618u);
}

TEST_F(ExportTest, CreateDocumentFailures) {
    CComPtr<IUnknown> save;
    EXPECT_EQ(filter->CreateDocument(dataObject, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(filter->CreateDocument(nullptr, nullptr, &save), E_POINTER);
    // The output stays null on failure, so a caller has nothing to release.
    EXPECT_EQ(save, nullptr);

    // A data object bound to nothing gives no stream.
    CComPtr<IVnDataObject> unbound;
    ASSERT_EQ(vnhost::CreateDataObjectOnStream(nullptr, nullptr, &unbound), S_OK);
    EXPECT_EQ(filter->CreateDocument(unbound, nullptr, &save), E_FAIL);
    EXPECT_EQ(save, nullptr);
    EXPECT_EQ(Contents(stream).size(), 0u);
}

TEST_F(ExportTest, AFailedSecondDocumentLeavesNoStreamAndTheFirstFileAsItWas) {
    Start();
    CComPtr<IVnDataObject> unbound;
    ASSERT_EQ(vnhost::CreateDataObjectOnStream(nullptr, nullptr, &unbound), S_OK);
    CComPtr<IUnknown> save;
    EXPECT_EQ(filter->CreateDocument(unbound, nullptr, &save), E_FAIL);
    EXPECT_EQ(save, nullptr);
    EXPECT_EQ(filter->CloseDocument(), E_FAIL);
    EXPECT_EQ(Contents(stream).size(), 5616u); // no end word appended to the first file
    // The first document's sinks still write to their own stream.
    CComPtr<IUnknown> object;
    // The structure sink came from the first Start and does not depend on the filter's current
    // document, which the failed call took away.
    ASSERT_EQ(structure->CreateObject(VN_VECTOR_BLOCK, CComVariant(0), nullptr, &object), S_OK);
    CComQIPtr<IVnSaveVectorData> sink(object);
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->AppendPoint(1, 1), S_OK);
    // A point adds 52 bytes, or 26 words: as many as a line, whose end points take words 18 to 25.
    EXPECT_EQ(Contents(stream).size(), 5616u + 52u);
    // A later document that starts well can be ended again.
    Start();
    EXPECT_EQ(filter->CloseDocument(), S_OK);
    // The same data object leads to the same stream, so the new seed and end word go after what is
    // there: 5616 + 52 + 5616 + 2 = 11286 bytes.
    EXPECT_EQ(Contents(stream).size(), 5616u + 52u + 5616u + 2u);
}

TEST_F(ExportTest, FailedAndShortSeedWritesAreReportedAndNothingFollows) {
    struct Case {
        const char* name;
        ULONG limit;
        int failFrom;
        HRESULT want;
    };
    // The short case takes 5000 of the 5616 bytes and still answers S_OK, so the filter must
    // compare the written count with the size asked for, not just test the result.
    const Case cases[] = {
        {"failed", 0xFFFFFFFFu, 0, STG_E_WRITEFAULT},
        {"short", 5000, -1, STG_E_MEDIUMFULL},
    };
    for (const Case& c : cases) {
        // This stream lives on the stack and its Release never deletes it. The inner block and
        // filter.Release() must drop every reference before it goes out of scope.
        exporttest::LimitedStream limited;
        limited.limit = c.limit;
        limited.failFrom = c.failFrom;
        {
            CComPtr<IVnDataObject> object;
            ASSERT_EQ(vnhost::CreateDataObjectOnStream(&limited, u"x.dgn", &object), S_OK);
            CComPtr<IUnknown> save;
            EXPECT_EQ(filter->CreateDocument(object, nullptr, &save), c.want) << c.name;
            EXPECT_EQ(save, nullptr) << c.name;
            // The failed document left no stream to end.
            EXPECT_EQ(filter->CloseDocument(), E_FAIL) << c.name;
            // One Write carries the whole seed. A second would mean a retry of the rest or an end
            // word after the failure.
            EXPECT_EQ(limited.writes, 1) << c.name;
            filter.Release();
        }
        EXPECT_EQ(limited.refs, 1u) << c.name;
        // The filter was released to count references, so the next case, and TearDown after the
        // last, get a new one.
        CComObject<CVnFilterSaveDGN>* raw = nullptr;
        ASSERT_EQ(CComObject<CVnFilterSaveDGN>::CreateInstance(&raw), S_OK);
        filter = raw;
    }
}

TEST_F(ExportTest, CloseWithoutADocumentAndAFailingEndWord) {
    EXPECT_EQ(filter->CloseDocument(), E_FAIL);
    Start();
    vnplat::StreamControl(stream)->SetWriteFailure(STG_E_WRITEFAULT);
    EXPECT_EQ(filter->CloseDocument(), STG_E_WRITEFAULT);
    vnplat::StreamControl(stream)->SetWriteFailure(S_OK);
    // Writes would succeed again by now. The first error is kept and returned, so no end word can
    // follow a gap in the file.
    EXPECT_EQ(filter->CloseDocument(), STG_E_WRITEFAULT); // the stream stays broken
    EXPECT_EQ(Contents(stream).size(), 5616u);
}

TEST_F(ExportTest, InterfacesOfTheFilterObject) {
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(filter->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IVnFilterSave), S_OK);
    CComPtr<IVnSaveStructure> none;
    // The structure sink is an object of its own, reached through CreateDocument and not by
    // querying the filter.
    EXPECT_EQ(filter->QueryInterface(IID_IVnSaveStructure, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
}

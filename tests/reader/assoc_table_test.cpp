// The association table: records, lookups by ID (also in a table of hundreds of thousands
// of records) and freeing.
#include <gtest/gtest.h>

#include <vector>

#include "dgn_parser.h"

namespace {

struct Found {
    int result = -1;
    std::uint32_t count = 0xDEAD;
    const std::int32_t* points = nullptr;
    std::uint32_t type = 0xDEAD;
};

Found Find(const CDgnParser& p, std::uint32_t id) {
    Found f;
    f.result = p.FindAssocRecord(id, &f.count, &f.points, &f.type);
    return f;
}

TEST(AssocTable, RecordsKeepTypeAndPoints) {
    CDgnParser p;
    const std::int32_t line[] = {1, 2, 30, 40};
    const std::int32_t cell[] = {5, -6, 7};
    EXPECT_EQ(p.AddAssocRecord2D(10, DGN_TYPE_LINE, 2, line), 1);
    EXPECT_EQ(p.AddAssocRecord3D(11, DGN_TYPE_CELL_HEADER, 1, cell), 1);
    EXPECT_EQ(p.AddAssocRecord2D(12, DGN_TYPE_SHAPE, 0, nullptr), 1);
    EXPECT_EQ(p.AssocCount(), 3);

    const Found a = Find(p, 10);
    ASSERT_EQ(a.result, 1);
    EXPECT_EQ(a.type, DGN_TYPE_LINE);
    ASSERT_EQ(a.count, 2u);
    EXPECT_EQ(std::vector<std::int32_t>(a.points, a.points + 6),
              (std::vector<std::int32_t>{1, 2, 0, 30, 40, 0})); // 2-D points get z = 0
    const Found b = Find(p, 11);
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(b.type, DGN_TYPE_CELL_HEADER);
    EXPECT_EQ(std::vector<std::int32_t>(b.points, b.points + 3),
              (std::vector<std::int32_t>{5, -6, 7}));
    EXPECT_EQ(Find(p, 12).count, 0u);

    const Found missing = Find(p, 13);
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.count, 0xDEADu); // outputs left alone
    EXPECT_EQ(missing.type, 0xDEADu);
    EXPECT_EQ(missing.points, nullptr);
}

TEST(AssocTable, RefusedRecordsLeaveTheTableAlone) {
    CDgnParser p;
    const std::int32_t pt[] = {1, 2};
    EXPECT_EQ(p.AddAssocRecord2D(1, DGN_TYPE_LINE, -1, pt), 0);
    EXPECT_EQ(p.AddAssocRecord2D(1, DGN_TYPE_LINE, 1, nullptr), 0);
    EXPECT_EQ(p.AssocCount(), 0);
    EXPECT_EQ(p.AssocHead(), nullptr);
    EXPECT_EQ(Find(p, 1).result, 0);
}

TEST(AssocTable, AnIdRegisteredTwiceFindsTheLastRecordOnlyWhileItIsTheTail) {
    // The newest record is tried first; otherwise the oldest record of the ID answers.
    CDgnParser p;
    const std::int32_t pt[] = {0, 0, 0};
    p.AddAssocRecord3D(7, DGN_TYPE_LINE, 1, pt);
    p.AddAssocRecord3D(7, DGN_TYPE_ARC, 1, pt);
    EXPECT_EQ(Find(p, 7).type, DGN_TYPE_ARC);
    p.AddAssocRecord3D(8, DGN_TYPE_SHAPE, 1, pt);
    EXPECT_EQ(Find(p, 7).type, DGN_TYPE_LINE);
    EXPECT_EQ(Find(p, 8).type, DGN_TYPE_SHAPE);
    EXPECT_EQ(p.AssocCount(), 3); // both records of ID 7 stay in the table
}

TEST(AssocTable, LargeTableLooksUpEveryId) {
    // Linear lookups would take minutes here.
    constexpr std::uint32_t kRecords = 300000;
    CDgnParser p;
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const std::int32_t pt[] = {static_cast<std::int32_t>(i), 1, 2};
        ASSERT_EQ(p.AddAssocRecord3D(i * 2654435761u, i % 40, 1, pt), 1);
    }
    // IDs 0 .. 999 again (ID 0 included): the older records answer, but for the last
    // record added, which is tried first.
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::int32_t pt[] = {-1, -1, -1};
        p.AddAssocRecord3D(i * 2654435761u, 99, 1, pt);
    }
    EXPECT_EQ(p.AssocCount(), static_cast<std::int32_t>(kRecords + 1000));
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const Found f = Find(p, i * 2654435761u);
        ASSERT_EQ(f.result, 1) << i;
        if (i == 999) {
            ASSERT_EQ(f.type, 99u) << i;
        } else {
            ASSERT_EQ(f.type, i % 40) << i;
            ASSERT_EQ(f.points[0], static_cast<std::int32_t>(i)) << i;
        }
    }
    EXPECT_EQ(Find(p, 1).result, 0);
}

TEST(AssocTable, FreeEmptiesTheTableAndItFillsAgain) {
    CDgnParser p;
    const std::int32_t pt[] = {3, 4};
    for (std::uint32_t i = 0; i < 1000; ++i)
        p.AddAssocRecord2D(i, DGN_TYPE_LINE, 1, pt);
    EXPECT_EQ(p.FreeAssocRecords(), 1);
    EXPECT_EQ(p.AssocCount(), 0);
    EXPECT_EQ(p.AssocHead(), nullptr);
    EXPECT_EQ(p.AssocTail(), nullptr);
    EXPECT_EQ(Find(p, 5).result, 0);
    EXPECT_EQ(p.AddAssocRecord2D(5, DGN_TYPE_ARC, 1, pt), 1);
    EXPECT_EQ(Find(p, 5).type, DGN_TYPE_ARC);
    EXPECT_EQ(p.AssocHead(), p.AssocTail());
}

TEST(AssocTable, LongTableIsFreedWithTheParser) {
    // A million records: freeing walks the list without recursion (the sanitizer build
    // also checks that every record is released).
    auto p = std::make_unique<CDgnParser>();
    const std::int32_t pt[] = {1, 1};
    for (std::uint32_t i = 0; i < 1000000; ++i)
        p->AddAssocRecord2D(i, DGN_TYPE_LINE, 1, pt);
    EXPECT_EQ(p->AssocCount(), 1000000);
    p.reset();
}

} // namespace

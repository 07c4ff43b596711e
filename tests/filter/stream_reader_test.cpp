// CStreamReader over memory streams: buffered and unbuffered reads, the buffer boundary,
// the end of the stream, seeks, sizes, and streams that read short, fail or misreport.
#include <climits>
#include <cstring>

#include "host_fixture.h"
#include "stream_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// i * 7 alone repeats after 256 bytes, so byte 4096 would equal byte 0 and a buffer served twice
// would pass. The i / 251 term shifts the cycle: byte 0 is 0 and byte 4096 is 16.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return b;
}

class StreamReaderTest : public HostTest {
protected:
    // Can be called again within one test. The old stream pointer is released first because
    // CreateMemoryStream writes into &stream, and CComPtr's operator& does not release what it
    // holds. A failed ASSERT here leaves just this helper, not the test that called it.
    void Open(const Bytes& data, int buffered) {
        stream.Release();
        ASSERT_EQ(vnplat::CreateMemoryStream(data.data(), data.size(), &stream), S_OK);
        ASSERT_EQ(reader.OpenOnStream(stream, buffered), S_OK);
    }
    IStreamTestControl* Control() { return vnplat::StreamControl(stream); }
    // Counts the reads that reached the stream, not the calls made on the reader, so it shows how
    // much the buffer saved. Open makes a new stream, so the count starts over with it.
    ULONG StreamReads() {
        StreamCounters c;
        Control()->GetCounters(&c);
        return c.reads;
    }
    // Reads n bytes and checks they are the source's bytes at the position before.
    void ExpectRead(const Bytes& source, std::uint32_t n, std::uint32_t expected) {
        const std::uint32_t at = reader.Tell();
        // One byte more than asked, so got[expected] exists even when the read is complete and
        // still holds the 0xEE filler if the reader stopped in time.
        Bytes got(n + 1, 0xEE);
        ASSERT_EQ(reader.Read(got.data(), n), expected);
        EXPECT_EQ(reader.Tell(), at + expected);
        // Must come before the comparison, which would otherwise run past the end of source.
        ASSERT_LE(at + expected, source.size());
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + expected, source.begin() + at));
        EXPECT_EQ(got[expected], 0xEE); // nothing past what was delivered
    }
    // The reader and the stream are members of the fixture and would otherwise live until its
    // destructor, after HostTest::TearDown. The reader's reference goes first, then the fixture's
    // own.
    void TearDown() override {
        reader.OpenOnStream(nullptr, 0); // lets go of the stream
        stream.Release();
        HostTest::TearDown();
    }

    CStreamReader reader;
    CComPtr<IStream> stream;
};

TEST_F(StreamReaderTest, BufferedReadsCrossTheBufferBoundaryWithoutLosingAByte) {
    // 12,388 bytes, more than the longest case takes (8,196), so no case meets the end of the
    // stream.
    const Bytes data = Pattern(3 * 4096 + 100);
    const struct {
        const char* title;
        std::vector<std::uint32_t> chunks;
        ULONG streamReads; // the stream is read once per 4,096 bytes
    } cases[] = {
        {"header then the rest of the buffer", {4, 4092, 4}, 2},
        {"a read ending one past the buffer", {4095, 2, 4095}, 2},
        {"exactly a buffer, then one byte", {4096, 1}, 2},
        {"longer than the buffer", {1, 8192, 3}, 3},
        {"element-sized pieces", {4, 32, 4, 32, 4, 4000, 4, 100}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Open(data, 1);
        for (std::uint32_t n : c.chunks)
            ExpectRead(data, n, n);
        // For example, 1 + 8192 + 3 is 8,196 bytes, 4 more than two buffers, so a third fill is
        // needed. 4 + 4092 ends exactly on the first buffer, and the next 4 bytes cause the second
        // fill.
        EXPECT_EQ(StreamReads(), c.streamReads);
    }
}

TEST_F(StreamReaderTest, AtTheEndReadsDeliverLessThenNothing) {
    const Bytes data = Pattern(4096 + 10);
    for (int buffered : {0, 1}) {
        SCOPED_TRACE(buffered);
        Open(data, buffered);
        ExpectRead(data, 4100, 4100);
        // 4,106 - 4,100 leaves 6 bytes: the read delivers those 6, and the reads after it deliver
        // 0 without moving the position.
        ExpectRead(data, 8, 6);
        ExpectRead(data, 8, 0);
        ExpectRead(data, 8, 0);
    }
    Open(Bytes(), 1);
    ExpectRead(Bytes(), 4, 0);
    std::uint8_t byte = 0;
    // A null destination with a nonzero count has to give 0 instead of being written to.
    EXPECT_EQ(reader.Read(nullptr, 4), 0u);
    EXPECT_EQ(reader.Read(&byte, 0), 0u);
}

// With buffering the stream stands ahead of the reader: after 4 bytes are read it is already at
// 4096. A relative seek must count from Tell(), not from the stream's own position.
TEST_F(StreamReaderTest, SeeksGiveBackWhatWasReadAhead) {
    const Bytes data = Pattern(10000);
    const struct {
        const char* title;
        std::uint32_t readFirst;
        std::int32_t offset;
        // 0 counts from the start, 1 from the current position, 2 from the end, as in
        // IStream::Seek.
        int origin;
        std::uint32_t position; // Tell() after the seek
    } cases[] = {
        {"-4 right after reading 4", 4, -4, 1, 0},
        {"-4 after crossing into the second buffer", 4098, -4, 1, 4094},
        {"forward within the buffer", 10, 100, 1, 110},
        {"forward past the buffer", 10, 5000, 1, 5010},
        {"from the start", 300, 17, 0, 17},
        {"from the end", 300, -5000, 2, 5000},
        {"any other origin counts from the start", 300, 17, 7, 17},
    };
    for (int buffered : {1, 0})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (buffered ? " buffered" : " unbuffered"));
            Open(data, buffered);
            ExpectRead(data, c.readFirst, c.readFirst);
            EXPECT_EQ(reader.Seek(c.offset, c.origin), c.position);
            EXPECT_EQ(reader.Tell(), c.position);
            ExpectRead(data, 4, 4);
            // Together with the 4 bytes before it this is more than one buffer holds, so the read
            // has to go on from the buffer into the stream at the right place. The furthest case
            // ends at 5010 + 4 + 4096 = 9110, still inside the data.
            ExpectRead(data, 4096, 4096);
        }
}

// A refused seek returns the position the reader already had, here 10, so the caller learns of the
// refusal by comparing positions.
TEST_F(StreamReaderTest, RefusedSeeksChangeNothing) {
    const Bytes data = Pattern(6000);
    for (int buffered : {1, 0}) {
        SCOPED_TRACE(buffered);
        Open(data, buffered);
        ExpectRead(data, 10, 10);
        StreamCounters before;
        Control()->GetCounters(&before);
        EXPECT_EQ(reader.Seek(-1, 0), 10u); // before the start: not asked of the stream
        StreamCounters after;
        Control()->GetCounters(&after);
        EXPECT_EQ(after.seeks, before.seeks);
        // 10 - 11 is -1, but this time relative to the current position.
        EXPECT_EQ(reader.Seek(-11, 1), 10u); // the stream refuses it
        // The target is valid now, so the refusal comes from the stream's error alone.
        Control()->SetSeekFailure(STG_E_INVALIDFUNCTION);
        EXPECT_EQ(reader.Seek(100, 0), 10u);
        Control()->SetSeekFailure(S_OK);
        ExpectRead(data, 5000, 5000); // the read-ahead bytes were kept
    }
}

TEST_F(StreamReaderTest, ShortReadsCountWhatWasDelivered) {
    const Bytes data = Pattern(9000);
    Open(data, 1);
    Control()->SetReadLimit(1000); // the refill goes on after each short piece
    ExpectRead(data, 8500, 8500);
    // Nine pieces of 1,000 cover 8,500 bytes. A short piece is used as it comes; topping the
    // buffer up to 4,096 first would cut pieces of 96 and need more reads.
    EXPECT_EQ(StreamReads(), 9u);
    Open(data, 0);
    Control()->SetReadLimit(3);
    // Without a buffer one Read is one stream read, so a short piece goes straight back to the
    // caller.
    ExpectRead(data, 8, 3);
    ExpectRead(data, 8, 3);
    // The two reads moved the position by 3 each, not by the 8 asked for, so 6 - 2 gives 4.
    EXPECT_EQ(reader.Seek(-2, 1), 4u);
    ExpectRead(data, 2, 2);
}

TEST_F(StreamReaderTest, AFailingStreamEndsTheData) {
    const Bytes data = Pattern(9000);
    for (int buffered : {1, 0})
        for (HRESULT hr : {STG_E_READFAULT, S_OK}) {
            SCOPED_TRACE(std::to_string(buffered) + " " + std::to_string(hr));
            Open(data, buffered);
            Control()->SetReadFailure(5000, hr);
            ExpectRead(data, 6000, 5000);
            ExpectRead(data, 4, 0);
            // Moves the point of failure beyond the data, which lifts the failure.
            Control()->SetReadFailure(ULLONG_MAX, S_OK);
            EXPECT_EQ(reader.Seek(4990, 0), 4990u); // a seek brings the data back
            // Reads 4990 to 5010, across the place where the stream failed before.
            ExpectRead(data, 20, 20);
        }
}

TEST_F(StreamReaderTest, SizeIsTheLow32BitsOfTheStreamSize) {
    Open(Pattern(100), 1);
    EXPECT_EQ(reader.Size(), 100u);
    // 2^32 + 10 loses its high half and comes back as 10.
    Control()->SetReportedSize((1ull << 32) + 10);
    EXPECT_EQ(reader.Size(), 10u);
    Control()->SetStatFailure(STG_E_ACCESSDENIED);
    EXPECT_EQ(reader.Size(), 0u);
    // A reader without a stream answers 0 to Size, Seek and Read, and refuses a null stream with
    // E_POINTER.
    CStreamReader closed;
    EXPECT_EQ(closed.Size(), 0u);
    EXPECT_EQ(closed.Seek(4, 0), 0u);
    std::uint8_t buf[4];
    EXPECT_EQ(closed.Read(buf, 4), 0u);
    EXPECT_EQ(closed.OpenOnStream(nullptr, 1), E_POINTER);
}

// A stream that misreports: it claims more bytes than asked, writes no position, and names
// itself in Stat although no name was asked for.
class MisreportingStream : public IStream {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IStream && riid != IID_ISequentialStream)
            return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Does not delete at zero: the object is a local variable of the test, and refs is there to be
    // checked.
    ULONG Release() override { return --refs; }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        // Fills no more than was asked; just the count returned is too high, so the caller's
        // memory stays intact.
        std::memset(pv, 'x', cb);
        *pcbRead = cb + 100;
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Leaves the new position untouched, so the caller sees whatever its variable held before the
    // call.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* st, DWORD) override {
        st->cbSize.QuadPart = 77;
        // Under the Stat contract the caller owns this name and must free it with CoTaskMemFree.
        // Its four bytes are not set, so it can be freed but not read as a string.
        st->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(4));
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
    // Starts at 1 for the test's own variable, which is the value it must return to.
    ULONG refs = 1;
};

TEST_F(StreamReaderTest, WhatAStreamMisreportsIsBounded) {
    MisreportingStream lying;
    {
        // Both readers live in this inner block so that their destructors have run before the last
        // check of refs.
        CStreamReader buffered;
        ASSERT_EQ(buffered.OpenOnStream(&lying, 1), S_OK);
        Bytes got(5000);
        // The first fill claims 4,196 bytes for a buffer of 4,096. The count has to be cut to what
        // was asked, or the reader would hand out bytes from beyond its buffer.
        EXPECT_EQ(buffered.Read(got.data(), 5000), 5000u);
        EXPECT_EQ(buffered.Tell(), 5000u);
        CStreamReader direct;
        ASSERT_EQ(direct.OpenOnStream(&lying, 0), S_OK);
        EXPECT_EQ(direct.Read(got.data(), 10), 10u);
        EXPECT_EQ(direct.Seek(3, 2), 0u); // no position written: taken as 0
        EXPECT_EQ(direct.Size(), 77u);    // and the name it gave is freed
        // One for the test and one for each open reader.
        EXPECT_EQ(lying.refs, 3u);
    }
    EXPECT_EQ(lying.refs, 1u);
}

} // namespace

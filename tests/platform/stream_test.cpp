// IStream over memory and files: reads, writes, seeks, Stat and the test controls.
#include "../kit/temp_dir.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/atl/atlbase.h"
#include "platform/objidl.h"

namespace {

// Checks positions, short reads, injected failures, Stat results and access modes of streams. The
// Streams tests run once over memory and once over a temporary file holding the same ten bytes, so
// both kinds must give the same results. Read limits, failures and false sizes are set through the
// stream's test control, leaving the source itself unchanged. Move wraps a plain offset in the
// structure that Seek takes.
LARGE_INTEGER Move(LONGLONG n) {
    LARGE_INTEGER li;
    li.QuadPart = n;
    return li;
}

std::string TempFile(const char* name, const std::string& content) {
    const std::string path = dgntest::ProcessTempDir() + name;
    // The unnamed ofstream is destroyed at the end of this statement, so the content is flushed
    // and the file closed before a stream opens it.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

class Streams : public ::testing::TestWithParam<bool> {
protected:
    // A stream over "0123456789", in memory or in a file.
    void SetUp() override {
        if (GetParam()) {
            path_ = TempFile("stream_test.bin", "0123456789");
            ASSERT_EQ(SHCreateStreamOnFileA(path_.c_str(), STGM_READ, &stream), S_OK);
        } else {
            ASSERT_EQ(vnplat::CreateMemoryStream("0123456789", 10, &stream, u"mem"), S_OK);
        }
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so the stream must be released by hand before
        // the file is removed and live streams are counted.
        stream.Release();
        if (!path_.empty()) std::remove(path_.c_str());
        EXPECT_EQ(vnplat::LiveStreamCount(), 0);
    }
    std::string ReadAll(ULONG chunk) {
        std::string out;
        char buf[16];
        ULONG got = 0;
        // Only a read of zero bytes ends the loop, since a short read may be followed by more. The
        // chunk must not exceed the 16 bytes of buf.
        while (SUCCEEDED(stream->Read(buf, chunk, &got)) && got > 0)
            out.append(buf, got);
        return out;
    }
    CComPtr<IStream> stream;
    std::string path_;
};

TEST_P(Streams, SeeksFromEachOrigin) {
    // The cases run in order on one stream, each starting where the last one ended: 3, 3+2=5,
    // 10-1=9, then 9-10 is refused and leaves 9. Moving past the end to 15 is allowed, and the
    // unknown origin 7 leaves that position alone.
    const struct {
        LONGLONG move;
        DWORD origin;
        HRESULT hr;
        ULONGLONG position;
    } cases[] = {{3, STREAM_SEEK_SET, S_OK, 3},  {2, STREAM_SEEK_CUR, S_OK, 5},
                 {-1, STREAM_SEEK_END, S_OK, 9}, {-10, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 9},
                 {5, STREAM_SEEK_END, S_OK, 15}, {0, 7, STG_E_INVALIDFUNCTION, 15}};
    for (const auto& c : cases) {
        ULARGE_INTEGER pos{};
        EXPECT_EQ(stream->Seek(Move(c.move), c.origin, &pos), c.hr);
        ULARGE_INTEGER now{};
        stream->Seek(Move(0), STREAM_SEEK_CUR, &now);
        EXPECT_EQ(now.QuadPart, c.position);
    }
    char b = 0;
    // Starts at 1 so that the zero checked below must have been written by Read.
    ULONG got = 1;
    EXPECT_EQ(stream->Read(&b, 1, &got), S_OK); // past the end: nothing, no error
    EXPECT_EQ(got, 0u);
}

TEST_P(Streams, ShortReadsDeliverEverythingInPieces) {
    IStreamTestControl* control = vnplat::StreamControl(stream);
    ASSERT_NE(control, nullptr);
    control->SetReadLimit(3);
    EXPECT_EQ(ReadAll(8), "0123456789");
    StreamCounters counters;
    control->GetCounters(&counters);
    EXPECT_EQ(counters.reads, 5u); // 3+3+3+1, then the empty read
    EXPECT_EQ(counters.bytesRead, 10u);
}

TEST_P(Streams, ReadFailureAfterSomeBytes) {
    IStreamTestControl* control = vnplat::StreamControl(stream);
    // The read of 8 reaches the failure point at offset 4 and still succeeds with the 4 bytes
    // before it; only the next read, which starts there, reports the error.
    control->SetReadFailure(4, STG_E_READFAULT);
    char buf[8];
    ULONG got = 0;
    EXPECT_EQ(stream->Read(buf, 8, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(stream->Read(buf, 8, &got), STG_E_READFAULT);
    EXPECT_EQ(got, 0u);
    // Moves the failure point out of reach. The failed read did not advance the position, so
    // 10-4=6 bytes remain.
    control->SetReadFailure(ULLONG_MAX, S_OK);
    EXPECT_EQ(stream->Read(buf, 8, &got), S_OK);
    EXPECT_EQ(got, 6u);
}

TEST_P(Streams, StatReportsSizeNameAndTheReportedSize) {
    STATSTG st{};
    ASSERT_EQ(stream->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 10u);
    EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
    ASSERT_NE(st.pwcsName, nullptr);
    // The name is task memory owned by the caller, and the count at the end of the test would show
    // it if it were not freed.
    CoTaskMemFree(st.pwcsName);
    IStreamTestControl* control = vnplat::StreamControl(stream);
    // The low 32 bits of this size are 10, the same as the real size, so only the high part tells
    // the two apart.
    control->SetReportedSize((1ull << 32) + 10);
    ASSERT_EQ(stream->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.pwcsName, nullptr);
    EXPECT_EQ(st.cbSize.u.LowPart, 10u);
    control->SetStatFailure(E_FAIL);
    EXPECT_EQ(stream->Stat(&st, STATFLAG_NONAME), E_FAIL);
    EXPECT_EQ(vnplat::LiveTaskMemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, Streams, ::testing::Values(false, true));

TEST(MemoryStream, WritesGrowTheStreamAndFailuresAreReported) {
    CComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG put = 0;
    EXPECT_EQ(s->Write("ab", 2, &put), S_OK);
    // Two bytes are written so far, so seeking to 4 leaves a gap that the next write fills with
    // two zero bytes, giving five in all.
    s->Seek(Move(4), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(s->Write("c", 1, &put), S_OK);
    const std::vector<BYTE> bytes = vnplat::StreamContents(s);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ab\0\0c", 5));
    vnplat::StreamControl(s)->SetWriteFailure(STG_E_MEDIUMFULL);
    EXPECT_EQ(s->Write("d", 1, &put), STG_E_MEDIUMFULL);
    EXPECT_EQ(put, 0u);
}

TEST(FileStream, OnlyRegularFilesAreReadAndAPipeIsRefusedWithoutWaiting) {
    const std::string pipe = dgntest::ProcessTempDir() + "stream_pipe";
    std::remove(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CComPtr<IStream> s;
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so an open that waited would hang the test.
    EXPECT_EQ(SHCreateStreamOnFileA(pipe.c_str(), STGM_READ, &s), STG_E_ACCESSDENIED);
    EXPECT_EQ(s, nullptr);
    std::remove(pipe.c_str());
    EXPECT_EQ(SHCreateStreamOnFileA("/dev/null", STGM_READ, &s), STG_E_ACCESSDENIED);
}

TEST(FileStream, ReadOnlyRefusesWritesAndCreateMakesTheFile) {
    const std::string path = dgntest::ProcessTempDir() + "created_stream.bin";
    std::remove(path.c_str());
    CComPtr<IStream> s;
    EXPECT_EQ(SHCreateStreamOnFileA(path.c_str(), STGM_READ, &s), STG_E_FILENOTFOUND);
    ASSERT_EQ(SHCreateStreamOnFileA(path.c_str(), STGM_CREATE | STGM_READWRITE, &s), S_OK);
    ULONG put = 0;
    EXPECT_EQ(s->Write("xyz", 3, &put), S_OK);
    // Closes the writing stream and empties the pointer before it receives the read-only one.
    s.Release();
    ASSERT_EQ(SHCreateStreamOnFileA(path.c_str(), STGM_READ, &s), S_OK);
    EXPECT_EQ(s->Write("q", 1, &put), STG_E_ACCESSDENIED);
    const std::vector<BYTE> bytes = vnplat::StreamContents(s);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xyz");
    s.Release();
    std::remove(path.c_str());
}

} // namespace

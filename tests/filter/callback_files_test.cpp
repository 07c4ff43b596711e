// The file slots: opening files by path through host data objects, readers over a stream
// the caller holds, and what 0, unknown, closed and block handles get.
#include "../kit/temp_dir.h"
#include <cstdio>
#include <fstream>

#include "callback_fixture.h"

namespace {

// A file in the test's temporary folder, and its Windows path.
struct TempFile {
    // The temporary stream is destroyed at the end of its statement, so the content is flushed and
    // the file closed before a test opens it. Binary mode keeps the byte count equal to the length
    // of the content, on which the size checks rest.
    explicit TempFile(const std::string& name, const std::string& content)
        : unixPath(dgntest::ProcessTempDir() + name) {
        std::ofstream(unixPath, std::ios::binary) << content;
        // The folder /t/ and the name a.dgn give C:\t\a.dgn.
        windowsPath = "C:" + unixPath;
        for (char& c : windowsPath)
            if (c == '/') c = '\\';
    }
    ~TempFile() { std::remove(unixPath.c_str()); }
    std::string unixPath;
    std::string windowsPath;
};

using FilesTest = CallbackTest;

TEST_F(FilesTest, OpenFileReadsAFileByItsPathThroughAHostDataObject) {
    const TempFile file("Ref.DGN", "0123456789");
    DgnHandle h = 0;
    ASSERT_EQ(cb->OpenFile(file.windowsPath.c_str(), &h, 0), S_OK);
    const Lines calls = HostCalls();
    // SetUp clears the journal last, so these three entries all come from OpenFile: create the
    // data object, bind it to the path, take its storage.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("IClassFactory::CreateInstance(", 0), 0u);
    // HostCalls drops the object's name from each entry, so the created class is checked on the
    // raw journal.
    EXPECT_EQ(vnhost::Journal()[0].object, "KavEngine.VnDataObject");
    EXPECT_EQ(calls[1].rfind("IVnDataObject::BindToStorage(\"C:", 0), 0u);
    EXPECT_NE(calls[1].find("Ref.DGN\", 0) = S_OK"), std::string::npos);
    EXPECT_EQ(calls[2], "IVnDataObject::Storage(out) = S_OK");

    char buf[8] = {};
    EXPECT_EQ(cb->GetFileSize(h), 10u);
    EXPECT_EQ(cb->ReadFile(h, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(cb->SeekFile(h, 2, DGN_SEEK_CUR), 6u);
    EXPECT_EQ(cb->TellFile(h), 6u);
    // The position is 6 of 10, so a request for 8 bytes gets the 4 that remain: a short count, not
    // a failure.
    EXPECT_EQ(cb->ReadFile(h, buf, 8), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(cb->SeekFile(h, 1, 5), 1u); // an unknown origin seeks from the start
    // Three back from the end of 10 bytes is 7.
    EXPECT_EQ(cb->SeekFile(h, -3, DGN_SEEK_END), 7u);
    // The open reader keeps its data object alive, and CloseFile must let it go. The handle is
    // dead from then on and answers 0.
    EXPECT_EQ(vnhost::LiveObjects("DataObject"), 1);
    cb->CloseFile(h);
    EXPECT_EQ(vnhost::LiveObjects("DataObject"), 0);
    EXPECT_EQ(cb->ReadFile(h, buf, 4), 0u);
    EXPECT_EQ(cb->TellFile(h), 0u);
}

TEST_F(FilesTest, OpenFileFailuresLeaveNoReaderAndNoHandle) {
    const TempFile file("font.rsc", "x");
    const struct {
        const char* title;
        // Sets up the one host fault of its row. ClearFaults ends each pass so that the fault
        // cannot reach the next row.
        std::function<void()> arrange;
        const char* path;
        HRESULT result;
    } cases[] = {
        {"no data object", [] { vnhost::FailCreate("KavEngine.VnDataObject", E_OUTOFMEMORY); },
         file.windowsPath.c_str(), E_FAIL},
        {"a missing file", [] {}, "C:\\nowhere\\font.rsc", E_FAIL},
        {"no storage", [] { vnhost::FailCall("IVnDataObject::Storage", E_FAIL); },
         file.windowsPath.c_str(), E_FAIL},
        {"no path", [] {}, nullptr, E_POINTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.arrange();
        DgnHandle h = 0xABCD;
        EXPECT_EQ(cb->OpenFile(c.path, &h, 1), c.result);
        // The value set before the call is still there: a failed open does not write the caller's
        // handle.
        EXPECT_EQ(h, 0xABCDu);
        EXPECT_EQ(vnhost::LiveObjects("DataObject"), 0);
        vnhost::ClearFaults();
    }
    EXPECT_EQ(cb->OpenFile(file.windowsPath.c_str(), nullptr, 1), E_POINTER);
}

TEST_F(FilesTest, ReadersOverAHeldStreamAreFoundByTheFileSlots) {
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(vnhost::CreateDataObjectOnBytes("design", 6, u"C:\\d\\a.dgn", &data), S_OK);
    CComPtr<IUnknown> storage;
    ASSERT_EQ(data->get_Storage(&storage), S_OK);
    CComQIPtr<IStream> stream(storage);
    // Drops this test's extra reference, which would otherwise be included in the counts checked
    // below.
    storage.Release();
    DgnHandle probe = 0, load = 0;
    ASSERT_EQ(cb->OpenStream(stream, 0, &probe), S_OK);
    ASSERT_EQ(cb->OpenStream(stream, 1, &load), S_OK);
    EXPECT_NE(probe, load);
    // The refused call is given load again, and the reads below still go through it, so a failure
    // must leave it as it was.
    EXPECT_EQ(cb->OpenStream(nullptr, 1, &load), E_POINTER);

    char buf[6] = {};
    EXPECT_EQ(cb->ReadFile(probe, buf, 2), 2u);
    // Both readers wrap the same stream, and the probe has just read 2 bytes of it. The seek to 0
    // lets the load read all 6.
    EXPECT_EQ(cb->SeekFile(load, 0, DGN_SEEK_SET), 0u); // as the load rewinds
    EXPECT_EQ(cb->ReadFile(load, buf, 6), 6u);
    EXPECT_EQ(std::string(buf, 6), "design");
    EXPECT_EQ(cb->GetFileSize(probe), 6u);

    // The readers hold the stream until they are closed or the callback goes (the data
    // object and this test hold it too).
    stream.p->AddRef();
    // Release returns the count that remains after the paired AddRef: the data object, this test's
    // pointer and two readers make 4. Closing the probe leaves 3, and the callback's end releases
    // the load reader, leaving 2.
    EXPECT_EQ(stream.p->Release(), 4u);
    cb->CloseFile(probe);
    cb->CloseFile(probe); // closing twice does nothing
    stream.p->AddRef();
    EXPECT_EQ(stream.p->Release(), 3u);
    cb.reset();
    stream.p->AddRef();
    EXPECT_EQ(stream.p->Release(), 2u);
}

TEST_F(FilesTest, BadFileHandlesReadNothing) {
    CComPtr<IStream> stream;
    ASSERT_EQ(vnplat::CreateMemoryStream("abcdef", 6, &stream), S_OK);
    DgnHandle open = 0, closed = 0;
    ASSERT_EQ(cb->OpenStream(stream, 1, &open), S_OK);
    ASSERT_EQ(cb->OpenStream(stream, 1, &closed), S_OK);
    cb->CloseFile(closed);
    const DgnHandle block = Begin();
    // Besides 0 and the closed handle, these are a live handle of another kind, the number after
    // the open reader's, the open handle with extra high bits set, and all bits set. None may be
    // taken for the open reader.
    for (DgnHandle h : {0u, closed, block, open + 1, open | 0x0F000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(h);
        char buf[4] = {'-', '-', '-', '-'};
        EXPECT_EQ(cb->ReadFile(h, buf, 4), 0u);
        // The dashes show that the buffer is left unwritten, not only that the count is 0.
        EXPECT_EQ(std::string(buf, 4), "----");
        EXPECT_EQ(cb->GetFileSize(h), 0u);
        EXPECT_EQ(cb->SeekFile(h, 3, DGN_SEEK_SET), 0u);
        EXPECT_EQ(cb->TellFile(h), 0u);
        cb->CloseFile(h);
    }
    StreamCounters counters;
    vnplat::StreamControl(stream)->GetCounters(&counters);
    // Taken before the open reader is used again, since its own calls may touch the stream. The
    // sum also covers the two OpenStream calls, so opening must not read, seek or stat either.
    EXPECT_EQ(counters.reads + counters.seeks + counters.stats, 0u);
    EXPECT_EQ(cb->TellFile(open), 0u);
    EXPECT_EQ(cb->GetFileSize(open), 6u); // the open reader is untouched
}

TEST_F(FilesTest, TheCallbackClosesTheFilesLeftOpen) {
    const TempFile a("a.dgn", "aaaa"), b("b.dgn", "bbbb");
    DgnHandle ha = 0, hb = 0;
    ASSERT_EQ(cb->OpenFile(a.windowsPath.c_str(), &ha, 1), S_OK);
    ASSERT_EQ(cb->OpenFile(b.windowsPath.c_str(), &hb, 0), S_OK);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(vnhost::LiveObjects("DataObject"), 2);
    // Neither handle was closed, so the callback's destructor has to release both data objects.
    // The temporary files are removed only later, when the test body ends.
    cb.reset();
    EXPECT_EQ(vnhost::LiveObjects("DataObject"), 0);
}

} // namespace

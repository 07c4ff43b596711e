// Reference design files of a load: found on disk through "ReferenceFolders", drawn into a
// block of their own under the node (named after the attachment, its source the file
// found) and handed to the node's block references; a reference that is missing or no
// design is left out and the rest loads; every attachment is offered through XrefPath.
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "event_sink.h"
#include "filter_fixture.h"
#include "platform/codepage.h"
#include "temp_dir.h"

namespace {

class ReferenceLoadTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        dir_ = dgntest::ProcessTempDir() + "refs/";
        ::mkdir(dir_.c_str(), 0700);
    }
    // The files go first because rmdir removes only an empty directory; a file written without
    // being recorded in made_ would leave the folder behind.
    void TearDown() override {
        for (const std::string& f : made_)
            std::remove(f.c_str());
        ::rmdir(dir_.c_str());
        FilterTest::TearDown();
    }
    // The stream is a temporary and closes at the end of its statement, so the bytes are on disk
    // before the caller opens the document.
    void Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        made_.push_back(path);
    }
    // The folder as the module sees it.
    std::string Folder() const {
        // dir_ ends in a separator and keeps it here, so a test can append a bare file name to get
        // the expected path.
        std::string path = dir_;
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    // Gives "none" for an absent attribute as well as for one that is no string, which is how the
    // master block shows up without a source.
    static std::string Text(IUnknown* block, const char16_t* name) {
        CComVariant value;
        if (!vnhost::Attribute(block, name, &value) || value.vt != VT_BSTR) return "none";
        return vnplat::WideToAnsi(value.bstrVal);
    }

    std::string dir_;
    std::vector<std::string> made_;
};

dgntest::Element Attachment(const std::string& file, const std::string& name) {
    dgntest::ReferenceSpec spec;
    spec.file = file;
    spec.name = name;
    // The offset shows in the drawn coordinates: the reference's line from (5, 5) to (6, 6) has to
    // come out as (105, 5) to (106, 6).
    spec.offset = {100, 0, 0};
    return dgntest::ReferenceAttachment(spec);
}

TEST_F(ReferenceLoadTest, FoundReferencesGetBlocksOfTheirOwnAndTheRestLoads) {
    dgntest::Design reference;
    reference.Add(dgntest::DesignHeader());
    reference.Add(dgntest::Line2D({5, 5}, {6, 6}).Level(2));
    Write("ref.dgn", reference.ToBytes());
    // Twelve bytes of plain text: the file is found and offered under its path, but yields no
    // block.
    Write("notdgn.dgn", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'e', 's', 'i', 'g', 'n'});

    dgntest::Design master;
    master.Add(dgntest::DesignHeader());
    // The stored directories differ from the test folder, so a hit there comes from the file name
    // joined to the reference folder.
    master.Add(Attachment("C:\\gone\\missing.dgn", "MISSING"));
    master.Add(Attachment("C:\\gone\\notdgn.dgn", "NOTDGN"));
    master.Add(Attachment("C:\\gone\\ref.dgn", "PLAN REF"));
    master.Add(dgntest::Line2D({0, 0}, {10, 10}).Level(1));

    std::vector<std::string> events;
    auto* sink = new ScriptedSink(&events);
    // Holds the sink for the whole test. The sink writes into `events`, which is declared earlier
    // and so is destroyed after it.
    CComPtr<IUnknown> keep(static_cast<IUnknown*>(sink));
    CComQIPtr<IConnectionPointContainer> container(filter);
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    ASSERT_EQ(container->FindConnectionPoint(IID__IVnFilterEvents, &point), S_OK);
    // The sink has to be connected before the load below, or the path events would pass
    // unrecorded.
    ASSERT_EQ(point->Advise(keep, &cookie), S_OK);

    impl->referenceFolders = Folder().c_str();
    ASSERT_EQ(filter->OpenDocument(DataOn(master.ToBytes()), document, nullptr), S_OK);
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);

    // The design folder's candidate is offered for the missing file; the others as found.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "sink XrefPath \"C:\\designs\\missing.dgn\" 3",
                          "sink XrefPath \"" + Folder() + "notdgn.dgn\" 3",
                          "sink XrefPath \"" + Folder() + "ref.dgn\" 3",
                      }));

    std::vector<std::string> blocks;
    // A plain pointer without a reference of its own. It is used after the loop's list is gone, so
    // the block must still be held elsewhere; `node` is kept until the end of the test.
    IUnknown* referenceBlock = nullptr;
    for (const vnhost::ChildInfo& child : vnhost::Children(node)) {
        blocks.push_back(child.index + " " + Text(child.child, u"BlockName") + " " +
                         Text(child.child, u"BlockSource"));
        if (Text(child.child, u"BlockName") == "PLAN REF") referenceBlock = child.child;
    }
    // Three attachments give one block: neither MISSING nor NOTDGN leaves an empty one, and the
    // master's comes first.
    EXPECT_EQ(blocks, (std::vector<std::string>{"I4 2000 Master none",
                                                "I4 1000 PLAN REF " + Folder() + "ref.dgn"}));
    ASSERT_NE(referenceBlock, nullptr);
    std::vector<std::string> lines;
    for (const vnhost::Primitive& p : vnhost::Primitives(referenceBlock))
        if (p.method == "AppendLine") lines.push_back(p.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{"AppendLine(105, 5, 106, 6)"}));
    EXPECT_TRUE(vnhost::Ended(referenceBlock));

    CComVariant refs;
    ASSERT_TRUE(vnhost::Attribute(node, u"BlockRefs", &refs));
    ASSERT_EQ(refs.vt, VT_DISPATCH);
    const std::vector<IDispatch*> registered = vnhost::BlockRefs(refs.pdispVal);
    // Two entries match the two blocks above; the search that follows compares pointers to show
    // that the reference's own block is among them.
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_NE(std::find(registered.begin(), registered.end(), referenceBlock), registered.end());
    point->Unadvise(cookie);
}

} // namespace

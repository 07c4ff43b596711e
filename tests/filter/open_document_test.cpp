// OpenDocument: the header probe over the data object's stream, the format attributes it
// writes, the "Contents" node it creates, and what it keeps and refuses.
#include <functional>

#include "filter_fixture.h"

namespace {

// Checks what OpenDocument does to the filter object and to the host document, for streams it
// accepts and streams it refuses. A test puts a design behind a data object with DataOn, or with
// Arranged where the stream first needs a limit, a failure or a position. The outcome is then read
// from the document's attributes and children, from the host's journal of calls and from the
// references stored in impl. Tests that loop over cases call SetUp and TearDown around each one,
// so that it gets its own filter and document.
class OpenDocumentTest : public FilterTest {
protected:
    // A data object whose stream the caller has arranged (limits, failures, position).
    CComPtr<IVnDataObject> Arranged(const Bytes& bytes,
                                    const std::function<void(IStreamTestControl*)>& arrange) {
        CComPtr<IVnDataObject> data = DataOn(bytes);
        // An empty function leaves the stream as DataOn made it, which the table rows with {} rely
        // on.
        if (arrange) arrange(StreamOf(data));
        return data;
    }
};

// The load mode OpenDocument notes as "DocType": 3 for a 2-D load, 4 for a 3-D one.
TEST_F(OpenDocumentTest, DocTypeFollowsTheDesignLoad3DModelAndThe2DDisplayListSetting) {
    // A 2-D design gives 3 whatever the settings. For a 3-D one Load3DModel decides when it is
    // present, and otherwise the display list setting does: on gives 3, off gives 4. In the
    // expected text, the leading 2 is the last argument of PutAttribute and I4 the value's type.
    const struct {
        const char* title;
        bool is3D;
        const char* load3DModel; // none, "true", "false", "I4 -1", "I4 1"
        BOOL displayList2D;
        const char* docType;
    } cases[] = {
        {"2-D, defaults", false, nullptr, 1, "2: I4 3"},
        {"2-D, Load3DModel true", false, "true", 1, "2: I4 3"},
        {"2-D, 2DDisplayList off", false, nullptr, 0, "2: I4 3"},
        {"3-D, Load3DModel true", true, "true", 1, "2: I4 4"},
        {"3-D, Load3DModel false, 2DDisplayList off", true, "false", 0, "2: I4 3"},
        {"3-D, no Load3DModel, 2DDisplayList on", true, nullptr, 1, "2: I4 3"},
        {"3-D, no Load3DModel, 2DDisplayList off", true, nullptr, 0, "2: I4 4"},
        // Only the 16-bit boolean field counts, whatever the value's type.
        {"3-D, Load3DModel I4 -1", true, "I4 -1", 1, "2: I4 4"},
        {"3-D, Load3DModel I4 1", true, "I4 1", 0, "2: I4 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        const std::string attr = c.load3DModel ? c.load3DModel : "";
        if (c.load3DModel) {
            // As I4, -1 has 0xFFFF in its low 16 bits, which is VARIANT_TRUE, so it counts as
            // true. The value 1 does not: with the display list off, an absent attribute would
            // give 4, but this row expects 3.
            const CComVariant value = attr == "true"    ? CComVariant(true)
                                      : attr == "false" ? CComVariant(false)
                                      : attr == "I4 -1" ? CComVariant(-1)
                                                        : CComVariant(1);
            document->PutAttribute(CComBSTR(u"Load3DModel"), value, 0);
        }
        impl->displayList2D = c.displayList2D;
        EXPECT_EQ(filter->OpenDocument(DataOn(SmallDesign(c.is3D)), document, nullptr), S_OK);
        // The dimension describes the file and not the load mode, so a 3-D design loaded as 2-D
        // still reports 3.
        EXPECT_EQ(impl->designDimension, c.is3D ? 3 : 2);
        EXPECT_EQ(DocAttribute(u"Format"), "2: BSTR \"Microstation DGN\"");
        EXPECT_EQ(DocAttribute(u"DocType"), c.docType);
        TearDown();
    }
}

TEST_F(OpenDocumentTest, AcceptedDesignGetsItsAttributesThenAProtectedContentsNode) {
    CComPtr<IVnDataObject> data = DataOn(SmallDesign(false));
    // The data object is built first and the journal cleared after it, so only the calls
    // OpenDocument causes are looked at.
    vnhost::ClearJournal();
    ASSERT_EQ(filter->OpenDocument(data, document, nullptr), S_OK);

    // Only the header is read, unbuffered: one stream read of the probe's size.
    StreamCounters counters;
    StreamOf(data)->GetCounters(&counters);
    EXPECT_EQ(counters.reads, 1u);
    EXPECT_LE(counters.bytesRead, 28u);

    // Calls on the data object and its stream are in the journal as well; picking out the
    // document's makes their number and order checkable.
    std::vector<std::string> documentCalls;
    for (const vnhost::JournalEntry& e : vnhost::Journal())
        if (e.interfaceName == "IVnDocument") documentCalls.push_back(e.Text());
    const std::string doc = vnhost::NameOf(document);
    // A 2-D design does not ask for "Load3DModel".
    ASSERT_EQ(documentCalls.size(), 3u) << vnhost::JournalText();
    EXPECT_EQ(documentCalls[0],
              doc + " IVnDocument::PutAttribute(\"Format\", BSTR \"Microstation DGN\", 2) = S_OK");
    EXPECT_EQ(documentCalls[1], doc + " IVnDocument::PutAttribute(\"DocType\", I4 3, 2) = S_OK");
    // rfind with position 0 tests for a prefix. The name of the new child after the arrow is not
    // compared. The -1 is VARIANT_TRUE and asks for the protection checked further down.
    EXPECT_EQ(documentCalls[2].rfind(doc + " IVnDocument::CreateChild(BSTR \"Contents\", I2 1101, "
                                           "-1, null, out) = S_OK -> ",
                                     0),
              0u)
        << documentCalls[2];

    const auto children = vnhost::Children(document);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].index, "BSTR \"Contents\"");
    EXPECT_TRUE(children[0].isProtected);
    EXPECT_TRUE(impl->contentsNode.IsEqualObject(children[0].child));
    EXPECT_TRUE(impl->dataObject.IsEqualObject(data));
    EXPECT_TRUE(impl->hostDocument.IsEqualObject(document));
    // No filter list was passed, so none may be stored, while the stream has to be kept for
    // reading the elements later.
    EXPECT_FALSE(impl->hostFilters);
    EXPECT_TRUE(impl->dataStream);
}

// A stream that holds no design file as the reader's header check sees it: E_FAIL, and
// neither "Format", "DocType" nor "Contents" is written.
TEST_F(OpenDocumentTest, StreamsThatHoldNoDesignAreRefusedBeforeAnythingIsWritten) {
    const Bytes design = SmallDesign(false);
    Bytes wrongSize = design;
    // Just the low byte of the little-endian word at offset 2 changes, making it 0x02FD.
    wrongSize[2] = 0xFD; // words to follow 765
    // The read fault comes back as E_FAIL, not as its own code. The last row holds a complete
    // design and is refused all the same: the probe makes a single read and does not gather
    // partial ones.
    const struct {
        const char* title;
        Bytes bytes;
        std::function<void(IStreamTestControl*)> arrange;
    } cases[] = {
        {"empty", {}, {}},
        {"five bytes of a header", Bytes(design.begin(), design.begin() + 5), {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, {}},
        {"a header of the wrong size", wrongSize, {}},
        {"a stream that fails at once", design,
         [](IStreamTestControl* s) { s->SetReadFailure(0, STG_E_READFAULT); }},
        {"a stream that ends after 4 bytes", design,
         [](IStreamTestControl* s) { s->SetReadFailure(4, S_OK); }},
        {"a stream that delivers 3 bytes a read", design,
         [](IStreamTestControl* s) { s->SetReadLimit(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        EXPECT_EQ(filter->OpenDocument(Arranged(c.bytes, c.arrange), document, nullptr), E_FAIL);
        EXPECT_EQ(DocAttribute(u"Format"), "none");
        EXPECT_EQ(DocAttribute(u"DocType"), "none");
        EXPECT_TRUE(vnhost::Children(document).empty());
        EXPECT_FALSE(impl->contentsNode);
        TearDown();
    }
}

TEST_F(OpenDocumentTest, TheHeaderIsProbedFromWhereTheStreamStands) {
    Bytes shifted(10, 0xAA);
    const Bytes design = SmallDesign(true);
    shifted.insert(shifted.end(), design.begin(), design.end());
    // The second row shows that the probe does not search ahead for a header, the third that it
    // does not rewind to the start.
    const struct {
        const char* title;
        const Bytes* bytes;
        LONG position;
        HRESULT expected;
    } cases[] = {
        {"a design ten bytes on, stream at 10", &shifted, 10, S_OK},
        {"a design ten bytes on, stream at 0", &shifted, 0, E_FAIL},
        {"a design, stream at 2", &design, 2, E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        // Runs inside Arranged, so the stream already stands at the case's position when
        // OpenDocument gets it.
        const auto seek = [&](IStreamTestControl* control) {
            LARGE_INTEGER move{};
            move.QuadPart = c.position;
            CComQIPtr<IStream>(control)->Seek(move, STREAM_SEEK_SET, nullptr);
        };
        EXPECT_EQ(filter->OpenDocument(Arranged(*c.bytes, seek), document, nullptr), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(impl->designDimension, 3);
        }
        TearDown();
    }
}

TEST_F(OpenDocumentTest, MissingArgumentsAndMissingStreams) {
    CComPtr<IVnDataObject> data = DataOn(SmallDesign(false));
    EXPECT_EQ(filter->OpenDocument(nullptr, document, nullptr), E_POINTER);
    EXPECT_EQ(filter->OpenDocument(data, nullptr, nullptr), E_POINTER);
    // Each call had one valid argument, and still neither was stored: both pointers are checked
    // before anything is kept.
    EXPECT_FALSE(impl->dataObject);
    EXPECT_FALSE(impl->hostDocument);

    // A data object with no stream behind it: E_FAIL, the references stay stored.
    vnhost::FailCall("IVnDataObject::Storage", E_FAIL);
    // Here the arguments pass the null checks and are stored before the stream is asked for, so
    // this failure leaves them behind.
    EXPECT_EQ(filter->OpenDocument(data, document, nullptr), E_FAIL);
    EXPECT_TRUE(impl->dataObject.IsEqualObject(data));
    EXPECT_TRUE(impl->hostDocument.IsEqualObject(document));
    EXPECT_FALSE(impl->dataStream);
    EXPECT_EQ(DocAttribute(u"Format"), "none");
    EXPECT_TRUE(vnhost::Children(document).empty());
}

TEST_F(OpenDocumentTest, HostFailuresAroundTheProbe) {
    {
        SCOPED_TRACE("failed attribute puts are not reported");
        vnhost::FailCall("IVnDocument::PutAttribute", E_FAIL, 0, -1);
        // The result depends on the Contents node and not on whether the document accepted the
        // attributes.
        EXPECT_EQ(filter->OpenDocument(DataOn(SmallDesign(false)), document, nullptr), S_OK);
        EXPECT_TRUE(impl->contentsNode);
        EXPECT_EQ(DocAttribute(u"Format"), "none");
        // Cleared so that this fault does not reach the second part, which expects DocType to be
        // written.
        vnhost::ClearFaults();
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("no Contents child comes back");
        vnhost::FailCall("IVnDocument::CreateChild", E_OUTOFMEMORY);
        // The host's E_OUTOFMEMORY is not passed on; a missing child is reported as E_FAIL.
        EXPECT_EQ(filter->OpenDocument(DataOn(SmallDesign(false)), document, nullptr), E_FAIL);
        EXPECT_FALSE(impl->contentsNode);
        // The attributes are put before the child is requested, so a failure at that point leaves
        // them in the document.
        EXPECT_EQ(DocAttribute(u"DocType"), "2: I4 3");
    }
}

TEST_F(OpenDocumentTest, FiltersAreKeptAndASecondCallReplacesTheReferences) {
    CComPtr<IVnFilters> filters;
    ASSERT_EQ(vnhost::CreateFilterList(&filters), S_OK);
    CComPtr<IVnDataObject> first = DataOn(SmallDesign(false));
    ASSERT_EQ(filter->OpenDocument(first, document, filters), S_OK);
    EXPECT_TRUE(impl->hostFilters.IsEqualObject(filters));
    IDispatch* firstContents = vnhost::Children(document)[0].child;
    EXPECT_TRUE(impl->contentsNode.IsEqualObject(firstContents));
    // Taken while the filter holds the first data object, so that the drop by exactly one below
    // can be put down to the filter.
    const long firstRefs = vnhost::RefCount(first);

    CComPtr<IVnDataObject> second = DataOn(SmallDesign(true));
    ASSERT_EQ(filter->OpenDocument(second, document, nullptr), S_OK);
    EXPECT_EQ(vnhost::RefCount(first), firstRefs - 1); // released by the filter
    EXPECT_TRUE(impl->dataObject.IsEqualObject(second));
    // A null filter list replaces the stored one; the list of the earlier call is not carried
    // over.
    EXPECT_FALSE(impl->hostFilters);
    EXPECT_EQ(impl->designDimension, 3);
    // The document is asked again: the host adds a second "Contents" child.
    const auto children = vnhost::Children(document);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_TRUE(impl->contentsNode.IsEqualObject(children[1].child));

    // A third call that fails at the probe keeps no Contents node of the earlier open.
    EXPECT_EQ(filter->OpenDocument(DataOn(Bytes{1, 2, 3}), document, nullptr), E_FAIL);
    // The old node is let go even though the open fails, but the document keeps both children it
    // was given.
    EXPECT_FALSE(impl->contentsNode);
    EXPECT_EQ(vnhost::Children(document).size(), 2u);

    // Released with the filter: the document, streams and data objects are the test's again.
    filter.Release();
    // impl is a plain pointer to the object just released and must not be used again.
    impl = nullptr;
    // A count of 1 is the test's own reference. A reference the filter failed to give back would
    // show here as a higher number.
    EXPECT_EQ(vnhost::RefCount(document), 1);
    EXPECT_EQ(vnhost::RefCount(second), 1);
    EXPECT_EQ(vnhost::RefCount(filters), 1);
}

} // namespace

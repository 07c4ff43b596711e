// GetNode: a design opened by OpenDocument is read into the node of a view, in 2-D and 3-D
// mode, with its layers, pen table and block references; the first load makes the nodes
// of the further views; an abort through the Progress event gives E_ABORT.
#include <algorithm>
#include <array>
#include <filesystem>

#include "budget_designs.h"
#include "event_sink.h"
#include "filter_fixture.h"
#include "platform/codepage.h"
#include "platform/fpcontrol.h"
#include "reference_text.h"

namespace {

// A 3x3 rotation that turns nothing, so a view built with it shows a line at its stored
// coordinates. The test with two "PLAN" views sets it against a quarter turn.
const std::array<double, 9> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A header, a named view "PLAN" and a line; 3-D designs take a 3-D line.
Bytes ViewDesign(bool is3D) {
    dgntest::HeaderOptions options;
    options.is3D = is3D;
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(options));
    // This record is the design's one view besides "Default", hence the count of 2 views and
    // "TotalNodes" 2 that the first test expects after a load.
    d.Add(dgntest::NamedView("PLAN", kIdentity, is3D));
    if (is3D)
        d.Add(dgntest::Line3D({0, 0, 0}, {10, 10, 10}));
    else
        d.Add(dgntest::Line2D({0, 0}, {10, 10}));
    return d.ToBytes();
}

// Fixture for calls of GetNode on a filter that FilterTest supplies. The tests judge a load by
// three traces: the attributes left on the nodes, the calls in the host's journal, and the
// filter's own fields, such as viewCount, reached through impl.
class GetNodeTest : public FilterTest {
protected:
    // Clears the journal once the document is open, so that later counts cover GetNode alone. The
    // assertion returns only from this helper: when opening fails, the test body still runs on.
    void Open(const Bytes& bytes) {
        ASSERT_EQ(filter->OpenDocument(DataOn(bytes), document, nullptr), S_OK);
        vnhost::ClearJournal();
    }
    CComPtr<IUnknown> ContentsNode() const { return CComPtr<IUnknown>(impl->contentsNode.p); }
    // "<type>: <value>" of a node attribute, as DocAttribute gives it.
    std::string NodeAttribute(IUnknown* node, const char16_t* name) const {
        CComVariant value;
        // Starts at -1 so that a type that was never filled in can't pass for one of the types 0
        // and 2 that the tests expect.
        LONG type = -1;
        if (!vnhost::Attribute(node, name, &value, &type)) return "none";
        std::string text = std::to_string(type) + ": ";
        // A true VARIANT_BOOL is -1, not 1, so a set flag reads "2: BOOL -1" and a cleared one "0:
        // BOOL 0".
        if (value.vt == VT_BOOL) return text + "BOOL " + std::to_string(value.boolVal);
        if (value.vt == VT_BSTR) return text + "BSTR \"" + vnplat::WideToAnsi(value.bstrVal) + "\"";
        if (value.vt == VT_I4) return text + "I4 " + std::to_string(value.lVal);
        // Other kinds show only their type number. Object attributes such as "Layers" appear as
        // "vt 9", which is VT_DISPATCH; their contents have to be checked through the journal.
        return text + "vt " + std::to_string(value.vt);
    }
    long JournalCount(const std::string& method) const {
        return std::count_if(vnhost::Journal().begin(), vnhost::Journal().end(),
                             [&](const vnhost::JournalEntry& e) {
                                 // The "::" before and the "(" after pin the whole method name:
                                 // "AppendLine" does not count AppendLineStipple. The interface is
                                 // left open, so 2-D and 3-D blocks count alike.
                                 return e.Text().find("::" + method + "(") != std::string::npos;
                             });
    }
    bool JournalHas(const std::string& text) const {
        return std::any_of(vnhost::Journal().begin(), vnhost::Journal().end(),
                           [&](const vnhost::JournalEntry& e) {
                               // A plain substring test, so the caller decides how strict it is:
                               // with the interface name and closing bracket it pins one exact
                               // call, without them any call that contains the text will do.
                               return e.Text().find(text) != std::string::npos;
                           });
    }
    ScriptedSink* Connect() {
        auto* sink = new ScriptedSink(&events);
        // Holds a reference while the sink is being connected. After the return, the reference
        // that Advise takes by COM's rules keeps the sink alive; the raw pointer handed back
        // carries none, so callers must not release it.
        CComPtr<IUnknown> keep(static_cast<IUnknown*>(sink));
        CComQIPtr<IConnectionPointContainer> container(filter);
        CComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        EXPECT_EQ(container->FindConnectionPoint(IID__IVnFilterEvents, &point), S_OK);
        if (point) {
            EXPECT_EQ(point->Advise(keep, &cookie), S_OK);
        }
        return sink;
    }
    std::vector<std::string> events;
};

// An empty VARIANT asks for the default view. The expected strings pair the attribute's type with
// its value, so an attribute put with the right value but another type fails too.
TEST_F(GetNodeTest, TheDefaultNodeIsLoadedIn2DWithLayersPensAndBlocks) {
    Open(ViewDesign(false));
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    ASSERT_TRUE(node);
    EXPECT_EQ(NodeAttribute(node, u"NodeID"), "2: BSTR \"Default\"");
    EXPECT_EQ(NodeAttribute(node, u"Loaded"), "2: BOOL -1");
    EXPECT_EQ(NodeAttribute(node, u"DirectionY"), "0: BOOL -1");
    EXPECT_EQ(NodeAttribute(node, u"Default"), "0: BOOL -1");
    EXPECT_EQ(NodeAttribute(node, u"Layers"), "2: vt 9");
    EXPECT_EQ(NodeAttribute(node, u"PenTable"), "2: vt 9");
    EXPECT_EQ(NodeAttribute(node, u"BlockRefs"), "2: vt 9");
    EXPECT_NE(NodeAttribute(node, u"OriginalScaling"), "none");
    EXPECT_EQ(JournalCount("SetPen"), 32);
    EXPECT_EQ(JournalCount("AddLayer"), 64);
    // Pens are numbered from 0, so 31 is the last of the 32 calls counted above; seeing it shows
    // that the table was filled to its end.
    EXPECT_TRUE(JournalHas("SetPen(31, -1, -1, -1)"));
    EXPECT_TRUE(JournalHas("IVnVectorBlock::AppendLine(0, 0, 10, 10)"));
    EXPECT_TRUE(JournalHas("IVnBlockRefs::AddBlock("));
    // The master block is a 2-D block, child 2000, ended after the read.
    const std::string tree = vnhost::PrintTree(document);
    EXPECT_NE(tree.find("2000"), std::string::npos) << tree;
    EXPECT_TRUE(JournalHas("IVnVectorBlock::EndObject() = S_OK"));
    // The further view's node, unloaded, and the view count on Contents.
    EXPECT_EQ(impl->viewCount, 2);
    EXPECT_EQ(NodeAttribute(ContentsNode(), u"TotalNodes"), "2: I4 2");
    EXPECT_NE(tree.find("PLAN"), std::string::npos) << tree;
    // The attribute is absent here because the design itself is 2-D; the next test shows it for a
    // 3-D design loaded in 2-D mode.
    EXPECT_EQ(DocAttribute(u"CanLoadAs3D"), "none");
}

// The same 3-D design is loaded with displayList2D off and on. The interface name in the journal
// tells which kind of block was drawn into, and only the flattened load offers "CanLoadAs3D" on
// the document.
TEST_F(GetNodeTest, A3DDesignLoadsIn3DOrIn2DWithCanLoadAs3D) {
    const struct {
        const char* title;
        BOOL displayList2D;
        // The text to find in the journal. The 3-D case pins all six coordinates, while the 2-D
        // case stops at the bracket and accepts any.
        const char* block;
        const char* canLoadAs3D;
    } cases[] = {
        {"3-D mode", 0, "IVnVectorBlock3D::AppendLine(0, 0, 0, 10, 10, 10)", "none"},
        {"2-D mode", 1, "IVnVectorBlock::AppendLine(", "2: BOOL -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        // ATL's CreateInstance returns an object with a reference count of zero. This pointer
        // takes the first reference and frees the object at the end of the case; the raw pointer
        // stays usable for setting fields only as long as it lives.
        CComPtr<IVnFilter> other(object);
        // The mode is set before the document is opened, and every case has its own filter and
        // document, so nothing loaded in one mode is left over for the other.
        object->displayList2D = c.displayList2D;
        CComPtr<IVnDocument> doc;
        ASSERT_EQ(vnhost::CreateDocument(&doc), S_OK);
        ASSERT_EQ(other->OpenDocument(DataOn(ViewDesign(true)), doc, nullptr), S_OK);
        vnhost::ClearJournal();
        CComPtr<IDispatch> node;
        ASSERT_EQ(other->GetNode(CComVariant(), TRUE, &node), S_OK);
        EXPECT_EQ(NodeAttribute(node, u"Loaded"), "2: BOOL -1");
        EXPECT_TRUE(JournalHas(c.block)) << vnhost::PrintTree(doc);
        CComVariant value;
        LONG type = -1;
        const std::string can =
            vnhost::Attribute(doc, u"CanLoadAs3D", &value, &type)
                ? std::to_string(type) + ": BOOL " + std::to_string(value.boolVal)
                : "none";
        EXPECT_EQ(can, c.canLoadAs3D);
    }
}

// Follows one filter through a series of calls, so the order matters: which names are known, and
// whether a call reads the design, depends on the loads before it.
TEST_F(GetNodeTest, NodeSpecsAndNamedViews) {
    Open(ViewDesign(false));
    CComPtr<IDispatch> node;
    // A number is no node spec; a named view before the first load is not known yet.
    EXPECT_EQ(filter->GetNode(CComVariant(7), TRUE, &node), E_FAIL);
    // Letter case is not what fails here: after a first load, "plan" does find a view "PLAN", as a
    // later test shows. The view list is simply not filled yet.
    EXPECT_EQ(filter->GetNode(CComVariant(OLESTR("Plan")), TRUE, &node), E_FAIL);
    EXPECT_FALSE(node);
    ASSERT_EQ(filter->GetNode(CComVariant(true), TRUE, &node), S_OK);
    vnhost::ClearJournal();
    // A second call for the loaded node hands it back without reading.
    CComPtr<IDispatch> again;
    ASSERT_EQ(filter->GetNode(CComVariant(OLESTR("Default")), TRUE, &again), S_OK);
    // IsEqualObject compares COM identities, so this proves that the very same node came back and
    // not a second one with equal attributes.
    EXPECT_TRUE(again.IsEqualObject(node));
    EXPECT_EQ(JournalCount("AppendLine"), 0);
    // "default" in another case is a node of its own, read through the default view.
    CComPtr<IDispatch> lower;
    ASSERT_EQ(filter->GetNode(CComVariant(OLESTR("dEfAuLt")), TRUE, &lower), S_OK);
    EXPECT_EQ(NodeAttribute(lower, u"Default"), "0: BOOL -1");
    // The journal was last cleared before the repeated "Default" call, which added no line, so
    // this single AppendLine comes from reading the design for "dEfAuLt".
    EXPECT_EQ(JournalCount("AppendLine"), 1);
    vnhost::ClearJournal();
    // The view "PLAN" is read through its record into its own node.
    CComPtr<IDispatch> plan;
    ASSERT_EQ(filter->GetNode(CComVariant(OLESTR("PLAN")), TRUE, &plan), S_OK);
    EXPECT_EQ(NodeAttribute(plan, u"Loaded"), "2: BOOL -1");
    // A named view's node lacks the "Default" attribute altogether; it is not put there as false.
    EXPECT_EQ(NodeAttribute(plan, u"Default"), "none");
    EXPECT_EQ(JournalCount("AppendLine"), 1);
    // The view list is filled by now, so this failure means that no view has the name. It also
    // covers a caller that passes no place for the node.
    EXPECT_EQ(filter->GetNode(CComVariant(OLESTR("Elevation")), TRUE, nullptr), E_FAIL);
}

// A host object that can't be created must not stop the load: GetNode still gives S_OK and the
// node is marked loaded.
TEST_F(GetNodeTest, HostObjectsThatCannotBeCreatedLeaveTheirAttributesOut) {
    const struct {
        const char* progId;
        const char16_t* attribute;
        const char* value;
    } cases[] = {
        {"KavEngine.VnLayers", u"Layers", "none"},
        {"KavEngine.VnPenTable", u"PenTable", "none"},
        // The block references are put all the same, as an empty dispatch value.
        {"KavEngine.VnBlockRefs", u"BlockRefs", "2: vt 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        CComPtr<IVnFilter> other(object);
        CComPtr<IVnDocument> doc;
        ASSERT_EQ(vnhost::CreateDocument(&doc), S_OK);
        ASSERT_EQ(other->OpenDocument(DataOn(ViewDesign(false)), doc, nullptr), S_OK);
        // Set only after the document is open, so that the failure strikes while GetNode runs and
        // not in the steps before it.
        vnhost::FailCreate(c.progId, E_OUTOFMEMORY);
        CComPtr<IDispatch> node;
        ASSERT_EQ(other->GetNode(CComVariant(), TRUE, &node), S_OK);
        // Lifted before the next case; otherwise its load would run with this case's failure as
        // well as its own.
        vnhost::ClearFaults();
        EXPECT_EQ(NodeAttribute(node, u"Loaded"), "2: BOOL -1");
        EXPECT_EQ(NodeAttribute(node, c.attribute), c.value);
    }
}

TEST_F(GetNodeTest, ADesignWithTextMarksTheNodeSearchable) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(dgntest::HeaderOptions()));
    d.Add(dgntest::Text2D({100, 100}, "AB"));
    Open(d.ToBytes());
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    EXPECT_EQ(impl->textSeen, 1);
    EXPECT_EQ(NodeAttribute(node, u"SearchAble"), "0: BOOL -1");
    EXPECT_EQ(JournalCount("AppendTextElement"), 1);
}

TEST_F(GetNodeTest, WhatTheReadLeftOutBecomesOneAttributePerKind) {
    // Instances nested 18 deep: the 17th is past the 16 levels the read follows (the text
    // inside it goes with it), and nothing of the other kinds is left out, so only that
    // kind gets an attribute.
    Open(dgntest::TextFanOutDesign(17, 1));
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    EXPECT_EQ(NodeAttribute(node, u"NotDrawn:SharedCellInstances"), "2: I4 1");
    EXPECT_EQ(NodeAttribute(node, u"NotDrawn:ReferenceAttachments"), "none");
    EXPECT_EQ(NodeAttribute(node, u"NotDrawn:Elements"), "none");
}

TEST_F(GetNodeTest, TagValuesBecomeAttributesOfTheBlock) {
    // Two tags of a door's tag set on a line: both land in the master block's
    // "BlockAttributes" set, under their definitions' names, with the element's values.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(dgntest::HeaderOptions()));
    // The set's number is the closing 3 and its tags are 1 and 2; the tag values below refer to
    // them by these numbers. "ROOM" has the default "none", so finding "B 12" in the tree shows
    // that the element's own value wins.
    d.Add(dgntest::TagSetDefinition(
        "DOOR", {{"ROOM", 1, "", 1, "none", 0, 0.0}, {"WIDTH", 2, "", 4, "", 0, 0.0}}, 3));
    // The association id 8 on the line is what taggedId names in both tag values, tying them to
    // this element.
    d.Add(dgntest::Line2D({0, 0}, {10, 10}).Linkage(dgntest::AssocIdLinkage(8)));
    dgntest::TagValueSpec room;
    room.taggedId = 8;
    room.setNumber = 3;
    room.tagNumber = 1;
    room.text = "B 12";
    // Copies the tagged id and set number from the first tag, and its text too. With value type 4
    // the real number is used, so "WIDTH" comes out as "0.9" and not as "B 12".
    dgntest::TagValueSpec width = room;
    width.tagNumber = 2;
    width.valueType = 4;
    width.real = 0.9;
    d.Add(dgntest::TagValue2D(room)).Add(dgntest::TagValue2D(width));
    Open(d.ToBytes());
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    const std::string tree = vnhost::PrintTree(document);
    const std::string set = "        @\"BlockAttributes\" (2) = Attribute#";
    // Narrows the search in steps: first the master block, then the attribute set after it, then
    // the lines from there to the first drawing call. Comparing that whole stretch also proves
    // that no third attribute is present.
    const std::size_t at = tree.find("[I4 2000] VectorBlock#");
    ASSERT_NE(at, std::string::npos) << tree;
    const std::size_t setAt = tree.find(set, at);
    ASSERT_NE(setAt, std::string::npos) << tree;
    const std::size_t lines = tree.find('\n', setAt) + 1;
    EXPECT_EQ(tree.substr(lines, tree.find("        Append", lines) - lines),
              "          @\"ROOM\" (2) = BSTR \"B 12\"\n"
              "          @\"WIDTH\" (2) = BSTR \"0.9\"\n")
        << tree;
}

// Checks the parser without a host or document. False counts as empty while true has a kind of its
// own, and a string is taken only by value: VT_BSTR with the VT_BYREF flag is refused like a
// number.
TEST(ParseNodeSpec, KindsAndNames) {
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    const struct {
        const char* title;
        CComVariant spec;
        HRESULT result;
        int kind;
        std::string name;
    } cases[] = {
        {"empty", CComVariant(), S_OK, CVnFilterSupport::kNodeSpecEmpty, ""},
        {"false", CComVariant(false), S_OK, CVnFilterSupport::kNodeSpecEmpty, ""},
        {"true", CComVariant(true), S_OK, CVnFilterSupport::kNodeSpecTrue, ""},
        {"name", CComVariant(OLESTR("Top")), S_OK, CVnFilterSupport::kNodeSpecName, "Top"},
        {"number", CComVariant(3), E_FAIL, -1, ""},
        {"by reference", CComVariant(byRef), E_FAIL, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Preset to -1, which the failing cases expect back: on E_FAIL the parser leaves the
        // caller's kind untouched.
        int kind = -1;
        CComBSTR name;
        EXPECT_EQ(CVnFilterSupport::ParseNodeSpec(c.spec, &kind, name), c.result);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(vnplat::WideToAnsi(name), c.name);
    }
}

TEST_F(GetNodeTest, AnAbortThroughTheProgressEventGivesEAbort) {
    // Progress is reported every 256 elements.
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(dgntest::HeaderOptions()));
    // With the header this makes 301 elements, enough to pass the 256 mark once and so have at
    // least one report at which to abort.
    for (int i = 0; i < 300; ++i)
        d.Add(dgntest::Line2D({0, 0}, {i, i}));
    Open(d.ToBytes());
    Connect()->abortAt = 0;
    CComPtr<IDispatch> node;
    EXPECT_EQ(filter->GetNode(CComVariant(), TRUE, &node), E_ABORT);
    EXPECT_FALSE(node);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(impl->viewCount, 0);
    // An aborted load stops before the pen table is filled, just as it leaves the view count at 0.
    EXPECT_FALSE(JournalHas("::SetPen("));
    CComPtr<IDispatch> child;
    // The caller got no node, yet one exists under Contents. It is fetched from there to show that
    // the abort left it marked as not loaded.
    CComQIPtr<IVnChildren>(impl->contentsNode)
        ->GetChild(CComVariant(OLESTR("Default")), nullptr, nullptr, &child);
    EXPECT_EQ(NodeAttribute(child, u"Loaded"), "0: BOOL 0");
}

TEST_F(GetNodeTest, WithoutContentsOrWithABrokenStreamNothingIsLoaded) {
    CComPtr<IDispatch> node;
    EXPECT_EQ(filter->GetNode(CComVariant(), TRUE, &node), E_FAIL);
    Open(ViewDesign(false));
    // Reads fail from the first byte on, but only after Open has succeeded, so the failure belongs
    // to the load alone.
    StreamOf(impl->dataObject)->SetReadFailure(0, E_FAIL);
    // S_OK does not mean that the design was read: the node is handed out all the same, and only
    // its "Loaded" attribute tells.
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    EXPECT_EQ(NodeAttribute(node, u"Loaded"), "0: BOOL 0");
    EXPECT_EQ(impl->viewCount, 0);
}

TEST_F(GetNodeTest, TheFloatingPointControlIsPutBackOnEveryReturn) {
    // _controlfp returns the control word after the change, so this value already has rounding
    // down in it. Rounding down is not the usual mode, so a GetNode that merely reset the rounding
    // to nearest would be caught. The later calls with a mask of 0 only read the word.
    const unsigned int before = _controlfp(_RC_DOWN, _MCW_RC);
    EXPECT_EQ(filter->GetNode(CComVariant(), TRUE, nullptr), E_FAIL);
    EXPECT_EQ(_controlfp(0, 0), before);
    Open(ViewDesign(false));
    // Each call leaves GetNode by another way: no open document, an unknown view, a full load, and
    // a node that is loaded already. A new early return needs the same restoring of the control
    // word.
    EXPECT_EQ(filter->GetNode(CComVariant(OLESTR("Plan")), TRUE, nullptr), E_FAIL);
    EXPECT_EQ(_controlfp(0, 0), before);
    EXPECT_EQ(filter->GetNode(CComVariant(), TRUE, nullptr), S_OK);
    EXPECT_EQ(_controlfp(0, 0), before);
    EXPECT_EQ(filter->GetNode(CComVariant(), TRUE, nullptr), S_OK); // loaded already
    EXPECT_EQ(_controlfp(0, 0), before);
    // The control word outlives the test, so rounding to nearest is set again for whatever runs
    // next on this thread.
    _controlfp(_RC_NEAR, _MCW_RC);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// The sample's path as a Windows host would name it ("C:\...\smalltest-2d.dgn").
std::string WindowsPathOf(const fs::path& path) {
    // Resolves the path first and then dresses it up: /data/a.dgn becomes C:\data\a.dgn. The
    // backslashes matter to the caller that cuts the folder off at the last one.
    std::string windows = "C:" + fs::weakly_canonical(path).string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

TEST_F(GetNodeTest, ARealSampleLoadsIntoTheReferenceTree) {
    const fs::path sample = fs::path(DGN_SAMPLES_DIR) / "smalltest-2d.dgn";
    // The samples are optional, so a missing file skips the test instead of failing it.
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples beside the project";
    const std::string path = WindowsPathOf(sample);
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(data.CoCreateInstance(u"KavEngine.VnDataObject"), S_OK);
    ASSERT_EQ(data->BindToStorage(CComBSTR(path.c_str()), VARIANT_FALSE), S_OK);
    ASSERT_EQ(filter->OpenDocument(data, document, nullptr), S_OK);
    // The design folder comes from the storage name while the document has no URL.
    EXPECT_EQ(impl->DesignFolder(), path.substr(0, path.rfind('\\')));
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    EXPECT_EQ(NodeAttribute(node, u"Loaded"), "2: BOOL -1");
    // Compares the whole printed document with a stored text, so a change in any attribute or
    // drawing call of the load shows up here, even one that no other test looks at.
    dgntest::ExpectMatchesReference(vnhost::PrintTree(document),
                                    DGN_REFERENCES_DIR "/smalltest-2d-tree.txt");
}

TEST_F(GetNodeTest, MapsheetAHandsTheHostItsLabelsAndAxesAsStored) {
    const fs::path sample = fs::path(DGN_SAMPLES_DIR) / "mapsheet-a-2d.dgn";
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples beside the project";
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(data.CoCreateInstance(u"KavEngine.VnDataObject"), S_OK);
    ASSERT_EQ(data->BindToStorage(CComBSTR(WindowsPathOf(sample).c_str()), VARIANT_FALSE), S_OK);
    ASSERT_EQ(filter->OpenDocument(data, document, nullptr), S_OK);
    vnhost::EnableJournal(false); // a large design: the blocks keep their calls anyway
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    vnhost::EnableJournal(true);
    std::vector<std::string> calls;
    for (IUnknown* object : ObjectsUnder(node))
        for (const vnhost::Primitive& p : vnhost::DrawingOf(object))
            calls.push_back(p.Text());
    auto has = [&](const std::string& prefix, const std::string& suffix) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind(prefix, 0) == 0 && c.size() >= suffix.size() &&
                   c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
    };
    // The 16-bit label at byte 1410508, its codes high byte first, its four spaces (codes
    // 0x0020) single bytes, whole. The built-in font has no strokes for it: its element
    // carries the box of its placement, turned with the sheet, and its height.
    const std::string label =
        vnplat::AnsiToUtf8("\xA6\xB9\xB4\x54\xA6\x62    \xA4\x47\xA4\x51"
                           "\xA4\xAD\xB8\x55\xA4\xC0\xA4\xA7\xA4\x40\xB9\xCF");
    EXPECT_TRUE(has("AppendTextElement(24164693, 259439262, 24423013, 259462107, -1.25",
                    ", 17200, 0, \"" + label + "\")"));
    // The ellipse at byte 1541444, whose axes decode as 99.99999999999994: a native ellipse
    // of axes 100 about its centre (23881640.67, 259093707.99), truncated.
    EXPECT_TRUE(has("AppendEllipse(23881640, 259093707, 100, 100, ", ""));
}

TEST_F(GetNodeTest, TheDesignFolderComesFromTheOriginalUrlFirst) {
    const fs::path sample = fs::path(DGN_SAMPLES_DIR) / "smalltest-2d.dgn";
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples beside the project";
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(data.CoCreateInstance(u"KavEngine.VnDataObject"), S_OK);
    ASSERT_EQ(data->BindToStorage(CComBSTR(WindowsPathOf(sample).c_str()), VARIANT_FALSE), S_OK);
    // Put on the document before it is opened. Its folder differs from the sample's real one, so
    // the result tells which of the two sources was used.
    document->PutAttribute(CComBSTR(OLESTR("Original URL")), CComVariant(OLESTR("C:\\dir\\a.dgn")),
                           2);
    ASSERT_EQ(filter->OpenDocument(data, document, nullptr), S_OK);
    EXPECT_EQ(impl->DesignFolder(), "C:\\dir");
    // The design itself is still read from the data object.
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    EXPECT_EQ(NodeAttribute(node, u"Loaded"), "2: BOOL -1");
    // The ellipse comes from the sample's contents, which shows that the URL gave only the folder
    // and that nothing was read from C:\dir.
    EXPECT_TRUE(JournalHas("IVnVectorBlock::AppendEllipse("));
}

TEST_F(GetNodeTest, TwoViewsOfOneNameShareANodeAndTheFirstIsRead) {
    // A quarter turn about the third axis. Whichever way it is multiplied, it flips the sign of
    // one coordinate of (10, 10), so a line drawn through this view could not read 0, 0, 10, 10.
    const std::array<double, 9> quarter = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::NamedView("PLAN", kIdentity, false));
    d.Add(dgntest::NamedView("PLAN", quarter, false));
    d.Add(dgntest::Line2D({0, 0}, {10, 10}));
    Open(d.ToBytes());
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, nullptr), S_OK);
    // Counts views, not nodes: "Default" and both "PLAN" records make 3, and "TotalNodes" follows
    // that count although the two records share one node.
    EXPECT_EQ(impl->viewCount, 3);
    EXPECT_EQ(NodeAttribute(ContentsNode(), u"TotalNodes"), "2: I4 3");
    long planNodes = 0;
    for (const auto& child : vnhost::Children(ContentsNode()))
        if (child.index == "BSTR \"PLAN\"") ++planNodes;
    EXPECT_EQ(planNodes, 1);
    vnhost::ClearJournal();
    CComPtr<IDispatch> plan;
    // The lower-case name finds the node "PLAN", so named views are matched without regard to
    // case, unlike "Default", where another case makes a node of its own.
    ASSERT_EQ(filter->GetNode(CComVariant(OLESTR("plan")), TRUE, &plan), S_OK);
    EXPECT_EQ(NodeAttribute(plan, u"Loaded"), "2: BOOL -1");
    EXPECT_TRUE(JournalHas("IVnVectorBlock::AppendLine(0, 0, 10, 10)")); // not turned
}

TEST_F(GetNodeTest, AnEmptyViewListMakesTheNextLoadCopyTheViewsAgain) {
    // A design header cut after 100 bytes: a design to the header check, and no views.
    const Bytes whole = SmallDesign(false);
    Open(Bytes(whole.begin(), whole.begin() + 100));
    CComPtr<IDispatch> node;
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
    // The load succeeds with no views at all, not even the default one, and this zero is what
    // makes the next load list the views again.
    EXPECT_EQ(impl->viewCount, 0);
    EXPECT_EQ(NodeAttribute(ContentsNode(), u"TotalNodes"), "2: I4 0");
    // The host marks the node unloaded; its next load repeats the first load's steps.
    CComQIPtr<IVnNode>(node)->PutAttribute(CComBSTR(OLESTR("Loaded")), CComVariant(false), 0);
    vnhost::ClearJournal();
    ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, nullptr), S_OK);
    // The value is 0 both times, so the attribute alone could not show a second write. The
    // journal, cleared just before, can.
    EXPECT_TRUE(JournalHas("PutAttribute(\"TotalNodes\", I4 0, 2)"));
    EXPECT_EQ(impl->viewCount, 0);
}

} // namespace

// Master passes of the reader through CParserCallback into a host node: a design read
// from a host data object through a buffered stream reader, in 2-D and in 3-D mode.
#include <functional>
#include <sstream>

#include "callback_fixture.h"
#include "dgn/dgn_api.h"
#include "dgn_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A line, a filled shape, an arc and an ellipse, then enough lines for the design to cross
// the stream reader's 4 KB buffer several times.
dgntest::Design PlanDesign(int extraLines) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    d.Add(dgntest::Line2D({0, 0}, {100, 50}).Level(2).Symbology(3, 1, 2));
    d.Add(dgntest::Shape2D({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
              .Level(5)
              .Symbology(4)
              .Linkage(dgntest::FillColorLinkage(6)));
    d.Add(dgntest::Arc2D(50, 50, 20, 10, 0, 90));
    d.Add(dgntest::Ellipse2D(50, 50, 20, 10, 30));
    for (int i = 0; i < extraLines; ++i)
        d.Add(dgntest::Line2D({i, 0}, {i, 10}).Level(3));
    return d;
}

// The lines of PlanDesign that lie wholly within its first `bytes` bytes.
std::size_t LinesWithin(const dgntest::Design& d, int extraLines, std::size_t bytes) {
    std::size_t lines = d.Offset(2) <= bytes ? 1 : 0;
    for (int i = 0; i < extraLines; ++i)
        if (d.Offset(static_cast<std::size_t>(6 + i)) <= bytes) ++lines;
    return lines;
}

class MasterPassTest : public CallbackTest {
protected:
    // Reads the design as a load does: a buffered reader over the data object's stream,
    // rewound before the header check and before the read; the master block ended after.
    HRESULT Load(const Bytes& design, int mode3D,
                 const std::function<void(IStreamTestControl*)>& arrange = {}) {
        CComPtr<IVnDataObject> data;
        EXPECT_EQ(vnhost::CreateDataObjectOnBytes(design.data(), design.size(),
                                                  u"C:\\designs\\plan.dgn", &data),
                  S_OK);
        CComPtr<IUnknown> storage;
        data->get_Storage(&storage);
        stream = CComQIPtr<IStream>(storage);
        if (arrange) arrange(vnplat::StreamControl(stream));
        Remake(mode3D ? Settings3D() : Settings());
        std::uint32_t parser = 0;
        EXPECT_EQ(DgnCreateParser(cb.get(), &parser), S_OK);
        DgnHandle file = 0;
        EXPECT_EQ(cb->OpenStream(stream, 1, &file), S_OK);
        cb->SeekFile(file, 0, DGN_SEEK_SET);
        EXPECT_EQ(DgnOpenDesign(parser, file), 0);
        DgnSetOptions(parser, mode3D ? DGN_OPTION_DOUBLE_OUTPUT : DGN_OPTION_NATIVE_ARCS);
        cb->SeekFile(file, 0, DGN_SEEK_SET);
        const HRESULT read = DgnReadDesign(parser, file, nullptr);
        cb->EndMasterBlock();
        DgnDestroyParser(parser);
        cb->CloseFile(file);
        return read;
    }

    std::vector<std::string> TreeLines() const {
        std::vector<std::string> lines;
        std::istringstream in(vnhost::PrintTree(document));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The tree's lines that start with one of the prefixes, in order.
    std::vector<std::string> TreeLinesStarting(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : TreeLines())
            for (const std::string& p : prefixes)
                if (line.rfind(p, 0) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }
    IDispatch* MasterChild(LONG index) const { return vnhost::Child(Node(), index); }
    void TearDown() override {
        stream.Release();
        CallbackTest::TearDown();
    }

    CComPtr<IStream> stream;
};

TEST_F(MasterPassTest, A2DPassDrawsIntoTheMasterBlock) {
    ASSERT_EQ(Load(PlanDesign(150).ToBytes(), 0), S_OK);
    const auto tree =
        TreeLinesStarting({"      [", "        @", "        AppendLine(0, 0, 1",
                           "        AppendPolygon", "        AppendFillColor1",
                           "        AppendArc3", "        AppendEllipse", "        EndObject"});
    const std::string master = vnhost::NameOf(MasterChild(2000));
    EXPECT_EQ(tree,
              (Lines{"      [I4 2000] " + master, "        @\"BlockDefState\" (2) = BOOL -1",
                     "        @\"BlockName\" (2) = BSTR \"Master\"",
                     "        AppendLine(0, 0, 100, 50)", "        AppendFillColor1(255, 127, 0)",
                     "        AppendPolygon(4, [0, 0, 10, 0, 10, 10, 0, 0], -1)",
                     "        AppendArc3(50, 50, 20, 10, 0, 90, 0)",
                     "        AppendEllipse(50, 50, 20, 10, 30, 0)", "        EndObject"}));
    EXPECT_EQ(vnhost::CountCalls("IVnVectorBlock::AppendLine"), 151u);
    const auto refs = vnhost::BlockRefs(cb->BlockRefs());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(vnhost::NameOf(refs[0]), master);

    StreamCounters counters;
    vnplat::StreamControl(stream)->GetCounters(&counters);
    EXPECT_LE(counters.reads, counters.bytesRead / 4096 + 3); // about one read per 4 KB
    EXPECT_EQ(vnhost::RefCount(MasterChild(2000)), 3); // the node, the references, the callback
    cb.reset();
    EXPECT_EQ(vnhost::RefCount(document), 1);
}

TEST_F(MasterPassTest, A3DPassWithDoubleOutputDrawsIntoA3DMasterBlock) {
    ASSERT_EQ(Load(PlanDesign(150).ToBytes(), 1), S_OK);
    const std::string master = vnhost::NameOf(MasterChild(1000));
    EXPECT_EQ(master.rfind("VectorBlock3D#", 0), 0u) << master;
    EXPECT_EQ(MasterChild(2000), nullptr);
    const auto tree = TreeLinesStarting(
        {"      [", "        @\"BlockName\"", "        AppendLine(0, 0, 0, 1",
         "        AppendLineStipple(1, 61680)", "        AppendPolygon(10", "        EndObject"});
    EXPECT_EQ(tree,
              (Lines{"      [I4 1000] " + master, "        @\"BlockName\" (2) = BSTR \"Master\"",
                     "        AppendLineStipple(1, 61680)", // the line's style 2
                     "        AppendLine(0, 0, 0, 100, 50, 0)",
                     "        AppendPolygon(10, 4, [0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 0], 0)",
                     "        EndObject"}));
    // The arc and the ellipse are stroked: open and closed polylines.
    EXPECT_GE(vnhost::CountCalls("IVnVectorBlock3D::AppendPolygon"), 3u);
    EXPECT_EQ(vnhost::CountCalls("IVnVectorBlock::AppendLine"), 0u);
    EXPECT_EQ(vnhost::CountCalls("IVnVectorBlock3D::AppendLine"), 151u);
}

TEST_F(MasterPassTest, ShortAndFailingStreamReads) {
    const dgntest::Design plan = PlanDesign(150);
    const Bytes design = plan.ToBytes();
    // The header check reads a whole buffer first: the read pass has what is left.
    const auto failAfter = [](std::size_t passBytes, HRESULT hr) {
        return [=](IStreamTestControl* s) { s->SetReadFailure(4096 + passBytes, hr); };
    };
    const struct {
        const char* title;
        std::function<void(IStreamTestControl*)> arrange;
        std::size_t lines;
    } cases[] = {
        {"whole reads", {}, 151},
        {"seven bytes a read", [](IStreamTestControl* s) { s->SetReadLimit(7); }, 151},
        {"failing after 2,000 bytes", failAfter(2000, STG_E_READFAULT),
         LinesWithin(plan, 150, 2000)},
        {"ending after 5,000 bytes", failAfter(5000, S_OK), LinesWithin(plan, 150, 5000)},
    };
    EXPECT_EQ(LinesWithin(plan, 150, design.size()), 151u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp(); // each case on a fresh document and callback, checked for leaks after
        EXPECT_EQ(Load(design, 0, c.arrange), S_OK);
        EXPECT_EQ(vnhost::CountCalls("IVnVectorBlock::AppendLine"), c.lines);
        EXPECT_TRUE(vnhost::Ended(MasterChild(2000)));
        TearDown();
    }
}

} // namespace

TEST_F(MasterPassTest, A3DPassDrawsFilledHoleGroupsWithoutCuttingHoles) {
    // Two hole cells of a 3-D design, each with an outer square filled in colour 5: the
    // first holds one ring (a line beside it), the second a filled hole too. The 3-D block
    // cuts no holes: the ring alone is a filled polygon; the square and its hole are two
    // closed outlines, so the hole never shows filled. Each in the group's colour.
    dgntest::HeaderOptions options;
    options.is3D = true;
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(options));
    const std::vector<dgntest::Point3> square = {
        {0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}};
    const auto outer = [&] {
        return dgntest::Shape3D(square).Linkage(dgntest::FillColorLinkage(5));
    };
    d.AddGroup(dgntest::CellHeader3D("ONE", {0, 0, 0}).Hole(),
               {outer(), dgntest::Line3D({9, 9, 9}, {9, 9, 9})});
    d.AddGroup(dgntest::CellHeader3D("TWO", {0, 0, 0}).Hole(),
               {outer(), dgntest::Shape3D({{2, 2, 1}, {3, 2, 1}, {3, 3, 1}, {2, 2, 1}})
                             .Hole()
                             .Linkage(dgntest::FillColorLinkage(5))});
    ASSERT_EQ(Load(d.ToBytes(), 1), S_OK);
    const std::string ring = "[0, 0, 1, 10, 0, 1, 10, 10, 1, 0, 10, 1, 0, 0, 1]";
    EXPECT_EQ(TreeLinesStarting({"        AppendPolygon", "        AppendDrawColor(255, 0, 255)"}),
              (Lines{"        AppendDrawColor(255, 0, 255)",
                     "        AppendPolygon(10, 5, " + ring + ", 0)",
                     "        AppendDrawColor(255, 0, 255)",
                     "        AppendPolygon(9, 5, " + ring + ", 0)",
                     "        AppendPolygon(9, 4, [2, 2, 1, 3, 2, 1, 3, 3, 1, 2, 2, 1], 0)"}));
}

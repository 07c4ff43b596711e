// The host's classes, documents, children and attributes, and the tree printer.
#include "host_fixture.h"

namespace {

TEST_F(HostTest, CreatesEveryClassByProgId) {
    const struct {
        const char16_t* progId;
        const char* kind;
    } classes[] = {
        {u"KavEngine.VnDataObject", "DataObject#"},   {u"KavEngine.VnAttribute", "Attribute#"},
        {u"KavEngine.VnRasterBlock", "RasterBlock#"}, {u"KavEngine.VnBlockRefs", "BlockRefs#"},
        {u"KavEngine.VnLayers", "Layers#"},           {u"KavEngine.VnPenTable", "PenTable#"},
        {u"KavEngine.VnDocument", "Document#"}};
    for (const auto& c : classes) {
        CComPtr<IDispatch> object;
        ASSERT_EQ(object.CoCreateInstance(c.progId), S_OK);
        // rfind from position 0 is a prefix test: the kind has to match, while the number after #
        // depends on creation order.
        EXPECT_EQ(vnhost::NameOf(object).rfind(c.kind, 0), 0u) << vnhost::NameOf(object);
        EXPECT_EQ(vnhost::RefCount(object), 1);
    }
    // Counted before outer is created below, as that object would raise the number to eight.
    EXPECT_EQ(vnhost::CountCalls("IClassFactory::CreateInstance"), 7u);
    CComPtr<IUnknown> outer;
    ASSERT_EQ(outer.CoCreateInstance(u"KavEngine.VnAttribute"), S_OK);
    void* inner = nullptr;
    // A non-null outer object asks for aggregation, which the class factory refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_VnAttribute, outer, CLSCTX_ALL, IID_IUnknown, &inner),
              CLASS_E_NOAGGREGATION);
}

TEST_F(HostTest, ChildrenByNameAndNumberWithTheirTypes) {
    CComPtr<IVnDocument> doc;
    ASSERT_EQ(vnhost::CreateDocument(&doc), S_OK);
    CComPtr<IDispatch> child;
    // A missing child is reported with S_FALSE, which SUCCEEDED accepts, so callers have to
    // compare with S_OK or look at the pointer.
    EXPECT_EQ(doc->GetChild(Name(u"Contents"), nullptr, nullptr, &child), S_FALSE);
    EXPECT_FALSE(child);
    ASSERT_EQ(doc->CreateChild(Name(u"Contents"), I2(VN_CONTENTS), VARIANT_TRUE, nullptr, &child),
              S_OK);
    CComQIPtr<IVnContents> contents(child);
    CComQIPtr<IVnChildren> children(child);
    // CComQIPtr is null when the object lacks the interface, so this shows that the contents
    // object offers both.
    ASSERT_TRUE(contents && children);

    CComPtr<IDispatch> node;
    ASSERT_EQ(
        children->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE, nullptr, &node),
        S_OK);
    CComQIPtr<IVnNode> n(node);
    ASSERT_TRUE(n);
    // The row with 1.5 fails for its index and the row with VN_TEXT_BLOCK for its type. Number 1
    // therefore stays free and is used by AddChild further down.
    const struct {
        CComVariant index;
        LONG type;
        HRESULT hr;
    } cases[] = {{I4(2000), VN_VECTOR_BLOCK, S_OK},
                 {I4(1000), VN_VECTOR_BLOCK_3D, S_OK},
                 {I4(0), VN_RASTER_BLOCK, S_OK},
                 {I4(1), VN_TEXT_BLOCK, E_INVALIDARG},
                 {CComVariant(1.5), VN_VECTOR_BLOCK, E_INVALIDARG}};
    for (const auto& c : cases) {
        CComPtr<IDispatch> block;
        CComVariant descriptor;
        EXPECT_EQ(n->CreateChild(c.index, I2(c.type), VARIANT_FALSE, &descriptor, &block), c.hr);
        EXPECT_EQ(block != nullptr, SUCCEEDED(c.hr));
        // On success the descriptor receives the child's placement object; a refused call leaves
        // it empty.
        EXPECT_EQ(descriptor.vt, SUCCEEDED(c.hr) ? VT_DISPATCH : VT_EMPTY);
    }
    CComPtr<IDispatch> found;
    EXPECT_EQ(n->GetChild(I2(1000), nullptr, nullptr, &found), S_OK); // a number of any width
    EXPECT_EQ(vnhost::NameOf(found), vnhost::NameOf(vnhost::Child(n, 1000)));
    EXPECT_EQ(vnhost::RefCount(found), 2); // the node and this test
    // The 3D interface shows that number 1000 found the block made by the second row, whatever the
    // order of creation.
    CComQIPtr<IVnVectorBlock3D> block3d(found);
    EXPECT_TRUE(block3d);

    CComPtr<IDispatch> raster;
    ASSERT_EQ(raster.CoCreateInstance(u"KavEngine.VnRasterBlock"), S_OK);
    CComVariant placement;
    // AddChild places an object that already exists, whereas CreateChild makes one; both hand out
    // a placement.
    EXPECT_EQ(n->AddChild(I4(1), raster, VARIANT_FALSE, &placement), S_OK);
    CComQIPtr<IVnDescriptorNative> descriptor(placement.pdispVal);
    EXPECT_TRUE(descriptor);
    EXPECT_EQ(n->AddChild(I4(2), node, VARIANT_FALSE, nullptr), E_INVALIDARG); // itself
    EXPECT_EQ(n->AddChild(I4(2), nullptr, VARIANT_FALSE, nullptr), E_POINTER);
    // Three blocks from the table and the added raster; the refused calls left nothing.
    EXPECT_EQ(vnhost::Children(n).size(), 4u);
}

TEST_F(HostTest, AttributesKeepTheirTypeArgumentAndOrder) {
    CComPtr<IVnAttribute> set;
    ASSERT_EQ(set.CoCreateInstance(u"KavEngine.VnAttribute"), S_OK);
    EXPECT_EQ(set->PutAttribute(CComBSTR(u"LoadRaster"), CComVariant(true), 0), S_OK);
    EXPECT_EQ(set->PutAttribute(CComBSTR(u"FontFileName"), CComVariant(u"font.rsc"), 2), S_OK);
    // Putting a name again replaces its value and type but keeps its place, so LoadRaster stays
    // first in the enumeration and the count stays 2.
    EXPECT_EQ(set->PutAttribute(CComBSTR(u"LoadRaster"), CComVariant(false), 2), S_OK);
    EXPECT_EQ(set->PutAttribute(nullptr, CComVariant(1), 0), E_INVALIDARG);

    CComVariant value;
    LONG type = -1;
    EXPECT_EQ(set->GetAttribute(CComBSTR(u"LoadRaster"), &type, &value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(type, 2);
    // Names are matched by exact case. The failed call also empties value, which held a boolean
    // from the lookup before.
    EXPECT_EQ(set->GetAttribute(CComBSTR(u"loadraster"), nullptr, &value), E_INVALIDARG);
    EXPECT_EQ(value.vt, VT_EMPTY);

    LONG count = 0;
    EXPECT_EQ(set->get_AttributeCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<IUnknown> names;
    ASSERT_EQ(set->get__EnumAttributes(&names), S_OK);
    CComQIPtr<IEnumVARIANT> e(names);
    ASSERT_TRUE(e);
    std::vector<std::u16string> seen;
    CComVariant item;
    ULONG fetched = 0;
    // Next answers S_FALSE once nothing is left, which ends the loop.
    while (e->Next(1, &item, &fetched) == S_OK) {
        seen.emplace_back(item.bstrVal);
        // Next fills item as an output, so the string has to be freed here before the following
        // round overwrites it.
        item.Clear();
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"LoadRaster", u"FontFileName"}));
}

TEST_F(HostTest, TreePrinterShowsNodesAttributesBlocksAndPlacements) {
    CComPtr<IVnDocument> doc;
    ASSERT_EQ(vnhost::CreateDocument(&doc), S_OK);
    doc->PutAttribute(CComBSTR(u"Format"), CComVariant(u"Microstation DGN"), 2);
    CComPtr<IDispatch> contents, node, block;
    doc->CreateChild(Name(u"Contents"), I2(VN_CONTENTS), VARIANT_TRUE, nullptr, &contents);
    CComQIPtr<IVnChildren>(contents)->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE,
                                                  nullptr, &node);
    CComVariant placement;
    CComQIPtr<IVnNode>(node)->CreateChild(I4(2000), I2(VN_VECTOR_BLOCK), VARIANT_FALSE, &placement,
                                          &block);
    CComQIPtr<IVnVectorBlock> vb(block);
    vb->PutAttribute(CComBSTR(u"BlockName"), CComVariant(u"Master"), 2);
    vb->AppendLayer(3);
    const LONG square[] = {0, 0, 10, 0, 10, 10};
    vb->AppendPolygon(3, square, VARIANT_TRUE);
    vb->EndObject();
    // The translation goes to the placement and leaves the block's own coordinates alone: 5 and 6
    // end the first and second matrix rows, while the polygon still prints 0 to 10.
    CComQIPtr<IVnDescriptorNative>(placement.pdispVal)->Translate(VN_PRE_MULTIPLY, 5, 6, 0);

    EXPECT_EQ(vnhost::PrintTree(doc), "Document#1\n"
                                      "  @\"Format\" (2) = BSTR \"Microstation DGN\"\n"
                                      "  [BSTR \"Contents\"] Contents#2 protected\n"
                                      "    [BSTR \"Default\"] Node#4 protected\n"
                                      "      [I4 2000] VectorBlock#6\n"
                                      "        @\"BlockName\" (2) = BSTR \"Master\"\n"
                                      "        AppendLayer(3)\n"
                                      "        AppendPolygon(3, [0, 0, 10, 0, 10, 10], -1)\n"
                                      "        EndObject\n"
                                      "        placement Descriptor#7\n"
                                      "          Translate(0, 5, 6, 0)\n"
                                      "          matrix 1 0 0 5 0 1 0 6 0 0 1 0 0 0 0 1\n");

    // Summarised, a block's drawing calls are counted per method in first-seen order; the
    // calls themselves stay readable without a copy.
    vb->AppendLayer(4);
    // AppendLayer now counts 2, from the calls with 3 and 4. EndObject is printed on its own after
    // the summary, although the second AppendLayer came later.
    const std::string summary = vnhost::PrintTree(doc, false);
    EXPECT_NE(summary.find("        @\"BlockName\" (2) = BSTR \"Master\"\n"
                           "        2 AppendLayer, 1 AppendPolygon\n"
                           "        EndObject\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("AppendPolygon(3"), std::string::npos);
    const std::vector<vnhost::Primitive>& drawing = vnhost::DrawingOf(vb);
    // Three entries: two layers and a polygon. EndObject is not part of this list.
    ASSERT_EQ(drawing.size(), 3u);
    // Equal addresses show that both interface pointers lead to the same stored list.
    EXPECT_EQ(&drawing, &vnhost::DrawingOf(block));
    EXPECT_EQ(drawing[1].Text(), "AppendPolygon(3, [0, 0, 10, 0, 10, 10], -1)");
    // A document has no drawing of its own and gives an empty list, not an error.
    EXPECT_TRUE(vnhost::DrawingOf(doc).empty());
}

} // namespace

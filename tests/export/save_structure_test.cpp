// The structure sink: its attributes and the sinks it creates.
#include "export_fixture.h"

namespace {

CComVariant R8(double v) {
    return CComVariant(v);
}
CComVariant Bool(bool v) {
    // The tag and value are set by hand to make a true VT_BOOL, whose true value is VARIANT_TRUE
    // (-1), not 1.
    CComVariant b;
    b.vt = VT_BOOL;
    b.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return b;
}

} // namespace

TEST_F(ExportTest, StructureStartsFlippedWithNoYMaximum) {
    Start();
    CVnSaveStructure* s = StructureObject(structure);
    // The flip is on before any attribute is put, so a host that wants y unchanged has to ask for
    // it.
    EXPECT_EQ(s->FlipY(), 1);
    EXPECT_EQ(s->CropMaxY(), 0.0);
    EXPECT_EQ(s->CropCount(), 0u);
    EXPECT_EQ(s->Layers(), nullptr);
    EXPECT_EQ(structure->EndObject(), S_OK);
}

TEST_F(ExportTest, StructureAttributes) {
    Start();
    CVnSaveStructure* s = StructureObject(structure);
    struct Case {
        const char16_t* name;
        CComVariant value;
        // The opposite of DirectionY: true gives 0 and false gives 1.
        BOOL flip;
        double cropMaxY;
        // Counts the crop values taken so far. Another crop name raises it without touching the Y
        // maximum, and a value that is not a number leaves it alone.
        ULONG crops;
    };
    // The rows run on one object, so each expectation includes what earlier rows left behind.
    // Moving a row changes the numbers needed after it.
    const Case cases[] = {
        {u"DirectionY", Bool(true), 0, 0, 0},
        {u"DirectionY", Bool(false), 1, 0, 0},
        {u"CropMaxY", R8(100), 1, 100, 1},
        {u"cropmaxy", R8(7), 1, 100, 1}, // names other than "Layers" are exact
        {u"CropMinX", R8(3), 1, 100, 2},
        {u"CropMaxY", CComVariant(u"x"), 1, 100, 2}, // not a number: ignored
        {u"CropMaxY", CComVariant(50), 1, 50, 3},    // an integer is taken as a number
        {u"OriginalScaling", R8(2), 1, 50, 3},
        {u"Unknown", R8(2), 1, 50, 3},
    };
    for (const Case& c : cases) {
        CComBSTR name(c.name);
        // Unknown names and unusable values are answered with S_OK too, so the getters are the way
        // to see whether anything was taken.
        EXPECT_EQ(structure->PutAttribute(name, c.value), S_OK);
        EXPECT_EQ(s->FlipY(), c.flip);
        EXPECT_EQ(s->CropMaxY(), c.cropMaxY);
        EXPECT_EQ(s->CropCount(), c.crops);
    }
    EXPECT_EQ(structure->PutAttribute(nullptr, R8(1)), S_OK);
}

TEST_F(ExportTest, LayersAreTakenByAnyCaseAndOnlyAsAnInterface) {
    Start();
    CVnSaveStructure* s = StructureObject(structure);
    CComPtr<IDispatch> layers;
    ASSERT_EQ(CoCreateInstance(CLSID_VnLayers, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&layers)),
              S_OK);
    // The cast picks the IDispatch constructor, so the variant holds an interface and not some
    // other value.
    CComVariant value(static_cast<IDispatch*>(layers));
    EXPECT_EQ(structure->PutAttribute(CComBSTR(u"lAYERS"), value), S_OK);
    EXPECT_NE(s->Layers(), nullptr);
    // A number where an interface belongs is not taken for a pointer.
    EXPECT_EQ(structure->PutAttribute(CComBSTR(u"Layers"), CComVariant(12345)), S_OK);
    // The unusable value also clears the pointer taken before, and does not leave the old layers
    // in force.
    EXPECT_EQ(s->Layers(), nullptr);
    EXPECT_EQ(structure->PutAttribute(CComBSTR(u"Layers"), value), S_OK);
    EXPECT_NE(s->Layers(), nullptr);
}

TEST_F(ExportTest, CreateObjectByType) {
    Start();
    struct Case {
        // Held as a plain number so that values such as 0 and 1099 can be listed, and cast only at
        // the call.
        LONG type;
        HRESULT want;
    };
    const Case cases[] = {
        {VN_DOCUMENT, S_OK},
        {VN_CONTENTS, S_OK},
        {VN_CONTAINER, S_OK},
        {VN_TEXT_BLOCK, E_INVALIDARG},
        {VN_META_BLOCK, E_INVALIDARG},
        {VN_VECTOR_BLOCK_3D, E_INVALIDARG},
        {VN_TABLE_BLOCK, E_INVALIDARG},
        {VN_VECTOR_BLOCK, S_OK},
        {VN_RASTER_BLOCK, S_OK},
        {VN_VECTOR_BLOCKD, S_OK},
        {0, E_INVALIDARG},
        {1099, E_INVALIDARG},
        {1207, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        CComPtr<IUnknown> sink;
        EXPECT_EQ(structure->CreateObject(static_cast<VN_OBJECT_TYPE>(c.type), CComVariant(0),
                                          nullptr, &sink),
                  c.want)
            << c.type;
        // A refused type must also leave the output pointer null, so a caller may test either one.
        EXPECT_EQ(sink != nullptr, c.want == S_OK) << c.type;
        if (c.want != S_OK) continue;
        // The document, contents and container types share the last branch, since all three give a
        // structure sink.
        const IID& iid = c.type == VN_VECTOR_BLOCK    ? IID_IVnSaveVectorData
                         : c.type == VN_VECTOR_BLOCKD ? IID_IVnSaveVectorDataD
                         : c.type == VN_RASTER_BLOCK  ? IID_IVnSaveRasterData
                                                      : IID_IVnSaveStructure;
        CComPtr<IUnknown> typed;
        EXPECT_EQ(sink->QueryInterface(iid, reinterpret_cast<void**>(&typed)), S_OK) << c.type;
    }
    // The type is a valid one, so the missing output pointer alone causes the error.
    EXPECT_EQ(structure->CreateObject(VN_CONTAINER, CComVariant(0), nullptr, nullptr), E_POINTER);
}

TEST_F(ExportTest, NestedStructureStartsFromItsConstructionValues) {
    Start();
    // Both values are moved away from their defaults on the parent. Had the nested structure
    // copied them, it would show 0 and 100 instead of 1 and 0.
    EXPECT_EQ(structure->PutAttribute(CComBSTR(u"DirectionY"), Bool(true)), S_OK);
    EXPECT_EQ(structure->PutAttribute(CComBSTR(u"CropMaxY"), R8(100)), S_OK);
    CComPtr<IUnknown> sink;
    ASSERT_EQ(structure->CreateObject(VN_CONTAINER, CComVariant(0), nullptr, &sink), S_OK);
    CComPtr<IVnSaveStructure> nested;
    ASSERT_EQ(sink->QueryInterface(IID_IVnSaveStructure, reinterpret_cast<void**>(&nested)), S_OK);
    EXPECT_EQ(StructureObject(nested)->FlipY(), 1);
    EXPECT_EQ(StructureObject(nested)->CropMaxY(), 0.0);
}

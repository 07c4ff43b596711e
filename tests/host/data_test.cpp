// Data objects over memory and real files, descriptors and raster storage.
#include "../kit/temp_dir.h"
#include <fstream>

#include "host_fixture.h"
#include "platform/codepage.h"

namespace {

TEST_F(HostTest, DataObjectOverBytesNamesAndControlsItsStream) {
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(vnhost::CreateDataObjectOnBytes("abcdef", 6, u"C:\\dir\\a.dgn", &data), S_OK);
    CComBSTR name;
    EXPECT_EQ(data->get_StorageName(&name), S_OK);
    EXPECT_TRUE(name == u"C:\\dir\\a.dgn");
    CComPtr<IUnknown> storage;
    ASSERT_EQ(data->get_Storage(&storage), S_OK);
    // get_Storage gives an IUnknown, so the stream interface has to be queried for.
    CComQIPtr<IStream> stream(storage);
    ASSERT_TRUE(stream);
    // The limit set here shows up in the read below, 2 bytes of the 6 asked, so the test controls
    // reach the very stream that the data object hands out.
    vnplat::StreamControl(stream)->SetReadLimit(2);
    char buf[6];
    ULONG got = 0;
    stream->Read(buf, 6, &got);
    EXPECT_EQ(got, 2u);

    CComPtr<IVnDataObject> unnamed;
    ASSERT_EQ(vnhost::CreateDataObjectOnBytes("x", 1, nullptr, &unnamed), S_OK);
    // name still holds the path from the first object, so the next check shows that the failing
    // call leaves it empty, not with the old value.
    EXPECT_EQ(unnamed->get_StorageName(&name), E_FAIL);
    EXPECT_FALSE(name);
}

TEST_F(HostTest, DataObjectBindsToFilesByTheirWindowsPath) {
    const std::string dir = dgntest::ProcessTempDir();
    // The temporary ofstream is closed at the end of this statement, so the six bytes are in the
    // file before it is bound.
    std::ofstream(dir + "Bound.DGN") << "design";
    CComPtr<IVnDataObject> data;
    ASSERT_EQ(data.CoCreateInstance(u"KavEngine.VnDataObject"), S_OK);
    CComPtr<IUnknown> storage;
    // An object that was not bound yet has no storage to give.
    EXPECT_EQ(data->get_Storage(&storage), E_FAIL);
    EXPECT_EQ(data->BindToStorage(CComBSTR((dir + "missing.dgn").c_str()), VARIANT_FALSE),
              STG_E_FILENOTFOUND);
    // Differs from the real file in three ways: a drive prefix, backslashes, and bound.dgn in
    // place of Bound.DGN. Binding has to see through all three.
    std::string windows = "C:" + dir + "bound.dgn";
    for (char& c : windows)
        if (c == '/') c = '\\';
    ASSERT_EQ(data->BindToStorage(CComBSTR(windows.c_str()), VARIANT_FALSE), S_OK);
    ASSERT_EQ(data->get_Storage(&storage), S_OK);
    EXPECT_EQ(vnplat::StreamContents(storage).size(), 6u);
    // storage is filled again through & further down, so it must be empty by then.
    storage.Release();

    CComPtr<IVnDataObject> out;
    ASSERT_EQ(out.CoCreateInstance(u"KavEngine.VnDataObject"), S_OK);
    // VARIANT_TRUE asks for a file to write, so a file that does not exist is no error here,
    // unlike missing.dgn above.
    ASSERT_EQ(out->BindToStorage(CComBSTR((dir + "written.dgn").c_str()), VARIANT_TRUE), S_OK);
    ASSERT_EQ(out->get_Storage(&storage), S_OK);
    ULONG put = 0;
    EXPECT_EQ(CComQIPtr<IStream>(storage)->Write("\xFF\xFF", 2, &put), S_OK);

    // Every binding is kept with its result, until the next reset.
    const std::vector<vnhost::Binding> bindings = vnhost::Bindings();
    // The missing file, the bound one and the written one, in the order of the calls. A failed
    // binding is recorded as well.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(vnhost::ResultName(bindings[0].result), "STG_E_FILENOTFOUND");
    // The record keeps the path as the caller wrote it, not the path of the file that was found.
    EXPECT_TRUE(bindings[1].name == vnplat::Utf8ToWide(windows));
    EXPECT_EQ(bindings[2].result, S_OK);
    vnhost::Reset();
    EXPECT_TRUE(vnhost::Bindings().empty());
    // std::remove goes straight to the file system, so it needs the name in its real case.
    std::remove((dir + "Bound.DGN").c_str());
    std::remove((dir + "written.dgn").c_str());
}

// Where the descriptor takes a point (column vector).
void Apply(const vnhost::Placement& p, double x, double y, double* ox, double* oy) {
    *ox = p.matrix[0] * x + p.matrix[1] * y + p.matrix[3];
    *oy = p.matrix[4] * x + p.matrix[5] * y + p.matrix[7];
}

TEST_F(HostTest, DescriptorPreMultipliesAndTransformsRectangles) {
    CComPtr<IDispatch> placement;
    CComPtr<IVnDocument> doc;
    vnhost::CreateDocument(&doc);
    CComVariant d;
    CComPtr<IDispatch> child;
    doc->CreateChild(I4(0), I2(VN_RASTER_BLOCK), VARIANT_FALSE, &d, &child);
    CComQIPtr<IVnDescriptorNative> desc(d.pdispVal);
    ASSERT_TRUE(desc);
    // Flip, scale by 2, move to (100, 500): pixel (u, v) lands at (100 + 2u, 500 - 2v).
    desc->Scale(VN_PRE_MULTIPLY, 1.0, -1.0, 1.0);
    desc->Scale(VN_PRE_MULTIPLY, 2.0, 2.0, 1.0);
    // Pre-multiplying applies a new step after the earlier ones: (3, 4) becomes (3, -4), then (6,
    // -8), then (106, 492). Had the steps been multiplied on the other side, the move would be
    // scaled and flipped too, giving (206, -1008).
    desc->Translate(VN_PRE_MULTIPLY, 100, 500, 0);
    const RECT dest = {100, 400, 199, 500};
    EXPECT_EQ(desc->SetClipRect(VN_RECT_DEST, &dest), S_OK);
    vnhost::Placement p;
    ASSERT_TRUE(vnhost::DescriptorPlacement(desc, &p));
    double x = 0, y = 0;
    Apply(p, 3, 4, &x, &y);
    EXPECT_DOUBLE_EQ(x, 106);
    EXPECT_DOUBLE_EQ(y, 492);
    EXPECT_TRUE(p.hasDest);
    // Setting the destination rectangle must not mark a source rectangle as set.
    EXPECT_FALSE(p.hasSource);
    EXPECT_EQ(p.dest.bottom, 500);

    CComPtr<IDispatch> other;
    CComVariant d2;
    doc->CreateChild(I4(1), I2(VN_RASTER_BLOCK), VARIANT_FALSE, &d2, &other);
    CComQIPtr<IVnDescriptorNative> rot(d2.pdispVal);
    rot->Rotate(VN_PRE_MULTIPLY, 90.0, 0, 0, 1);
    RECTD r = {0, 0, 9, 3};
    EXPECT_EQ(rot->TransformRectD(VN_MATRIX_NORMAL, &r), S_OK);
    // A quarter turn makes the 9 by 3 rectangle 3 by 9. It also puts one pair of edges in reverse
    // order, so the result must be sorted again or one of these differences would be negative.
    EXPECT_NEAR(r.right - r.left, 3, 1e-9);
    EXPECT_NEAR(r.bottom - r.top, 9, 1e-9);
    RECTD back = r;
    EXPECT_EQ(rot->TransformRectD(VN_MATRIX_INVERSE, &back), S_OK);
    EXPECT_NEAR(back.right, 9, 1e-9);
    // An axis of length zero gives no direction to turn about.
    EXPECT_EQ(rot->Rotate(VN_PRE_MULTIPLY, 90.0, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(rot->Scale(static_cast<VN_MATRIX_OPERATION>(7), 1, 1, 1), E_INVALIDARG);
    EXPECT_EQ(rot->TransformRectD(VN_MATRIX_NORMAL, nullptr), E_POINTER);
}

TEST_F(HostTest, RasterStorageHoldsRowsWithinItsBounds) {
    CComPtr<IVnRasterBlock> raster;
    ASSERT_EQ(raster.CoCreateInstance(u"KavEngine.VnRasterBlock"), S_OK);
    // Ten pixels of 8 bits take 10 bytes, padded to a multiple of four: 12, the stride checked
    // below.
    const BYTE row[12] = {1, 2, 3};
    EXPECT_EQ(raster->AddScanline1(VN_RASTER_INDEX_8, 0, 1, 12, row), E_FAIL); // no storage yet
    const LONG palette[2] = {0x000000, 0xFFFFFF};
    EXPECT_EQ(raster->CreateRasterStorage(10, 2, 3, 0, 0, CComBSTR(u"None"), 2, palette),
              E_INVALIDARG);
    // 8 bits can index 256 colours at most. The array has just two entries, so the count must be
    // refused before the palette is read.
    EXPECT_EQ(raster->CreateRasterStorage(10, 2, 8, 0, 0, CComBSTR(u"None"), 257, palette),
              E_INVALIDARG);
    ASSERT_EQ(raster->CreateRasterStorage(10, 2, 8, 0, 0, CComBSTR(u"None"), 2, palette), S_OK);
    EXPECT_EQ(raster->AddScanline1(VN_RASTER_INDEX_8, 1, 1, 12, row), S_OK);
    // The storage has rows 0 and 1. Starting at row 2 is outside it, and two rows from row 1 run
    // over its end.
    EXPECT_EQ(raster->AddScanline1(VN_RASTER_INDEX_8, 2, 1, 12, row), E_INVALIDARG);
    EXPECT_EQ(raster->AddScanline1(VN_RASTER_INDEX_8, 1, 2, 12, row), E_INVALIDARG);
    EXPECT_EQ(raster->AddScanline1(VN_RASTER_INDEX_8, 0, 1, 12, nullptr), E_POINTER);
    vnhost::RasterImage image;
    ASSERT_TRUE(vnhost::RasterStorage(raster, &image));
    EXPECT_EQ(image.stride, 12);
    EXPECT_EQ(image.palette, (std::vector<LONG>{0, 0xFFFFFF}));
    // Both attempts at row 0 were refused, the one before the storage existed and the one with
    // null data, so that row stays unwritten.
    EXPECT_EQ(image.rowWritten, (std::vector<bool>{false, true}));
    // Row 1 begins one stride in, and its third byte is the 3 from row.
    EXPECT_EQ(image.pixels[12 + 2], 3);
    EXPECT_EQ(raster->EndObject(), S_OK);
    EXPECT_TRUE(vnhost::Ended(raster));
}

} // namespace

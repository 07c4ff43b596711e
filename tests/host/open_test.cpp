// Opening a file as a document through the registry's filter list, as the module's raster
// attachments do: the host finds the filter by extension, creates it by ProgID and loads
// a node through it.
#include "../kit/temp_dir.h"
#include <fstream>

#include "host/filter_interfaces.h"
#include "host_fixture.h"
#include "platform/atl/atlcom.h"

// The same identifier is written as text in the registry script of OpenTest; the two have to
// agree, or the ProgID leads to a class that was not registered.
VN_DEFINE_GUID(CLSID_FakeRasterFilter, 0x7D2C4B10, 0x9E55, 0x4A3F, 0xB1, 0x6C, 0x2E, 0x88, 0x0A,
               0x4D, 0x3B, 0x91);

namespace {

// An import filter that makes a "Contents" child and, per node, one raster block.
class CFakeFilter : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CFakeFilter, &CLSID_FakeRasterFilter>,
                    public IVnFilter {
public:
    BEGIN_COM_MAP(CFakeFilter)
    COM_INTERFACE_ENTRY(IVnFilter)
    END_COM_MAP()

    HRESULT OpenDocument(IVnDataObject* data, IVnDocument* document, IVnFilters*) override {
        CComBSTR name;
        // Only success counts here, as the name is not used further; a failure ends the open
        // before a child is made.
        RETURN_IF_FAILED(data->get_StorageName(&name));
        CComPtr<IDispatch> child;
        RETURN_IF_FAILED(document->CreateChild(CComVariant(u"Contents"),
                                               CComVariant(VN_CONTENTS, VT_I2), VARIANT_TRUE,
                                               nullptr, &child));
        // Kept for GetNode, which creates its node under it, so OpenDocument has to succeed first.
        contents_ = CComQIPtr<IVnChildren>(child);
        return contents_ ? S_OK : E_FAIL;
    }
    HRESULT GetNode(VARIANT, BOOL, IDispatch** node) override {
        CComPtr<IDispatch> n, block;
        RETURN_IF_FAILED(contents_->CreateChild(CComVariant(u"Default"), CComVariant(VN_CONTAINER),
                                                VARIANT_TRUE, nullptr, &n));
        RETURN_IF_FAILED(CComQIPtr<IVnNode>(n)->CreateChild(
            CComVariant(0), CComVariant(VN_RASTER_BLOCK, VT_I2), VARIANT_FALSE, nullptr, &block));
        // CopyTo adds a reference for the caller, since n gives up its own on return.
        return n.CopyTo(node);
    }

private:
    CComPtr<IVnChildren> contents_;
};

class OpenTest : public HostTest {
protected:
    void SetUp() override {
        // Comes first because it clears the registry that the script below fills.
        HostTest::SetUp();
        CRegObject reg;
        // The script links the ProgID to the CLSID and lists two filters: one that opens .tif and
        // .FAK files, and one with nothing but a SaveExtension.
        ASSERT_EQ(
            reg.StringRegister(
                u"HKCR { Test.FakeRaster { CLSID = s '{7D2C4B10-9E55-4A3F-B16C-2E880A4D3B91}' } }\n"
                u"HKLM { Software { Marvolt { VnFilters {\n"
                u"  FakeRaster { val ProgID = s 'Test.FakeRaster' val Extension = s '*.tif; *.FAK' "
                u"}\n"
                u"  SaveOnly { val ProgID = s 'Test.Saver' val SaveExtension = s 'FAK' } } } } }"),
            S_OK);
        ASSERT_EQ(CFakeFilter::_ClassFactoryCreatorClass::CreateInstance(
                      reinterpret_cast<void*>(&CFakeFilter::_CreatorClass::CreateInstance),
                      IID_IUnknown, reinterpret_cast<void**>(&factory_)),
                  S_OK);
        // Puts the factory in the process's class table, so that creation by CLSID finds it; the
        // cookie is what TearDown needs to take it out again.
        ASSERT_EQ(CoRegisterClassObject(CLSID_FakeRasterFilter, factory_, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
        path_ = dgntest::ProcessTempDir() + "picture.fak";
        // The contents do not matter, as the fake filter does not read the file.
        std::ofstream(path_) << "pixels";
    }
    void TearDown() override {
        // The class table's reference goes first, then the fixture's, so the factory is let go
        // before the base class checks for leaks.
        CoRevokeClassObject(cookie_);
        factory_.Release();
        std::remove(path_.c_str());
        HostTest::TearDown();
    }
    CComPtr<IUnknown> factory_;
    DWORD cookie_ = 0;
    std::string path_;
};

TEST_F(OpenTest, FilterListMatchesExtensionsIgnoringCase) {
    CComPtr<IVnFilters> filters;
    ASSERT_EQ(vnhost::CreateFilterList(&filters), S_OK);
    LONG count = 0;
    filters->get_Count(&count);
    // The save-only filter is in the list too, though FindFilter does not offer it for a .fak
    // file.
    EXPECT_EQ(count, 2);
    // PICTURE.fak matches *.FAK whatever the case, while a bare fak has no dot and matches
    // nothing.
    const struct {
        const char16_t* file;
        HRESULT hr;
    } cases[] = {
        {u"C:\\x\\PICTURE.fak", S_OK}, {u"a.TIF", S_OK}, {u"a.dgn", S_FALSE}, {u"fak", S_FALSE}};
    for (const auto& c : cases) {
        CComBSTR progId;
        EXPECT_EQ(filters->FindFilter(CComBSTR(c.file), &progId), c.hr);
        EXPECT_EQ(progId == u"Test.FakeRaster", c.hr == S_OK);
    }
}

TEST_F(OpenTest, OpensLoadsTheNodeThroughTheFilterAndCloses) {
    CComPtr<IVnDocument> doc;
    ASSERT_EQ(doc.CoCreateInstance(u"KavEngine.VnDocument"), S_OK);
    CComPtr<IVnFilters> filters;
    ASSERT_EQ(vnhost::CreateFilterList(&filters), S_OK);
    // The name now ends in .none, which neither filter lists. The failed Open leaves the document
    // usable for the next one.
    EXPECT_EQ(doc->Open(CComVariant((path_ + ".none").c_str()), filters), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(doc->Open(CComVariant(path_.c_str()), filters), S_OK);

    CComPtr<IDispatch> contents;
    ASSERT_EQ(doc->GetChild(CComVariant(u"Contents"), nullptr, nullptr, &contents), S_OK);
    CComPtr<IDispatch> node;
    ASSERT_EQ(CComQIPtr<IVnContents>(contents)->GetNode(CComVariant(false), VARIANT_TRUE, &node),
              S_OK);
    CComPtr<IDispatch> block;
    EXPECT_EQ(CComQIPtr<IVnNode>(node)->GetChild(CComVariant(0), nullptr, nullptr, &block), S_OK);
    EXPECT_TRUE(CComQIPtr<IVnRasterBlock>(block));
    CComVariant url;
    EXPECT_TRUE(vnhost::Attribute(doc, u"Original URL", &url));

    // The filter holds "Contents" and the document holds the filter: Close breaks that.
    EXPECT_EQ(doc->Close(), S_OK);
    // With these two pointers gone nothing holds the node. The raster block outlives it through
    // the pointer still in block.
    contents.Release();
    node.Release();
    EXPECT_EQ(vnhost::LiveObjects("Node"), 0);
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 1); // still held here
}

TEST_F(OpenTest, ContentsWithoutAFilterAnswersItsOwnNodes) {
    CComPtr<IVnDocument> doc;
    vnhost::CreateDocument(&doc);
    CComPtr<IDispatch> contents, node, found;
    doc->CreateChild(Name(u"Contents"), I2(VN_CONTENTS), VARIANT_TRUE, nullptr, &contents);
    CComQIPtr<IVnContents> c(contents);
    // With no filter and no node there is nothing to answer; once a node exists, GetNode returns
    // that very object.
    EXPECT_EQ(c->GetNode(CComVariant(), VARIANT_TRUE, &found), E_FAIL);
    CComQIPtr<IVnChildren>(contents)->CreateChild(Name(u"Default"), I4(VN_CONTAINER), VARIANT_TRUE,
                                                  nullptr, &node);
    EXPECT_EQ(c->GetNode(CComVariant(true), VARIANT_TRUE, &found), S_OK);
    EXPECT_EQ(found.p, node.p);
}

} // namespace

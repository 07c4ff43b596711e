// Rasters of a load. The raster elements of a design become raster blocks of the node,
// with their pixels, palette and placement. After the first load, the raster files a
// design references are opened as host documents (PNG files through the host's image
// filter, others through a filter of the test) and their block is named, registered and
// placed in the node: unrotated, at 0, 90 and 45 degrees of initial rotation; not placed
// when the document's crop or rotation is missing, mistyped, not finite or out of range;
// skipped when the file cannot be opened; not attached with "LoadRaster" off; and a design
// referenced as a raster of itself is loaded once, without recursing. The load's raster
// budget: headers without rows make nothing, a file attached many times is decoded once,
// and images and attachments past the budget are left out and counted on the node.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sys/stat.h>

#include "filter_fixture.h"
#include "platform/atl/atlcom.h"
#include "platform/registrar.h"
#include "raster_budget.h"
#include "raster_references.h"
#include "temp_dir.h"

VN_DEFINE_GUID(CLSID_TestRasterFilter, 0x4E2B9D61, 0x0C73, 0x4A58, 0x8F, 0x14, 0xB6, 0x3D, 0x92,
               0x5A, 0xE0, 0x17);

namespace {

// What the test's raster filter gives its documents.
struct FakeRaster {
    std::vector<std::pair<std::u16string, CComVariant>> node;
    std::vector<std::pair<std::u16string, CComVariant>> block;
    bool hasBlock = true;
};
FakeRaster gFake;

// An import filter for "*.fak" files: "Contents", a node "Default" with gFake's node
// attributes and, unless told otherwise, raster block 0 with gFake's block attributes.
class CTestRasterFilter : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CTestRasterFilter, &CLSID_TestRasterFilter>,
                          public IVnFilter {
public:
    BEGIN_COM_MAP(CTestRasterFilter)
    COM_INTERFACE_ENTRY(IVnFilter)
    END_COM_MAP()

    HRESULT OpenDocument(IVnDataObject*, IVnDocument* document, IVnFilters*) override {
        CComPtr<IDispatch> child;
        RETURN_IF_FAILED(document->CreateChild(CComVariant(u"Contents"),
                                               CComVariant(VN_CONTENTS, VT_I2), VARIANT_TRUE,
                                               nullptr, &child));
        contents_ = CComQIPtr<IVnChildren>(child);
        return contents_ ? S_OK : E_FAIL;
    }
    HRESULT GetNode(VARIANT, BOOL, IDispatch** node) override {
        CComPtr<IDispatch> n, block;
        RETURN_IF_FAILED(contents_->CreateChild(CComVariant(u"Default"), CComVariant(VN_CONTAINER),
                                                VARIANT_TRUE, nullptr, &n));
        CComQIPtr<IVnNode> made(n);
        for (const auto& [name, value] : gFake.node)
            made->PutAttribute(CComBSTR(name.c_str()), value, 2);
        if (gFake.hasBlock) {
            RETURN_IF_FAILED(made->CreateChild(CComVariant(0), CComVariant(VN_RASTER_BLOCK, VT_I2),
                                               VARIANT_FALSE, nullptr, &block));
            CComQIPtr<IVnRasterBlock> raster(block);
            for (const auto& [name, value] : gFake.block)
                raster->PutAttribute(CComBSTR(name.c_str()), value, 2);
        }
        return n.CopyTo(node);
    }

private:
    CComPtr<IVnChildren> contents_;
};

// A class factory registered for the process while it lives.
class RegisteredClass {
public:
    template <class T> static RegisteredClass Of(const CLSID& clsid) {
        RegisteredClass r;
        EXPECT_EQ(T::_ClassFactoryCreatorClass::CreateInstance(
                      reinterpret_cast<void*>(&T::_CreatorClass::CreateInstance), IID_IUnknown,
                      reinterpret_cast<void**>(&r.factory_)),
                  S_OK);
        EXPECT_EQ(CoRegisterClassObject(clsid, r.factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &r.cookie_),
                  S_OK);
        return r;
    }
    RegisteredClass() = default;
    RegisteredClass(RegisteredClass&& o) noexcept : factory_(o.factory_), cookie_(o.cookie_) {
        o.factory_ = nullptr;
        o.cookie_ = 0;
    }
    RegisteredClass& operator=(RegisteredClass&& o) noexcept {
        std::swap(factory_, o.factory_);
        std::swap(cookie_, o.cookie_);
        return *this;
    }
    ~RegisteredClass() {
        if (cookie_) CoRevokeClassObject(cookie_);
        if (factory_) factory_->Release();
    }

private:
    IUnknown* factory_ = nullptr;
    DWORD cookie_ = 0;
};

// An 8-bit image of width x height pixels.
std::vector<unsigned char> PngFile(LONG width, LONG height, const vnhost::PngText& text) {
    vnhost::RasterImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 8;
    image.stride = (8 * width + 31) / 32 * 4;
    image.palette = {0x000000, 0xFF0000};
    image.pixels.assign(static_cast<std::size_t>(image.stride * height), 1);
    std::vector<unsigned char> file;
    EXPECT_TRUE(vnhost::EncodePng(image, text, &file));
    return file;
}

// A 2-D design: the header, then the given elements.
Bytes Design2D(const std::vector<dgntest::Element>& elements) {
    dgntest::Design d;
    d.Add(dgntest::DesignHeader());
    for (const auto& e : elements)
        d.Add(e);
    return d.ToBytes();
}

struct Point {
    double x, y;
};

// Where the placement takes pixel (u, v) of a raster child.
Point Mapped(const vnhost::Placement& p, double u, double v) {
    return {p.matrix[0] * u + p.matrix[1] * v + p.matrix[3],
            p.matrix[4] * u + p.matrix[5] * v + p.matrix[7]};
}

class RasterLoadTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        ASSERT_EQ(vnhost::RegisterImageFilter(), S_OK);
        CRegObject reg;
        ASSERT_EQ(
            reg.StringRegister(
                u"HKCR { Test.RasterFilter { CLSID = s '{4E2B9D61-0C73-4A58-8F14-B63D925AE017}' } "
                u"}\n"
                u"HKLM { Software { Marvolt { VnFilters {\n"
                u"  TestRaster { val ProgID = s 'Test.RasterFilter' val Extension = s '*.fak' } "
                u"} } } }"),
            S_OK);
        testFilter_ = RegisteredClass::Of<CTestRasterFilter>(CLSID_TestRasterFilter);
        gFake = FakeRaster();
        dir_ = dgntest::ProcessTempDir() + "attach/";
        ::mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override {
        node_.Release();
        testFilter_ = RegisteredClass();
        gFake = FakeRaster();
        for (const std::string& f : made_)
            std::remove(f.c_str());
        ::rmdir(dir_.c_str());
        FilterTest::TearDown();
    }

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        made_.push_back(path);
        return path;
    }

    // A new filter object and document in place of the fixture's, for the next case.
    void Renew() {
        node_.Release();
        impl = nullptr;
        filter.Release();
        document.Release();
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        filter = object;
        impl = object;
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
    }

    // Opens the design and loads its default node.
    void Load(const Bytes& design) {
        ASSERT_EQ(filter->OpenDocument(DataOn(design), document, nullptr), S_OK);
        vnhost::ClearJournal();
        CComPtr<IDispatch> node;
        ASSERT_EQ(filter->GetNode(CComVariant(), TRUE, &node), S_OK);
        node_ = CComQIPtr<IVnNode>(node);
        ASSERT_TRUE(node_);
    }

    // The node's child of that name.
    std::optional<vnhost::ChildInfo> RasterChild(const char* name) const {
        for (const auto& c : vnhost::Children(node_))
            if (c.index == "BSTR \"" + std::string(name) + "\"") return c;
        return std::nullopt;
    }
    vnhost::Placement PlacementOf(const char* name) const {
        vnhost::Placement p{};
        const auto child = RasterChild(name);
        EXPECT_TRUE(child);
        if (child) {
            EXPECT_TRUE(vnhost::DescriptorPlacement(child->descriptor, &p));
        }
        return p;
    }
    static std::string Windows(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    // The descriptor operations of the load, by method name.
    static std::vector<std::string> DescriptorMethods() {
        std::vector<std::string> out;
        for (const auto& e : vnhost::Journal())
            if (e.interfaceName == "IVnDescriptorNative") out.push_back(e.method);
        return out;
    }
    static std::string BlockAttribute(IUnknown* block, const char16_t* name) {
        CComVariant value;
        if (!vnhost::Attribute(block, name, &value)) return "none";
        if (value.vt == VT_BSTR) return vnplat::WideToAnsi(value.bstrVal);
        if (value.vt == VT_BOOL) return value.boolVal ? "true" : "false";
        return "vt " + std::to_string(value.vt);
    }
    bool Registered(IUnknown* block) const {
        CComVariant refs;
        if (!vnhost::Attribute(node_, u"BlockRefs", &refs) || refs.vt != VT_DISPATCH) return false;
        for (IDispatch* b : vnhost::BlockRefs(refs.pdispVal))
            if (b == block) return true;
        return false;
    }

    // A "NotDrawn:" count of the node: its value, -1 when the node has none. Every such
    // attribute is an I4 of attribute type 2.
    LONG NotDrawn(const char16_t* kind) const {
        CComVariant value;
        LONG type = -1;
        if (!vnhost::Attribute(node_, kind, &value, &type)) return -1;
        EXPECT_EQ(value.vt, VT_I4);
        EXPECT_EQ(type, 2);
        return value.vt == VT_I4 ? value.lVal : -1;
    }
    // Raster blocks added to the block references during the load.
    static std::size_t RastersRegistered() {
        std::size_t n = 0;
        for (const auto& call : vnhost::Calls("IVnBlockRefs::AddBlock"))
            n += call.args[0].rfind("RasterBlock", 0) == 0 ? 1 : 0;
        return n;
    }
    // The names of the node's "NotDrawn:" attributes.
    std::vector<std::string> NotDrawnKinds() const {
        std::vector<std::string> out;
        for (const auto& name : vnhost::AttributeNames(node_)) {
            const std::string text = vnplat::WideToAnsi(name.c_str());
            if (text.rfind("NotDrawn:", 0) == 0) out.push_back(text);
        }
        return out;
    }

    std::string dir_;
    std::vector<std::string> made_;
    CComPtr<IVnNode> node_;
    RegisteredClass testFilter_;
};

TEST(RotatedExtent, TheBoxAroundTheTurnedRectangle) {
    const struct {
        double angle, w, h, width, height;
    } cases[] = {
        {0, 4, 2, 4, 2},
        {90, 4, 2, 2, 4},
        {270, 4, 2, 2, 4},
        {360, 4, 2, 4, 2},
        {45, 2, 2, 2 * std::sqrt(2.0), 2 * std::sqrt(2.0)},
        {30, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        double w = c.w, h = c.h;
        EXPECT_EQ(RotatedExtent(c.angle, &w, &h), 1);
        EXPECT_NEAR(w, c.width, 1e-12);
        EXPECT_NEAR(h, c.height, 1e-12);
    }
}

// A 4 x 2 image over the rectangle (0, 0)-(199, 399): scaled to the rectangle's width,
// turned clockwise by its initial rotation.
TEST_F(RasterLoadTest, APngIsPlacedUnrotatedAndTurnedByItsInitialRotation) {
    struct Case {
        const char* name;
        vnhost::PngText text;
        std::vector<std::string> methods;
        double rotate;    // the Rotate angle, when there is one
        Point corners[4]; // pixels (0, 0), (3, 0), (0, 1), (3, 1)
    } const cases[] = {
        {"no initial rotation",
         {},
         {"SetClipRect", "Scale", "Scale", "Translate", "PutAttribute"},
         0,
         {{0, 399}, {150, 399}, {0, 349}, {150, 349}}},
        {"0 degrees: turned by 360",
         {{"InitialRotation", "0"}},
         {"SetClipRect", "Scale", "Translate", "Rotate", "TransformRectD", "Translate", "Scale",
          "Translate", "PutAttribute"},
         360,
         {{0, 50}, {150, 50}, {0, 0}, {150, 0}}},
        {"90 degrees",
         {{"InitialRotation", "90"}},
         {"SetClipRect", "Scale", "Translate", "Rotate", "TransformRectD", "Translate", "Scale",
          "Translate", "PutAttribute"},
         270,
         {{100, 300}, {100, 0}, {0, 300}, {0, 0}}},
        {"45 degrees",
         {{"InitialRotation", "45"}},
         {"SetClipRect", "Scale", "Translate", "Rotate", "TransformRectD", "Translate", "Scale",
          "Translate", "PutAttribute"},
         315,
         {{100.0 / 3, 400.0 / 3}, {400.0 / 3, 100.0 / 3}, {0, 100}, {100, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        const std::string path = Write("site.png", PngFile(4, 2, c.text));
        Load(Design2D({dgntest::RasterReference(path, 0, 0, 199, 399)}));

        EXPECT_EQ(DescriptorMethods(), c.methods);
        const auto rotations = vnhost::Calls("Rotate");
        if (c.rotate != 0) {
            ASSERT_EQ(rotations.size(), 1u);
            EXPECT_EQ(rotations[0].args[1], std::to_string(static_cast<int>(c.rotate)));
        }
        const vnhost::Placement p = PlacementOf("Raster 0");
        EXPECT_TRUE(p.hasDest);
        EXPECT_EQ(p.dest.left, 0);
        EXPECT_EQ(p.dest.top, 0);
        EXPECT_EQ(p.dest.right, 199);
        EXPECT_EQ(p.dest.bottom, 399);
        const Point pixels[4] = {{0, 0}, {3, 0}, {0, 1}, {3, 1}};
        for (int i = 0; i < 4; ++i) {
            const Point m = Mapped(p, pixels[i].x, pixels[i].y);
            EXPECT_NEAR(m.x, c.corners[i].x, 1e-9) << "pixel " << i;
            EXPECT_NEAR(m.y, c.corners[i].y, 1e-9) << "pixel " << i;
        }

        const auto child = RasterChild("Raster 0");
        ASSERT_TRUE(child);
        EXPECT_EQ(BlockAttribute(child->child, u"BlockName"), "site.png");
        EXPECT_EQ(BlockAttribute(child->child, u"BlockSource"), Windows(path));
        EXPECT_EQ(BlockAttribute(child->child, u"BlockDefState"), "true");
        EXPECT_TRUE(Registered(child->child));
        EXPECT_TRUE(vnhost::Ended(child->child));
        EXPECT_EQ(vnhost::CountCalls("IVnDocument::Close"), 1u);
    }
}

TEST_F(RasterLoadTest, AFractionalOriginKeepsTheExtentFromTheWholeLeftEdge) {
    // Origin x 10.5 and extent 199.75: the left edge is the whole unit 10, and the right
    // edge the extent from there, 209 (not 210, from 10.5 + 199.75).
    const std::string path = Write("site.png", PngFile(4, 2, {}));
    Load(Design2D({dgntest::RasterReference(path, 10.5, 0, 199.75, 399)}));
    const vnhost::Placement p = PlacementOf("Raster 0");
    EXPECT_TRUE(p.hasDest);
    EXPECT_EQ(p.dest.left, 10);
    EXPECT_EQ(p.dest.right, 209);
    EXPECT_EQ(p.dest.top, 0);
    EXPECT_EQ(p.dest.bottom, 399);
}

// Two images, one with its rows out of order, and a third whose last row never comes: the
// first two
// are children of the node with their pixels, palettes and placement; the third is let go.
TEST_F(RasterLoadTest, RasterElementsBecomePlacedRasterBlocks) {
    Load(Design2D(
        {dgntest::RasterHeader(2, 5, 3, 2.0, {100, 50, 0}),
         dgntest::RasterComponent(1, {6, 7, 8, 9, 10}), dgntest::RasterComponent(0, {1, 2, 3}),
         dgntest::RasterComponent(2, {11}), dgntest::RasterHeader(9, 9, 1, 1.0, {0, 0, 0}),
         dgntest::RasterComponent(0, {0xF0, 0x80}), dgntest::RasterHeader(2, 4, 3, 1.0, {0, 0, 0}),
         dgntest::RasterComponent(0, {1})}));
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 2);

    const auto first = RasterChild("Raster 0");
    ASSERT_TRUE(first);
    vnhost::RasterImage image;
    ASSERT_TRUE(vnhost::RasterStorage(first->child, &image));
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.bitsPerPixel, 8);
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[0], 0);
    EXPECT_EQ(image.palette[1], 0xFFFFFF); // design colour 0 at host index 1
    EXPECT_EQ(image.pixels, (std::vector<BYTE>{1,  2, 3, 0, 0,  0, 0, 0, 6, 7, 8, 9,
                                               10, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}));
    const vnhost::Placement p = PlacementOf("Raster 0");
    EXPECT_EQ(p.dest.left, 100);
    EXPECT_EQ(p.dest.top, 44);
    EXPECT_EQ(p.dest.right, 110);
    EXPECT_EQ(p.dest.bottom, 50);
    const Point corner = Mapped(p, 5, 3);
    EXPECT_NEAR(corner.x, 111, 1e-9); // s = (10 + 1) / 5
    EXPECT_NEAR(corner.y, 43.4, 1e-9);

    const auto second = RasterChild("Raster 1");
    ASSERT_TRUE(second);
    ASSERT_TRUE(vnhost::RasterStorage(second->child, &image));
    EXPECT_EQ(image.bitsPerPixel, 1);
    EXPECT_EQ(image.palette.size(), 2u);
    EXPECT_EQ(image.pixels, (std::vector<BYTE>{0xF0, 0x80, 0, 0}));
    EXPECT_EQ(BlockAttribute(second->child, u"BlockName"), "Image");
    EXPECT_TRUE(Registered(second->child));
    EXPECT_FALSE(RasterChild("Raster 2"));
}

// Crops of 1023 and 767 give 1024 x 768 pixels; over 0 to 2047 the factor is 2.
TEST_F(RasterLoadTest, TheScaleFollowsTheCrop) {
    const std::string path = Write("big.png", PngFile(1024, 768, {}));
    Load(Design2D({dgntest::RasterReference(path, 0, 0, 2047, 100)}));
    const auto scales = vnhost::Calls("Scale");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(scales[1].args[1], "2");
    EXPECT_EQ(scales[1].args[2], "2");
}

TEST_F(RasterLoadTest, UnusableCropsAndRotationsLeaveTheBlockUnplaced) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CComVariant crop(3.0);
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, CComVariant>> node, block;
        bool placed;
        double rotate; // the Rotate angle of a placed block, 0 for none
    } const cases[] = {
        {"both crops, no rotation", {}, {{u"CropMaxX", crop}, {u"CropMaxY", crop}}, true, 0},
        {"rotation 30",
         {{u"InitialRotation", CComVariant(30.0)}},
         {{u"CropMaxX", crop}, {u"CropMaxY", crop}},
         true,
         330},
        {"rotation -360 at the range's end",
         {{u"InitialRotation", CComVariant(-360.0)}},
         {{u"CropMaxX", crop}, {u"CropMaxY", crop}},
         true,
         720},
        {"no CropMaxX", {}, {{u"CropMaxY", crop}}, false, 0},
        {"no CropMaxY", {}, {{u"CropMaxX", crop}}, false, 0},
        {"CropMaxX of another type",
         {},
         {{u"CropMaxX", CComVariant(3)}, {u"CropMaxY", crop}},
         false,
         0},
        {"CropMaxY as a string",
         {},
         {{u"CropMaxX", crop}, {u"CropMaxY", CComVariant(u"3")}},
         false,
         0},
        {"CropMaxX NaN", {}, {{u"CropMaxX", CComVariant(nan)}, {u"CropMaxY", crop}}, false, 0},
        {"CropMaxY infinite", {}, {{u"CropMaxX", crop}, {u"CropMaxY", CComVariant(inf)}}, false, 0},
        {"CropMaxX negative",
         {},
         {{u"CropMaxX", CComVariant(-1.0)}, {u"CropMaxY", crop}},
         false,
         0},
        {"CropMaxY beyond 32 bits",
         {},
         {{u"CropMaxX", crop}, {u"CropMaxY", CComVariant(3e9)}},
         false,
         0},
        {"rotation as a string",
         {{u"InitialRotation", CComVariant(u"90")}},
         {{u"CropMaxX", crop}, {u"CropMaxY", crop}},
         false,
         0},
        {"rotation NaN",
         {{u"InitialRotation", CComVariant(nan)}},
         {{u"CropMaxX", crop}, {u"CropMaxY", crop}},
         false,
         0},
        {"rotation 720",
         {{u"InitialRotation", CComVariant(720.0)}},
         {{u"CropMaxX", crop}, {u"CropMaxY", crop}},
         false,
         0},
    };
    const std::string path = Write("picture.fak", {'x'});
    const Bytes design = Design2D({dgntest::RasterReference(path, 0, 0, 100, 100)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        gFake.node = c.node;
        gFake.block = c.block;
        Load(design);
        EXPECT_EQ(RasterChild("Raster 0").has_value(), c.placed);
        std::size_t registered = 0; // named and registered either way
        for (const auto& call : vnhost::Calls("IVnBlockRefs::AddBlock"))
            registered += call.args[0].rfind("RasterBlock", 0) == 0 ? 1 : 0;
        EXPECT_EQ(registered, 1u);
        const auto names = vnhost::Calls("IVnRasterBlock::PutAttribute");
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[names.size() - 1].args[1], "BSTR \"picture.fak\"");
        const auto rotations = vnhost::Calls("Rotate");
        EXPECT_EQ(rotations.size(), c.rotate != 0 ? 1u : 0u);
        if (c.rotate != 0 && !rotations.empty()) {
            EXPECT_EQ(rotations[0].args[1], std::to_string(static_cast<int>(c.rotate)));
        }
    }
}

// A raster file no host filter can open, or whose document has no block, is left out; the
// files after it are still attached, and raster children count on from the rasters the
// read placed.
TEST_F(RasterLoadTest, FilesThatFailAreSkippedAndChildrenCountOn) {
    const std::string broken = Write("broken.png", {'n', 'o', 'p', 'e'});
    const std::string unknown = Write("picture.xyz", {'x'});
    const std::string empty = Write("empty.fak", {'x'});
    const std::string good = Write("good.png", PngFile(2, 2, {}));
    gFake.hasBlock = false;
    Load(Design2D({dgntest::RasterHeader(2, 4, 1, 1.0, {0, 10, 0}),
                   dgntest::RasterComponent(0, {1, 2, 3, 4}),
                   dgntest::RasterReference(broken, 0, 0, 10, 10),
                   dgntest::RasterReference(unknown, 0, 0, 10, 10),
                   dgntest::RasterReference(empty, 0, 0, 10, 10),
                   dgntest::RasterReference(good, 0, 0, 10, 10)}));
    const auto element = RasterChild("Raster 0");
    ASSERT_TRUE(element);
    EXPECT_EQ(BlockAttribute(element->child, u"BlockName"), "Image");
    const auto attached = RasterChild("Raster 1");
    ASSERT_TRUE(attached);
    EXPECT_EQ(BlockAttribute(attached->child, u"BlockName"), "good.png");
    EXPECT_FALSE(RasterChild("Raster 2"));
    // The documents that opened were closed again.
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 4u);
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Close"), 2u);
}

TEST_F(RasterLoadTest, WithLoadRasterOffNoFileIsOpened) {
    const std::string good = Write("good.png", PngFile(2, 2, {}));
    impl->loadRaster = 0;
    Load(Design2D({dgntest::RasterReference(good, 0, 0, 10, 10)}));
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 0u);
    EXPECT_FALSE(RasterChild("Raster 0"));
}

// A design that names itself as a raster file: the document opened for it goes through
// this filter again, and that load attaches no raster files of its own.
TEST_F(RasterLoadTest, ADesignReferencedAsARasterOfItselfIsLoadedOnce) {
    CRegObject reg;
    ASSERT_EQ(reg.StringRegister(u"HKCR { VnFilter_DGN.VnFilterDGN { CLSID = s "
                                 u"'{5E5A7D21-AE2D-42CC-ABD4-E585C6B0EBD6}' } }\n"
                                 u"HKLM { Software { Marvolt { VnFilters {\n"
                                 u"  DGN { val ProgID = s 'VnFilter_DGN.VnFilterDGN' "
                                 u"val Extension = s '*.dgn' } } } } }"),
              S_OK);
    const RegisteredClass dgnFilter = RegisteredClass::Of<CVnFilterDGN>(CLSID_VnFilterDGN);
    const std::string self = dir_ + "self.dgn";
    const Bytes design =
        Design2D({dgntest::Line2D({0, 0}, {10, 10}), dgntest::RasterReference(self, 0, 0, 10, 10)});
    Write("self.dgn", design);
    Load(design);
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 1u);
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Close"), 1u);
    EXPECT_FALSE(RasterChild("Raster 0")); // the design's node holds no raster child 0
}

// A thousand raster headers of 8,192 x 8,192 pixels without rows make no storage at all:
// nothing is placed and nothing is left out at the budget.
TEST_F(RasterLoadTest, AThousandRasterHeadersWithoutRowsMakeNothing) {
    std::vector<dgntest::Element> headers;
    for (int i = 0; i < 1000; ++i)
        headers.push_back(dgntest::RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
    Load(Design2D(headers));
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 0u);
    EXPECT_FALSE(RasterChild("Raster 0"));
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), 0);
    EXPECT_EQ(NotDrawnKinds(), std::vector<std::string>());
}

// Images of 8,192 x 8,192 pixels (64 MiB at 8 bits) each sent only their last row: the
// storage the budget of a small design has room for is made and placed; the images after
// it, and the raster file the design attaches, are left out and counted on the node, and
// the file is not even opened.
TEST_F(RasterLoadTest, RasterImagesPastTheBudgetAreCountedOnTheNode) {
    constexpr std::uint64_t kImage = std::uint64_t{8192} * 8192;
    const std::uint64_t made = RasterBudget::kFloor / kImage;
    ASSERT_GE(made, 1u);
    const std::string png = Write("site.png", PngFile(2, 2, {}));
    std::vector<dgntest::Element> elements;
    for (std::uint64_t i = 0; i < made + 2; ++i) {
        elements.push_back(dgntest::RasterHeader(2, 8192, 8192, 1.0, {0, 8192, 0}));
        elements.push_back(dgntest::RasterComponent(8191, {1, 2, 3}));
    }
    elements.push_back(dgntest::RasterHeader(2, 4, 1, 1.0, {0, 10, 0})); // small, but too late
    elements.push_back(dgntest::RasterComponent(0, {1, 2, 3, 4}));
    elements.push_back(dgntest::RasterReference(png, 0, 0, 10, 10));
    Load(Design2D(elements));

    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), made);
    std::uint64_t bytes = 0;
    for (const auto& call : vnhost::Calls("CreateRasterStorage"))
        bytes += std::stoull(call.args[0]) * std::stoull(call.args[1]);
    EXPECT_LE(bytes, RasterBudget::kFloor);
    EXPECT_TRUE(RasterChild(("Raster " + std::to_string(made - 1)).c_str()));
    EXPECT_FALSE(RasterChild(("Raster " + std::to_string(made)).c_str()));
    EXPECT_EQ(vnhost::LiveObjects("RasterBlock"), static_cast<long>(made));
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 0u);
    EXPECT_EQ(NotDrawn(u"NotDrawn:Rasters"), 3);
    EXPECT_EQ(NotDrawn(u"NotDrawn:RasterAttachments"), 1);
}

// 31 attachments of one PNG file: the file is decoded once, its block placed for as many
// attachments as the budget has room for, each placement spending the image's bytes (3
// per pixel), and the rest counted.
TEST_F(RasterLoadTest, ThirtyOneAttachmentsOfOnePngDecodeItOnceAndStopAtTheBudget) {
    constexpr LONG kSide = 2048;
    const std::uint64_t image = std::uint64_t{kSide} * kSide * 3;
    const std::uint64_t placed = RasterBudget::kFloor / image;
    ASSERT_LT(placed, 31u);
    const std::string path = Write("grey.png", PngFile(kSide, kSide, {}));
    std::vector<dgntest::Element> elements;
    for (int i = 0; i < 31; ++i)
        elements.push_back(dgntest::RasterReference(path, 100.0 * i, 0, 99, 99));
    Load(Design2D(elements));

    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 1u);
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Close"), 1u);
    EXPECT_EQ(vnhost::CountCalls("CreateRasterStorage"), 1u);
    const auto first = RasterChild("Raster 0");
    ASSERT_TRUE(first);
    for (std::uint64_t i = 0; i < placed; ++i) {
        const std::string name = "Raster " + std::to_string(i);
        SCOPED_TRACE(name);
        const auto child = RasterChild(name.c_str());
        ASSERT_TRUE(child);
        EXPECT_EQ(child->child, first->child); // one block, placed again
        const vnhost::Placement p = PlacementOf(name.c_str());
        EXPECT_EQ(p.dest.left, static_cast<LONG>(100 * i));
    }
    EXPECT_FALSE(RasterChild(("Raster " + std::to_string(placed)).c_str()));
    EXPECT_EQ(RastersRegistered(), 1u);
    EXPECT_EQ(BlockAttribute(first->child, u"BlockName"), "grey.png");
    EXPECT_TRUE(Registered(first->child));
    EXPECT_EQ(NotDrawn(u"NotDrawn:RasterAttachments"), static_cast<LONG>(31 - placed));
    EXPECT_EQ(NotDrawn(u"NotDrawn:Rasters"), -1);
}

// The reader keeps 31 raster references: the 32nd and 33rd are counted, not dropped unsaid.
TEST_F(RasterLoadTest, RasterReferencesPastThoseTheReaderKeepsAreCounted) {
    const std::string path = Write("site.png", PngFile(4, 2, {}));
    std::vector<dgntest::Element> elements;
    for (int i = 0; i < 33; ++i)
        elements.push_back(dgntest::RasterReference(path, 100.0 * i, 0, 99, 99));
    Load(Design2D(elements));
    EXPECT_TRUE(RasterChild("Raster 30"));
    EXPECT_FALSE(RasterChild("Raster 31"));
    EXPECT_EQ(NotDrawn(u"NotDrawn:RasterAttachments"), 2);
}

// A file whose image does not fit what is left is left out at its first attachment, and
// the budget is then spent (its image was made): the later attachments of that file, and
// the files after it, are counted without being opened. A file whose crop is unusable
// spends nothing.
TEST_F(RasterLoadTest, AFileLargerThanWhatIsLeftSpendsTheBudget) {
    const std::string huge = Write("huge.fak", {'x'});
    const std::string odd = dir_ + "odd.fak";
    const std::string good = Write("good.png", PngFile(2, 2, {}));
    gFake.block = {{u"CropMaxX", CComVariant(99999.0)}, {u"CropMaxY", CComVariant(99999.0)}};
    Load(Design2D({dgntest::RasterReference(huge, 0, 0, 10, 10),
                   dgntest::RasterReference(good, 0, 0, 10, 10),
                   dgntest::RasterReference(huge, 0, 0, 10, 10)}));
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 1u);
    EXPECT_FALSE(RasterChild("Raster 0"));
    EXPECT_EQ(RastersRegistered(), 0u);
    EXPECT_EQ(NotDrawn(u"NotDrawn:RasterAttachments"), 3);

    Renew();
    Write("odd.fak", {'x'});
    gFake.block = {{u"CropMaxX", CComVariant(u"wide")}};
    Load(Design2D({dgntest::RasterReference(odd, 0, 0, 10, 10),
                   dgntest::RasterReference(good, 0, 0, 10, 10)}));
    EXPECT_EQ(vnhost::CountCalls("IVnDocument::Open"), 2u);
    EXPECT_TRUE(RasterChild("Raster 0"));
    EXPECT_EQ(NotDrawnKinds(), std::vector<std::string>());
}

} // namespace

// Raster reference attachments. After the first load each raster file the design records
// is opened as a host document, through whatever host filter reads it, once however many
// attachments name it; the first block of its default node is named after the file,
// registered with the node's block references and placed over the rectangle each
// attachment records for it, turned by the raster's own initial rotation. A file that
// fails at any step is left out and the next one is tried. Every placement spends its
// image's bytes from the load's raster budget; an attachment the budget has no room for is
// left out and counted, and once the budget is spent no further file is opened.
#include "raster_references.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dgn/dgn_units.h"
#include "host_attributes.h"
#include "parser_callback_impl.h"
#include "path_functions.h"
#include "vn_filter_dgn.h"

namespace {

// A design opened as a raster reference goes through this filter again, and its own raster
// references would follow, without end when a design names itself. Only the design a host
// loads attaches raster files: one opened while its thread attaches them attaches none.
// The attaching threads are kept by the module, not in a variable of each thread's own,
// which would outlive the module's unloading.
class AttachingRasters {
public:
    AttachingRasters() : self_(std::this_thread::get_id()) {
        const std::lock_guard<std::mutex> hold(Lock());
        std::vector<std::thread::id>& threads = Threads();
        nested_ = std::find(threads.begin(), threads.end(), self_) != threads.end();
        if (!nested_) threads.push_back(self_);
    }
    ~AttachingRasters() {
        if (nested_) return;
        const std::lock_guard<std::mutex> hold(Lock());
        std::vector<std::thread::id>& threads = Threads();
        threads.erase(std::find(threads.begin(), threads.end(), self_));
    }
    AttachingRasters(const AttachingRasters&) = delete;
    AttachingRasters& operator=(const AttachingRasters&) = delete;

    // This thread was attaching raster files already.
    bool Nested() const { return nested_; }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::thread::id>& Threads() {
        static std::vector<std::thread::id> threads;
        return threads;
    }

    std::thread::id self_;
    bool nested_ = false;
};

// Closes an opened raster document on every way out.
class OpenDocumentOwner {
public:
    explicit OpenDocumentOwner(IVnDocument* document) : document_(document) {}
    ~OpenDocumentOwner() { document_->Close(); }
    OpenDocumentOwner(const OpenDocumentOwner&) = delete;
    OpenDocumentOwner& operator=(const OpenDocumentOwner&) = delete;

private:
    IVnDocument* document_;
};

// The largest crop a raster's pixel counts (crop + 1) take in 32 bits, and the initial
// rotation's range in degrees.
constexpr double kMaxCrop = 2147483646.0;
constexpr double kMaxRotation = 360.0;

enum class Number { Missing, Invalid, Valid };

// A VT_R8 attribute within [low, high]: Missing when it cannot be read, Invalid when it is
// of another type, not finite or out of range.
template <class T>
Number ReadNumber(T* object, const OLECHAR* name, double low, double high, double* out) {
    CComVariant value;
    if (object == nullptr || FAILED(object->GetAttribute(CComBSTR(name), nullptr, &value)))
        return Number::Missing;
    if (value.vt != VT_R8 || !(value.dblVal >= low && value.dblVal <= high))
        return Number::Invalid; // NaN fails the comparison
    *out = value.dblVal;
    return Number::Valid;
}

struct Rect {
    std::int32_t left, top, right, bottom; // top is the larger y
};

// The rectangle the record gives, in design units.
Rect PlacementRect(const DgnRasterRef& ref) {
    Rect r{};
    r.left = dgn::ToDesignUnits(ref.originX);
    r.top = dgn::ToDesignUnits(ref.originY + ref.extentY);
    r.right = dgn::ToDesignUnits(r.left + ref.extentX);
    r.bottom = dgn::ToDesignUnits(r.top - ref.extentY);
    return r;
}

// Places a block of width x height pixels over r, turned by rotation degrees (0: not at
// all), on the descriptor of its new child.
void Place(IVnDescriptorNative* descriptor, const Rect& r, double width, double height,
           double rotation) {
    const double span = static_cast<double>(std::int64_t{r.right} - std::int64_t{r.left}) + 1.0;
    const RECT dest{r.left, r.bottom, r.right, r.top};
    descriptor->SetClipRect(VN_RECT_DEST, &dest);
    descriptor->Scale(VN_PRE_MULTIPLY, 1.0, -1.0, 1.0);
    double factor = span / width;
    if (rotation != 0.0) {
        double w = width;
        double h = height;
        RotatedExtent(rotation, &w, &h);
        factor = span / w;
        descriptor->Translate(VN_PRE_MULTIPLY, 0.0, height, 0.0);
        descriptor->Rotate(VN_PRE_MULTIPLY, rotation, 0.0, 0.0, 1.0);
        RECTD box{0.0, 0.0, width - 1.0, height - 1.0};
        descriptor->TransformRectD(VN_MATRIX_NORMAL, &box);
        descriptor->Translate(VN_PRE_MULTIPLY, -box.left, -box.top, 0.0);
    }
    descriptor->Scale(VN_PRE_MULTIPLY, factor, factor, 1.0);
    descriptor->Translate(VN_PRE_MULTIPLY, r.left, rotation != 0.0 ? r.bottom : r.top, 0.0);
    descriptor->PutAttribute(CComBSTR(OLESTR("TransparentRaster")), CComVariant(true),
                             kBlockAttribute);
}

// A raster file of the load: opened once, whatever number of attachments name it.
struct RasterFile {
    enum class State { Skipped, LeftOut, Unplaced, Placeable };
    std::string path;
    State state = State::Skipped;
    CComPtr<IDispatch> block;
    double width = 0.0; // pixels, when placeable
    double height = 0.0;
    double rotation = 0.0; // degrees; 0: not turned
    bool placed = false;   // placed at least once: its image has been spent for
};

// The image bytes one placement of a width x height raster file spends: a 24-bit image of
// that size, as the host's image filters decode one.
constexpr double kBytesPerPixel = 3.0;

std::uint64_t ImageBytes(const RasterFile& file) {
    const double bytes = file.width * file.height * kBytesPerPixel;
    return bytes < 1.8e19 ? static_cast<std::uint64_t>(bytes) : UINT64_MAX;
}

void Register(RasterFile& file, CParserCallback& callback) {
    CComQIPtr<IVnAttribute> attributes(file.block);
    if (attributes) {
        attributes->PutAttribute(CComBSTR(OLESTR("BlockDefState")), CComVariant(true),
                                 kBlockAttribute);
        attributes->PutAttribute(CComBSTR(OLESTR("BlockSource")), CComVariant(file.path.c_str()),
                                 kBlockAttribute);
        attributes->PutAttribute(CComBSTR(OLESTR("BlockName")),
                                 CComVariant(GetFileNamePart(file.path.c_str())), kBlockAttribute);
    }
    if (callback.BlockRefs()) callback.BlockRefs()->AddBlock(file.block);
}

// Opens the file as a host document and takes the first block of its default node, with
// its size and rotation. A block whose crop or rotation is unusable is named and
// registered at once and never placed.
void OpenRasterFile(RasterFile& file, IVnFilters* filters, CParserCallback& callback) {
    CComPtr<IVnDocument> document;
    if (FAILED(document.CoCreateInstance(OLESTR("KavEngine.VnDocument"))) || !document) return;
    if (FAILED(document->Open(CComVariant(file.path.c_str()), filters))) return;
    const OpenDocumentOwner opened(document);

    CComPtr<IDispatch> contentsObject;
    if (FAILED(
            document->GetChild(CComVariant(OLESTR("Contents")), nullptr, nullptr, &contentsObject)))
        return;
    CComQIPtr<IVnContents> contents(contentsObject);
    if (!contents) return;
    CComPtr<IDispatch> nodeObject;
    contents->GetNode(CComVariant(false), VARIANT_TRUE, &nodeObject); // result not looked at
    CComQIPtr<IVnNode> rasterNode(nodeObject);
    if (!rasterNode) return;

    // Without an initial rotation the raster is not turned; one that is unusable leaves it
    // unplaced, as does a crop that is.
    double initial = 0.0;
    const Number rotation =
        ReadNumber(rasterNode.p, OLESTR("InitialRotation"), -kMaxRotation, kMaxRotation, &initial);
    if (FAILED(rasterNode->GetChild(CComVariant(0), nullptr, nullptr, &file.block)) ||
        !file.block) {
        file.block.Release();
        return;
    }
    CComQIPtr<IVnAttribute> attributes(file.block);
    double cropX = 0.0;
    double cropY = 0.0;
    if (rotation == Number::Invalid ||
        ReadNumber(attributes.p, OLESTR("CropMaxX"), 0.0, kMaxCrop, &cropX) != Number::Valid ||
        ReadNumber(attributes.p, OLESTR("CropMaxY"), 0.0, kMaxCrop, &cropY) != Number::Valid) {
        file.state = RasterFile::State::Unplaced;
        Register(file, callback);
        return;
    }
    file.width = std::trunc(cropX) + 1.0;
    file.height = std::trunc(cropY) + 1.0;
    file.rotation = rotation == Number::Valid ? 360.0 - initial : 0.0;
    file.state = RasterFile::State::Placeable;
}

// One attachment: its file's block placed over the rectangle the record gives, when the
// raster budget has room for one more of its image.
void AttachRasterFile(const DgnRasterRef& ref, RasterFile& file, IVnNode* node,
                      CParserCallback& callback) {
    RasterBudget& budget = callback.Budget();
    if (file.state == RasterFile::State::LeftOut) {
        budget.AttachmentLeftOut();
        return;
    }
    if (file.state != RasterFile::State::Placeable) return;
    callback.GrowBudgetWithDesign();
    if (!budget.Take(ImageBytes(file))) {
        budget.AttachmentLeftOut();
        if (!file.placed) {
            // Its image was made all the same, and no other attachment will use it.
            budget.UseUp();
            file.block.Release();
            file.state = RasterFile::State::LeftOut;
        }
        return;
    }
    if (!file.placed) Register(file, callback);
    file.placed = true;

    const CComVariant index = callback.NextRasterChild();
    if (index.vt == VT_EMPTY) return;
    CComVariant given;
    node->AddChild(index, file.block, VARIANT_FALSE, &given);
    CComQIPtr<IVnDescriptorNative> descriptor(given.vt == VT_DISPATCH ? given.pdispVal : nullptr);
    if (!descriptor) return;
    Place(descriptor, PlacementRect(ref), file.width, file.height, file.rotation);
    CComQIPtr<IVnRasterBlock> raster(file.block);
    if (raster) raster->EndObject();
}

} // namespace

int RotatedExtent(double angle, double* width, double* height) {
    const double a = angle * DGN_PI / 180.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const double w = *width / 2.0;
    const double h = *height / 2.0;
    const double corners[4][2] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}};
    double x = 0.0;
    double y = 0.0;
    for (const auto& p : corners) {
        x = std::fmax(x, std::fabs(p[0] * c - p[1] * s));
        y = std::fmax(y, std::fabs(p[0] * s + p[1] * c));
    }
    *width = 2.0 * x;
    *height = 2.0 * y;
    return 1;
}

void CVnFilterDGN::AttachRasterReferences(std::uint32_t parser, IVnNode* node,
                                          CParserCallback& callback) {
    const AttachingRasters attaching;
    if (attaching.Nested()) return;
    int count = 0;
    if (FAILED(DgnGetRasterRefCount(parser, &count))) return;
    // Each file is opened once for the attachments that name it; the reader holds at most
    // 31 of them.
    std::vector<RasterFile> files;
    for (int i = 0; i < count; ++i) {
        DgnRasterRef ref{};
        if (FAILED(DgnGetRasterRef(parser, i, &ref))) continue;
        char path[sizeof ref.path + 1] = {};
        std::memcpy(path, ref.path, sizeof ref.path);
        auto file = std::find_if(files.begin(), files.end(),
                                 [&](const RasterFile& f) { return f.path == path; });
        if (file == files.end()) {
            file = files.insert(files.end(), RasterFile{});
            file->path = path;
            // Once the budget is spent no further file is opened.
            if (callback.Budget().UsedUp())
                file->state = RasterFile::State::LeftOut;
            else
                OpenRasterFile(*file, hostFilters, callback);
        }
        AttachRasterFile(ref, *file, node, callback);
    }
}

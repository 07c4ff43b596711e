// The host's own image filter: a PNG file becomes a document whose node "Default" holds the
// image as raster block 0, with the crop of the whole image and the file's initial
// rotation.
#include "image_filter.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace vnhost::detail {
namespace {

// Opens a PNG in two stages. OpenDocument reads the stream, decodes it into image_ and creates
// "Contents" in the document; GetNode then looks for the node "Default" there and has MakeNode
// build it when it is missing. The decoded pixels, the rotation and the contents pointer wait in
// members between the two calls, so OpenDocument has to succeed first. MakeNode hands the pixels
// to the raster block and then empties image_.
constexpr ULONG kMaxFileBytes = 64u << 20;

// The whole stream behind a data object, at most kMaxFileBytes.
HRESULT ReadAll(IVnDataObject* data, std::vector<unsigned char>* bytes) {
    // The storage comes as a plain IUnknown; one that does not offer IStream ends in E_FAIL.
    CComPtr<IUnknown> storage;
    RETURN_IF_FAILED(data->get_Storage(&storage));
    CComQIPtr<IStream> stream(storage);
    if (!stream) return E_FAIL;
    STATSTG stat{};
    RETURN_IF_FAILED(stream->Stat(&stat, STATFLAG_NONAME));
    // Checked before the buffer is sized and before the size is narrowed to ULONG. The limit is 64
    // * 1,048,576 = 67,108,864 bytes; exactly that many still pass.
    if (stat.cbSize.QuadPart > kMaxFileBytes) return E_OUTOFMEMORY;
    bytes->resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    // The stream may have been read before, so its position is not taken for granted.
    RETURN_IF_FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
    ULONG got = 0;
    const HRESULT hr = stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &got);
    // Read can succeed with fewer bytes than asked for, and a short file counts as a failure.
    if (FAILED(hr) || got != bytes->size()) return E_FAIL;
    return S_OK;
}

// A decimal number of the whole text, read without the process locale.
bool ParseNumber(const std::string& text, double* value) {
    // A new stream takes the global locale, which might expect a decimal comma; the classic one
    // reads "1.5" everywhere.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> *value;
    // Reaching the end proves that the whole text was used: "90" passes, while "90 " and "90deg"
    // stop early and fail.
    return !in.fail() && in.eof() && std::isfinite(*value);
}

} // namespace

HRESULT MakeImageFilter(IUnknown** filter) {
    *filter = nullptr;
    auto* p = new (std::nothrow) CComObjectNoLock<CImageFilter>();
    if (!p) return E_OUTOFMEMORY;
    // A new object starts with no references. This one holds it during QueryInterface, so the
    // Release below either leaves the caller's reference or destroys the object if the query
    // failed.
    p->AddRef();
    const HRESULT hr = p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(filter));
    p->Release();
    return hr;
}

HRESULT CImageFilter::OpenDocument(IVnDataObject* DataObject, IVnDocument* Document,
                                   IVnFilters* Filters) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "OpenDocument");
        c.Object(DataObject).Object(Document).Object(Filters);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!DataObject || !Document) return c.Done(E_POINTER);
        // The calls below go out to other objects that may record entries of their own; reserving
        // keeps this entry ahead of them.
        c.Reserve();
        // RETURN_IF_FAILED leaves just the inner lambda, so early exits also pass through Done and
        // complete the reserved entry.
        return c.Done(vnplat::ComBoundary([&]() -> HRESULT {
            std::vector<unsigned char> bytes;
            RETURN_IF_FAILED(ReadAll(DataObject, &bytes));
            PngText text;
            if (!DecodePng(bytes.data(), bytes.size(), &image_, &text)) return E_FAIL;
            // Reset for each document, so a rotation from an earlier file does not carry over. If
            // the key occurs twice, the last one decides.
            hasRotation_ = false;
            for (const auto& [key, value] : text)
                if (key == "InitialRotation") hasRotation_ = ParseNumber(value, &rotation_);
            CComPtr<IDispatch> contents;
            RETURN_IF_FAILED(Document->CreateChild(CComVariant(OLESTR("Contents")),
                                                   CComVariant(VN_CONTENTS, VT_I2), VARIANT_TRUE,
                                                   nullptr, &contents));
            contents_ = CComQIPtr<IVnChildren>(contents);
            return contents_ ? S_OK : E_FAIL;
        }));
    });
}

HRESULT CImageFilter::GetNode(VARIANT NodeSpec, BOOL Load, IDispatch** NodeObject) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "GetNode");
        c.Arg(NodeSpec).Arg(static_cast<LONG>(Load)).Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!NodeObject) return c.Done(E_POINTER);
        *NodeObject = nullptr;
        // Without a successful OpenDocument there is nothing to look in.
        if (!contents_) return c.Done(E_FAIL);
        c.Reserve();
        CComPtr<IDispatch> node;
        hr = contents_->GetChild(CComVariant(OLESTR("Default")), nullptr, nullptr, &node);
        // A missing child may come back as S_FALSE, which SUCCEEDED accepts, so the null pointer
        // is the sign to build the node.
        if (SUCCEEDED(hr) && !node) hr = MakeNode(contents_, &node);
        if (SUCCEEDED(hr)) hr = node.CopyTo(NodeObject);
        return c.Done(hr, *NodeObject);
    });
}

// Builds the node from the outside in: node, optional rotation, raster block, pixels, crop, and
// "Loaded" at the end. The node already belongs to contents when it is filled.
HRESULT CImageFilter::MakeNode(IVnChildren* contents, IDispatch** node) {
    CComPtr<IDispatch> made;
    RETURN_IF_FAILED(contents->CreateChild(
        CComVariant(OLESTR("Default")), CComVariant(VN_CONTAINER), VARIANT_TRUE, nullptr, &made));
    CComQIPtr<IVnNode> n(made);
    if (!n) return E_FAIL;
    // A file without a readable rotation gets no attribute at all, rather than a zero.
    if (hasRotation_)
        RETURN_IF_FAILED(
            n->PutAttribute(CComBSTR(OLESTR("InitialRotation")), CComVariant(rotation_), 2));
    CComPtr<IDispatch> child;
    RETURN_IF_FAILED(n->CreateChild(CComVariant(0), CComVariant(VN_RASTER_BLOCK, VT_I2),
                                    VARIANT_FALSE, nullptr, &child));
    CComQIPtr<IVnRasterBlock> block(child);
    if (!block) return E_FAIL;
    // Decoded images are 24-bit colour: no palette.
    RETURN_IF_FAILED(block->CreateRasterStorage(image_.width, image_.height, image_.bitsPerPixel, 0,
                                                0, CComBSTR(OLESTR("None")), 0, nullptr));
    // All rows go over in one call straight from image_, which must stay filled until it returns.
    RETURN_IF_FAILED(
        block->AddScanline1(VN_RASTER_RGB, 0, image_.height, image_.stride, image_.pixels.data()));
    // The maximum is the index of the last column, not the width: an image 640 pixels wide gives
    // 639.0.
    RETURN_IF_FAILED(block->PutAttribute(CComBSTR(OLESTR("CropMaxX")),
                                         CComVariant(static_cast<double>(image_.width - 1)), 2));
    RETURN_IF_FAILED(block->PutAttribute(CComBSTR(OLESTR("CropMaxY")),
                                         CComVariant(static_cast<double>(image_.height - 1)), 2));
    // Reached only after the raster steps have succeeded.
    RETURN_IF_FAILED(n->PutAttribute(CComBSTR(OLESTR("Loaded")), CComVariant(true), 2));
    // The pixels now live in the block.
    image_ = RasterImage();
    return made.CopyTo(node);
}

} // namespace vnhost::detail

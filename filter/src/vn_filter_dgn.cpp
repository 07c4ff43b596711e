// The import filter object: OpenDocument and the load-mode rule.
#include "vn_filter_dgn.h"

#include <cstring>

#include "host_attributes.h"
#include "parser_callback_impl.h"
#include "platform/boundary.h"
#include "reader_owners.h"

namespace {

// The 16-bit boolean field of a VARIANT, whatever its type says.
VARIANT_BOOL BooleanField(const VARIANT& value) {
    VARIANT_BOOL b = VARIANT_FALSE;
    std::memcpy(&b, &value.boolVal, sizeof b);
    return b;
}

} // namespace

HRESULT CVnFilterDGN::FinalConstruct() {
    fontFileName = OLESTR("font.rsc");
    return fontFileName ? S_OK : E_OUTOFMEMORY;
}

bool CVnFilterDGN::LoadsIn3D() const {
    if (designDimension != 3) return false;
    CComVariant value;
    if (hostDocument &&
        SUCCEEDED(hostDocument->GetAttribute(CComBSTR(OLESTR("Load3DModel")), nullptr, &value)))
        return BooleanField(value) == VARIANT_TRUE;
    return displayList2D == 0;
}

void CVnFilterDGN::PutFormatAttributes() {
    // The results of these puts are not looked at.
    hostDocument->PutAttribute(CComBSTR(OLESTR("Format")), CComVariant(OLESTR("Microstation DGN")),
                               kBlockAttribute);
    hostDocument->PutAttribute(CComBSTR(OLESTR("DocType")), CComVariant(LoadsIn3D() ? 4 : 3),
                               kBlockAttribute);
}

HRESULT CVnFilterDGN::ProbeDesign() {
    // The reader and the callback live for this probe only; the stream is read unbuffered
    // from where it stands.
    SilentLoadSink silent;
    CParserCallback callback(LoadSettings{}, silent);
    CCallbackFileOwner file(callback);
    RETURN_IF_FAILED(callback.OpenStream(dataStream, DGN_FILE_UNBUFFERED, file.Out()));
    const CParserOwner parser(&callback);
    int dimension = 0;
    if (!parser.Created() || DgnOpenDesign(parser.Handle(), file.Handle()) != 0 ||
        DgnGetDimension(parser.Handle(), &dimension) != S_OK)
        return E_FAIL;
    designDimension = dimension;
    PutFormatAttributes();
    return S_OK;
}

STDMETHODIMP CVnFilterDGN::OpenDocument(IVnDataObject* DataObject, IVnDocument* Document,
                                        IVnFilters* Filters) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (DataObject == nullptr || Document == nullptr) return E_POINTER;
        dataObject = DataObject;
        hostDocument = Document;
        hostFilters = Filters;
        // The Contents node of an earlier document is not this one's, even when this open
        // fails before it asks for one.
        contentsNode.Release();

        // The result of Storage is not looked at: what counts is whether a stream comes back.
        CComPtr<IUnknown> storage;
        DataObject->get_Storage(&storage);
        dataStream = CComQIPtr<IStream>(storage);
        if (!dataStream) return E_FAIL;

        RETURN_IF_FAILED(ProbeDesign());

        CComPtr<IDispatch> contents;
        Document->CreateChild(CComVariant(OLESTR("Contents")), CComVariant(VN_CONTENTS, VT_I2),
                              VARIANT_TRUE, nullptr, &contents);
        contentsNode = CComQIPtr<IVnContents>(contents);
        return contentsNode ? S_OK : E_FAIL;
    });
}

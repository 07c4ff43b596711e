#include "filter_save_dgn.h"

#include <memory>

#include "platform/boundary.h"
#include "save_structure.h"
#include "seed_design.h"

HRESULT CVnFilterSaveDGN::CreateDocument(IVnDataObject* DataObject, IVnDescriptorNative*,
                                         IUnknown** SaveObject) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_POINTER, SaveObject);
        *SaveObject = nullptr;
        // A document that cannot be started leaves no stream: CloseDocument then has
        // nothing to end, here or in an earlier document's file.
        stream_.reset();
        const HRESULT hr = StartDocument(DataObject, SaveObject);
        if (FAILED(hr)) {
            stream_.reset();
            if (*SaveObject) (*SaveObject)->Release();
            *SaveObject = nullptr;
        }
        return hr;
    });
}

HRESULT CVnFilterSaveDGN::StartDocument(IVnDataObject* dataObject, IUnknown** saveObject) {
    CComObject<CVnSaveStructure>* raw = nullptr;
    if (FAILED(CComObject<CVnSaveStructure>::CreateInstance(&raw))) return E_OUTOFMEMORY;
    CComPtr<IUnknown> owner(raw->GetUnknown()); // holds the new sink from here on
    RETURN_HR_IF_NULL(E_POINTER, dataObject);

    CComPtr<IUnknown> storage;
    CComPtr<IStream> stream;
    if (SUCCEEDED(dataObject->get_Storage(&storage)) && storage)
        storage->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream));
    if (!stream) return E_FAIL;

    stream_ = std::make_shared<vnexport::OutputStream>(stream);
    raw->SetStream(stream_);
    RETURN_IF_FAILED(owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(saveObject)));
    const auto& seed = vnexport::SeedDesign();
    return stream_->Write(seed.data(), seed.size());
}

HRESULT CVnFilterSaveDGN::CloseDocument() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_FAIL, stream_);
        RETURN_IF_FAILED(stream_->Finish());
        // The document is finished: a later CloseDocument has none to end (E_FAIL), and
        // its sinks' writes are refused.
        stream_.reset();
        return S_OK;
    });
}

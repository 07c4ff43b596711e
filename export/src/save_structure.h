// The structure sink: takes the host's structure attributes and creates a sink for each
// block, primed with the document's stream (and, for integer vector blocks, the Y flip; double
// vector blocks are never flipped).
#pragma once

#include "export_bases.h"
#include "export_guids.h"
#include "output_stream.h"

class CVnSaveStructure : public IVnSaveStructureImpl<CVnSaveStructure, &CLSID_VnSaveStructure> {
public:
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CVnSaveStructure)
    COM_INTERFACE_ENTRY(IVnSaveStructure)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    virtual ~CVnSaveStructure() = default;

    // IVnSaveStructure
    HRESULT PutAttribute(BSTR Name, VARIANT Value) override;
    HRESULT CreateObject(VN_OBJECT_TYPE ObjectType, VARIANT ObjectIndex,
                         IVnDescriptorNative* Descriptor, IUnknown** SaveObject) override;
    HRESULT EndObject() override { return S_OK; }

    HRESULT SetStream(vnexport::OutputStreamPtr stream) {
        stream_ = std::move(stream);
        return S_OK;
    }

    // What the attributes set; read by tests.
    BOOL FlipY() const { return flipY_; }
    double CropMaxY() const { return cropMaxY_; }
    ULONG CropCount() const { return cropCount_; }
    IVnLayers* Layers() const { return layers_; }

private:
    HRESULT CreateStructure(IUnknown** saveObject);
    HRESULT CreateVectorSink(IVnDescriptorNative* descriptor, IUnknown** saveObject);
    // A double vector or raster sink, primed with the stream and the block's descriptor.
    template <class Sink>
    HRESULT CreatePrimedSink(IVnDescriptorNative* descriptor, IUnknown** saveObject);

    double cropMaxX_ = 0;
    double cropMinX_ = 0;
    double cropMinY_ = 0;
    double cropMaxY_ = 0;
    double scaling_ = 1.0;
    double translationY_ = 0;
    double translationX_ = 0;
    ULONG cropCount_ = 0;
    BOOL flipY_ = 1;
    vnexport::OutputStreamPtr stream_;
    CComPtr<IVnLayers> layers_;
};

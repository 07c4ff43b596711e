// The host's own image filter: opens PNG files as documents with one raster block.
#pragma once

#include "host/filter_interfaces.h"
#include "host_object.h"

namespace vnhost::detail {

class CImageFilter : public CComObjectRootEx<CComSingleThreadModel>,
                     public HostObject,
                     public IVnFilter {
public:
    CImageFilter() : HostObject("ImageFilter", "IVnFilter") {}
    BEGIN_COM_MAP(CImageFilter)
    COM_INTERFACE_ENTRY(IVnFilter)
    END_COM_MAP()

    // Decodes the data object's stream and gives the document its "Contents".
    HRESULT OpenDocument(IVnDataObject* DataObject, IVnDocument* Document,
                         IVnFilters* Filters) override;
    // The node "Default", whatever NodeSpec names, made with its raster block at the first
    // call.
    HRESULT GetNode(VARIANT NodeSpec, BOOL Load, IDispatch** NodeObject) override;

private:
    HRESULT MakeNode(IVnChildren* contents, IDispatch** node);

    RasterImage image_;
    bool hasRotation_ = false;
    double rotation_ = 0.0;
    CComPtr<IVnChildren> contents_;
};

HRESULT MakeImageFilter(IUnknown** filter);

} // namespace vnhost::detail

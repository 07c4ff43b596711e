// The template bases of the export's COM classes: each carries the object root with a
// single-threaded count, the coclass, ISupportErrorInfo and the class's interface.
#pragma once

#include <utility>

#include "host/filter_interfaces.h"
#include "output_stream.h"
#include "platform/atl/atlcom.h"

// The interface version both vector sinks answer.
constexpr LONG kInterfaceVersion = 188;

template <class T, const CLSID* pclsid, class Interface>
class IVnExportImpl : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<T, pclsid>,
                      public ISupportErrorInfoImpl<&IidOf<Interface>()>,
                      public Interface {};

template <class T, const CLSID* pclsid>
using IVnFilterSaveImpl = IVnExportImpl<T, pclsid, IVnFilterSave>;
template <class T, const CLSID* pclsid>
using IVnSaveStructureImpl = IVnExportImpl<T, pclsid, IVnSaveStructure>;
template <class T, const CLSID* pclsid>
using IVnSaveVectorDataImpl = IVnExportImpl<T, pclsid, IVnSaveVectorData>;
template <class T, const CLSID* pclsid>
using IVnSaveVectorDataDImpl = IVnExportImpl<T, pclsid, IVnSaveVectorDataD>;
template <class T, const CLSID* pclsid>
using IVnSaveRasterDataImpl = IVnExportImpl<T, pclsid, IVnSaveRasterData>;

namespace vnexport {

// What the structure sink primes each block sink with: the document's stream and the
// block's descriptor, which is kept as given and never read.
class PrimedSink {
public:
    HRESULT SetStream(OutputStreamPtr stream) {
        stream_ = std::move(stream);
        return S_OK;
    }
    HRESULT SetDescriptor(IVnDescriptorNative* descriptor) {
        descriptor_ = descriptor;
        return S_OK;
    }

protected:
    ~PrimedSink() = default;

    OutputStreamPtr stream_;
    IVnDescriptorNative* descriptor_ = nullptr;
};

} // namespace vnexport

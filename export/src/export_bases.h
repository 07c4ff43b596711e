// The template bases of the export's COM classes: each carries the object root with a
// single-threaded count, the coclass, ISupportErrorInfo and the class's interface.
#pragma once

#include "host/filter_interfaces.h"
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

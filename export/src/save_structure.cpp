/*
 * Takes named attributes from the host, stores them, and answers each request for an object with a
 * new COM child that writes to the same stream. PutAttribute fills the state; CreateObject picks a
 * nested structure or a block sink by object type. The stream has to be set before CreateObject,
 * since a child is given the stream held at that moment. The Y flip and Y maximum are copied into
 * an integer vector sink as it is made, so DirectionY and CropMaxY must arrive earlier to affect
 * it. A nested structure gets the stream alone and starts with default attributes.
 */
#include "save_structure.h"

#include <cstring>
#include <string_view>

#include "platform/boundary.h"
#include "save_raster_data.h"
#include "save_vector_data.h"
#include "save_vector_data_d.h"

namespace {

using OleStringView = std::basic_string_view<OLECHAR>;

// The length comes from the BSTR itself, so an embedded null character counts as part of the name
// and prevents a match.
bool Equals(BSTR name, const OLECHAR* text) {
    return OleStringView(name, SysStringLen(name)) == OleStringView(text);
}

bool EqualsIgnoringCase(BSTR name, const OLECHAR* text) {
    const OleStringView a(name, SysStringLen(name)), b(text);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds the 26 ASCII capitals by adding 32, so 'L' (76) becomes 'l' (108); other
        // characters must match exactly, whatever the locale.
        auto lower = [](OLECHAR c) {
            return c >= OLESTR('A') && c <= OLESTR('Z') ? OLECHAR(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value as the type the attribute takes; false when it cannot be had.
bool AsType(const VARIANT& value, VARTYPE vt, VARIANT* out) {
    // VariantCopy and VariantChangeType both clear the target first, so `out` must already be an
    // initialized variant.
    if (value.vt == vt) return SUCCEEDED(VariantCopy(out, &value));
    return SUCCEEDED(VariantChangeType(out, &value, 0, vt));
}

} // namespace

// An unknown name, or a value that cannot be converted, still answers S_OK; a failed conversion
// leaves the stored number or flag as it was.
HRESULT CVnSaveStructure::PutAttribute(BSTR Name, VARIANT Value) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (!Name) return S_OK;
        struct DoubleAttribute {
            const OLECHAR* name;
            double CVnSaveStructure::*member;
            bool crop;
        };
        static const DoubleAttribute kDoubles[] = {
            {OLESTR("CropMinX"), &CVnSaveStructure::cropMinX_, true},
            {OLESTR("CropMaxX"), &CVnSaveStructure::cropMaxX_, true},
            {OLESTR("CropMinY"), &CVnSaveStructure::cropMinY_, true},
            {OLESTR("CropMaxY"), &CVnSaveStructure::cropMaxY_, true},
            {OLESTR("OriginalScaling"), &CVnSaveStructure::scaling_, false},
            {OLESTR("OriginalTranslationX"), &CVnSaveStructure::translationX_, false},
            {OLESTR("OriginalTranslationY"), &CVnSaveStructure::translationY_, false},
        };
        CComVariant v;
        for (const DoubleAttribute& a : kDoubles) {
            if (!Equals(Name, a.name)) continue;
            if (AsType(Value, VT_R8, &v)) {
                this->*a.member = V_R8(&v);
                // Counts successful assignments, not distinct limits: CropMinX given twice adds 2.
                if (a.crop) ++cropCount_;
            }
            return S_OK;
        }
        if (Equals(Name, OLESTR("DirectionY"))) {
            // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE. A true DirectionY turns
            // the flip off and a false one turns it on.
            if (AsType(Value, VT_BOOL, &v)) flipY_ = V_BOOL(&v) == VARIANT_FALSE ? 1 : 0;
            return S_OK;
        }
        if (EqualsIgnoringCase(Name, OLESTR("Layers"))) {
            // Only an interface is queried: any other value leaves no layers.
            IUnknown* unknown = nullptr;
            if (Value.vt == VT_UNKNOWN) unknown = V_UNKNOWN(&Value);
            if (Value.vt == VT_DISPATCH) unknown = V_DISPATCH(&Value);
            // The old pointer is released first because QueryInterface overwrites the raw pointer
            // without releasing it. If the query fails, the earlier layers are gone as well.
            layers_.Release();
            if (unknown) unknown->QueryInterface(IID_IVnLayers, reinterpret_cast<void**>(&layers_));
        }
        return S_OK;
    });
}

HRESULT CVnSaveStructure::CreateObject(VN_OBJECT_TYPE ObjectType, VARIANT,
                                       IVnDescriptorNative* Descriptor, IUnknown** SaveObject) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        RETURN_HR_IF_NULL(E_POINTER, SaveObject);
        *SaveObject = nullptr;
        switch (ObjectType) {
        case VN_DOCUMENT:
        case VN_CONTENTS:
        case VN_CONTAINER:
            return CreateStructure(SaveObject);
        case VN_VECTOR_BLOCK:
            return CreateVectorSink(Descriptor, SaveObject);
        case VN_VECTOR_BLOCKD:
            return CreatePrimedSink<CVnSaveVectorDataD>(Descriptor, SaveObject);
        case VN_RASTER_BLOCK:
            return CreatePrimedSink<CVnSaveRasterData>(Descriptor, SaveObject);
        default:
            return E_INVALIDARG;
        }
    });
}

HRESULT CVnSaveStructure::CreateStructure(IUnknown** saveObject) {
    CComObject<CVnSaveStructure>* raw = nullptr;
    RETURN_IF_FAILED(CComObject<CVnSaveStructure>::CreateInstance(&raw));
    // CreateInstance hands back an object with a reference count of 0. This pointer takes the
    // first reference, so the object is destroyed on return if the query below fails.
    CComPtr<IUnknown> owner(raw->GetUnknown());
    raw->SetStream(stream_);
    return owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(saveObject));
}

HRESULT CVnSaveStructure::CreateVectorSink(IVnDescriptorNative* descriptor, IUnknown** saveObject) {
    CComObject<CVnSaveVectorData>* raw = nullptr;
    RETURN_IF_FAILED(CComObject<CVnSaveVectorData>::CreateInstance(&raw));
    CComPtr<IUnknown> owner(raw->GetUnknown());
    // The result is kept until the sink is primed; `owner` keeps `raw` alive for the setters even
    // when the query fails.
    const HRESULT hr = owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(saveObject));
    raw->SetFlipY(flipY_, cropMaxY_);
    raw->SetStream(stream_);
    raw->SetDescriptor(descriptor);
    return hr;
}

// Works for a sink that has SetStream and SetDescriptor. No flip is passed on, which is why the
// integer vector sink has its own method.
template <class Sink>
HRESULT CVnSaveStructure::CreatePrimedSink(IVnDescriptorNative* descriptor, IUnknown** saveObject) {
    CComObject<Sink>* raw = nullptr;
    RETURN_IF_FAILED(CComObject<Sink>::CreateInstance(&raw));
    CComPtr<IUnknown> owner(raw->GetUnknown());
    raw->SetStream(stream_);
    raw->SetDescriptor(descriptor);
    return owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(saveObject));
}

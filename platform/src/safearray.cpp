// SAFEARRAY vectors: one dimension, elements owned by the array (BSTRs freed, interfaces
// released, VARIANTs cleared when the array is destroyed or an element replaced).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/oleauto.h"

namespace {

// Implements one-dimensional SAFEARRAYs. SafeArrayCreateVector allocates a box and a zeroed data
// block and returns a pointer to the SAFEARRAY inside the box; BoxOf steps back from it to find
// the element type. Values enter through StoreElement, which duplicates strings and adds
// references, and ReleaseElement undoes that when an element is replaced or the array destroyed.
// This counter rises on creation and falls on destruction, so it tells how many arrays are alive.
std::atomic<long> g_liveArrays{0};

// The array and the element type it was created with, kept just before it.
struct ArrayBox {
    VARTYPE vt;
    SAFEARRAY array;
};

// Valid only for a pointer that SafeArrayCreateVector returned. A SAFEARRAY from elsewhere has no
// box around it, and the step back would land in unrelated memory.
ArrayBox* BoxOf(SAFEARRAY* psa) {
    return reinterpret_cast<ArrayBox*>(reinterpret_cast<unsigned char*>(psa) -
                                       offsetof(ArrayBox, array));
}

// Returns 0 for a type that arrays here cannot hold, which SafeArrayCreateVector turns into a null
// result.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// These flags describe the elements to callers. The code here decides ownership by the type in the
// box, so both must be set from the same vt.
USHORT Features(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
        return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH:
        return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT:
        return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// The index is widened before multiplying, because the byte offset can pass 32 bits: element
// 0x20000000 of 8 bytes starts at 0x100000000.
void* ElementAt(SAFEARRAY* psa, ULONG i) {
    return static_cast<unsigned char*>(psa->pvData) + std::size_t{i} * psa->cbElements;
}

// Frees what one element owns and zeroes it.
void ReleaseElement(VARTYPE vt, void* p) {
    if (vt == VT_BSTR) {
        BSTR s = nullptr;
        std::memcpy(&s, p, sizeof s);
        SysFreeString(s);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* u = nullptr;
        std::memcpy(&u, p, sizeof u);
        if (u) u->Release();
    } else if (vt == VT_VARIANT) {
        VariantClear(static_cast<VARIANT*>(p));
    }
}

// Turns a caller's index into an offset from 0. With lower bound -2 and 3 elements, index 0 gives
// 2 and index 1 gives 3, which is out of range. The subtraction is done in 64 bits so that
// far-apart bounds cannot overflow.
HRESULT IndexOf(SAFEARRAY* psa, const LONG* rgIndices, ULONG* out) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    const long long offset = static_cast<long long>(*rgIndices) - psa->rgsabound[0].lLbound;
    if (offset < 0 || offset >= static_cast<long long>(psa->rgsabound[0].cElements))
        return DISP_E_BADINDEX;
    *out = static_cast<ULONG>(offset);
    return S_OK;
}

// Copies one element value from `src` (in the form PutElement receives) into `dst`.
HRESULT StoreElement(VARTYPE vt, void* dst, const void* src, ULONG size) {
    // For strings and interfaces src is the pointer itself, not the address of one; for the other
    // types it is the address of the value. The old content of dst is not released, so dst must
    // own nothing.
    if (vt == VT_BSTR) {
        BSTR in = static_cast<BSTR>(const_cast<void*>(src));
        // Copying by stored length keeps NULs inside the string. A null BSTR stays null.
        BSTR copy = in ? SysAllocStringLen(in, SysStringLen(in)) : nullptr;
        if (in && !copy) return E_OUTOFMEMORY;
        std::memcpy(dst, &copy, sizeof copy);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        auto* u = static_cast<IUnknown*>(const_cast<void*>(src));
        if (u) u->AddRef();
        std::memcpy(dst, &u, sizeof u);
    } else if (vt == VT_VARIANT) {
        auto* v = static_cast<VARIANT*>(dst);
        // VariantCopy clears its destination first, so dst has to be a valid empty VARIANT before
        // the call.
        VariantInit(v);
        return VariantCopy(v, static_cast<const VARIANT*>(src));
    } else {
        std::memcpy(dst, src, size);
    }
    return S_OK;
}

} // namespace

// Null stands for an unsupported type, a size that would overflow or a failed allocation. With no
// elements, pvData stays null.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    const ULONG size = ElementSize(vt);
    if (size == 0) return nullptr;
    if (cElements > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    auto* box = static_cast<ArrayBox*>(std::calloc(1, sizeof(ArrayBox)));
    if (!box) return nullptr;
    void* data = nullptr;
    if (cElements > 0) {
        // Zeroed memory means null pointers and VT_EMPTY variants, so elements that were never set
        // can be released like the others.
        data = std::calloc(cElements, size);
        if (!data) {
            std::free(box);
            return nullptr;
        }
    }
    box->vt = vt;
    SAFEARRAY& sa = box->array;
    sa.cDims = 1;
    sa.fFeatures = Features(vt);
    sa.cbElements = size;
    sa.cLocks = 0;
    sa.pvData = data;
    sa.rgsabound[0].cElements = cElements;
    sa.rgsabound[0].lLbound = lLbound;
    ++g_liveArrays;
    return &sa;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    // Only vectors are supported by the stand-in.
    if (cDims != 1 || !rgsabound) return nullptr;
    return SafeArrayCreateVector(vt, rgsabound[0].lLbound, rgsabound[0].cElements);
}

// A locked array is refused before anything is freed, so it stays usable. The elements must be
// released before the data block that holds them, and the box goes last because it supplies their
// type.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    ArrayBox* box = BoxOf(psa);
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
        ReleaseElement(box->vt, ElementAt(psa, i));
    std::free(psa->pvData);
    std::free(box);
    --g_liveArrays;
    return S_OK;
}

// Locks nest, up to 65535, and each needs its own unlock before the array can be destroyed.
HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks >= 65535) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The lock stays in place until SafeArrayUnaccessData. For an array without elements the pointer
// handed out is null.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    const HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    return SafeArrayUnlock(psa);
}

// The caller gets its own copy or reference and must free it. The previous content of pv is
// overwritten without being released, also when it is a VARIANT.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    ULONG i = 0;
    const HRESULT hr = IndexOf(psa, rgIndices, &i);
    if (FAILED(hr)) return hr;
    if (!pv) return E_INVALIDARG;
    const VARTYPE vt = BoxOf(psa)->vt;
    const void* element = ElementAt(psa, i);
    if (vt == VT_BSTR) {
        BSTR s = nullptr;
        std::memcpy(&s, element, sizeof s);
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        std::memcpy(pv, &copy, sizeof copy);
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* u = nullptr;
        std::memcpy(&u, element, sizeof u);
        if (u) u->AddRef();
        std::memcpy(pv, &u, sizeof u);
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        auto* out = static_cast<VARIANT*>(pv);
        VariantInit(out);
        return VariantCopy(out, static_cast<const VARIANT*>(element));
    }
    std::memcpy(pv, element, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    ULONG i = 0;
    const HRESULT hr = IndexOf(psa, rgIndices, &i);
    if (FAILED(hr)) return hr;
    const VARTYPE vt = BoxOf(psa)->vt;
    // For pointer types a null pv is the value to store, an empty string or no interface. For the
    // others there would be nothing to read from.
    if (!pv && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH) return E_INVALIDARG;
    unsigned char fresh[sizeof(VARIANT)] = {};
    // The new value is made before the old one is released. A failure then leaves the element
    // unchanged, and storing the string already in the slot works, since it is copied before it is
    // freed.
    const HRESULT stored = StoreElement(vt, fresh, pv, psa->cbElements);
    if (FAILED(stored)) return stored;
    void* element = ElementAt(psa, i);
    ReleaseElement(vt, element);
    // Moves ownership from fresh into the slot bit by bit, so fresh must not be released
    // afterwards.
    std::memcpy(element, fresh, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

// Lower bound 1 with 5 elements gives 5, and an empty array with lower bound 0 gives -1. The sum
// is made in 64 bits so that a result above the LONG range is reported and not wrapped.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    const long long upper = static_cast<long long>(psa->rgsabound[0].lLbound) +
                            static_cast<long long>(psa->rgsabound[0].cElements) - 1;
    if (upper > std::numeric_limits<LONG>::max()) return DISP_E_OVERFLOW;
    *plUbound = static_cast<LONG>(upper);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) {
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa) {
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    *pvt = BoxOf(psa)->vt;
    return S_OK;
}

// A null source is valid and copies to null. The copy has the same type and bounds but starts
// unlocked, whatever the source's lock count.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    const VARTYPE vt = BoxOf(psa)->vt;
    SAFEARRAY* copy =
        SafeArrayCreateVector(vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        const void* src = ElementAt(psa, i);
        void* value = nullptr;
        // StoreElement wants the string or interface pointer itself, so it is read out of the
        // slot. Other types are passed by address.
        if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH)
            std::memcpy(&value, src, sizeof value);
        else
            value = const_cast<void*>(src);
        const HRESULT hr = StoreElement(vt, ElementAt(copy, i), value, psa->cbElements);
        if (FAILED(hr)) {
            // The elements not reached yet are still zero, so the half-filled copy can be
            // destroyed in the normal way.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

long vnplat::LiveSafeArrayCount() {
    return g_liveArrays.load();
}

// VARIANT lifetime and the conversions of VariantChangeType between the numeric types,
// VT_BOOL, VT_BSTR and the interface types. Text conversions ignore the process locale.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/codepage.h"
#include "platform/oleauto.h"

namespace {

// Accepts plain type codes only: a code carrying VT_BYREF or VT_ARRAY matches no case, so callers
// test or strip those bits first. VT_VARIANT is left out too, which makes VariantClear and
// VariantCopy refuse it as a direct value.
bool IsKnownBaseType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// A number taken from a VARIANT: integers exactly, floating values as doubles.
struct Number {
    // A default Number is the integer zero, and ToNumber relies on that by writing just the
    // members its case changes.
    bool isInteger = true;
    long long integer = 0;
    unsigned long long unsignedValue = 0; // used when the source is VT_UI8 above INT64_MAX
    // While this is set, isInteger is still true and integer still 0, so code reading a Number has
    // to test this flag before those two.
    bool hugeUnsigned = false;
    double real = 0;
};

// Tries the trimmed text as a 64-bit integer first, so "12" keeps its exact value, then as a
// double: "12.5" stops the integer parse at the point, and "9223372036854775808" is one too large
// for long long. Text left over after the second parse is a type mismatch.
HRESULT ParseNumber(BSTR text, Number* out) {
    const std::string s = vnplat::WideToAnsi(text, SysStringLen(text));
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    if (b == e) return DISP_E_TYPEMISMATCH;
    const char* first = s.data() + b;
    const char* last = s.data() + e;
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (*first == '+') ++first;
    long long i = 0;
    auto ir = std::from_chars(first, last, i);
    if (ir.ec == std::errc() && ir.ptr == last) {
        out->isInteger = true;
        out->integer = i;
        return S_OK;
    }
    double d = 0;
    auto dr = std::from_chars(first, last, d);
    if (dr.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (dr.ec != std::errc() || dr.ptr != last) return DISP_E_TYPEMISMATCH;
    out->isInteger = false;
    out->real = d;
    return S_OK;
}

// The word must be given in lower case, because only the BSTR side is folded. A null BSTR has
// length 0 and fails the length test before any character is read.
bool EqualsAscii(BSTR text, const char* word) {
    const UINT n = SysStringLen(text);
    if (n != std::strlen(word)) return false;
    for (UINT i = 0; i < n; ++i) {
        OLECHAR c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<OLECHAR>(c + 32);
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// Expects a freshly constructed Number, since the integer cases never set isInteger back to true.
// Types without a case, VT_NULL among them, give DISP_E_TYPEMISMATCH.
HRESULT ToNumber(const VARIANT& v, Number* out) {
    switch (v.vt) {
    case VT_EMPTY:
        out->integer = 0;
        return S_OK;
    case VT_I1:
        out->integer = v.cVal;
        return S_OK;
    case VT_UI1:
        out->integer = v.bVal;
        return S_OK;
    case VT_I2:
        out->integer = v.iVal;
        return S_OK;
    case VT_UI2:
        out->integer = v.uiVal;
        return S_OK;
    case VT_I4:
        out->integer = v.lVal;
        return S_OK;
    case VT_ERROR:
        out->integer = v.scode;
        return S_OK;
    case VT_UI4:
        out->integer = v.ulVal;
        return S_OK;
    case VT_INT:
        out->integer = v.intVal;
        return S_OK;
    case VT_UINT:
        out->integer = v.uintVal;
        return S_OK;
    case VT_I8:
        out->integer = v.llVal;
        return S_OK;
    case VT_UI8:
        if (v.ullVal > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            out->hugeUnsigned = true;
            out->unsignedValue = v.ullVal;
        } else {
            out->integer = static_cast<long long>(v.ullVal);
        }
        return S_OK;
    case VT_BOOL:
        // Any nonzero boolVal is normalised to -1, so a VT_BOOL converted to VT_I2 gives -1 rather
        // than 1.
        out->integer = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_R4:
        out->isInteger = false;
        out->real = v.fltVal;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        out->isInteger = false;
        out->real = v.dblVal;
        return S_OK;
    case VT_BSTR:
        // The two words are tried before the numeric parse, which would reject them. The value
        // matches the VT_BOOL case, so text written with VARIANT_ALPHABOOL converts back.
        if (EqualsAscii(v.bstrVal, "true")) {
            out->integer = -1;
            return S_OK;
        }
        if (EqualsAscii(v.bstrVal, "false")) {
            out->integer = 0;
            return S_OK;
        }
        return ParseNumber(v.bstrVal, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Round half to even, as the platform's numeric coercions do.
double RoundEven(double d) {
    // nearbyint follows the current floating-point rounding mode; under the default mode 2.5 gives
    // 2 and 3.5 gives 4.
    return std::nearbyint(d);
}

template <class T> HRESULT ToInteger(const Number& n, T* out) {
    // The limits are compared as long double because a double cannot hold 9223372036854775807 and
    // would round it up to 2^63. With at least 64 mantissa bits both 64-bit limits are exact, so
    // 2^63 is refused for a signed target.
    constexpr long double lo = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<T>::max());
    // Such a value is above INT64_MAX, so it fits only an unsigned 64-bit target.
    if (n.hugeUnsigned) {
        if (static_cast<long double>(n.unsignedValue) > hi) return DISP_E_OVERFLOW;
        *out = static_cast<T>(n.unsignedValue);
        return S_OK;
    }
    if (n.isInteger) {
        if (static_cast<long double>(n.integer) < lo || static_cast<long double>(n.integer) > hi)
            return DISP_E_OVERFLOW;
        *out = static_cast<T>(n.integer);
        return S_OK;
    }
    // NaN compares false with both limits and would slip through the range test into an undefined
    // cast. Infinities need no test of their own, as the range test catches them.
    if (std::isnan(n.real)) return DISP_E_OVERFLOW;
    // Rounding comes before the range test, so for VT_UI1 the value 255.4 becomes 255 and fits,
    // while 255.5 becomes 256 and overflows.
    const long double r = RoundEven(n.real);
    if (r < lo || r > hi) return DISP_E_OVERFLOW;
    *out = static_cast<T>(r);
    return S_OK;
}

double ToReal(const Number& n) {
    if (n.hugeUnsigned) return static_cast<double>(n.unsignedValue);
    return n.isInteger ? static_cast<double>(n.integer) : n.real;
}

// The source VARIANT is passed beside its Number because the text depends on the original type: a
// VT_BOOL gives "True" or "False" with VARIANT_ALPHABOOL but "-1" or "0" without it.
std::string FormatNumber(const VARIANT& v, const Number& n, USHORT flags) {
    if (v.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL)) return v.boolVal ? "True" : "False";
    if (n.hugeUnsigned) return std::to_string(n.unsignedValue);
    if (n.isInteger) return std::to_string(n.integer);
    if (std::isnan(n.real)) return "NaN";
    if (std::isinf(n.real)) return n.real > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    // A float is printed with 7 significant digits, since 15 would expose its binary error: 0.1f
    // would read 0.100000001490116. The longest result, such as -1.23456789012345E-308, has 22
    // characters and fits buf.
    std::snprintf(buf, sizeof buf, v.vt == VT_R4 ? "%.7G" : "%.15G", n.real);
    return buf;
}

HRESULT MakeString(const VARIANT& src, USHORT flags, VARIANT* out) {
    if (src.vt == VT_EMPTY) {
        // An empty VARIANT becomes a zero-length string; through ToNumber it would come out as
        // "0".
        out->bstrVal = SysAllocStringLen(nullptr, 0);
    } else {
        Number n;
        const HRESULT hr = ToNumber(src, &n);
        if (FAILED(hr)) return hr;
        const std::u16string w = vnplat::AnsiToWide(FormatNumber(src, n, flags));
        out->bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    }
    if (!out->bstrVal) return E_OUTOFMEMORY;
    // The type is set only once the string exists, so after a failure out is still VT_EMPTY and
    // owns nothing.
    out->vt = VT_BSTR;
    return S_OK;
}

// A null interface converts successfully to a null of the requested type. Otherwise QueryInterface
// supplies the pointer, and the reference it adds belongs to out until VariantClear releases it.
HRESULT MakeInterface(const VARIANT& src, VARTYPE vt, VARIANT* out) {
    if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    IUnknown* unk = src.vt == VT_UNKNOWN ? src.punkVal : src.pdispVal;
    out->vt = vt;
    out->punkVal = nullptr;
    if (!unk) return S_OK;
    void* p = nullptr;
    const HRESULT hr = unk->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p);
    if (FAILED(hr)) {
        out->vt = VT_EMPTY;
        return vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
    }
    out->punkVal = static_cast<IUnknown*>(p);
    if (vt == VT_DISPATCH) out->pdispVal = static_cast<IDispatch*>(p);
    return S_OK;
}

// Expects an initialised out and a source without VT_BYREF or VT_ARRAY; VariantChangeType arranges
// both and also handles equal types itself. After a failure the contents of out are not a result.
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out) {
    if (vt == VT_BSTR) return MakeString(src, flags, out);
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return MakeInterface(src, vt, out);
    if (src.vt == VT_NULL || src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    Number n;
    HRESULT hr = ToNumber(src, &n);
    if (FAILED(hr)) return hr;
    out->vt = vt;
    switch (vt) {
    case VT_I1:
        return ToInteger(n, &out->cVal);
    case VT_UI1:
        return ToInteger(n, &out->bVal);
    case VT_I2:
        return ToInteger(n, &out->iVal);
    case VT_UI2:
        return ToInteger(n, &out->uiVal);
    case VT_I4:
        return ToInteger(n, &out->lVal);
    case VT_UI4:
        return ToInteger(n, &out->ulVal);
    case VT_INT:
        return ToInteger(n, &out->intVal);
    case VT_UINT:
        return ToInteger(n, &out->uintVal);
    case VT_I8:
        return ToInteger(n, &out->llVal);
    case VT_UI8:
        return ToInteger(n, &out->ullVal);
    case VT_ERROR:
        return ToInteger(n, &out->scode);
    case VT_R8:
    case VT_DATE:
        out->dblVal = ToReal(n);
        return S_OK;
    case VT_R4: {
        const double d = ToReal(n);
        // Only finite values can overflow here: 1e39 is refused, while infinity and NaN carry over
        // to float.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out->fltVal = static_cast<float>(d);
        return S_OK;
    }
    case VT_BOOL:
        // The value is tested without rounding, so 0.4 is VARIANT_TRUE although it converts to 0
        // as VT_I4.
        out->boolVal = (n.hugeUnsigned || (n.isInteger ? n.integer != 0 : n.real != 0))
                           ? VARIANT_TRUE
                           : VARIANT_FALSE;
        return S_OK;
    default:
        out->vt = VT_EMPTY;
        return DISP_E_TYPEMISMATCH;
    }
}

// A copy of the value a by-reference VARIANT points to (the basic types only).
HRESULT Dereference(const VARIANT& src, VARIANT* out) {
    const VARTYPE base = src.vt & ~VT_BYREF;
    if (!src.byref) return E_INVALIDARG;
    // tmp only borrows the string or interface it is given, so it must never be cleared. The
    // VariantCopy at the end makes the copy that out owns.
    VARIANT tmp;
    VariantInit(&tmp);
    switch (base) {
    case VT_VARIANT:
        // One level is followed: if the inner VARIANT is itself by reference, VariantCopy copies
        // that reference.
        return VariantCopy(out, src.pvarVal);
    case VT_BSTR:
        tmp.vt = VT_BSTR;
        tmp.bstrVal = *src.pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        tmp.vt = base;
        tmp.punkVal = *src.ppunkVal;
        break;
    case VT_I2:
        tmp.vt = base;
        tmp.iVal = *src.piVal;
        break;
    case VT_I4:
        tmp.vt = base;
        tmp.lVal = *src.plVal;
        break;
    case VT_R4:
        tmp.vt = base;
        tmp.fltVal = *src.pfltVal;
        break;
    case VT_R8:
        tmp.vt = base;
        tmp.dblVal = *src.pdblVal;
        break;
    case VT_BOOL:
        tmp.vt = base;
        tmp.boolVal = *src.pboolVal;
        break;
    case VT_UI1:
        tmp.vt = base;
        tmp.bVal = *src.pbVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return VariantCopy(out, &tmp);
}

} // namespace

// Overwrites without releasing, so it is for storage that holds no value yet; a live VARIANT goes
// through VariantClear.
void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

// Releases what the VARIANT owns and leaves it VT_EMPTY, so clearing it twice is harmless. On an
// error it returns early with the VARIANT's type unchanged.
HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    if (vt & VT_BYREF) {
        // A reference owns nothing, so the variable it points to is left untouched.
        pvarg->vt = VT_EMPTY;
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayDestroy(pvarg->parray);
        if (FAILED(hr)) return hr;
    } else if (!IsKnownBaseType(vt)) {
        return DISP_E_BADVARTYPE;
    } else if (vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvarg->punkVal) {
        pvarg->punkVal->Release();
    }
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
    return S_OK;
}

// The duplicate is complete before the destination is cleared, so a failed copy leaves the
// destination as it was, and clearing it cannot destroy the source value too early.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    const VARTYPE vt = pvargSrc->vt;
    if (!(vt & (VT_BYREF | VT_ARRAY)) && !IsKnownBaseType(vt)) return DISP_E_BADVARTYPE;
    // This bitwise copy still shares the source's pointers, so the error returns before the
    // duplication finishes must not clear it.
    VARIANT copy = *pvargSrc;
    if (vt & VT_BYREF) {
        // By-reference VARIANTs are copied as the reference.
    } else if (vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
        if (FAILED(hr)) return hr;
    } else if (vt == VT_BSTR && pvargSrc->bstrVal) {
        // The length comes from the BSTR itself, so embedded null characters survive.
        copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvargSrc->punkVal) {
        pvargSrc->punkVal->AddRef();
    }
    const HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared)) {
        // Gives back the string, array or reference just acquired for the copy.
        VariantClear(&copy);
        return cleared;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt) {
    try {
        if (!pvargDest || !pvarSrc) return E_INVALIDARG;
        // Work is done on a private, dereferenced copy, so source and destination may be the same
        // VARIANT.
        VARIANT src;
        VariantInit(&src);
        HRESULT hr =
            (pvarSrc->vt & VT_BYREF) ? Dereference(*pvarSrc, &src) : VariantCopy(&src, pvarSrc);
        if (FAILED(hr)) return hr;
        VARIANT result;
        VariantInit(&result);
        if (src.vt == vt) {
            hr = VariantCopy(&result, &src);
        } else if (vt == VT_EMPTY) {
            hr = S_OK;
        } else if (vt == VT_NULL) {
            // Only VT_EMPTY converts to VT_NULL; NULL to NULL was already handled as equal types.
            hr = src.vt == VT_EMPTY ? (result.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
        } else if ((src.vt & VT_ARRAY) || (vt & (VT_ARRAY | VT_BYREF)) || !IsKnownBaseType(vt)) {
            // An array of a known element type, such as VT_ARRAY | VT_I4, is a valid type that
            // cannot be converted to, hence a mismatch. A by-reference target or an unknown
            // element type is a bad type.
            hr = (vt & VT_BYREF) || !IsKnownBaseType(vt & VT_TYPEMASK) ? DISP_E_BADVARTYPE
                                                                       : DISP_E_TYPEMISMATCH;
        } else {
            hr = Convert(src, wFlags, vt, &result);
        }
        VariantClear(&src);
        if (FAILED(hr)) {
            if (result.vt == VT_BSTR || result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH)
                VariantClear(&result);
            return hr;
        }
        // The destination is cleared only after the conversion has succeeded, so a failed
        // conversion leaves its old value in place.
        hr = VariantClear(pvargDest);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
        *pvargDest = result;
        return S_OK;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

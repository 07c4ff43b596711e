// No exception crosses a COM method, a handle-API function or a callback slot: each such
// boundary runs its body through ComBoundary, which turns std::bad_alloc into
// E_OUTOFMEMORY and anything else into E_FAIL.
#pragma once

#include <new>
#include <type_traits>

#include "platform/types.h"

namespace vnplat {

// The HRESULT for the exception being handled; call only inside a catch block.
inline HRESULT HResultFromCaughtException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

template <class Body> HRESULT ComBoundary(Body&& body) noexcept {
    static_assert(std::is_same_v<std::invoke_result_t<Body>, HRESULT>,
                  "a COM boundary body returns an HRESULT");
    try {
        return body();
    } catch (...) {
        return HResultFromCaughtException();
    }
}

// Takes exactly an HRESULT: a bool or a pointer given to RETURN_IF_FAILED does not compile.
constexpr HRESULT CheckHr(HRESULT hr) {
    return hr;
}
template <class T> HRESULT CheckHr(T) = delete;

} // namespace vnplat

// Early returns that evaluate their argument once.
#define RETURN_IF_FAILED(expr)                                                                     \
    do {                                                                                           \
        const HRESULT vn_hr_ = ::vnplat::CheckHr(expr);                                            \
        if (FAILED(vn_hr_)) return vn_hr_;                                                         \
    } while (0)

#define RETURN_HR_IF(hr, condition)                                                                \
    do {                                                                                           \
        if (condition) return ::vnplat::CheckHr(hr);                                               \
    } while (0)

#define RETURN_HR_IF_NULL(hr, ptr) RETURN_HR_IF(hr, (ptr) == nullptr)
#define RETURN_IF_NULL_ALLOC(ptr) RETURN_HR_IF(E_OUTOFMEMORY, (ptr) == nullptr)

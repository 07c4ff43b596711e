// The output stream of one exported document, shared by the filter object and every sink
// it creates. A failed or short write breaks the stream for good: the failure is kept and
// answered by every later write, so that nothing is written after a broken element.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/atl/atlbase.h"
#include "platform/objidl.h"

namespace vnexport {

class OutputStream {
public:
    explicit OutputStream(IStream* stream) : stream_(stream) {}

    // Writes all `size` bytes in one call, or answers the failure (a short write gives
    // STG_E_MEDIUMFULL).
    HRESULT Write(const void* data, std::size_t size);
    // S_OK while every write has succeeded; else the first failure.
    HRESULT Failure() const { return failure_; }

private:
    CComPtr<IStream> stream_;
    HRESULT failure_ = S_OK;
};

using OutputStreamPtr = std::shared_ptr<OutputStream>;

} // namespace vnexport

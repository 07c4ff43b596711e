// The output stream of one exported document, shared by the filter object and every sink
// it creates. A failed or short write breaks the stream for good: the failure is kept and
// answered by every later write, so that nothing is written after a broken element. Once
// the end-of-design word is written the document is finished: later writes answer
// E_UNEXPECTED and write nothing, so that a finished file is never altered.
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
    // Writes the end-of-design word and finishes the document (not when the write fails).
    HRESULT Finish();
    // S_OK while every write has succeeded; else the first failure.
    HRESULT Failure() const { return failure_; }

private:
    CComPtr<IStream> stream_;
    HRESULT failure_ = S_OK;
    bool finished_ = false;
};

using OutputStreamPtr = std::shared_ptr<OutputStream>;

} // namespace vnexport

/*
 * Sends each buffer to the COM stream after checking for a finished document and then a stored
 * failure; the end word takes the same path.
 */
#include "output_stream.h"

namespace vnexport {

HRESULT OutputStream::Write(const void* data, std::size_t size) {
    if (finished_) return E_UNEXPECTED;
    if (FAILED(failure_)) return failure_;
    if (!stream_) return failure_ = E_FAIL;
    if (size > 0xFFFFFFFFu) return failure_ = E_INVALIDARG;
    const auto count = static_cast<ULONG>(size);
    ULONG written = 0;
    const HRESULT hr = stream_->Write(data, count, &written);
    if (FAILED(hr))
        failure_ = hr;
    else if (written != count)
        failure_ = STG_E_MEDIUMFULL;
    return failure_;
}

HRESULT OutputStream::Finish() {
    static const unsigned char kEndOfDesign[2] = {0xFF, 0xFF};
    const HRESULT hr = Write(kEndOfDesign, sizeof kEndOfDesign);
    // Set after the write, since Write refuses everything once this is true.
    if (SUCCEEDED(hr)) finished_ = true;
    return hr;
}

} // namespace vnexport

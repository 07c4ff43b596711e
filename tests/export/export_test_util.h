// Helpers of the export tests: a memory stream to write to, the words of written bytes,
// and a stream that accepts fewer bytes than asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "platform/objidl.h"

namespace exporttest {

using Bytes = std::vector<std::uint8_t>;

inline CComPtr<IStream> MemoryStream() {
    CComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    return stream;
}

inline Bytes Contents(IUnknown* stream) {
    const std::vector<BYTE> v = vnplat::StreamContents(stream);
    return Bytes(v.begin(), v.end());
}

// Word i of the bytes from `offset` (little-endian), and a 32-bit value stored high word
// first.
inline std::uint16_t WordAt(const Bytes& b, std::size_t offset, std::size_t i) {
    return static_cast<std::uint16_t>(b.at(offset + 2 * i) | (b.at(offset + 2 * i + 1) << 8));
}
inline std::int32_t Int32At(const Bytes& b, std::size_t offset, std::size_t word) {
    const std::uint32_t v =
        (static_cast<std::uint32_t>(WordAt(b, offset, word)) << 16) | WordAt(b, offset, word + 1);
    return static_cast<std::int32_t>(v);
}

// One element of written bytes: its offset, type, vertices (lines: both end points).
struct WrittenElement {
    std::size_t offset;
    int type;
    std::size_t bytes;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
};

// Splits elements (from `offset`) up to the end or an end-of-design word.
inline std::vector<WrittenElement> Elements(const Bytes& b, std::size_t offset = 0) {
    std::vector<WrittenElement> out;
    while (b.size() >= 4 && offset <= b.size() - 4) {
        const std::uint16_t w0 = WordAt(b, offset, 0);
        if (w0 == 0xFFFF) break;
        WrittenElement e{offset, (w0 >> 8) & 0x7F, (WordAt(b, offset, 1) + 2u) * 2u, {}};
        if (e.bytes > b.size() - offset) break;
        if (e.type == 3)
            e.points = {{Int32At(b, offset, 18), Int32At(b, offset, 20)},
                        {Int32At(b, offset, 22), Int32At(b, offset, 24)}};
        if (e.type == 4 || e.type == 6)
            for (std::size_t i = 0; i < WordAt(b, offset, 18); ++i)
                e.points.push_back(
                    {Int32At(b, offset, 19 + 4 * i), Int32At(b, offset, 21 + 4 * i)});
        out.push_back(e);
        offset += e.bytes;
    }
    return out;
}

// A stream that takes at most `limit` bytes per Write and still answers S_OK, or fails
// every Write from the `failFrom`-th on (0-based).
class LimitedStream : public IStream {
public:
    ULONG limit = 0xFFFFFFFFu;
    int failFrom = -1;
    HRESULT failure = STG_E_WRITEFAULT;
    int writes = 0;
    Bytes bytes;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IStream && riid != IID_ISequentialStream)
            return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Read(void*, ULONG, ULONG* read) override {
        if (read) *read = 0;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        if (written) *written = 0;
        if (failFrom >= 0 && writes >= failFrom) return ++writes, failure;
        ++writes;
        const ULONG n = cb < limit ? cb : limit;
        const auto* p = static_cast<const std::uint8_t*>(pv);
        bytes.insert(bytes.end(), p, p + n);
        if (written) *written = n;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }

    ULONG refs = 1; // the test's own
};

} // namespace exporttest

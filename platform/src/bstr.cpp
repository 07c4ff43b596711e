// BSTR: a 32-bit byte count, the UTF-16 characters and a terminating null character.
// The BSTR points at the first character.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/oleauto.h"

namespace {

// Allocates, resizes, measures and frees strings that carry their byte length just before the
// first character. The allocating functions all end in AllocBytes, and SysFreeString steps back
// over the same prefix to reach the block, so the two must agree on the layout. This counter rises
// and falls with them, and LiveBstrCount reports how many strings are still held.
std::atomic<long> g_liveBstrs{0};

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::size_t Length(const OLECHAR* psz) {
    std::size_t n = 0;
    while (psz[n] != 0)
        ++n;
    return n;
}

// Allocates room for `bytes` bytes of characters plus the terminator.
BSTR AllocBytes(const void* src, std::size_t bytes) {
    // Keeps the byte count within its 32-bit prefix.
    if (bytes > std::numeric_limits<std::uint32_t>::max() - 2 * sizeof(OLECHAR)) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    const auto count = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &count, kPrefix);
    if (src)
        std::memcpy(block + kPrefix, src, bytes);
    else
        std::memset(block + kPrefix, 0, bytes);
    // Two zero bytes after the data, even for an odd byte length, plus one spare.
    std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
    ++g_liveBstrs;
    return reinterpret_cast<BSTR>(block + kPrefix);
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return AllocBytes(psz, Length(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // Checked before multiplying, so the byte length cannot wrap. A null source gives zero-filled
    // characters, and embedded nulls are kept.
    if (ui > std::numeric_limits<std::uint32_t>::max() / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(strIn, std::size_t{ui} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    return AllocBytes(psz, len);
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    // The new string is made before the old one is freed: the source may lie inside the old
    // string, and a failed allocation leaves the caller's string intact.
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(Length(psz)));
}

void SysFreeString(BSTR bstrString) {
    if (!bstrString) return;
    --g_liveBstrs;
    std::free(reinterpret_cast<unsigned char*>(bstrString) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const unsigned char*>(bstr) - kPrefix, kPrefix);
    return count;
}

UINT SysStringLen(BSTR pbstr) {
    // An odd byte length rounds down: 5 bytes count as 2 characters.
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

long vnplat::LiveBstrCount() {
    return g_liveBstrs.load();
}

// IEnumConnections over a snapshot of a connection point's sinks.
#include <new>
#include <vector>

#include "com_object.h"
#include "platform/ocidl.h"

namespace {

// Walks a private copy of a connection list, so later changes to the source list do not disturb
// it. CreateConnectionEnumerator fills the object through Add, after which only the position
// moves. The snapshot holds its own reference on each non-null sink until the destructor runs, and
// Next adds another for the caller to release.
class ConnectionEnumerator final
    : public vnplat::detail::RefCounted<ConnectionEnumerator, IEnumConnections> {
public:
    ~ConnectionEnumerator() override {
        for (CONNECTDATA& c : items_)
            if (c.pUnk) c.pUnk->Release();
    }
    void Add(const CONNECTDATA& c) {
        // Stored before AddRef: if push_back throws, no reference has been taken that the
        // destructor would miss.
        items_.push_back(c);
        if (c.pUnk) c.pUnk->AddRef();
    }
    bool Find(REFIID riid, void** ppv) {
        if (riid != IID_IUnknown && riid != IID_IEnumConnections) return false;
        *ppv = static_cast<IEnumConnections*>(this);
        return true;
    }
    HRESULT Next(ULONG n, CONNECTDATA* rgcd, ULONG* pcFetched) override {
        if (pcFetched) *pcFetched = 0;
        // The count may be omitted only when at most one item is asked for, where the return code
        // already tells the result.
        if (!rgcd || (n > 1 && !pcFetched)) return E_POINTER;
        ULONG got = 0;
        while (got < n && pos_ < items_.size()) {
            rgcd[got] = items_[pos_++];
            if (rgcd[got].pUnk) rgcd[got].pUnk->AddRef();
            ++got;
        }
        if (pcFetched) *pcFetched = got;
        // With 3 items and position 2, Next(2) delivers one item, sets the count to 1 and returns
        // S_FALSE.
        return got == n ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG n) override {
        // Comparing with what is left avoids overflow in pos_ + n; pos_ never exceeds the size, so
        // the subtraction cannot wrap.
        if (n > items_.size() - pos_) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += n;
        return S_OK;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnections** ppEnum) override {
        // A null ppEnum is refused in there, before the cast below can touch it.
        const HRESULT hr = vnplat::CreateConnectionEnumerator(items_.data(), items_.size(), ppEnum);
        if (SUCCEEDED(hr)) static_cast<ConnectionEnumerator*>(*ppEnum)->pos_ = pos_;
        return hr;
    }

private:
    std::vector<CONNECTDATA> items_;
    std::size_t pos_ = 0;
};

} // namespace

HRESULT vnplat::CreateConnectionEnumerator(const CONNECTDATA* items, std::size_t count,
                                           IEnumConnections** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    auto* e = new (std::nothrow) ConnectionEnumerator();
    if (!e) return E_OUTOFMEMORY;
    try {
        for (std::size_t i = 0; i < count; ++i)
            e->Add(items[i]);
    } catch (...) {
        e->Release();
        return E_OUTOFMEMORY;
    }
    *ppEnum = e;
    return S_OK;
}

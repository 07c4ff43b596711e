// IEnumVARIANT over copies of a list of VARIANTs.
#include <new>
#include <vector>

#include "com_object.h"
#include "platform/oleauto.h"

namespace {

// Walks a list of VARIANTs that it has deep-copied, so the source may be changed or cleared
// afterwards. CreateVariantEnumerator builds the object and must see Init succeed before handing
// it out. Next copies values again, so the caller clears its own results while the destructor
// clears the stored ones.
class VariantEnumerator final : public vnplat::detail::RefCounted<VariantEnumerator, IEnumVARIANT> {
public:
    ~VariantEnumerator() override {
        for (VARIANT& v : items_)
            VariantClear(&v);
    }

    HRESULT Init(const VARIANT* items, std::size_t count) {
        // Reserving first means push_back below cannot throw, so a VARIANT already copied into v
        // always reaches items_ and is cleared by the destructor.
        items_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            VARIANT v;
            VariantInit(&v);
            const HRESULT hr = VariantCopy(&v, &items[i]);
            if (FAILED(hr)) return hr;
            items_.push_back(v);
        }
        return S_OK;
    }

    bool Find(REFIID riid, void** ppv) {
        if (riid != IID_IUnknown && riid != IID_IEnumVARIANT) return false;
        *ppv = static_cast<IEnumVARIANT*>(this);
        return true;
    }

    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
        if (pCeltFetched) *pCeltFetched = 0;
        if (!rgVar || (celt > 1 && !pCeltFetched)) return E_POINTER;
        ULONG fetched = 0;
        while (fetched < celt && pos_ < items_.size()) {
            // VariantCopy clears its destination first, so the caller's possibly uninitialised
            // slot must be made empty beforehand.
            VariantInit(&rgVar[fetched]);
            const HRESULT hr = VariantCopy(&rgVar[fetched], &items_[pos_]);
            if (FAILED(hr)) {
                // A failed copy hands over nothing: the values already written are cleared and the
                // count stays 0.
                for (ULONG i = 0; i < fetched; ++i)
                    VariantClear(&rgVar[i]);
                return hr;
            }
            ++fetched;
            ++pos_;
        }
        if (pCeltFetched) *pCeltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // pos_ never passes the end, so this cannot wrap. With 5 items at position 3, Skip(4)
        // moves to 5 and returns S_FALSE.
        const std::size_t left = items_.size() - pos_;
        if (celt > left) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = nullptr;
        IEnumVARIANT* copy = nullptr;
        const HRESULT hr = vnplat::CreateVariantEnumerator(items_.data(), items_.size(), &copy);
        if (FAILED(hr)) return hr;
        // The copy starts at position 0 and is moved to where this enumerator stands.
        static_cast<VariantEnumerator*>(copy)->pos_ = pos_;
        *ppEnum = copy;
        return S_OK;
    }

private:
    std::vector<VARIANT> items_;
    std::size_t pos_ = 0;
};

} // namespace

HRESULT vnplat::CreateVariantEnumerator(const VARIANT* items, std::size_t count,
                                        IEnumVARIANT** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    // Null items are fine for an empty list, which is what Clone may pass for an empty vector.
    if (count > 0 && !items) return E_INVALIDARG;
    auto* e = new (std::nothrow) VariantEnumerator();
    if (!e) return E_OUTOFMEMORY;
    // Covers an exception from the reserve in Init; a failed VariantCopy brings its own code.
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = e->Init(items, count);
    } catch (...) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        e->Release();
        return hr;
    }
    *ppEnum = e;
    return S_OK;
}

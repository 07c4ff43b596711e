// A small reference-counted base for the stand-in's own COM objects (streams,
// enumerators, class-table entries); the ATL templates are for the module and the host.
#pragma once

#include <atomic>

#include "platform/unknown.h"

namespace vnplat::detail {

template <class Self, class... Interfaces> class RefCounted : public Interfaces... {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Self*>(this);
        return left;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!static_cast<Self*>(this)->Find(riid, ppv)) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> refs_{1};
};

} // namespace vnplat::detail

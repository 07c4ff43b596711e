// A minimal COM object that counts its references, for tests of owners and containers.
#pragma once

#include "platform/atl/atlcom.h"

class CountedObject final : public IDispatchStubImpl<IDispatch> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    long refs = 1; // the test's own reference; never deleted (lives on the stack)
};

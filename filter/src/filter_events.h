// The import filter's outgoing interface _IVnFilterEvents: one connection point whose sink
// list the filter's event firings walk, in the order the sinks were advised.
//
// Only Progress and XrefPath are raised; FontPath, XrefPathEx and Password are declared by
// the interface and never raised. Each firing calls every connected sink in turn, each
// seeing what the previous one wrote into the in-out arguments; the result is that of the
// last sink called (S_OK when none is connected). A sink is held for the length of its
// call, so one that unadvises itself from inside the call stays alive until it returns.
#pragma once

#include "host/filter_interfaces.h"
#include "platform/atl/atlcom.h"

template <class T>
class CProxy_IVnFilterEvents : public IConnectionPointImpl<T, &IID__IVnFilterEvents> {
public:
    // Progress(percent, abort): *abort is cleared once, before the first sink.
    HRESULT Fire_Progress(LONG percent, VARIANT_BOOL* abort) {
        if (abort == nullptr) return E_POINTER;
        *abort = VARIANT_FALSE;
        return ForEachSink([&](_IVnFilterEvents* sink) { return sink->Progress(percent, abort); });
    }

    // XrefPath(path, action): both in-out.
    HRESULT Fire_XrefPath(BSTR* path, LONG* action) {
        if (path == nullptr || action == nullptr) return E_POINTER;
        return ForEachSink([&](_IVnFilterEvents* sink) { return sink->XrefPath(path, action); });
    }

private:
    template <class Call> HRESULT ForEachSink(Call&& call) {
        HRESULT result = S_OK;
        // The size is read again on every turn: a sink may advise or unadvise while called.
        for (int i = 0; i < this->m_vec.GetSize(); ++i) {
            // Advise stored the pointer the sink answered for _IVnFilterEvents.
            CComPtr<_IVnFilterEvents> sink(static_cast<_IVnFilterEvents*>(this->m_vec.GetAt(i)));
            if (sink) result = call(sink.p);
        }
        return result;
    }
};

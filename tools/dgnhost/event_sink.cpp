/*
 * Answers the filter's calls during a load and keeps what they report until References() and
 * Reports() are read. The object counts its own references and deletes itself when the last one
 * goes.
 */
#include "event_sink.h"

#include <new>

#include "interrupt.h"
#include "platform/boundary.h"
#include "platform/codepage.h"
#include "platform/filesystem.h"
#include "progress_bar.h"

namespace dgnhost {

EventSink* EventSink::Create() {
    return new (std::nothrow) EventSink();
}

HRESULT EventSink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID__IVnFilterEvents) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<_IVnFilterEvents*>(this);
    return S_OK;
}

ULONG EventSink::AddRef() {
    return ++refs_;
}

ULONG EventSink::Release() {
    // Kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT EventSink::Progress(LONG percent, VARIANT_BOOL* abort) {
    if (!abort) return E_POINTER;
    ++reports_.count;
    // Reports of 10, 40, 30 clear inOrder for good; last starts at -1, so a first report of 0 is
    // in order.
    if (percent < reports_.last) reports_.inOrder = false;
    reports_.last = percent;
    if (bar_) bar_->Update(percent);
    // Comes before the Interrupted() check, so a SIGINT raised here is answered in this same
    // event.
    AtProgress(percent);
    if (Interrupted()) *abort = VARIANT_TRUE;
    return S_OK;
}

HRESULT EventSink::XrefPath(BSTR* path, LONG* action) {
    if (!path || !action) return E_POINTER;
    return vnplat::ComBoundary([&]() -> HRESULT {
        const std::string text = vnplat::WideToUtf8(*path ? *path : u"", SysStringLen(*path));
        references_.push_back({text, !text.empty() && vnplat::PathExists(text)});
        return S_OK;
    });
}

// Declared by the event interface and never raised by the filter.
HRESULT EventSink::FontPath(BSTR*, LONG*) {
    return S_OK;
}
HRESULT EventSink::XrefPathEx(BSTR*, BSTR, LONG*) {
    return S_OK;
}
HRESULT EventSink::Password(BSTR*) {
    return S_OK;
}

} // namespace dgnhost

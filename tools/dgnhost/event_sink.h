// The host's sink of the filter's events: Progress drives the progress bar and answers the
// abort request after Ctrl-C; XrefPath notes each reference file the load asks for and
// leaves the decision to the filter.
#pragma once

#include <string>
#include <vector>

#include "host/filter_interfaces.h"

namespace dgnhost {

class ProgressBar;

// A reference file offered through XrefPath: the path as the filter found it (UTF-8, a
// Windows path) and whether a file is there.
struct ReferenceOffer {
    std::string path;
    bool found;
};

// What the Progress events of a load said: how many came, the last percentage, and
// whether each was at least the one before.
struct ProgressReports {
    long count = 0;
    LONG last = -1;
    bool inOrder = true;
};

class EventSink final : public _IVnFilterEvents {
public:
    // A new sink with one reference, for the caller.
    static EventSink* Create();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Progress(LONG percent, VARIANT_BOOL* abort) override;
    HRESULT FontPath(BSTR* path, LONG* action) override;
    HRESULT XrefPath(BSTR* path, LONG* action) override;
    HRESULT XrefPathEx(BSTR* path, BSTR originalPath, LONG* action) override;
    HRESULT Password(BSTR* password) override;

    // The bar that Progress moves, for the load in hand; null for none.
    void SetProgressBar(ProgressBar* bar) { bar_ = bar; }
    const std::vector<ReferenceOffer>& References() const { return references_; }
    const ProgressReports& Reports() const { return reports_; }

private:
    EventSink() = default;
    ~EventSink() = default;

    ULONG refs_ = 1;
    ProgressBar* bar_ = nullptr; // not owned
    std::vector<ReferenceOffer> references_;
    ProgressReports reports_;
};

} // namespace dgnhost

// LoadSink: what the callback of a load reports to whoever runs the load, apart from the
// host blocks it makes: that a text string was drawn, the reader's progress, and the
// question of a reference file's path. The callback holds no pointer to the filter object;
// the load hands it a sink.
#pragma once

#include "platform/atl/atlbase.h"

class LoadSink {
public:
    // A text string has been begun (in either load mode).
    virtual void TextSeen() = 0;
    // The reader's progress; *abort is set to ask the read to stop.
    virtual void Progress(LONG percent, VARIANT_BOOL* abort) = 0;
    // A reference file's path is offered: path and action are in-out, as the XrefPath
    // event passes them.
    virtual void ReferencePath(BSTR* path, LONG* action) = 0;

protected:
    ~LoadSink() = default;
};

// A sink that hears nothing: no event is raised, the read never stops, a reference path
// is left as it was offered. For a callback that only probes the design's header.
class SilentLoadSink final : public LoadSink {
public:
    void TextSeen() override {}
    void Progress(LONG, VARIANT_BOOL* abort) override { *abort = VARIANT_FALSE; }
    void ReferencePath(BSTR*, LONG*) override {}
};

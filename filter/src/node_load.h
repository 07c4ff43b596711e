// A load of one node by the import filter object: the settings the filter held when the
// load began, the callback built from them, and the sink through which the callback tells
// the filter what it saw. One object lives for one GetNode call.
#pragma once

#include <utility>

#include "load_settings.h"
#include "load_sink.h"
#include "parser_callback_impl.h"

class CVnFilterDGN;

// The filter's side of a load: a text string sets the filter's textSeen, progress and
// reference-path questions raise its Progress and XrefPath events. No reference is held.
class CFilterLoadSink final : public LoadSink {
public:
    explicit CFilterLoadSink(CVnFilterDGN& filter) : filter(filter) {}

    void TextSeen() override;
    void Progress(LONG percent, VARIANT_BOOL* abort) override;
    void ReferencePath(BSTR* path, LONG* action) override;

private:
    CVnFilterDGN& filter;
};

class CNodeLoad {
public:
    CNodeLoad(CVnFilterDGN& filter, LoadSettings settings)
        : sink(filter), callback(std::move(settings), sink) {}
    CNodeLoad(const CNodeLoad&) = delete;
    CNodeLoad& operator=(const CNodeLoad&) = delete;

    CParserCallback& Callback() { return callback; }

private:
    CFilterLoadSink sink; // declared first: the callback reports to it until it is gone
    CParserCallback callback;
};

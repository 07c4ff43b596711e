// A load of one node by the import filter object: the settings the filter held when the
// load began, the callback built from them, the sink through which the callback tells the
// filter what it saw, and the parser and design file of the read. One object lives for
// one GetNode call; the parser is destroyed before the file is closed, and both before
// the callback.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "dgn/dgn_api.h"
#include "load_settings.h"
#include "load_sink.h"
#include "parser_callback_impl.h"
#include "reader_owners.h"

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

    // Creates the parser and opens the design on stream (a buffered reader from its start,
    // whose bytes read grow the raster budget); false when either fails.
    bool Open(IStream* stream);
    // Reads the opened design through view (null: the default view) into the node, with a
    // new block-reference collection: the reader's result, or E_ABORT when a sink stopped
    // the read. An image whose last row never came is let go after the read.
    HRESULT Read(const DgnView* view);
    // The parser of the read, for what the filter asks of it afterwards.
    std::uint32_t Parser() const { return parser ? parser->Handle() : 0; }

private:
    CFilterLoadSink sink; // declared first: the callback reports to it until it is gone
    CParserCallback callback;
    CCallbackFileOwner file{callback};
    std::optional<CParserOwner> parser;
};

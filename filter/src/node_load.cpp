// The read of a node's load, and the filter's sink of a load.
#include "node_load.h"

#include "vn_filter_dgn.h"

// Stops at the first step that fails; a parser or file already made stays with its member and goes
// when the load object does.
bool CNodeLoad::Open(IStream* stream) {
    parser.emplace(&callback);
    if (!parser->Created()) return false;
    if (FAILED(callback.OpenStream(stream, DGN_FILE_BUFFERED, file.Out()))) return false;
    callback.SetDesignFile(file.Handle());
    callback.SeekFile(file.Handle(), 0, DGN_SEEK_SET);
    return DgnOpenDesign(parser->Handle(), file.Handle()) == 0;
}

HRESULT CNodeLoad::Read(const DgnView* view) {
    DgnSetOptions(parser->Handle(),
                  callback.Is3D() ? DGN_OPTION_DOUBLE_OUTPUT : DGN_OPTION_NATIVE_ARCS);
    callback.SeekFile(file.Handle(), 0, DGN_SEEK_SET);
    // Without the collection the read still runs, but no block is added to one.
    callback.CreateBlockRefs(); // may fail
    const HRESULT read = DgnReadDesign(parser->Handle(), file.Handle(), view);
    // Tested before the reader's own result, so a stopped read gives E_ABORT whatever
    // DgnReadDesign returned.
    if (callback.IsAborted()) return E_ABORT;
    callback.ReleaseUnplacedRaster();
    return read;
}

// LoadNode turns this flag into the node's "SearchAble" attribute after the read.
void CFilterLoadSink::TextSeen() {
    filter.textSeen = 1;
}

// With no sink connected, Fire_Progress still clears *abort, so the read goes on.
void CFilterLoadSink::Progress(LONG percent, VARIANT_BOOL* abort) {
    filter.Fire_Progress(percent, abort);
}

// The event's result is dropped; only what the sinks write into path and action counts.
void CFilterLoadSink::ReferencePath(BSTR* path, LONG* action) {
    filter.Fire_XrefPath(path, action);
}

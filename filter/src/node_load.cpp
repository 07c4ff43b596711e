// The filter's sink of a load.
#include "node_load.h"

#include "vn_filter_dgn.h"

void CFilterLoadSink::TextSeen() {
    filter.textSeen = 1;
}

void CFilterLoadSink::Progress(LONG percent, VARIANT_BOOL* abort) {
    filter.Fire_Progress(percent, abort);
}

void CFilterLoadSink::ReferencePath(BSTR* path, LONG* action) {
    filter.Fire_XrefPath(path, action);
}

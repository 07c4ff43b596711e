// A design loaded as a host loads it: the import filter over its bytes in memory,
// OpenDocument, then GetNode for the default node (in 2-D mode, the document asking for
// nothing else), with the journal off for large designs (the blocks keep their calls).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "vn_filter_dgn.h"

namespace interop {

struct ImportedNode {
    CComPtr<IVnFilter> filter;
    CVnFilterDGN* object = nullptr; // the filter's object, no reference of its own
    CComPtr<IDispatch> node;        // none when the load failed
};

inline ImportedNode ImportDefaultNode(const std::vector<std::uint8_t>& bytes) {
    ImportedNode imported;
    CComObject<CVnFilterDGN>* object = nullptr;
    EXPECT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
    if (!object) return imported;
    imported.filter = object;
    imported.object = object;
    CComPtr<IVnDocument> document;
    EXPECT_EQ(vnhost::CreateDocument(&document), S_OK);
    CComPtr<IVnDataObject> data;
    EXPECT_EQ(vnhost::CreateDataObjectOnBytes(bytes.data(), bytes.size(),
                                              u"C:\\samples\\design.dgn", &data),
              S_OK);
    vnhost::EnableJournal(false);
    EXPECT_EQ(imported.filter->OpenDocument(data, document, nullptr), S_OK);
    EXPECT_EQ(imported.filter->GetNode(CComVariant(), TRUE, &imported.node), S_OK);
    vnhost::EnableJournal(true);
    return imported;
}

} // namespace interop

/*
 * Reads the per-kind counts that a load left as attributes on the node and turns them into lines
 * of text. OmissionsOf walks a fixed table and keeps the kinds with a count above zero; both
 * printers loop over its result and differ only in how a line begins.
 */
#include "omissions.h"

#include "drawing_notes.h"
#include "host/engine.h"

namespace dgnhost {
namespace {

struct OmissionKind {
    const char16_t* attribute;
    const char* what;
    const char* why;
};

// The order here is the order of the printed lines. The texts are literals, so the pointers copied
// into an Omission stay valid for the whole run.
const OmissionKind kKinds[] = {
    {u"NotDrawn:SharedCellInstances", "shared-cell instances not drawn",
     "the load's drawing budget or nesting limit was reached"},
    {u"NotDrawn:ReferenceAttachments", "reference attachments not drawn",
     "the load's drawing budget or attachment limit was reached"},
    {u"NotDrawn:Elements", "elements drawn without their hatching",
     "the load's drawing budget was reached"},
    {u"NotDrawn:Rasters", "raster images not placed", "the load's raster budget was reached"},
    {u"NotDrawn:RasterAttachments", "raster attachments not placed",
     "the load's raster budget was reached"},
};

} // namespace

std::vector<Omission> OmissionsOf(IUnknown* node) {
    std::vector<Omission> found;
    if (node == nullptr) return found;
    for (const OmissionKind& kind : kKinds) {
        CComVariant value;
        // A missing attribute, a value of another variant type and a count of zero or less all
        // leave the kind out.
        if (!vnhost::Attribute(node, kind.attribute, &value) || value.vt != VT_I4 ||
            value.lVal <= 0)
            continue;
        found.push_back({value.lVal, kind.what, kind.why});
    }
    return found;
}

void WarnOfOmissions(std::FILE* out, const std::string& file, IUnknown* node) {
    for (const Omission& o : OmissionsOf(node))
        std::fprintf(out, "dgnhost: %s: %s %s: %s\n", file.c_str(), Counted(o.count).c_str(),
                     o.what, o.why);
}

void PrintOmissions(std::FILE* out, IUnknown* node) {
    for (const Omission& o : OmissionsOf(node))
        std::fprintf(out, "not drawn: %s %s: %s\n", Counted(o.count).c_str(), o.what, o.why);
}

} // namespace dgnhost

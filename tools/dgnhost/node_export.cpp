/*
 * Drives an export filter from a loaded node: SaveNode opens the data object, the filter and the
 * document, SaveBlocks writes the node into it, and Replay turns each recorded call into one call
 * on the sink. The sinks are nested and must be ended from the inside out: each block, the node,
 * the document, and then CloseDocument on the filter. The first failing step ends the save and its
 * reason travels back through `failure`; sinks still open at that point are released by their
 * smart pointers without an EndObject.
 */
#include "node_export.h"

#include "drawing_calls.h"
#include "host/filter_interfaces.h"
#include "interrupt.h"
#include "node_blocks.h"
#include "platform/codepage.h"

namespace dgnhost {
namespace {

// Feeds one block's drawing calls to a vector sink, as the host received them.
HRESULT Replay(IVnSaveVectorData* sink, const vnhost::DrawingCall& c) {
    using M = vnhost::DrawMethod;
    const LONG* v = c.values;
    // VARIANT_TRUE is -1 while TRUE is 1, so the flag is converted rather than passed on.
    const BOOL filled = c.filled != VARIANT_FALSE ? TRUE : FALSE;
    switch (c.method) {
    case M::kDrawColor1:
        return sink->AppendDrawColor1(v[0], v[1], v[2]);
    case M::kDrawColor3:
        return sink->AppendDrawColor3();
    case M::kFillColor1:
        return sink->AppendFillColor1(v[0], v[1], v[2]);
    case M::kFillColor3:
        return sink->AppendFillColor3();
    case M::kLayer:
        return sink->AppendLayer(v[0]);
    case M::kPen:
        return sink->AppendPen(v[0]);
    case M::kLineStyle:
        return sink->AppendLineStyle(v[0]);
    case M::kLineWeight:
        return sink->AppendLineWeight(v[0]);
    case M::kLine:
        return sink->AppendLine(v[0], v[1], v[2], v[3]);
    case M::kPolygon:
        return sink->AppendPolygon(static_cast<LONG>(c.pointCount), c.points, filled);
    case M::kPolyPolygon:
        return sink->AppendPolyPolygon(static_cast<LONG>(c.ringCount), c.ringCounts,
                                       static_cast<LONG>(c.pointCount), c.points, filled);
    case M::kEllipse:
        return sink->AppendEllipse(v[0], v[1], v[2], v[3], c.angles[0], filled);
    case M::kArc3:
        return sink->AppendArc3(v[0], v[1], v[2], v[3], c.angles[0], c.angles[1], c.angles[2]);
    case M::kTextElement: {
        CComBSTR text;
        // The explicit length keeps characters after an embedded null. Attach hands the new string
        // to `text`, which frees it after the call; a call without text passes a null BSTR, which
        // by COM convention reads as an empty string.
        if (c.text) text.Attach(SysAllocStringLen(c.text, static_cast<UINT>(c.textLength)));
        return sink->AppendTextElement(v[0], v[1], v[2], v[3], c.rotation, v[4], v[5], text);
    }
    default:
        return S_OK; // nothing a vector sink takes
    }
}

bool Fail(Failure* failure, Failure why) {
    *failure = std::move(why);
    return false;
}

Failure Refused(const char* what, HRESULT hr) {
    return Failure::Because(std::string("the export refused ") + what, hr);
}

// The node's structure sink gets its attributes, then one vector sink per 2-D block.
bool SaveBlocks(IUnknown* node, IVnSaveStructure* structure, Failure* failure) {
    CComVariant direction;
    // A node without the attribute is saved as if it were true, so the sink receives a direction
    // in either case.
    if (!vnhost::Attribute(node, u"DirectionY", &direction)) direction = CComVariant(true);
    HRESULT hr = structure->PutAttribute(CComBSTR(u"DirectionY"), direction);
    if (FAILED(hr)) return Fail(failure, Refused("the node's DirectionY", hr));
    if (CComPtr<IDispatch> layers = ObjectAttribute(node, u"Layers")) {
        hr = structure->PutAttribute(CComBSTR(u"Layers"), CComVariant(layers.p));
        if (FAILED(hr)) return Fail(failure, Refused("the node's layers", hr));
    }
    // Counts the sinks, not the node's blocks: the skip below comes before the increment, so a
    // 2-D, a raster and a 2-D block give sinks 0 and 1.
    LONG index = 0;
    for (const NodeBlock& block : BlocksOf(node)) {
        if (block.kind != BlockKind::kVector2D) continue; // a load in 2-D mode makes no others
        // Null for a block that is only referenced, so the filter gets no placement for it.
        CComQIPtr<IVnDescriptorNative> descriptor(block.descriptor);
        CComPtr<IUnknown> created;
        hr = structure->CreateObject(VN_VECTOR_BLOCK, CComVariant(index++), descriptor, &created);
        CComQIPtr<IVnSaveVectorData> sink(created);
        // A call that succeeds but yields no vector sink is a failure too; its own code would read
        // as success, so E_NOINTERFACE is reported instead.
        if (FAILED(hr) || !sink)
            return Fail(failure, Refused("a vector block", FAILED(hr) ? hr : E_NOINTERFACE));
        std::size_t seen = 0;
        for (const vnhost::DrawingCall& c : vnhost::DrawingCallsOf(block.block)) {
            // Polls for an interrupt on calls 4096, 8192 and so on. The count restarts with each
            // block, so a shorter block is replayed without a poll.
            if (++seen % 4096 == 0 && Interrupted()) return Fail(failure, Failure::Stopped());
            hr = Replay(sink, c);
            if (FAILED(hr)) return Fail(failure, Refused(vnhost::MethodName(c.method), hr));
        }
        hr = sink->EndObject();
        if (FAILED(hr)) return Fail(failure, Refused("the end of a block", hr));
    }
    hr = structure->EndObject();
    if (FAILED(hr)) return Fail(failure, Refused("the end of the node", hr));
    return true;
}

} // namespace

bool SaveNode(IUnknown* node, const std::u16string& filterProgId, const std::u16string& windowsPath,
              Failure* failure) {
    CComPtr<IVnDataObject> data;
    HRESULT hr = data.CoCreateInstance(u"KavEngine.VnDataObject");
    if (SUCCEEDED(hr)) hr = data->BindToStorage(CComBSTR(windowsPath.c_str()), VARIANT_TRUE);
    if (FAILED(hr)) return Fail(failure, Failure::Because("cannot be created", hr));
    CComPtr<IVnFilterSave> filter;
    hr = filter.CoCreateInstance(filterProgId.c_str());
    if (FAILED(hr))
        return Fail(failure, Failure::Because("the export filter cannot be created", hr));

    CComPtr<IUnknown> saved;
    hr = filter->CreateDocument(data, nullptr, &saved);
    CComQIPtr<IVnSaveStructure> document(saved);
    if (FAILED(hr) || !document)
        return Fail(failure, Refused("the document", FAILED(hr) ? hr : E_NOINTERFACE));
    CComPtr<IUnknown> created;
    // TextAttribute returns UTF-8, so the identifier is widened again for the filter; the name is
    // empty when the node has no "NodeID".
    const CComBSTR name(vnplat::Utf8ToWide(TextAttribute(node, u"NodeID")).c_str());
    hr = document->CreateObject(VN_CONTAINER, CComVariant(name), nullptr, &created);
    CComQIPtr<IVnSaveStructure> structure(created);
    if (FAILED(hr) || !structure)
        return Fail(failure, Refused("the node", FAILED(hr) ? hr : E_NOINTERFACE));
    // SaveBlocks has already stored the reason.
    if (!SaveBlocks(node, structure, failure)) return false;
    hr = document->EndObject();
    // The document is closed only if it ended well; a failure of either step is reported as the
    // file not being written.
    if (SUCCEEDED(hr)) hr = filter->CloseDocument();
    if (FAILED(hr)) return Fail(failure, Failure::Because("cannot be written", hr));
    return true;
}

} // namespace dgnhost

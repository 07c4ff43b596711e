#include "node_export.h"

#include <cmath>
#include <vector>

#include "drawing_calls.h"
#include "host/filter_interfaces.h"
#include "interrupt.h"
#include "node_blocks.h"
#include "platform/codepage.h"

namespace dgnhost {
namespace {

// A coordinate or count the host received as a 32-bit integer.
bool ToLong(double v, LONG* out) {
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
    *out = static_cast<LONG>(v);
    return true;
}

// Feeds one block's drawing calls to a vector sink, as the host received them.
class Replay {
public:
    explicit Replay(IVnSaveVectorData* sink) : sink_(sink) {}

    // The result of the sink's call; E_INVALIDARG for a call the host could not have
    // received as it is kept.
    HRESULT Call(const vnhost::Primitive& p) {
        const DrawCall c = DecodeCall(p, false);
        const double* a = c.args;
        switch (c.op) {
        case Op::kDrawColor:
            return Longs(a, 3) ? sink_->AppendDrawColor1(l_[0], l_[1], l_[2]) : E_INVALIDARG;
        case Op::kDrawColorDefault:
            return sink_->AppendDrawColor3();
        case Op::kFillColor:
            return Longs(a, 3) ? sink_->AppendFillColor1(l_[0], l_[1], l_[2]) : E_INVALIDARG;
        case Op::kFillColorDefault:
            return sink_->AppendFillColor3();
        case Op::kLayer:
            return Longs(a, 1) ? sink_->AppendLayer(l_[0]) : E_INVALIDARG;
        case Op::kPen:
            return Longs(a, 1) ? sink_->AppendPen(l_[0]) : E_INVALIDARG;
        case Op::kLineStyle:
            return Longs(a, 1) ? sink_->AppendLineStyle(l_[0]) : E_INVALIDARG;
        case Op::kLineWeight:
            return Longs(a, 1) ? sink_->AppendLineWeight(l_[0]) : E_INVALIDARG;
        case Op::kLine:
            return Longs(c.points, 4) ? sink_->AppendLine(l_[0], l_[1], l_[2], l_[3])
                                      : E_INVALIDARG;
        case Op::kPolygon:
            if (!Longs(c.points, 2 * c.pointCount)) return E_INVALIDARG;
            return sink_->AppendPolygon(static_cast<LONG>(c.pointCount), l_.data(),
                                        c.filled ? TRUE : FALSE);
        case Op::kPolyPolygon:
            return PolyPolygon(c);
        case Op::kEllipse:
            if (!Longs(a, 4)) return E_INVALIDARG;
            return sink_->AppendEllipse(l_[0], l_[1], l_[2], l_[3], static_cast<FLOAT>(a[4]),
                                        c.filled ? TRUE : FALSE);
        case Op::kArc:
            if (!Longs(a, 4)) return E_INVALIDARG;
            return sink_->AppendArc3(l_[0], l_[1], l_[2], l_[3], static_cast<FLOAT>(a[4]),
                                     static_cast<FLOAT>(a[5]), static_cast<FLOAT>(a[6]));
        case Op::kText: {
            if (!Longs(a, 4) || !std::isfinite(a[4])) return E_INVALIDARG;
            LONG height = 0, alignment = 0;
            if (!ToLong(a[5], &height) || !ToLong(a[6], &alignment)) return E_INVALIDARG;
            const CComBSTR text(TextOf(p).c_str());
            return sink_->AppendTextElement(l_[0], l_[1], l_[2], l_[3], a[4], height, alignment,
                                            text);
        }
        default:
            return S_OK; // nothing a vector sink takes
        }
    }

private:
    // The first n values as 32-bit integers in l_, which keeps its room between calls.
    bool Longs(const double* v, std::size_t n) {
        l_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!ToLong(v[i], &l_[i])) return false;
        return true;
    }

    HRESULT PolyPolygon(const DrawCall& c) {
        if (!Longs(c.ringCounts, c.ringCount)) return E_INVALIDARG;
        rings_.assign(l_.begin(), l_.end());
        if (!Longs(c.points, 2 * c.pointCount)) return E_INVALIDARG;
        return sink_->AppendPolyPolygon(static_cast<LONG>(c.ringCount), rings_.data(),
                                        static_cast<LONG>(c.pointCount), l_.data(),
                                        c.filled ? TRUE : FALSE);
    }

    IVnSaveVectorData* sink_;
    std::vector<LONG> l_;
    std::vector<LONG> rings_;
};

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
    if (!vnhost::Attribute(node, u"DirectionY", &direction)) direction = CComVariant(true);
    HRESULT hr = structure->PutAttribute(CComBSTR(u"DirectionY"), direction);
    if (FAILED(hr)) return Fail(failure, Refused("the node's DirectionY", hr));
    if (CComPtr<IDispatch> layers = ObjectAttribute(node, u"Layers")) {
        hr = structure->PutAttribute(CComBSTR(u"Layers"), CComVariant(layers.p));
        if (FAILED(hr)) return Fail(failure, Refused("the node's layers", hr));
    }
    LONG index = 0;
    for (const NodeBlock& block : BlocksOf(node)) {
        if (block.kind != BlockKind::kVector2D) continue; // a load in 2-D mode makes no others
        CComQIPtr<IVnDescriptorNative> descriptor(block.descriptor);
        CComPtr<IUnknown> created;
        hr = structure->CreateObject(VN_VECTOR_BLOCK, CComVariant(index++), descriptor, &created);
        CComQIPtr<IVnSaveVectorData> sink(created);
        if (FAILED(hr) || !sink)
            return Fail(failure, Refused("a vector block", FAILED(hr) ? hr : E_NOINTERFACE));
        Replay replay(sink);
        std::size_t seen = 0;
        for (const vnhost::Primitive& p : vnhost::DrawingOf(block.block)) {
            if (++seen % 4096 == 0 && Interrupted()) return Fail(failure, Failure::Stopped());
            hr = replay.Call(p);
            if (FAILED(hr)) return Fail(failure, Refused(p.method.c_str(), hr));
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
    const CComBSTR name(vnplat::Utf8ToWide(TextAttribute(node, u"NodeID")).c_str());
    hr = document->CreateObject(VN_CONTAINER, CComVariant(name), nullptr, &created);
    CComQIPtr<IVnSaveStructure> structure(created);
    if (FAILED(hr) || !structure)
        return Fail(failure, Refused("the node", FAILED(hr) ? hr : E_NOINTERFACE));
    if (!SaveBlocks(node, structure, failure)) return false;
    hr = document->EndObject();
    if (SUCCEEDED(hr)) hr = filter->CloseDocument();
    if (FAILED(hr)) return Fail(failure, Failure::Because("cannot be written", hr));
    return true;
}

} // namespace dgnhost

// Fuzz target: a whole import as a host runs it. The bytes are a design held by an
// in-memory data object; the import filter opens it (OpenDocument) and loads the default
// node and the nodes of the first named views the design holds, each twice, in 2-D or 3-D
// mode as the document's "Load3DModel" says (the design's last byte chooses); for a
// quarter of the inputs a second document follows on the same filter, in another mode,
// with the view list already copied. Then everything is released and the host engine must
// report nothing left alive.
//
// Built twice. dgn_import_faults_fuzz (DGN_IMPORT_FAULTS) takes the input's trailing bytes
// as faults to inject: its last byte gives their number (0-3), each is four bytes before
// it (kind, then three bytes of parameters): a host call or a host class creation that
// fails, short or failing stream reads, a wrong reported size, a failing seek or stat, an
// abort through the Progress event at a chosen percentage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "event_sink.h"
#include "host/engine.h"
#include "host_harness.h"
#include "platform/atl/atlbase.h"
#include "vn_filter_dgn.h"

namespace {

// Inputs beyond this are not tried: the reader's cost grows with the design, the findings
// do not. Large enough for designs whose cost comes from fan-out (shared cells, references,
// rasters) rather than from their size; fuzz.sh gives the generated inputs their length.
constexpr std::size_t kMaxInput = 1024 * 1024;
// Named views loaded per document: each is a whole read of the design.
constexpr int kNamedViewLoads = 2;

struct Input {
    const std::uint8_t* design;
    std::size_t size;
};

#ifdef DGN_IMPORT_FAULTS
constexpr std::size_t kFaultBytes = 4;
constexpr std::size_t kMaxFaults = 3;

const char* const kMethods[] = {
    "AddBlock",
    "AddChild",
    "AddLayer",
    "AddScanline1",
    "AppendArc3",
    "AppendDrawColor",
    "AppendDrawColor1",
    "AppendDrawColor3",
    "AppendEllipse",
    "AppendFillColor1",
    "AppendFillColor3",
    "AppendLayer",
    "AppendLine",
    "AppendLineStipple",
    "AppendLineStyle",
    "AppendLineWeight",
    "AppendPen",
    "AppendPolyPolygon",
    "AppendPolygon",
    "AppendTextElement",
    "BindToStorage",
    "CreateChild",
    "CreateRasterStorage",
    "EndObject",
    "GetAttribute",
    "GetChild",
    "Open",
    "PutAttribute",
    "Rotate",
    "Scale",
    "SetClipRect",
    "SetPen",
    "Storage",
    "StorageName",
    "TransformRectD",
    "Translate",
};
const char* const kProgIds[] = {
    "KavEngine.VnDataObject", "KavEngine.VnAttribute", "KavEngine.VnRasterBlock",
    "KavEngine.VnBlockRefs",  "KavEngine.VnLayers",    "KavEngine.VnPenTable",
    "KavEngine.VnDocument",
};
// Host calls fail, or answer S_FALSE with their out parameters cleared, as a careless host
// might; a creation fails (the runtime never answers success without an object).
const HRESULT kResults[] = {E_FAIL, E_OUTOFMEMORY, E_INVALIDARG, E_POINTER, S_FALSE};
const HRESULT kCreateResults[] = {E_FAIL, E_OUTOFMEMORY, E_NOINTERFACE, REGDB_E_CLASSNOTREG};

template <class T, std::size_t N> const T& Pick(const T (&table)[N], std::uint8_t b) {
    return table[b % N];
}

// The faults of one input: host rules are set at once, stream faults on every document's
// stream, the abort on the event sink.
struct Faults {
    struct Stream {
        enum Kind { kNone, kReadLimit, kReadFailure, kReportedSize, kSeek, kStat } kind = kNone;
        ULONGLONG value = 0;
        HRESULT hr = S_OK;
    } stream[kMaxFaults];
    LONG abortAt = -1; // -1: no sink asks to stop

    void ApplyTo(IUnknown* streamObject) const {
        IStreamTestControl* c = vnplat::StreamControl(streamObject);
        if (!c) return;
        for (const Stream& s : stream) {
            switch (s.kind) {
            case Stream::kReadLimit:
                c->SetReadLimit(static_cast<ULONG>(s.value));
                break;
            case Stream::kReadFailure:
                c->SetReadFailure(s.value, s.hr);
                break;
            case Stream::kReportedSize:
                c->SetReportedSize(s.value);
                break;
            case Stream::kSeek:
                c->SetSeekFailure(s.hr);
                break;
            case Stream::kStat:
                c->SetStatFailure(s.hr);
                break;
            case Stream::kNone:
                break;
            }
        }
    }
};

// Splits the trailer off the design and turns it into faults.
Input TakeFaults(const std::uint8_t* data, std::size_t size, Faults* faults) {
    if (size == 0) return {data, 0};
    const std::size_t count = data[size - 1] % (kMaxFaults + 1);
    if (count * kFaultBytes + 1 > size) return {data, size};
    const std::uint8_t* f = data + size - 1 - count * kFaultBytes;
    for (std::size_t i = 0; i < count; ++i, f += kFaultBytes) {
        const std::uint8_t a = f[1], b = f[2], c = f[3];
        const int skip = c & 0x3F;
        const int times = (c & 0x40) ? -1 : 1;
        const ULONGLONG value = a | (b << 8) | (ULONGLONG{c} << 16);
        Faults::Stream& s = faults->stream[i];
        switch (f[0] % 8) {
        case 0:
            vnhost::FailCall(Pick(kMethods, a), Pick(kResults, b), skip, times);
            break;
        case 1:
            vnhost::FailCreate(Pick(kProgIds, a), Pick(kCreateResults, b), skip, times);
            break;
        case 2:
            s = {Faults::Stream::kReadLimit, 1 + value % 8192, S_OK};
            break;
        case 3:
            s = {Faults::Stream::kReadFailure, value, (b & 1) ? S_OK : STG_E_READFAULT};
            break;
        case 4: // a size far from the real one either way, or past 32 bits
            s = {Faults::Stream::kReportedSize, (c & 0x80) ? (ULONGLONG{1} << 32) + value : value,
                 S_OK};
            break;
        case 5:
            s = {Faults::Stream::kSeek, 0, Pick(kResults, b)};
            break;
        case 6:
            s = {Faults::Stream::kStat, 0, Pick(kResults, b)};
            break;
        case 7:
            faults->abortAt = a % 101;
            break;
        }
    }
    return {data, size - 1 - count * kFaultBytes};
}
#else
struct Faults {
    LONG abortAt = -1;
    void ApplyTo(IUnknown*) const {}
};
Input TakeFaults(const std::uint8_t* data, std::size_t size, Faults*) {
    return {data, size};
}
#endif

// How one input is loaded, from the last byte of its design.
struct LoadPlan {
    int load3D;          // the document's "Load3DModel": 0 none, 1 TRUE, 2 FALSE
    bool secondDocument; // a second document on the same filter, its views already copied
};

LoadPlan PlanOf(const Input& in) {
    const std::uint8_t b = in.size ? in.design[in.size - 1] : 0;
    return {b % 3, (b >> 3) % 4 == 0};
}

// A document over the design on the filter: OpenDocument, then GetNode for the default
// node and the first named views of the filter's list, and each of them once more (a
// loaded node comes back at once, one whose load failed is read again).
void LoadDocument(IVnFilter* filter, const CVnFilterDGN& impl, const Input& in,
                  const Faults& faults, int load3D) {
    CComPtr<IVnDocument> document;
    if (FAILED(vnhost::CreateDocument(&document))) return;
    if (load3D) document->PutAttribute(CComBSTR(u"Load3DModel"), CComVariant(load3D == 1), 2);
    CComPtr<IVnDataObject> data;
    if (FAILED(vnhost::CreateDataObjectOnBytes(in.design, in.size, u"C:\\fuzz\\design.dgn", &data)))
        return;
    CComPtr<IUnknown> storage;
    if (SUCCEEDED(data->get_Storage(&storage))) faults.ApplyTo(storage);
    if (FAILED(filter->OpenDocument(data, document, nullptr))) return;
    for (int pass = 0; pass < 2; ++pass) {
        {
            CComPtr<IDispatch> node;
            filter->GetNode(CComVariant(), TRUE, &node);
        }
        // The view list is the filter's copy from its first load; its first entry is the
        // default view, which the load above covers.
        for (int i = 1; i < impl.viewCount && i <= kNamedViewLoads; ++i) {
            CComPtr<IDispatch> node;
            filter->GetNode(CComVariant(impl.viewList[i].name), TRUE, &node);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzzhost::StartInput();
    Faults faults;
    const Input in = TakeFaults(data, size, &faults);
    {
        std::vector<std::string> events; // what the sink is told; outlives the filter
        CComObject<CVnFilterDGN>* object = nullptr;
        if (FAILED(CComObject<CVnFilterDGN>::CreateInstance(&object))) std::abort();
        CComPtr<IVnFilter> filter(object);
        if (faults.abortAt >= 0) {
            auto* sink = new ScriptedSink(&events);
            CComPtr<IUnknown> keep(static_cast<IUnknown*>(sink));
            sink->abortAt = faults.abortAt;
            CComQIPtr<IConnectionPointContainer> container(filter);
            CComPtr<IConnectionPoint> point;
            DWORD cookie = 0;
            if (container &&
                SUCCEEDED(container->FindConnectionPoint(IID__IVnFilterEvents, &point)))
                point->Advise(keep, &cookie);
        }
        const LoadPlan plan = PlanOf(in);
        LoadDocument(filter, *object, in, faults, plan.load3D);
        if (plan.secondDocument) LoadDocument(filter, *object, in, faults, (plan.load3D + 1) % 3);
    }
    fuzzhost::ExpectNothingAlive("import");
    return 0;
}

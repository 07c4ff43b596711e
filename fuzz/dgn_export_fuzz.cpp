// Fuzz target: the export driven as a host drives it, by a program of host calls read from
// the input (export_program.h): documents started and closed on the export filter,
// structure sinks with their attributes, integer and double vector sinks and raster sinks
// fed hostile counts, NaN and huge values, colours, arcs, rings and scanlines, objects
// released in any order, stream writes that fail. Every array passed is exactly as long as
// its count says.
//
// What must hold, whatever the program:
// - a call that fails for any reason but its stream writes nothing;
// - every document whose stream never failed holds the seed, then whole elements, then
//   (once closed, and nothing after it) the end-of-design word;
// - the reader accepts such a document and draws one primitive per element (per complex
//   shape, per grouped-hole cell) with the vertices the element holds;
// - once everything is released, the host engine reports nothing left alive.
// A breach aborts with a line saying which.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "dgn/dgn_api.h"
#include "export_program.h"
#include "filter_save_dgn.h"
#include "host/engine.h"
#include "host_harness.h"
#include "memory_callback.h"
#include "platform/atl/atlbase.h"
#include "seed_design.h"

namespace {

using exportfuzz::ProgramReader;

// Longer inputs are turned away at the entry point before any object is made, which bounds the
// number of steps one run can take.
constexpr std::size_t kMaxInput = 16 * 1024;
// Slot numbers come from one program byte taken modulo this count, so with eight slots byte 11
// names slot 3. Few slots make it likely that a later call meets an object an earlier one made.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kMaxDocuments = 4;
// The most points one call is given (several complex shapes' worth), and the most bytes of
// scanlines.
constexpr std::int32_t kMaxPoints = 5000;
constexpr std::int64_t kMaxScanlineBytes = 256 * 1024;

// Aborting is what makes the fuzzer keep the input as a crash. Because the function never returns,
// callers go on without a return of their own and may rely on the tested condition afterwards.
[[noreturn]] void Breach(const char* what) {
    std::fprintf(stderr, "export fuzz: %s\n", what);
    std::abort();
}

// What the checks need to know of one output stream. The reference held here keeps the stream
// readable after the filter and the sinks have been released, which is when CheckDocument looks at
// it.
struct Document {
    CComPtr<IStream> stream;
    bool tainted = false; // its stream was made to fail: nothing is checked
    bool closed = false;
    std::size_t bytesAtClose = 0;
};

// Names the interface a slot's object is used through. kNone marks a slot that is empty or whose
// creation was refused.
enum class Kind { kNone, kStructure, kVector, kVectorD, kRaster };

// One object the program holds. The document is kept as an index and not as a pointer, because the
// vector of documents may move its elements when it grows; the index means something only while
// kind is not kNone.
struct Slot {
    Kind kind = Kind::kNone;
    CComPtr<IUnknown> object;
    std::size_t document = 0;
};

// Taken before and after a sink call, the two counts tell whether the call wrote, without copying
// the stream's contents.
ULONGLONG BytesWritten(IStream* stream) {
    StreamCounters counters;
    vnplat::StreamControl(stream)->GetCounters(&counters);
    return counters.bytesWritten;
}

// --- The program -------------------------------------------------------------------------

class Run {
public:
    // CreateInstance hands back an object whose reference count is still zero. The assignment to
    // filter_ takes the first reference, and the release of filter_ in Execute gives it back.
    Run(const std::uint8_t* data, std::size_t size) : in_(data, size) {
        CComObject<CVnFilterSaveDGN>* raw = nullptr;
        if (FAILED(CComObject<CVnFilterSaveDGN>::CreateInstance(&raw))) Breach("no filter");
        filter_ = raw;
    }

    // Runs the whole program, then lets go of the slots and last of the filter. The documents
    // stay, so that their streams can be checked with whatever the releases themselves wrote.
    void Execute() {
        // The remainder turns any byte into a valid operation, so no input is rejected for its
        // contents and a mutated byte still leads to a call.
        while (!in_.AtEnd())
            Step(static_cast<exportfuzz::Op>(in_.Byte() % exportfuzz::kOpCount));
        // What is left is released in the order the program's last bytes would not choose.
        for (Slot& s : slots_)
            s = Slot();
        filter_.Release();
    }

    // Grows only, up to kMaxDocuments. Entries are never removed or reordered, since slots and
    // current_ refer to them by index.
    std::vector<Document> documents;

private:
    Slot& SlotAt() { return slots_[in_.Byte() % kSlots]; }
    // Answers a null pointer when the slot is of another kind, so callers test the result and skip
    // the call. The pointer returned has a reference of its own and keeps the object alive even if
    // the slot is overwritten meanwhile.
    template <class I> CComQIPtr<I> As(const Slot& s, Kind kind) {
        return s.kind == kind ? CComQIPtr<I>(s.object) : CComQIPtr<I>();
    }

    // Calls a sink: a failure that is not its stream's must leave the stream untouched.
    template <class Call> void Sink(const Slot& s, Call call) {
        // The slot must hold a sink, as its document index is used unchecked; callers make sure by
        // calling As first. A tainted document is exempt because a call may write one piece and
        // then fail on the next, which is no fault of its argument checks.
        Document& d = documents[s.document];
        const ULONGLONG before = BytesWritten(d.stream);
        const HRESULT hr = call();
        if (FAILED(hr) && !d.tainted && BytesWritten(d.stream) != before)
            Breach("a failed call wrote to the stream");
    }

    // Operations not listed here are drawing calls and go to VectorCall, which does nothing when
    // the chosen slot holds no vector sink.
    void Step(exportfuzz::Op op) {
        switch (op) {
        case exportfuzz::kCreateDocument:
            return CreateDocument(true);
        case exportfuzz::kCreateUnboundDocument:
            return CreateDocument(false);
        case exportfuzz::kCloseDocument:
            return CloseDocument();
        case exportfuzz::kWriteFailure:
            return WriteFailure();
        case exportfuzz::kPutAttribute:
            return PutAttribute();
        case exportfuzz::kCreateObject:
            return CreateObject();
        case exportfuzz::kRelease:
            // Drops the slot's reference without calling EndObject first, so objects are also
            // released unfinished. Releasing an empty slot is harmless.
            SlotAt() = Slot();
            return;
        case exportfuzz::kEndObject:
            return EndObject();
        case exportfuzz::kRasterStorage:
            return RasterStorage();
        case exportfuzz::kScanlines:
            return Scanlines();
        default:
            return VectorCall(op);
        }
    }

    void CreateDocument(bool bound) {
        // A data object made without a stream must be refused with exactly E_FAIL and no object
        // handed back.
        if (!bound) {
            CComPtr<IVnDataObject> data;
            vnhost::CreateDataObjectOnStream(nullptr, nullptr, &data);
            CComPtr<IUnknown> save;
            if (filter_->CreateDocument(data, nullptr, &save) != E_FAIL || save)
                Breach("a data object without a stream started a document");
            // The refused start also costs the filter the document it had before. CloseDocument
            // therefore has to fail from here on until a new document is started.
            current_ = SIZE_MAX;
            return;
        }
        // At the limit the operation does nothing and current_ stays on the last document started.
        if (documents.size() == kMaxDocuments) return;
        Document d;
        // TRUE ties the memory to the stream: it is freed with the last reference, which is
        // normally the one in documents.
        CreateStreamOnHGlobal(nullptr, TRUE, &d.stream);
        CComPtr<IVnDataObject> data;
        vnhost::CreateDataObjectOnStream(d.stream, u"out.dgn", &data);
        CComPtr<IUnknown> save;
        const HRESULT hr = filter_->CreateDocument(data, nullptr, &save);
        documents.push_back(d);
        current_ = documents.size() - 1;
        if (FAILED(hr)) Breach("a document on a memory stream did not start");
        Slot& s = SlotAt();
        // The assignment releases whatever the slot held, possibly the structure of an earlier
        // document that is still open.
        s = {Kind::kStructure, save, current_};
    }

    // Works on the filter's current document and holds the answer against the state noted here.
    // Without a document, or on one already closed, the call must fail; on an open document with a
    // sound stream it must succeed; on an open tainted one either answer is accepted.
    void CloseDocument() {
        const HRESULT hr = filter_->CloseDocument();
        if (current_ == SIZE_MAX) {
            if (SUCCEEDED(hr)) Breach("CloseDocument without a document succeeded");
            return;
        }
        Document& d = documents[current_];
        if (d.closed && SUCCEEDED(hr)) Breach("a closed document was closed again");
        if (SUCCEEDED(hr)) {
            d.closed = true;
            // The size is noted at the moment of closing. CheckDocument compares it with the final
            // size, which shows up any write by a sink that outlived the close.
            d.bytesAtClose = vnplat::StreamContents(d.stream).size();
        } else if (!d.tainted && !d.closed) {
            Breach("CloseDocument failed on a sound stream");
        }
    }

    void WriteFailure() {
        // The byte is consumed before the test for a document, so the rest of the program is read
        // alike whether or not there is one.
        const std::uint8_t b = in_.Byte();
        if (current_ == SIZE_MAX) return;
        Document& d = documents[current_];
        // Bit 0 decides first: 1 and 3 make the stream work again, 2 makes it full, and 0 makes it
        // fail with a write fault.
        const HRESULT hr = (b & 1) ? S_OK : (b & 2) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        vnplat::StreamControl(d.stream)->SetWriteFailure(hr);
        // The mark is never taken back, not even when a later S_OK lets writes through again: an
        // element lost or cut in between leaves bytes that no check could judge.
        if (FAILED(hr)) d.tainted = true;
    }

    void PutAttribute() {
        // Two names come a second time in other letter case, to exercise how the structure
        // compares names. The remainder taken below must stay equal to the length of this array.
        static const char16_t* const kNames[] = {u"DirectionY", u"CropMaxY",        u"CropMinY",
                                                 u"CropMaxX",   u"CropMinX",        u"Layers",
                                                 u"layers",     u"OriginalScaling", u"cropmaxy"};
        Slot& s = SlotAt();
        CComBSTR name(kNames[in_.Byte() % 9]);
        CComVariant value;
        // The value's type is chosen independently of the name, so a name also meets values of a
        // type that does not suit it. PutAttribute must answer S_OK to all of these combinations.
        switch (in_.Byte() % 6) {
        case 0:
            value = in_.Double();
            break;
        case 1:
            value = CComVariant(static_cast<bool>(in_.Byte() & 1));
            break;
        case 2:
            value = CComVariant(static_cast<int>(in_.Long()));
            break;
        case 3:
            // A number given as text and close to the largest double, about 1.8e308: it converts
            // to a finite value, but doubling it already overflows.
            value = CComVariant(u"1e308");
            break;
        case 4: {
            CComPtr<IUnknown> layers;
            layers.CoCreateInstance(u"KavEngine.VnLayers");
            value = CComVariant(layers.p);
            break;
        }
        default:
            value = CComVariant(s.object.p);
            break; // an interface that is no layers
        }
        if (auto structure = As<IVnSaveStructure>(s, Kind::kStructure)) {
            if (structure->PutAttribute(name, value) != S_OK) Breach("PutAttribute failed");
        }
    }

    void CreateObject() {
        static const LONG kTypes[] = {VN_DOCUMENT,        VN_CONTENTS,     VN_CONTAINER,
                                      VN_RASTER_BLOCK,    VN_VECTOR_BLOCK, VN_VECTOR_BLOCKD,
                                      VN_VECTOR_BLOCK_3D, VN_TEXT_BLOCK,   0};
        // Source and target may be the same slot. The new object then replaces its own parent
        // there, while the local `structure` keeps the parent alive until this method returns.
        const Slot& from = SlotAt();
        const LONG type = kTypes[in_.Byte() % 9];
        auto structure = As<IVnSaveStructure>(from, Kind::kStructure);
        Slot& to = SlotAt();
        // Comes after all the bytes of the operation have been read, so a slot without a structure
        // does not shift the meaning of the bytes that follow.
        if (!structure) return;
        CComPtr<IUnknown> created;
        const HRESULT hr = structure->CreateObject(static_cast<VN_OBJECT_TYPE>(type),
                                                   CComVariant(0), nullptr, &created);
        // The expected outcome follows from the type alone: three types give structures, three
        // give sinks, and the 3-D block, the text block and 0 must fail. Neither a closed document
        // nor a failing stream excuses another answer, so creating an object must not depend on
        // the stream.
        Kind kind = Kind::kNone;
        if (type == VN_DOCUMENT || type == VN_CONTENTS || type == VN_CONTAINER)
            kind = Kind::kStructure;
        if (type == VN_VECTOR_BLOCK) kind = Kind::kVector;
        if (type == VN_VECTOR_BLOCKD) kind = Kind::kVectorD;
        if (type == VN_RASTER_BLOCK) kind = Kind::kRaster;
        if ((kind == Kind::kNone) != FAILED(hr)) Breach("CreateObject answered wrongly");
        const std::size_t document = from.document;
        to = {kind, created, document};
    }

    // As gives a pointer for at most one of the four kinds, so at most one call is made. The
    // object stays in its slot, and later operations can reach it after its end.
    void EndObject() {
        const Slot& s = SlotAt();
        if (auto p = As<IVnSaveStructure>(s, Kind::kStructure)) p->EndObject();
        if (auto p = As<IVnSaveVectorData>(s, Kind::kVector)) p->EndObject();
        if (auto p = As<IVnSaveVectorDataD>(s, Kind::kVectorD)) p->EndObject();
        if (auto p = As<IVnSaveRasterData>(s, Kind::kRaster)) p->EndObject();
    }

    // A coordinate as the sink takes it, and `count` x, y pairs of them.
    template <class T> T Coordinate() {
        if constexpr (std::is_same_v<T, DOUBLE>)
            return in_.Double();
        else
            return in_.Long();
    }
    template <class T> std::vector<T> Points(std::int32_t count) {
        // A negative count gives an empty array; without the lower bound, -1 would become a huge
        // size in the cast. A count of 3 gives six values in the order x, y, x, y, x, y.
        std::vector<T> points(2 * static_cast<std::size_t>(std::max(count, 0)));
        for (T& v : points)
            v = Coordinate<T>();
        return points;
    }
    // A ring count, each ring's count and the sum of those not negative (at most
    // kMaxPoints); the array of counts is exactly as long as the ring count.
    std::vector<LONG> Rings(std::int32_t* rings, std::int64_t* total) {
        *rings = in_.Count(16);
        std::vector<LONG> counts(static_cast<std::size_t>(std::max(*rings, 0)));
        *total = 0;
        for (LONG& c : counts) {
            c = in_.Count(kMaxPoints);
            if (c > 0) {
                // Trims the count to what is left of the limit. Counts of 3000, 3000 and 10 become
                // 3000, 2000 and 0 with a total of 5000. Negative counts are passed on as they are
                // and add nothing to the total.
                c = static_cast<LONG>(std::min<std::int64_t>(c, kMaxPoints - *total));
                *total += c;
            }
        }
        return counts;
    }
    // A pointer to the array, or null when the program says so.
    template <class T> const T* Array(const std::vector<T>& v, bool null) {
        return null ? nullptr : v.data();
    }

    // Offers the operation first to the calls both sinks share and only then to those of the
    // sink's own interface. An operation that neither knows is ignored.
    void VectorCall(exportfuzz::Op op) {
        const Slot& s = SlotAt();
        if (auto sink = As<IVnSaveVectorData>(s, Kind::kVector)) {
            if (!SharedCall<LONG>(op, s, sink.p)) IntegerCall(op, s, sink);
        }
        if (auto sink = As<IVnSaveVectorDataD>(s, Kind::kVectorD)) {
            if (!SharedCall<DOUBLE>(op, s, sink.p)) DoubleCall(op, s, sink);
        }
    }

    // The calls both vector sinks take alike, in their coordinate type T; false for the
    // others.
    template <class T, class I> bool SharedCall(exportfuzz::Op op, const Slot& s, I* sink) {
        // Arguments are read into locals before the call is made. C++ leaves the order in which
        // function arguments are evaluated open, so reading them inside the call could give one
        // input different meanings in different builds.
        ProgramReader& p = in_;
        switch (op) {
        case exportfuzz::kLine: {
            const T a = Coordinate<T>(), b = Coordinate<T>(), c = Coordinate<T>(),
                    d = Coordinate<T>();
            Sink(s, [&] { return sink->AppendLine(a, b, c, d); });
            return true;
        }
        case exportfuzz::kPoint: {
            const T a = Coordinate<T>(), b = Coordinate<T>();
            Sink(s, [&] { return sink->AppendPoint(a, b); });
            return true;
        }
        case exportfuzz::kRectangle: {
            const T a = Coordinate<T>(), b = Coordinate<T>(), c = Coordinate<T>(),
                    d = Coordinate<T>();
            const BOOL filled = p.Byte() & 1;
            Sink(s, [&] { return sink->AppendRectangle(a, b, c, d, filled); });
            return true;
        }
        case exportfuzz::kCircle: {
            const T x = Coordinate<T>(), y = Coordinate<T>(), r = Coordinate<T>();
            const BOOL filled = p.Byte() & 1;
            Sink(s, [&] { return sink->AppendCircle(x, y, r, filled); });
            return true;
        }
        case exportfuzz::kPolygon: {
            const std::int32_t count = p.Count(kMaxPoints);
            // Only one byte value in 256 asks for the null pointer, so most calls reach the code
            // behind the null check. The count is passed unchanged, which yields a positive count
            // with no array.
            const bool null = p.Byte() == 0xFF;
            const std::vector<T> points = Points<T>(null ? 0 : count);
            const BOOL filled = p.Byte() & 1;
            Sink(s, [&] { return sink->AppendPolygon(count, Array(points, null), filled); });
            return true;
        }
        case exportfuzz::kPolyPolygon: {
            std::int32_t rings = 0;
            std::int64_t total = 0;
            const std::vector<LONG> counts = Rings(&rings, &total);
            // The total the call claims is read on its own and need not match the rings. The
            // points array holds just the sum of the positive ring counts, so a sink that went by
            // the stated total alone could read past its end.
            const LONG stated = p.Long();
            const std::vector<T> points = Points<T>(static_cast<std::int32_t>(total));
            const BOOL filled = p.Byte() & 1;
            Sink(s, [&] {
                return sink->AppendPolyPolygon(rings, counts.data(), stated, points.data(), filled);
            });
            return true;
        }
        case exportfuzz::kLayer: {
            const LONG layer = p.Long();
            Sink(s, [&] { return sink->AppendLayer(layer); });
            return true;
        }
        case exportfuzz::kLineStyle: {
            const bool stipple = p.Byte() & 1;
            // Both numbers are read even though a line style takes only the first, which keeps the
            // operation's length the same in both forms.
            const LONG a = p.Long(), b = p.Long();
            if (stipple)
                Sink(s, [&] { return sink->AppendLineStipple(a, b); });
            else
                Sink(s, [&] { return sink->AppendLineStyle(a); });
            return true;
        }
        default:
            return false;
        }
    }

    void IntegerCall(exportfuzz::Op op, const Slot& s, IVnSaveVectorData* sink) {
        ProgramReader& p = in_;
        switch (op) {
        case exportfuzz::kEllipse: {
            const LONG x = p.Long(), y = p.Long(), rx = p.Long(), ry = p.Long();
            const FLOAT rotation = p.Float();
            const BOOL filled = p.Byte() & 1;
            return Sink(s, [&] { return sink->AppendEllipse(x, y, rx, ry, rotation, filled); });
        }
        case exportfuzz::kArc: {
            const LONG x = p.Long(), y = p.Long(), rx = p.Long(), ry = p.Long();
            const FLOAT start = p.Float(), span = p.Float(), rotation = p.Float();
            return Sink(s, [&] { return sink->AppendArc3(x, y, rx, ry, start, span, rotation); });
        }
        case exportfuzz::kColor: {
            const std::uint8_t which = p.Byte();
            // All three components are read for each colour call, including those that take one
            // value or none, so changing the selector byte leaves the rest of the program where it
            // was.
            const LONG r = p.Long(), g = p.Long(), b = p.Long();
            switch (which % 6) {
            case 0:
                return Sink(s, [&] { return sink->AppendDrawColor1(r, g, b); });
            case 1:
                return Sink(s, [&] { return sink->AppendFillColor1(r, g, b); });
            case 2:
                return Sink(s, [&] { return sink->AppendDrawColor2(r); });
            case 3:
                return Sink(s, [&] { return sink->AppendFillColor2(r); });
            case 4:
                return Sink(s, [&] { return sink->AppendDrawColor3(); });
            default:
                return Sink(s, [&] { return sink->AppendFillColor3(); });
            }
        }
        // Calls for features without an element type in Expected. They still go through Sink, and
        // an element of an unknown type written by one of them would be caught in the read back.
        case exportfuzz::kDropped: {
            const std::uint8_t which = p.Byte();
            const std::int32_t count = p.Count(64);
            const std::vector<LONG> points = Points<LONG>(count);
            const CComBSTR text(u"dropped");
            switch (which % 5) {
            case 0:
                return Sink(s, [&] { return sink->AppendBezier(count, points.data()); });
            case 1:
                return Sink(s, [&] { return sink->StartClipRegion(count, points.data()); });
            case 2:
                return Sink(s, [&] { return sink->AppendText(count, count, text); });
            case 3:
                return Sink(s, [&] { return sink->AppendLineDash(count, points.data()); });
            default: {
                LONG version = 0;
                return Sink(s, [&] { return sink->GetInterfaceVersion(&version); });
            }
            }
        }
        default:
            return;
        }
    }

    void DoubleCall(exportfuzz::Op op, const Slot& s, IVnSaveVectorDataD* sink) {
        ProgramReader& p = in_;
        switch (op) {
        case exportfuzz::kEllipse: {
            const DOUBLE x = p.Double(), y = p.Double(), rx = p.Double(), ry = p.Double();
            const DOUBLE rotation = p.Double();
            const BOOL filled = p.Byte() & 1;
            return Sink(s, [&] { return sink->AppendEllipse(x, y, rx, ry, rotation, filled); });
        }
        case exportfuzz::kArc: {
            const DOUBLE x = p.Double(), y = p.Double(), rx = p.Double(), ry = p.Double();
            const DOUBLE start = p.Double(), span = p.Double(), rotation = p.Double();
            return Sink(s, [&] { return sink->AppendArc(x, y, rx, ry, start, span, rotation); });
        }
        case exportfuzz::kColor: {
            const std::uint8_t which = p.Byte();
            const LONG r = p.Long(), g = p.Long(), b = p.Long();
            switch (which % 4) {
            case 0:
                return Sink(s, [&] { return sink->AppendDrawColor(r, g, b); });
            case 1:
                return Sink(s, [&] { return sink->AppendFillColor(r, g, b); });
            case 2:
                return Sink(s, [&] { return sink->AppendDrawColorBack(); });
            default:
                return Sink(s, [&] { return sink->AppendFillColorBack(); });
            }
        }
        case exportfuzz::kDropped: {
            const std::uint8_t which = p.Byte();
            const std::int32_t count = p.Count(64);
            const std::vector<DOUBLE> points = Points<DOUBLE>(count);
            const CComBSTR text(u"dropped");
            switch (which % 4) {
            case 0:
                return Sink(s, [&] { return sink->AppendBezier(count, points.data()); });
            case 1:
                return Sink(s, [&] { return sink->StartClipRegion(count, points.data()); });
            case 2:
                // An empty array has no first element, so the text is then placed at 0.
                return Sink(
                    s, [&] { return sink->AppendText(points.empty() ? 0 : points[0], 0, text); });
            default: {
                LONG version = 0;
                return Sink(s, [&] { return sink->GetInterfaceVersion(&version); });
            }
            }
        }
        default:
            return;
        }
    }

    void RasterStorage() {
        const Slot& s = SlotAt();
        const LONG width = in_.Long(), height = in_.Long();
        static const LONG kBits[] = {1, 4, 8, 16, 24, 32, 2, 12};
        const LONG bits = kBits[in_.Byte() % 8];
        // Up to 300 colours, more than the 256 that 8-bit pixels can index, so the sink also meets
        // a palette that is too long.
        const std::int32_t colors = in_.Count(300);
        std::vector<LONG> table(static_cast<std::size_t>(std::max(colors, 0)));
        for (LONG& c : table)
            c = static_cast<LONG>(in_.Raw32());
        const bool null = in_.Byte() == 0xFF;
        if (auto sink = As<IVnSaveRasterData>(s, Kind::kRaster))
            Sink(s, [&] {
                return sink->CreateRasterStorage(width, height, bits, 96, 96, nullptr, colors,
                                                 Array(table, null));
            });
    }

    void Scanlines() {
        const Slot& s = SlotAt();
        const auto type = static_cast<VN_RASTER_TYPE>(in_.Byte() % 11);
        const LONG start = in_.Long(), lines = in_.Long(), perLine = in_.Long();
        // The buffer holds exactly lines x bytes per line when that is affordable.
        const std::int64_t bytes = std::int64_t{lines} * perLine;
        // Too large a product ends the operation before anything is allocated. A negative product
        // passes and gives an empty array: -1 line of 10 bytes is -10, while -2 lines of -3 bytes
        // gives six bytes with both arguments negative.
        if (bytes > kMaxScanlineBytes) return;
        std::vector<BYTE> data(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)));
        for (BYTE& b : data)
            b = in_.Byte();
        const bool null = in_.Byte() == 0xFF;
        if (auto sink = As<IVnSaveRasterData>(s, Kind::kRaster))
            Sink(s, [&] {
                return sink->AddScanline1(type, start, lines, perLine, Array(data, null));
            });
    }

    ProgramReader in_;
    CComPtr<IVnFilterSave> filter_;
    Slot slots_[kSlots];
    std::size_t current_ = SIZE_MAX; // the document CloseDocument ends
};

// --- The written file ----------------------------------------------------------------------

struct Point {
    // Coordinates are the file's whole 32-bit units, so the comparison is exact and needs no
    // tolerance.
    std::int32_t x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};
using Ring = std::vector<Point>;

// A primitive the reader draws: 'L' line, 'P' polyline, 'G' filled polygon, 'R' area with
// rings; 'X' anything else.
struct Primitive {
    char kind;
    std::vector<Ring> rings;
};

// Consecutive repeats dropped: a complex shape's joints and closing points may be held
// once or twice.
Ring Distinct(const Ring& r) {
    // Only neighbours are compared: A, B, B, C, A becomes A, B, C, A, and the closing point stays
    // because its neighbour differs.
    Ring out;
    for (const Point& p : r)
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    return out;
}

// Ring order, vertex order and direction all count. Both sides are reduced alike, so a line from a
// point to itself still equals its own record.
bool Same(const Primitive& a, const Primitive& b) {
    if (a.kind != b.kind || a.rings.size() != b.rings.size()) return false;
    for (std::size_t i = 0; i < a.rings.size(); ++i)
        if (Distinct(a.rings[i]) != Distinct(b.rings[i])) return false;
    return true;
}

// Records what the reader draws, in drawing order. The recording methods answer S_OK so that the
// read goes on to the end of the file.
class ReadBack final : public MemoryCallback {
public:
    using MemoryCallback::MemoryCallback;
    std::vector<Primitive> drawn;

    HRESULT DrawPoint(DgnHandle, std::int32_t, std::int32_t) override { return Other(); }
    HRESULT DrawLine(DgnHandle, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override {
        drawn.push_back({'L', {{{x1, y1}, {x2, y2}}}});
        return S_OK;
    }
    HRESULT DrawPolyline(DgnHandle, std::int32_t n, const std::int32_t* p) override {
        drawn.push_back({'P', {Points(n, p)}});
        return S_OK;
    }
    HRESULT DrawPolygon(DgnHandle, std::int32_t n, const std::int32_t* p) override {
        drawn.push_back({'G', {Points(n, p)}});
        return S_OK;
    }
    HRESULT DrawPolyPolygon(DgnHandle, const std::int32_t* p, const std::int32_t* counts,
                            std::int32_t rings) override {
        Primitive area{'R', {}};
        for (std::int32_t r = 0; r < rings; ++r) {
            area.rings.push_back(Points(counts[r], p));
            // The rings lie one behind the other in a single array, two values per vertex. With
            // counts of 4 and 3 the second ring starts at value 8.
            p += 2 * static_cast<std::size_t>(counts[r]);
        }
        drawn.push_back(area);
        return S_OK;
    }
    HRESULT DrawEllipse(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                        std::uint8_t) override {
        return Other();
    }
    HRESULT DrawArc(DgnHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                    double, double) override {
        return Other();
    }

private:
    HRESULT Other() {
        // Expected never produces the kind 'X', so a point, ellipse or arc drawn by the reader
        // always ends in a breach, be it by number or by kind.
        drawn.push_back({'X', {}});
        return S_OK;
    }
    static Ring Points(std::int32_t n, const std::int32_t* p) {
        Ring r;
        for (std::int32_t i = 0; i < n; ++i)
            r.push_back({p[2 * i], p[2 * i + 1]});
        return r;
    }
};

// Low byte first: the bytes 34 12 give 0x1234. There is no bounds check here; callers compare with
// the element's or the file's length beforehand.
std::uint16_t WordAt(const std::vector<BYTE>& b, std::size_t byte) {
    return static_cast<std::uint16_t>(b[byte] | (b[byte + 1] << 8));
}
std::int32_t Int32At(const std::vector<BYTE>& b, std::size_t byte) {
    // The high word comes first, though each word has its low byte first: the bytes 01 00 02 00
    // give 0x00010002, which is 65538.
    return static_cast<std::int32_t>((std::uint32_t{WordAt(b, byte)} << 16) | WordAt(b, byte + 2));
}

constexpr unsigned kLine = 3, kLineString = 4, kShape = 6, kComplexShape = 14, kCell = 2;
constexpr std::size_t kMaxElementWords = 4096;

// The vertices of a line string or shape at `at` of `words` words; false when its count
// claims more than it holds. Its range (offset binary, high word first) must be exactly
// the extent of its vertices.
bool Vertices(const std::vector<BYTE>& b, std::size_t at, std::size_t words, Ring* out) {
    // The count sits in word 18, byte 36, so an element needs 19 words before it can be read. The
    // vertices follow from byte 38 at four words each: five of them need 19 + 20 = 39 words. More
    // words are allowed, as attribute data may follow.
    if (words < 19) return false;
    const std::size_t n = WordAt(b, at + 36);
    if (n == 0 || 19 + 4 * n > words) return false;
    for (std::size_t i = 0; i < n; ++i)
        out->push_back({Int32At(b, at + 38 + 8 * i), Int32At(b, at + 42 + 8 * i)});
    return true;
}

bool RangeIsExtent(const std::vector<BYTE>& b, std::size_t at, const Ring& points) {
    // The extremes start reversed in 64 bits, so the first vertex replaces all four whatever its
    // coordinates are.
    std::int64_t lowX = INT64_MAX, lowY = INT64_MAX, highX = INT64_MIN, highY = INT64_MIN;
    for (const Point& p : points) {
        lowX = std::min<std::int64_t>(lowX, p.x);
        lowY = std::min<std::int64_t>(lowY, p.y);
        highX = std::max<std::int64_t>(highX, p.x);
        highY = std::max<std::int64_t>(highY, p.y);
    }
    auto stored = [&](std::size_t word) {
        // Offset binary stores a value with 2 to the power 31 added: 0x80000000 stands for 0 and
        // 0x7FFFFFFF for -1. The subtraction is done in 64 bits, where it cannot overflow.
        return std::int64_t{static_cast<std::uint32_t>(Int32At(b, at + 2 * word))} - 2147483648LL;
    };
    return stored(2) == lowX && stored(4) == lowY && stored(8) == highX && stored(10) == highY;
}

// The primitives the elements after the seed should draw; breaches when the bytes are not
// whole elements, ending in the end word when `closed`.
std::vector<Primitive> Expected(const std::vector<BYTE>& b) {
    // Walks the elements and builds the list the reader's drawing is compared with. Components are
    // matched to their complex shape or cell by order alone: they go to the last primitive in the
    // list, and the sizes stated in the group headers are not used.
    std::vector<Primitive> out;
    std::size_t at = vnexport::SeedDesign().size();
    while (at < b.size()) {
        if (b.size() - at < 2) Breach("a cut element at the end");
        const std::uint16_t w0 = WordAt(b, at);
        // Tested before the length is read, because the end word stands alone and has no second
        // word.
        if (w0 == 0xFFFF) {
            if (at + 2 != b.size()) Breach("bytes after the end word");
            return out;
        }
        if (b.size() - at < 4) Breach("a cut element at the end");
        // The second word counts the words after the first two, so a line stating 24 has 26 words,
        // or 52 bytes. The result is at least 2, which guarantees that the walk moves forward.
        const std::size_t words = WordAt(b, at + 2) + 2u;
        if (words > kMaxElementWords || 2 * words > b.size() - at) Breach("an element cut short");
        // The type is in the low seven bits of the high byte, and bit 7 of the low byte marks a
        // component: 0x0680 is a shape inside a group.
        const unsigned type = (w0 >> 8) & 0x7F;
        const bool component = (w0 & 0x80) != 0;
        // Bit 0x0800 of word 16 says that attribute data follows the element. The length is tested
        // first so that word 16 is there to be read.
        const bool linkage = words >= 17 && (WordAt(b, at + 32) & 0x0800) != 0;
        // 18 header words and two points of four words each make 26. A line of another length, or
        // one marked as a component, falls through to the last branch and breaches.
        if (type == kLine && !component && words == 26) {
            const Ring line = {{Int32At(b, at + 36), Int32At(b, at + 40)},
                               {Int32At(b, at + 44), Int32At(b, at + 48)}};
            if (!RangeIsExtent(b, at, line)) Breach("a line's range");
            out.push_back({'L', {line}});
        } else if (type == kLineString || type == kShape) {
            Ring ring;
            if (!Vertices(b, at, words, &ring)) Breach("a vertex count beyond the element");
            if (!RangeIsExtent(b, at, ring)) Breach("a line string's or shape's range");
            if (!component) {
                // For a shape of its own, attribute data is taken as the sign of a fill, so the
                // reader should draw a filled polygon; without it only the outline is expected, as
                // a polyline.
                out.push_back({type == kShape && linkage ? 'G' : 'P', {ring}});
            } else if (type == kShape) {
                // A shape in a cell is a ring of its own.
                if (out.empty() || out.back().kind != 'R') Breach("a shape outside a cell");
                out.back().rings.push_back(ring);
            } else {
                // Line strings join the complex boundary in hand.
                if (out.empty() || out.back().kind == 'L' || out.back().kind == 'P' ||
                    out.back().rings.empty())
                    Breach("a component outside a complex shape");
                // A long boundary is split over several line strings. Pieces A, B and B, C are
                // joined here to A, B, B, C, and Distinct later removes the doubled joint.
                Ring& boundary = out.back().rings.back();
                boundary.insert(boundary.end(), ring.begin(), ring.end());
            }
        } else if (type == kComplexShape) {
            // On its own a complex shape is one filled polygon whose ring is still empty; inside a
            // cell it opens a further ring of the cell's area. The line strings after it fill that
            // ring.
            if (!component)
                out.push_back({'G', {Ring()}});
            else if (out.empty() || out.back().kind != 'R')
                Breach("a complex shape in a complex shape");
            else
                out.back().rings.emplace_back();
        } else if (type == kCell && !component) {
            out.push_back({'R', {}});
        } else {
            Breach("an element the export does not write");
        }
        at += 2 * words;
    }
    return out;
}

void CheckDocument(const Document& d) {
    if (d.tainted) return;
    // A copy of the contents, so the end word added below for an open document never reaches the
    // stream.
    std::vector<BYTE> bytes = vnplat::StreamContents(d.stream);
    const auto& seed = vnexport::SeedDesign();
    if (bytes.size() < seed.size() || !std::equal(seed.begin(), seed.end(), bytes.begin()))
        Breach("a document that does not start with the seed");
    if (d.closed && bytes.size() != d.bytesAtClose) Breach("a closed document was written to");
    if (d.closed &&
        (bytes.size() < 2 || bytes[bytes.size() - 1] != 0xFF || bytes[bytes.size() - 2] != 0xFF))
        Breach("a closed document without its end word");
    // An open document is completed in the copy, which lets the walk and the reader treat it as a
    // finished file. This is how documents the program never closed are checked too.
    if (!d.closed) {
        bytes.push_back(0xFF);
        bytes.push_back(0xFF);
    }
    const std::vector<Primitive> expected = Expected(bytes);

    // One parser and callback serve every read back: the parser is large, and each read
    // starts with its per-read reset (the views a read appends stay within their bound).
    static ReadBack reader(nullptr, 0);
    // Made when the first document is checked and kept for the rest of the process. The lambda
    // needs no capture, as `reader` has static storage.
    static const std::uint32_t parser = [] {
        std::uint32_t p = 0;
        if (DgnCreateParser(&reader, &p) != S_OK) Breach("no parser");
        return p;
    }();
    reader.SetDesign(bytes.data(), bytes.size());
    // The callback is shared by all read backs; without this the primitives of the previous
    // document would be counted again.
    reader.drawn.clear();
    if (DgnOpenDesign(parser, MemoryCallback::kFile) != 0) Breach("the reader refused the file");
    // Opening has already read from the file, and the design is to be read from its start.
    reader.Rewind();
    const HRESULT read = DgnReadDesign(parser, MemoryCallback::kFile, nullptr);
    if (read != S_OK) Breach("the reader failed on the file");
    // Must come before the loop, which uses one index for both lists.
    if (reader.drawn.size() != expected.size()) Breach("not one primitive per element");
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!Same(reader.drawn[i], expected[i])) Breach("a primitive with other vertices");
}

} // namespace

// Called once by the fuzzing engine before the first input, so the host set up here serves all the
// runs that follow.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzzhost::StartInput();
    {
        // The inner scope ends the run, and with it the last references to the document streams,
        // before the count of living objects is taken. Without it the streams would be reported as
        // left over.
        Run run(data, size);
        run.Execute();
        // Checked only after Execute has released the sinks and the filter, so the files are
        // judged in their final state.
        for (const Document& d : run.documents)
            CheckDocument(d);
    }
    fuzzhost::ExpectNothingAlive("export");
    return 0;
}

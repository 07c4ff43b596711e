// The compact store of a vector block's drawing calls, and the calls read back as text.
#include "drawing_store.h"

#include <cstring>
#include <new>

#include "printer.h"

namespace vnhost {
namespace {

// A float argument is kept in a LONG slot by its bits.
LONG FloatBits(FLOAT f) {
    // Copying the bytes keeps the exact bit pattern without reading a FLOAT through a LONG
    // pointer: 1.0f becomes 0x3F800000, or 1065353216, and BitsFloat turns that back into 1.0f.
    LONG bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
FLOAT BitsFloat(LONG bits) {
    FLOAT f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The fixed LONG arguments of a method, before any array.
std::size_t FixedValues(DrawMethod m) {
    // Store and Read both size a call's first run in values_ from this table, so a changed count
    // changes the layout on both sides at once.
    switch (m) {
    case DrawMethod::kDrawColor1:
    case DrawMethod::kFillColor1:
    case DrawMethod::kDrawColor:
        return 3;
    case DrawMethod::kLayer:
    case DrawMethod::kPen:
    case DrawMethod::kLineStyle:
    case DrawMethod::kLineWeight:
        return 1;
    case DrawMethod::kLine:
    case DrawMethod::kEllipse:
    case DrawMethod::kArc3:
        return 4;
    case DrawMethod::kTextElement:
        return 6;
    case DrawMethod::kLineStipple:
    case DrawMethod::kPolygon3D:
        return 2;
    default:
        return 0;
    }
}

// Bits of Record::nulls: an empty array that came as a null pointer, which the journal
// writes as null rather than [].
constexpr std::uint8_t kNullPoints = 1;
constexpr std::uint8_t kNullRings = 2;
constexpr std::uint8_t kNullText = 4;

// The angles an ellipse or an arc carries after its four values.
std::size_t Angles(DrawMethod m) {
    // An ellipse thus takes 4 + 1 = 5 LONG slots and an arc 4 + 3 = 7, in one run.
    return m == DrawMethod::kEllipse ? 1 : m == DrawMethod::kArc3 ? 3 : 0;
}

// The test keeps null pointers away from memcpy, which does not allow them even for a length of
// zero: Append(0) returns null, and an empty array may come as null. T must be trivially copyable.
template <class T> void Copy(T* to, const T* from, std::size_t n) {
    if (n > 0) std::memcpy(to, from, n * sizeof(T));
}
template <class T> void Copy(detail::ChunkedArray<T>* to, const T* from, std::size_t n) {
    Copy(to->Append(n), from, n);
}

} // namespace

// Overloads share a name (kLine and kLine3D both give AppendLine), so a name cannot be mapped back
// to one DrawMethod.
const char* MethodName(DrawMethod method) {
    switch (method) {
    case DrawMethod::kDrawColor1:
        return "AppendDrawColor1";
    case DrawMethod::kDrawColor3:
        return "AppendDrawColor3";
    case DrawMethod::kFillColor1:
        return "AppendFillColor1";
    case DrawMethod::kFillColor3:
        return "AppendFillColor3";
    case DrawMethod::kLayer:
        return "AppendLayer";
    case DrawMethod::kPen:
        return "AppendPen";
    case DrawMethod::kLineStyle:
        return "AppendLineStyle";
    case DrawMethod::kLineWeight:
        return "AppendLineWeight";
    case DrawMethod::kLine:
    case DrawMethod::kLine3D:
        return "AppendLine";
    case DrawMethod::kEllipse:
        return "AppendEllipse";
    case DrawMethod::kArc3:
        return "AppendArc3";
    case DrawMethod::kPolygon:
    case DrawMethod::kPolygon3D:
        return "AppendPolygon";
    case DrawMethod::kPolyPolygon:
        return "AppendPolyPolygon";
    case DrawMethod::kTextElement:
        return "AppendTextElement";
    case DrawMethod::kLineStipple:
        return "AppendLineStipple";
    case DrawMethod::kDrawColor:
        return "AppendDrawColor";
    }
    return "Append";
}

std::string DrawingCall::Text() const {
    detail::ArgList args;
    detail::Describe(*this, &args);
    return Primitive{MethodName(method), std::move(args.args), {}}.Text();
}

// Read has already left the cursor at the next record, so a step is just another Read. Past the
// last call the index alone moves, and call_ still holds the last call.
DrawingCalls::Iterator& DrawingCalls::Iterator::operator++() {
    if (++index_ < store_->Size()) store_->Read(this);
    return *this;
}

DrawingCalls::Iterator DrawingCalls::begin() const {
    Iterator it;
    it.store_ = store_;
    // The test covers a null store as well as an empty one, which has no chunk to read from.
    if (size() > 0) store_->Read(&it);
    return it;
}

DrawingCalls::Iterator DrawingCalls::end() const {
    Iterator it;
    it.store_ = store_;
    it.index_ = size();
    return it;
}

std::size_t DrawingCalls::size() const {
    return store_ ? store_->Size() : 0;
}

namespace detail {

// Text elements and 3-D polygons mix their stored values with other arguments, so they are written
// whole and return early. The rest follow one pattern: fixed values, angles, then what the method
// adds.
void Describe(const DrawingCall& c, ArgList* args) {
    const LONG points = static_cast<LONG>(c.pointCount);
    switch (c.method) {
    case DrawMethod::kTextElement: // x1, y1, x2, y2, rotation, height, alignment, text
        for (std::size_t i = 0; i < 4; ++i)
            args->Arg(c.values[i]);
        args->Arg(c.rotation);
        args->Arg(c.values[4]);
        args->Arg(c.values[5]);
        args->String(c.text, c.textLength);
        return;
    case DrawMethod::kPolygon3D: // mode, count, points, flags
        args->Arg(c.values[0]);
        args->Arg(points);
        args->Array(c.points3D, 3 * points);
        args->Arg(c.values[1]);
        return;
    default:
        break;
    }
    for (std::size_t i = 0; i < c.valueCount; ++i)
        args->Arg(c.values[i]);
    for (std::size_t i = 0; i < Angles(c.method); ++i)
        args->Arg(c.angles[i]);
    switch (c.method) {
    case DrawMethod::kEllipse:
        args->Bool(c.filled);
        break;
    case DrawMethod::kPolygon:
        args->Arg(points);
        args->Array(c.points, 2 * points);
        args->Bool(c.filled);
        break;
    // Rings of 3 and 4 points give 2, [3, 4], 7, an array of 14 coordinates and the fill flag.
    case DrawMethod::kPolyPolygon:
        args->Arg(static_cast<LONG>(c.ringCount));
        args->Array(c.ringCounts, static_cast<LONG>(c.ringCount));
        args->Arg(points);
        args->Array(c.points, 2 * points);
        args->Bool(c.filled);
        break;
    case DrawMethod::kLine3D:
        for (std::size_t i = 0; i < 6; ++i)
            args->Arg(c.points3D[i]);
        break;
    default:
        break;
    }
}

// The order and size of the runs appended here are the layout: no offsets are stored, so Read must
// ask for the same runs in the same order. A throw halfway leaves some runs behind, which Add cuts
// off.
void DrawingStore::Store(const DrawingCall& c) {
    Record* r = records_.Append(1);
    r->method = c.method;
    // The bits follow the pointers whatever the method, so a call without arrays has all three
    // set; Read tests a bit just for the methods that carry that array.
    r->nulls = static_cast<std::uint8_t>(
        (c.points == nullptr && c.points3D == nullptr ? kNullPoints : 0) |
        (c.ringCounts == nullptr ? kNullRings : 0) | (c.text == nullptr ? kNullText : 0));
    r->filled = c.filled;
    r->count = 0;
    const std::size_t fixed = FixedValues(c.method);
    const std::size_t angles = Angles(c.method);
    // For a polygon this run is empty and v is null; neither the copy nor the loop then touches
    // it.
    LONG* v = values_.Append(fixed + angles);
    Copy(v, c.values, fixed);
    for (std::size_t i = 0; i < angles; ++i)
        v[fixed + i] = FloatBits(c.angles[i]);
    switch (c.method) {
    case DrawMethod::kPolygon:
        r->count = static_cast<std::uint32_t>(c.pointCount);
        Copy(&values_, c.points, 2 * c.pointCount);
        break;
    case DrawMethod::kPolyPolygon:
        // The point total is not stored: pointCount must equal the sum of ringCounts, because Read
        // works it out from them.
        r->count = static_cast<std::uint32_t>(c.ringCount);
        Copy(&values_, c.ringCounts, c.ringCount);
        Copy(&values_, c.points, 2 * c.pointCount);
        break;
    case DrawMethod::kTextElement:
        *reals_.Append(1) = c.rotation;
        r->count = static_cast<std::uint32_t>(c.textLength);
        Copy(&text_, c.text, c.textLength);
        break;
    case DrawMethod::kLine3D:
        Copy(&reals_, c.points3D, 6);
        break;
    case DrawMethod::kPolygon3D:
        r->count = static_cast<std::uint32_t>(c.pointCount);
        Copy(&reals_, c.points3D, 3 * c.pointCount);
        break;
    default:
        break;
    }
}

HRESULT DrawingStore::Add(const DrawingCall& call) {
    if (!KeepingDrawing()) {
        // Nothing is kept, but every array of the call is read all the same.
        ReadThrough(call.points, call.points ? 2 * call.pointCount : 0);
        // pointCount serves both point arrays, so the one that is null is given length 0.
        ReadThrough(call.points3D, call.points3D ? 3 * call.pointCount : 0);
        ReadThrough(call.ringCounts, call.ringCount);
        ReadThrough(call.text, call.textLength);
        return S_OK;
    }
    const auto records = records_.End();
    const auto values = values_.End();
    const auto reals = reals_.End();
    const auto text = text_.End();
    try {
        Store(call);
    } catch (const std::bad_alloc&) {
        records_.Truncate(records);
        values_.Truncate(values);
        reals_.Truncate(reals);
        text_.Truncate(text);
        return E_OUTOFMEMORY;
    }
    // Raised once all the runs are in, because iteration goes by Size() and must not reach a call
    // that was rolled back.
    ++count_;
    return S_OK;
}

// The cursor is four pairs of chunk and offset, for records, values, reals and text. The array
// pointers put into the call lead into the store's own chunks, so they must not outlive the store.
void DrawingStore::Read(DrawingCalls::Iterator* it) const {
    std::size_t* at = it->cursor_;
    const Record& r = *records_.Read(&at[0], &at[1], 1);
    DrawingCall& c = it->call_;
    // This clears what the previous call left; the ring sum below adds to pointCount and needs it
    // to start at zero.
    c = DrawingCall();
    c.method = r.method;
    c.filled = r.filled;
    c.valueCount = FixedValues(r.method);
    const std::size_t angles = Angles(r.method);
    c.values = values_.Read(&at[2], &at[3], c.valueCount + angles);
    for (std::size_t i = 0; i < angles; ++i)
        c.angles[i] = BitsFloat(c.values[c.valueCount + i]);
    switch (r.method) {
    case DrawMethod::kLine:
        c.points = c.values;
        c.pointCount = 2;
        break;
    case DrawMethod::kPolygon:
        c.pointCount = r.count;
        c.points = values_.Read(&at[2], &at[3], 2 * c.pointCount);
        // An empty run reads back as a non-null pointer, so a null has to be restored from its
        // bit.
        if (r.nulls & kNullPoints) c.points = nullptr;
        break;
    case DrawMethod::kPolyPolygon: {
        c.ringCount = r.count;
        c.ringCounts = values_.Read(&at[2], &at[3], c.ringCount);
        // The sum gives the length of the point run that follows: rings of 3 and 4 make 7 points,
        // or 14 LONGs. It has to come before ringCounts may be set to null.
        for (std::size_t i = 0; i < c.ringCount; ++i)
            c.pointCount += static_cast<std::size_t>(c.ringCounts[i]);
        c.points = values_.Read(&at[2], &at[3], 2 * c.pointCount);
        if (r.nulls & kNullRings) c.ringCounts = nullptr;
        if (r.nulls & kNullPoints) c.points = nullptr;
        break;
    }
    case DrawMethod::kTextElement:
        c.rotation = *reals_.Read(&at[4], &at[5], 1);
        c.textLength = r.count;
        if (!(r.nulls & kNullText)) c.text = text_.Read(&at[6], &at[7], r.count);
        break;
    case DrawMethod::kLine3D:
        c.points3D = reals_.Read(&at[4], &at[5], 6);
        c.pointCount = 2;
        break;
    case DrawMethod::kPolygon3D:
        c.pointCount = r.count;
        c.points3D = reals_.Read(&at[4], &at[5], 3 * c.pointCount);
        if (r.nulls & kNullPoints) c.points3D = nullptr;
        break;
    default:
        break;
    }
}

void DrawingStore::Print(Printer& out) const {
    const DrawingCalls calls(this);
    if (out.EveryPrimitive()) {
        for (const DrawingCall& c : calls)
            out.Line(c.Text());
        return;
    }
    // Counts per method, in the order the methods first appear (the methods of a block
    // all have names of their own: 2-D and 3-D ones never meet in one block).
    constexpr std::size_t kMethods = static_cast<std::size_t>(DrawMethod::kPolygon3D) + 1;
    // Both arrays are indexed or sized by method value, so a DrawMethod numbered above kPolygon3D
    // would need kMethods raised.
    long counts[kMethods] = {};
    DrawMethod order[kMethods];
    std::size_t seen = 0;
    for (const DrawingCall& c : calls) {
        const auto m = static_cast<std::size_t>(c.method);
        if (counts[m]++ == 0) order[seen++] = c.method;
    }
    if (seen == 0) return;
    std::string line;
    // A line, a pen and two more lines give "3 AppendLine, 1 AppendPen".
    for (std::size_t i = 0; i < seen; ++i)
        line += (i ? ", " : "") + std::to_string(counts[static_cast<std::size_t>(order[i])]) + " " +
                MethodName(order[i]);
    out.Line(line);
}

const std::vector<Primitive>& DrawingStore::AsPrimitives() const {
    if (primitives_.size() == count_) return primitives_;
    std::size_t i = 0;
    for (const DrawingCall& c : DrawingCalls(this)) {
        // With 3 texts kept and 5 calls stored, the first 3 are read and skipped, since the cursor
        // can reach a record only by passing those before it, and the last 2 are described. From
        // there i and the vector's size grow together.
        if (i++ < primitives_.size()) continue;
        ArgList args;
        Describe(c, &args);
        primitives_.push_back(
            {MethodName(c.method), std::move(args.args), std::move(args.numbers)});
    }
    return primitives_;
}

} // namespace detail
} // namespace vnhost

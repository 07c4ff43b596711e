// The compact store of a vector block's drawing calls, and the calls read back as text.
#include "drawing_store.h"

#include <cstring>
#include <new>

#include "printer.h"

namespace vnhost {
namespace {

// The fixed LONG arguments of a method, before any array.
std::size_t FixedValues(DrawMethod m) {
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
    // The six are the two corner points, the height and the alignment. The rotation is a DOUBLE
    // and the length belongs to an array, so Pack writes both separately after these.
    case DrawMethod::kTextElement:
        return 6;
    case DrawMethod::kLineStipple:
    case DrawMethod::kPolygon3D:
        return 2;
    default:
        return 0;
    }
}

// The first byte of a packed call: the method, and how its fill flag and null arrays are
// kept. Most calls have neither null arrays nor an odd fill value, and need no more.
constexpr std::uint8_t kMethodBits = 0x1F;
constexpr std::uint8_t kFilledTrue = 0x20; // filled is VARIANT_TRUE
constexpr std::uint8_t kJoined = 0x20;     // a 2-D line's: it starts where the last one ended
constexpr std::uint8_t kOdd = 0x40;        // the null bits and the fill value follow
// The method must fit in the low five bits, or it would run into the flag bits above them. The
// check covers every method only while kPolygon3D has the highest value, and Print sizes its
// tables by the same rule.
static_assert(static_cast<unsigned>(DrawMethod::kPolygon3D) <= kMethodBits);

// Null bits: an empty array that came as a null pointer, which the journal writes as null
// rather than [].
constexpr std::uint8_t kNullPoints = 1;
constexpr std::uint8_t kNullRings = 2;
constexpr std::uint8_t kNullText = 4;

// Variable-length integers: seven bits a byte, low bits first; signed ones zigzagged so
// that small differences of either sign stay short.
std::uint8_t* PutUnsigned(std::uint8_t* p, std::uint64_t v) {
    // For example 300 gives the bytes AC 02: the low seven bits, 2C, with the top bit set because
    // more follows, then 300 >> 7 = 2. Zero still takes one byte, as the last byte is written
    // outside the loop.
    while (v >= 0x80) {
        *p++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(v);
    return p;
}
std::uint8_t* PutSigned(std::uint8_t* p, std::int64_t v) {
    // The sign moves to the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63 gives all
    // ones for a negative value, which flips the other bits.
    return PutUnsigned(p, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
std::uint64_t GetUnsigned(const std::uint8_t** p) {
    std::uint64_t v = 0;
    // Stops only at a byte whose top bit is clear, so *p must stand exactly where PutUnsigned
    // began writing. Pack and Read therefore have to agree on the order of every field.
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t b = *(*p)++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}
std::int64_t GetSigned(const std::uint8_t** p) {
    const std::uint64_t v = GetUnsigned(p);
    // Undoes the zigzag: 3 becomes 1 with all bits flipped, which is -2, and 6 becomes 3.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
template <class T> std::uint8_t* PutRaw(std::uint8_t* p, T v) {
    // Copied bytewise because a value in a packed call can start at any address, whatever
    // alignment T wants.
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}
template <class T> T GetRaw(const std::uint8_t** p) {
    T v;
    std::memcpy(&v, *p, sizeof v);
    *p += sizeof v;
    return v;
}

// The longest packed call: the first byte, the null bits and fill value, six values or
// differences of five bytes each, three angles or a rotation, and a count.
constexpr std::size_t kMaxPacked = 1 + 1 + 3 + 6 * 5 + 12 + 5;

// The angles an ellipse or an arc carries after its four values.
std::size_t Angles(DrawMethod m) {
    return m == DrawMethod::kEllipse ? 1 : m == DrawMethod::kArc3 ? 3 : 0;
}

template <class T> void Copy(T* to, const T* from, std::size_t n) {
    // An empty array may come with a null pointer, and Append returns null for an empty run, so
    // memcpy must not be reached with either.
    if (n > 0) std::memcpy(to, from, n * sizeof(T));
}
template <class T> void Copy(detail::ChunkedArray<T>* to, const T* from, std::size_t n) {
    Copy(to->Append(n), from, n);
}

} // namespace

// Two-dimensional and 3-D forms of a call share a name (AppendLine, AppendPolygon), so the text
// alone does not tell which DrawMethod it came from.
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
    // Only the argument text is needed here, so the numbers that Describe gathers are left out;
    // AsPrimitives is where they are kept.
    return Primitive{MethodName(method), std::move(args.args), {}}.Text();
}

DrawingCalls::Iterator& DrawingCalls::Iterator::operator=(const Iterator& o) {
    // After copying, call_ may still point into the other iterator's values_, which would change
    // or vanish with that iterator. The two tests below redirect such pointers to this one's own
    // copy. Pointers into the store's chunks stay as they are, since copies share the store.
    if (this == &o) return *this;
    store_ = o.store_;
    index_ = o.index_;
    std::memcpy(cursor_, o.cursor_, sizeof cursor_);
    std::memcpy(lineEnd_, o.lineEnd_, sizeof lineEnd_);
    std::memcpy(values_, o.values_, sizeof values_);
    call_ = o.call_;
    // The fixed values (and a 2-D line's points) are the iterator's own.
    if (call_.values == o.values_) call_.values = values_;
    if (call_.points == o.values_) call_.points = values_;
    return *this;
}

DrawingCalls::Iterator& DrawingCalls::Iterator::operator++() {
    // Stepping onto the end only moves index_, as there is no call to read there. Each read
    // overwrites values_ and call_, so fixed values taken by pointer from the call before are gone
    // after a step.
    if (++index_ < store_->Size()) store_->Read(this);
    return *this;
}

DrawingCalls::Iterator DrawingCalls::begin() const {
    Iterator it;
    it.store_ = store_;
    // Without a store, or with an empty one, size() is 0 and nothing is read, so begin and end
    // have the same index and a loop does not run.
    if (size() > 0) store_->Read(&it);
    return it;
}

DrawingCalls::Iterator DrawingCalls::end() const {
    Iterator it;
    it.store_ = store_;
    it.index_ = size();
    return it;
}

DrawingCalls::Iterator DrawingCalls::segment(std::size_t s) const {
    Iterator it;
    it.store_ = store_;
    if (store_) store_->Seek(s, &it);
    return it;
}

std::size_t DrawingCalls::size() const {
    return store_ ? store_->Size() : 0;
}

namespace detail {

void Describe(const DrawingCall& c, ArgList* args) {
    const LONG points = static_cast<LONG>(c.pointCount);
    switch (c.method) {
    // The rotation is written between the fourth and the fifth fixed value, so this method cannot
    // use the common order below of fixed values, angles, arrays and fill flag.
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
    case DrawMethod::kPolyPolygon:
        args->Arg(static_cast<LONG>(c.ringCount));
        args->Array(c.ringCounts, static_cast<LONG>(c.ringCount));
        args->Arg(points);
        args->Array(c.points, 2 * points);
        args->Bool(c.filled);
        break;
    // A 3-D line has no fixed LONGs; its two ends are six doubles in points3D.
    case DrawMethod::kLine3D:
        for (std::size_t i = 0; i < 6; ++i)
            args->Arg(c.points3D[i]);
        break;
    default:
        break;
    }
}

// Reads lineEnd_ but does not move it; Add does that once the call is really stored. The order of
// the fields here is the order in which Read takes them back.
std::size_t DrawingStore::Pack(const DrawingCall& c, std::uint8_t* out) const {
    // Bits can also be set here for arrays the method does not have. That does no harm, since Read
    // tests only the bits of the method's own arrays.
    const std::uint8_t nulls = static_cast<std::uint8_t>(
        (c.points == nullptr && c.points3D == nullptr ? kNullPoints : 0) |
        (c.ringCounts == nullptr ? kNullRings : 0) | (c.text == nullptr ? kNullText : 0));
    // Only the methods with arrays of a count of their own can bring null arrays.
    bool nullable = false;
    switch (c.method) {
    case DrawMethod::kPolygon:
    case DrawMethod::kPolyPolygon:
    case DrawMethod::kTextElement:
    case DrawMethod::kPolygon3D:
        nullable = true;
        break;
    default:
        break;
    }
    // A line has the bit of the fill flag for its join (a line's fill flag is false).
    const bool line = c.method == DrawMethod::kLine;
    // With the last line ending at (10, 20), a line from there to (13, 18) is joined: after the
    // first byte come only the differences 3 and -2, packed as 06 and 03, three bytes in all.
    const bool joined = line && c.values[0] == lineEnd_[0] && c.values[1] == lineEnd_[1];
    // VARIANT_TRUE is -1, so a caller's fill value of 1 is neither of the usual two and is written
    // out in full, to be printed back as it came. A line has no fill bit, so any fill value but
    // false is written out.
    const bool odd = (nullable && nulls != 0) ||
                     (c.filled != VARIANT_FALSE && (c.filled != VARIANT_TRUE || line));
    std::uint8_t* p = out;
    *p++ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c.method) |
                                     (!line && c.filled == VARIANT_TRUE ? kFilledTrue : 0) |
                                     (joined ? kJoined : 0) | (odd ? kOdd : 0));
    if (odd) {
        *p++ = nullable ? nulls : 0;
        p = PutSigned(p, c.filled);
    }
    const std::size_t fixed = FixedValues(c.method);
    if (line) {
        const LONG* v = c.values;
        if (!joined) {
            // The subtraction is done in 64 bits because two LONGs can lie further apart than a
            // LONG can hold. The zigzagged difference needs at most 34 bits and so still fits in
            // five bytes.
            p = PutSigned(p, std::int64_t(v[0]) - lineEnd_[0]);
            p = PutSigned(p, std::int64_t(v[1]) - lineEnd_[1]);
        }
        p = PutSigned(p, std::int64_t(v[2]) - v[0]);
        p = PutSigned(p, std::int64_t(v[3]) - v[1]);
    } else {
        for (std::size_t i = 0; i < fixed; ++i)
            p = PutSigned(p, c.values[i]);
    }
    for (std::size_t i = 0; i < Angles(c.method); ++i)
        p = PutRaw(p, c.angles[i]);
    switch (c.method) {
    case DrawMethod::kPolygon:
    case DrawMethod::kPolygon3D:
        // Only the count goes into the packed bytes; Store puts the points themselves in the flat
        // arrays.
        p = PutUnsigned(p, c.pointCount);
        break;
    case DrawMethod::kPolyPolygon:
        // The point count is not written, because Read adds it up from the ring counts. The
        // caller's pointCount must equal that sum, or the readers of all later points would be out
        // of step.
        p = PutUnsigned(p, c.ringCount);
        break;
    case DrawMethod::kTextElement:
        p = PutRaw(p, c.rotation);
        p = PutUnsigned(p, c.textLength);
        break;
    default:
        break;
    }
    return static_cast<std::size_t>(p - out);
}

void DrawingStore::Store(const DrawingCall& c) {
    // Packed straight into the store, in room for the longest packed call.
    std::uint8_t* packed = packed_.Append(kMaxPacked);
    // Pack returns the length used and the rest of the room goes back: a joined line of three
    // bytes gives back 49 of the 52. Nothing else may be appended to packed_ in between, since
    // Unappend shortens whatever run is last.
    packed_.Unappend(kMaxPacked - Pack(c, packed));
    switch (c.method) {
    case DrawMethod::kPolygon:
        Copy(&values_, c.points, 2 * c.pointCount);
        break;
    case DrawMethod::kPolyPolygon:
        // Ring counts go in before the points, as two separate runs that may lie in different
        // chunks. Read must fetch them in the same order and with the same lengths.
        Copy(&values_, c.ringCounts, c.ringCount);
        Copy(&values_, c.points, 2 * c.pointCount);
        break;
    case DrawMethod::kTextElement:
        Copy(&text_, c.text, c.textLength);
        break;
    case DrawMethod::kLine3D:
        Copy(&reals_, c.points3D, 6);
        break;
    case DrawMethod::kPolygon3D:
        Copy(&reals_, c.points3D, 3 * c.pointCount);
        break;
    default:
        break;
    }
}

HRESULT DrawingStore::Add(const DrawingCall& call) {
    // count_ and lineEnd_ stay untouched on this path, so a call passed over here is unseen by
    // iterators, and a line kept later is still measured from the last line that was kept.
    if (!KeepingDrawing()) {
        // Nothing is kept, but every array of the call is read all the same.
        ReadThrough(call.points, call.points ? 2 * call.pointCount : 0);
        ReadThrough(call.points3D, call.points3D ? 3 * call.pointCount : 0);
        ReadThrough(call.ringCounts, call.ringCount);
        ReadThrough(call.text, call.textLength);
        return S_OK;
    }
    // The ends are noted before anything is written, because Store may fill one array and then
    // fail to grow another; the marks let the handler drop the half-stored call from all four.
    const auto packed = packed_.End();
    const auto values = values_.End();
    const auto reals = reals_.End();
    const auto text = text_.End();
    // The call that begins a segment: where its readers start, before it is stored.
    const bool starts = count_ > 0 && count_ % DrawingCalls::kSegmentCalls == 0;
    SegmentStart start;
    if (starts) {
        // The cursor holds a chunk and offset pair per array: packed bytes at 0 and 1, LONGs at 2
        // and 3, doubles at 4 and 5, characters at 6 and 7. Read uses the same slots.
        packed_.ReaderAtEnd(&start.cursor[0], &start.cursor[1]);
        values_.ReaderAtEnd(&start.cursor[2], &start.cursor[3]);
        reals_.ReaderAtEnd(&start.cursor[4], &start.cursor[5]);
        text_.ReaderAtEnd(&start.cursor[6], &start.cursor[7]);
        start.lineEnd[0] = lineEnd_[0];
        start.lineEnd[1] = lineEnd_[1];
    }
    try {
        Store(call);
        if (starts) segments_.push_back(start);
    } catch (const std::bad_alloc&) {
        packed_.Truncate(packed);
        values_.Truncate(values);
        reals_.Truncate(reals);
        text_.Truncate(text);
        return E_OUTOFMEMORY;
    }
    // This must come after Store, as Pack measures the new line from the end of the one before. It
    // is also past the point of failure, so a dropped call leaves lineEnd_ and count_ as they
    // were.
    if (call.method == DrawMethod::kLine) {
        lineEnd_[0] = call.values[2];
        lineEnd_[1] = call.values[3];
    }
    ++count_;
    return S_OK;
}

void DrawingStore::Seek(std::size_t segment, DrawingCalls::Iterator* it) const {
    it->index_ = segment * DrawingCalls::kSegmentCalls;
    // The first segment starts with zero cursors and has no entry in segments_, so segment s uses
    // entry s - 1. An entry exists only once the segment's first call is added, hence the test
    // against count_; beyond it the iterator lands on the end position.
    if (segment == 0 || it->index_ >= count_) {
        std::memset(it->cursor_, 0, sizeof it->cursor_);
        it->lineEnd_[0] = it->lineEnd_[1] = 0;
        if (it->index_ >= count_) it->index_ = count_;
    } else {
        const SegmentStart& start = segments_[segment - 1];
        std::memcpy(it->cursor_, start.cursor, sizeof it->cursor_);
        std::memcpy(it->lineEnd_, start.lineEnd, sizeof it->lineEnd_);
    }
    if (it->index_ < count_) Read(it);
}

void DrawingStore::Read(DrawingCalls::Iterator* it) const {
    std::size_t* at = it->cursor_;
    // Next does not move the offset, since the length of the run is known only after decoding; the
    // last line of this method adds it.
    const std::uint8_t* start = packed_.Next(&at[0], &at[1]);
    const std::uint8_t* p = start;
    DrawingCall& c = it->call_;
    // Clears what the call before left behind. The point count of a poly-polygon is built up by
    // addition below and has to start from zero.
    c = DrawingCall();
    const std::uint8_t first = *p++;
    c.method = static_cast<DrawMethod>(first & kMethodBits);
    const bool line = c.method == DrawMethod::kLine;
    c.filled = !line && (first & kFilledTrue) ? VARIANT_TRUE : VARIANT_FALSE;
    std::uint8_t nulls = 0;
    if (first & kOdd) {
        nulls = *p++;
        c.filled = static_cast<VARIANT_BOOL>(GetSigned(&p));
    }
    LONG* v = it->values_;
    c.valueCount = FixedValues(c.method);
    if (line) {
        const bool joined = (first & kJoined) != 0;
        // A joined line has no bytes for its start, so nothing may be taken from p here; the start
        // is the end of the line read before, or the one Seek restored.
        v[0] = static_cast<LONG>(it->lineEnd_[0] + (joined ? 0 : GetSigned(&p)));
        v[1] = static_cast<LONG>(it->lineEnd_[1] + (joined ? 0 : GetSigned(&p)));
        v[2] = static_cast<LONG>(v[0] + GetSigned(&p));
        v[3] = static_cast<LONG>(v[1] + GetSigned(&p));
        it->lineEnd_[0] = v[2];
        it->lineEnd_[1] = v[3];
        // A 2-D line's points are its four fixed values seen as two points. They live in the
        // iterator, not in the store, which is why assignment has to redirect them.
        c.points = v;
        c.pointCount = 2;
    } else {
        for (std::size_t i = 0; i < c.valueCount; ++i)
            v[i] = static_cast<LONG>(GetSigned(&p));
    }
    if (c.valueCount > 0) c.values = v;
    for (std::size_t i = 0; i < Angles(c.method); ++i)
        c.angles[i] = GetRaw<FLOAT>(&p);
    switch (c.method) {
    case DrawMethod::kPolygon:
        c.pointCount = static_cast<std::size_t>(GetUnsigned(&p));
        c.points = values_.Read(&at[2], &at[3], 2 * c.pointCount);
        if (nulls & kNullPoints) c.points = nullptr;
        break;
    case DrawMethod::kPolyPolygon: {
        c.ringCount = static_cast<std::size_t>(GetUnsigned(&p));
        c.ringCounts = values_.Read(&at[2], &at[3], c.ringCount);
        // Rings of 3 and 4 points give 7 points, so 14 LONGs are read next.
        for (std::size_t i = 0; i < c.ringCount; ++i)
            c.pointCount += static_cast<std::size_t>(c.ringCounts[i]);
        c.points = values_.Read(&at[2], &at[3], 2 * c.pointCount);
        if (nulls & kNullRings) c.ringCounts = nullptr;
        if (nulls & kNullPoints) c.points = nullptr;
        break;
    }
    case DrawMethod::kTextElement:
        c.rotation = GetRaw<DOUBLE>(&p);
        c.textLength = static_cast<std::size_t>(GetUnsigned(&p));
        // A null text was empty when stored and has no run, so skipping the read leaves the cursor
        // right.
        if (!(nulls & kNullText)) c.text = text_.Read(&at[6], &at[7], c.textLength);
        break;
    case DrawMethod::kLine3D:
        c.points3D = reals_.Read(&at[4], &at[5], 6);
        c.pointCount = 2;
        break;
    case DrawMethod::kPolygon3D:
        c.pointCount = static_cast<std::size_t>(GetUnsigned(&p));
        c.points3D = reals_.Read(&at[4], &at[5], 3 * c.pointCount);
        if (nulls & kNullPoints) c.points3D = nullptr;
        break;
    default:
        break;
    }
    at[1] += static_cast<std::size_t>(p - start);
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
    long counts[kMethods] = {};
    DrawMethod order[kMethods];
    std::size_t seen = 0;
    for (const DrawingCall& c : calls) {
        const auto m = static_cast<std::size_t>(c.method);
        // The first time a method is met its count is still zero, which puts it in order[] exactly
        // once.
        if (counts[m]++ == 0) order[seen++] = c.method;
    }
    if (seen == 0) return;
    std::string line;
    // Gives a line such as "3 AppendLine, 1 AppendPen".
    for (std::size_t i = 0; i < seen; ++i)
        line += (i ? ", " : "") + std::to_string(counts[static_cast<std::size_t>(order[i])]) + " " +
                MethodName(order[i]);
    out.Line(line);
}

const std::vector<Primitive>& DrawingStore::AsPrimitives() const {
    // Calls are only ever added, so equal sizes mean the text is complete.
    if (primitives_.size() == count_) return primitives_;
    std::size_t i = 0;
    for (const DrawingCall& c : DrawingCalls(this)) {
        // Packed calls can only be read in sequence, so the walk starts at the front and passes
        // over those already converted. Adding to primitives_ may move its elements, so pointers
        // to them do not outlast a later call that finds new drawing calls.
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

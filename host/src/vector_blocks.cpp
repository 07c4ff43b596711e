// 2-D and 3-D vector blocks: every drawing call is kept as it arrives, compactly.
#include <initializer_list>

#include "blocks.h"

namespace vnhost::detail {
namespace {

// More points than any caller could hold in memory: refused before the array is touched.
constexpr LONG kMaxPoints = 0x10000000;

// Journals a call whose arguments are valid and keeps it in the block's store.
HRESULT Append(const HostObject* block, DrawingStore* store, const DrawingCall& call) {
    // A watched call takes its steps in a fixed order: describe the arguments, try the failure
    // rules, store the call, then journal the result.
    return vnplat::ComBoundary([&]() -> HRESULT {
        // Unwatched, the call is only kept: no entry to write, no rule to try.
        if (CallsUnwatched()) return store->Add(call);
        // With kForJournal the arguments become text only while the journal is on. If only failure
        // rules are set, the call is matched by name and no text is built.
        Call c(block, MethodName(call.method), Call::kForJournal);
        if (c.Recording()) Describe(call, &c.Args());
        HRESULT hr;
        // Returns before the store is touched, so a call that was made to fail leaves nothing in
        // the drawing.
        if (c.Fails(&hr)) return hr;
        // The store's own result goes into the journal and back to the caller, so a failure to
        // keep the call shows in both.
        return c.Done(store->Add(call));
    });
}

// For calls that carry nothing but LONG values. The call points into the list's temporary array,
// which lives until the caller's statement ends, so the pointer must not be used after Append
// returns.
HRESULT AppendValues(const HostObject* block, DrawingStore* store, DrawMethod method,
                     std::initializer_list<LONG> values) {
    DrawingCall call;
    call.method = method;
    call.values = values.begin();
    call.valueCount = values.size();
    return Append(block, store, call);
}

// The answer to a call refused for its arguments, journaled with what could be read of them.
HRESULT Refuse(Call& c, HRESULT problem) {
    HRESULT hr;
    // A failure rule wins over the argument error, so a test can inject its own HRESULT even into
    // a call with bad arguments.
    if (c.Fails(&hr)) return hr;
    return c.Done(problem);
}

} // namespace

// Attributes come first, then the drawing calls, and the end mark last, so a block that was never
// ended can be told by the absent "EndObject" line.
void CVectorBlock::Print(Printer& out) const {
    AttributeHolder::Print(out);
    drawing_.Print(out);
    if (ended) out.Line("EndObject");
}

void CVectorBlock3D::Print(Printer& out) const {
    AttributeHolder::Print(out);
    drawing_.Print(out);
    if (ended) out.Line("EndObject");
}

HRESULT CVectorBlock::EndObject() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "EndObject");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        // Set only after the failure rules have been tried: an EndObject that was made to fail
        // leaves the block open in the printed tree.
        ended = true;
        return c.Done(S_OK);
    });
}

HRESULT CVectorBlock::AppendDrawColor1(LONG Red, LONG Green, LONG Blue) {
    return AppendValues(this, &drawing_, DrawMethod::kDrawColor1, {Red, Green, Blue});
}

HRESULT CVectorBlock::AppendDrawColor3() {
    // An empty list still records the call, with a value count of 0.
    return AppendValues(this, &drawing_, DrawMethod::kDrawColor3, {});
}

HRESULT CVectorBlock::AppendFillColor1(LONG Red, LONG Green, LONG Blue) {
    return AppendValues(this, &drawing_, DrawMethod::kFillColor1, {Red, Green, Blue});
}

HRESULT CVectorBlock::AppendFillColor3() {
    return AppendValues(this, &drawing_, DrawMethod::kFillColor3, {});
}

HRESULT CVectorBlock::AppendLayer(LONG LayerNumber) {
    return AppendValues(this, &drawing_, DrawMethod::kLayer, {LayerNumber});
}

HRESULT CVectorBlock::AppendPen(LONG PenNumber) {
    return AppendValues(this, &drawing_, DrawMethod::kPen, {PenNumber});
}

HRESULT CVectorBlock::AppendLineStyle(LONG LineStyle) {
    return AppendValues(this, &drawing_, DrawMethod::kLineStyle, {LineStyle});
}

HRESULT CVectorBlock::AppendLineWeight(LONG LineWeight) {
    return AppendValues(this, &drawing_, DrawMethod::kLineWeight, {LineWeight});
}

HRESULT CVectorBlock::AppendLine(LONG X1, LONG Y1, LONG X2, LONG Y2) {
    const LONG ends[4] = {X1, Y1, X2, Y2};
    DrawingCall call;
    call.method = DrawMethod::kLine;
    // The same four numbers serve as plain values and as points. valueCount counts single LONGs,
    // pointCount counts X and Y pairs, hence 4 and 2.
    call.values = call.points = ends;
    call.valueCount = 4;
    call.pointCount = 2;
    return Append(this, &drawing_, call);
}

HRESULT CVectorBlock::AppendEllipse(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                    FLOAT Rotation, VARIANT_BOOL Filled) {
    const LONG values[4] = {CenterX, CenterY, RadiusX, RadiusY};
    DrawingCall call;
    call.method = DrawMethod::kEllipse;
    call.values = values;
    call.valueCount = 4;
    // An ellipse has its rotation in the first angle slot, whereas an arc has its start angle
    // there and its rotation in the third. Code that reads angles must look at the method first.
    call.angles[0] = Rotation;
    call.filled = Filled;
    return Append(this, &drawing_, call);
}

HRESULT CVectorBlock::AppendArc3(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                 FLOAT StartAngle, FLOAT SpanAngle, FLOAT Rotation) {
    const LONG values[4] = {CenterX, CenterY, RadiusX, RadiusY};
    DrawingCall call;
    call.method = DrawMethod::kArc3;
    call.values = values;
    call.valueCount = 4;
    call.angles[0] = StartAngle;
    call.angles[1] = SpanAngle;
    call.angles[2] = Rotation;
    return Append(this, &drawing_, call);
}

HRESULT CVectorBlock::AppendPolygon(LONG NoPoints, const LONG* Polygon, VARIANT_BOOL Filled) {
    // The range is checked before the cast to size_t, where a negative count would become huge. A
    // null array is accepted only with a count of 0.
    if (NoPoints >= 0 && NoPoints <= kMaxPoints && (NoPoints == 0 || Polygon)) {
        DrawingCall call;
        call.method = DrawMethod::kPolygon;
        call.points = Polygon;
        call.pointCount = static_cast<std::size_t>(NoPoints);
        call.filled = Filled;
        return Append(this, &drawing_, call);
    }
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolygon");
        // The array is not read here, as its count or pointer is unusable. It is journaled as
        // "[?]", or as "null".
        c.Arg(NoPoints).Text(Polygon ? "[?]" : "null").Bool(Filled);
        // A null pointer decides the answer even when the count is wrong too: -1 points with a
        // null array gives E_POINTER.
        return Refuse(c, Polygon ? E_INVALIDARG : E_POINTER);
    });
}

// The checks run from cheap to costly, and each one makes the next safe to run: first the counts,
// then the pointer to the ring sizes, then the sizes themselves, and last the points. The first
// problem found is the one reported.
HRESULT CVectorBlock::AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon,
                                        LONG TotalPoints, const LONG* Polygons,
                                        VARIANT_BOOL Filled) {
    HRESULT problem = S_OK;
    // Wider than LONG, because many large ring sizes can add up to more than a LONG holds before
    // the sum is compared.
    long long sum = 0;
    if (NoPolygons < 0 || TotalPoints < 0 || NoPolygons > kMaxPoints || TotalPoints > kMaxPoints)
        problem = E_INVALIDARG;
    else if (NoPolygons > 0 && !PointsPerPolygon)
        problem = E_POINTER;
    // Stops at the first negative size, so the sizes after it are not read.
    for (LONG i = 0; problem == S_OK && i < NoPolygons; ++i) {
        if (PointsPerPolygon[i] < 0) problem = E_INVALIDARG;
        sum += PointsPerPolygon[i];
    }
    // The ring sizes must account for every point: rings of 3 and 4 points need a TotalPoints of
    // 7.
    if (problem == S_OK && sum != TotalPoints) problem = E_INVALIDARG;
    // Null points are fine when there are none to read, for example with no rings or with empty
    // ones.
    if (problem == S_OK && TotalPoints > 0 && !Polygons) problem = E_POINTER;
    if (problem == S_OK) {
        DrawingCall call;
        call.method = DrawMethod::kPolyPolygon;
        call.ringCounts = PointsPerPolygon;
        call.ringCount = static_cast<std::size_t>(NoPolygons);
        call.points = Polygons;
        call.pointCount = static_cast<std::size_t>(TotalPoints);
        call.filled = Filled;
        return Append(this, &drawing_, call);
    }
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolyPolygon");
        // Both arrays are written as "[?]", null or not. The result tells which kind of problem it
        // was.
        c.Arg(NoPolygons).Text("[?]").Arg(TotalPoints).Text("[?]").Bool(Filled);
        return Refuse(c, problem);
    });
}

HRESULT CVectorBlock::AppendTextElement(LONG X1, LONG Y1, LONG X2, LONG Y2, DOUBLE Rotation,
                                        LONG height, LONG alignment, BSTR pText) {
    const LONG values[6] = {X1, Y1, X2, Y2, height, alignment};
    DrawingCall call;
    call.method = DrawMethod::kTextElement;
    call.values = values;
    call.valueCount = 6;
    call.rotation = Rotation;
    // The pointer is passed on as it came, so a null BSTR still differs from an empty one.
    call.text = pText;
    // The length comes from the BSTR itself, so characters after an embedded null are counted. A
    // null BSTR gives 0.
    call.textLength = SysStringLen(pText);
    return Append(this, &drawing_, call);
}

HRESULT CVectorBlock3D::EndObject() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        // Both block classes use this method name, so a failure rule for plain "EndObject" hits
        // either. A rule can be narrowed by interface or object name.
        Call c(this, "EndObject");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        ended = true;
        return c.Done(S_OK);
    });
}

HRESULT CVectorBlock3D::AppendLineStipple(LONG Factor, LONG Pattern) {
    return AppendValues(this, &drawing_, DrawMethod::kLineStipple, {Factor, Pattern});
}

HRESULT CVectorBlock3D::AppendLayer(LONG LayerNumber) {
    return AppendValues(this, &drawing_, DrawMethod::kLayer, {LayerNumber});
}

HRESULT CVectorBlock3D::AppendDrawColor(LONG Red, LONG Green, LONG Blue) {
    return AppendValues(this, &drawing_, DrawMethod::kDrawColor, {Red, Green, Blue});
}

HRESULT CVectorBlock3D::AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE Z1, DOUBLE X2, DOUBLE Y2,
                                   DOUBLE Z2) {
    const DOUBLE ends[6] = {X1, Y1, Z1, X2, Y2, Z2};
    DrawingCall call;
    call.method = DrawMethod::kLine3D;
    // The ends go in only as 3-D points, six DOUBLEs for two points. The LONG values stay unset,
    // unlike in the 2-D line.
    call.points3D = ends;
    call.pointCount = 2;
    return Append(this, &drawing_, call);
}

HRESULT CVectorBlock3D::AppendPolygon(LONG Mode, LONG NoPoints, const DOUBLE* Points, LONG Flags) {
    // The same limits as for the 2-D polygon. Mode and Flags are not checked but kept as given.
    if (NoPoints >= 0 && NoPoints <= kMaxPoints && (NoPoints == 0 || Points)) {
        // Mode comes first and Flags second, though the point arguments stand between them in the
        // signature. The array is local and lasts just until Append returns.
        const LONG values[2] = {Mode, Flags};
        DrawingCall call;
        call.method = DrawMethod::kPolygon3D;
        call.values = values;
        call.valueCount = 2;
        call.points3D = Points;
        call.pointCount = static_cast<std::size_t>(NoPoints);
        return Append(this, &drawing_, call);
    }
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolygon");
        c.Arg(Mode).Arg(NoPoints).Text(Points ? "[?]" : "null").Arg(Flags);
        return Refuse(c, Points ? E_INVALIDARG : E_POINTER);
    });
}

} // namespace vnhost::detail

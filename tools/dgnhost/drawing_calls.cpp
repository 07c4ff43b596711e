/*
 * Turns a recorded vnhost call into a DrawCall that callers can switch on by op. DecodeCall picks
 * the op from the method and passes the call to one of three builders: Fixed copies the numbers,
 * Curve adds angles after them, and Points borrows the point and ring arrays without copying. A
 * method without a case comes back as a default DrawCall, whose op is kOther.
 */
#include "drawing_calls.h"

#include <algorithm>
#include <iterator>

namespace dgnhost {
namespace {

DrawCall Fixed(Op op, const vnhost::DrawingCall& call) {
    DrawCall c;
    c.op = op;
    // The smaller count bounds the copy: values beyond the seven slots are dropped, and slots
    // without a value stay 0.
    c.argCount = std::min(call.valueCount, std::size(c.args));
    for (std::size_t i = 0; i < c.argCount; ++i)
        c.args[i] = call.values[i];
    return c;
}

// An ellipse or an arc: centre and radii, then its angles.
DrawCall Curve(Op op, const vnhost::DrawingCall& call, std::size_t angles) {
    DrawCall c = Fixed(op, call);
    // Centre and radii take slots 0 to 3, so the angles start at 4: an ellipse ends with 5
    // arguments and an arc with 7, which fills args exactly.
    for (std::size_t i = 0; i < angles; ++i)
        c.args[4 + i] = call.angles[i];
    c.argCount = 4 + angles;
    return c;
}

DrawCall Points(Op op, const vnhost::DrawingCall& call, bool filled) {
    DrawCall c;
    c.op = op;
    c.points = call.points;
    c.points3D = call.points3D;
    c.pointCount = call.pointCount;
    c.ringCounts = call.ringCounts;
    c.ringCount = call.ringCount;
    c.filled = filled;
    return c;
}

} // namespace

DrawCall DecodeCall(const vnhost::DrawingCall& call) {
    using M = vnhost::DrawMethod;
    switch (call.method) {
    case M::kDrawColor1:
    case M::kDrawColor:
        return Fixed(Op::kDrawColor, call);
    case M::kDrawColor3:
        return Fixed(Op::kDrawColorDefault, call);
    case M::kFillColor1:
        return Fixed(Op::kFillColor, call);
    case M::kFillColor3:
        return Fixed(Op::kFillColorDefault, call);
    case M::kLayer:
        return Fixed(Op::kLayer, call);
    case M::kPen:
        return Fixed(Op::kPen, call);
    case M::kLineStyle:
        return Fixed(Op::kLineStyle, call);
    case M::kLineWeight:
        return Fixed(Op::kLineWeight, call);
    case M::kLineStipple:
        return Fixed(Op::kLineStipple, call);
    case M::kLine:
    case M::kLine3D:
        return Points(Op::kLine, call, false);
    case M::kPolygon:
        return Points(Op::kPolygon, call, call.filled != VARIANT_FALSE);
    case M::kPolygon3D: // mode 9 open, 10 filled
        return Points(Op::kPolygon, call, call.values[0] == 10);
    case M::kPolyPolygon:
        return Points(Op::kPolyPolygon, call, call.filled != VARIANT_FALSE);
    case M::kEllipse: {
        DrawCall c = Curve(Op::kEllipse, call, 1);
        c.filled = call.filled != VARIANT_FALSE;
        return c;
    }
    case M::kArc3:
        return Curve(Op::kArc, call, 3);
    case M::kTextElement:
        return Fixed(Op::kText, call);
    }
    return {};
}

} // namespace dgnhost

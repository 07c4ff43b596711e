// Drawing and pen state: each operation appends to the block its handle names. The integer
// operations and the 2-D pen calls address 2-D blocks; the double operations and the 3-D
// pen calls address 3-D blocks.
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "parser_callback_impl.h"

namespace {

// The 3-D block's polygon modes.
constexpr LONG kOpenPolyline = 9;
constexpr LONG kFilledPolygon = 10;

// 3.14159265 / 180 in double precision: the host's degrees are taken against this value.
constexpr double kRadiansPerDegree = 0.017453292500000002;

// An angle in radians as degrees in a 32-bit float; finite values beyond the float range
// are held at its largest value (converting them would be undefined).
FLOAT Degrees(double radians) {
    // The divisor is slightly below the exact value, but the difference vanishes in the float: a
    // quarter turn of 1.5707963 radians still comes out as 90.
    const double degrees = radians / kRadiansPerDegree;
    if (std::isfinite(degrees) && std::fabs(degrees) > FLT_MAX)
        return degrees > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<FLOAT>(degrees);
}

// Red is the low byte and the top byte is ignored: 0x00FF8040 gives red 64, green 128 and blue
// 255.
LONG Red(std::uint32_t color) {
    return static_cast<LONG>(color & 0xFFu);
}
LONG Green(std::uint32_t color) {
    return static_cast<LONG>((color >> 8) & 0xFFu);
}
LONG Blue(std::uint32_t color) {
    return static_cast<LONG>((color >> 16) & 0xFFu);
}

// The 3-D block's stipple for one of the reader's line styles 0-4.
LONG StipplePattern(int style) {
    // Each pattern is a 16-bit mask: 0xF0F0 alternates four bits on and four off, 0xAAAA every
    // other bit, and 0xFFFF is solid. Styles 3 and 4 therefore look the same as 0. Other values
    // are passed on as the pattern itself.
    switch (style) {
    case 1:
        return 0xF0F0;
    case 2:
        return 0xAAAA;
    case 0:
    case 3:
    case 4:
        return 0xFFFF;
    default:
        return style;
    }
}

// The reader's 32-bit values as the LONG values of the host's point arrays: the array
// itself where LONG is the reader's type, else a copy in scratch (null when it cannot be
// made).
template <class Value>
const LONG* HostLongs(const Value* values, std::int64_t count, std::vector<LONG>& scratch) {
    static_assert(sizeof(Value) == sizeof(LONG), "design units and LONG are both 32-bit");
    // On Windows LONG is `long` while std::int32_t is `int`: equal in size but distinct types, so
    // their pointers do not convert and the values are copied.
    if constexpr (std::is_same_v<Value, LONG>) {
        return values;
    } else {
        try {
            // The returned pointer is valid until the same scratch vector is used again. With a
            // count of 0 it may be null, so callers treat null as a failure only when there was
            // something to copy.
            scratch.assign(values, values + count);
        } catch (...) {
            return nullptr;
        }
        return scratch.data();
    }
}

// The ring counts of a poly-polygon checked: S_OK with the points of all rings in `total`
// and the rings that hold any in `nonEmpty`, or the result that refuses them (a count below
// 0, a sum past 32 bits, missing arrays).
HRESULT CountRings(const void* points, const std::int32_t* ringCounts, std::int32_t ringCount,
                   std::int64_t* total, std::int32_t* nonEmpty) {
    if (ringCount < 0) return E_INVALIDARG;
    if (ringCount > 0 && ringCounts == nullptr) return E_POINTER;
    *total = 0;
    *nonEmpty = 0;
    for (std::int32_t i = 0; i < ringCount; ++i) {
        if (ringCounts[i] < 0) return E_INVALIDARG;
        *total += ringCounts[i];
        if (*total > INT32_MAX) return E_INVALIDARG;
        if (ringCounts[i] > 0) ++*nonEmpty;
    }
    if (*total > 0 && points == nullptr) return E_POINTER;
    return S_OK;
}

} // namespace

// The four tests are independent, with no else between them, so a single point can move both the
// lower and the upper bound.
void CParserCallback::WidenTextBox(std::int32_t x, std::int32_t y) {
    if (!trackText) return;
    if (x < textMinX) textMinX = x;
    if (y < textMinY) textMinY = y;
    if (x > textMaxX) textMaxX = x;
    if (y > textMaxY) textMaxY = y;
}

// `count` is a number of points, so twice as many values are read. The check up front saves
// walking the array when no text is being measured.
void CParserCallback::WidenTextBox(const std::int32_t* points, std::int64_t count) {
    if (!trackText) return;
    for (std::int64_t i = 0; i < count; ++i)
        WidenTextBox(points[2 * i], points[2 * i + 1]);
}

// --- 2-D drawing -------------------------------------------------------------------------------

HRESULT CParserCallback::DrawPoint(DgnHandle block, std::int32_t, std::int32_t) {
    // Points are not drawn in a 2-D block; the call only reports whether the handle names an open
    // one. The text box is left alone too.
    return Block2D(block) != nullptr ? S_OK : E_FAIL;
}

HRESULT CParserCallback::DrawLine(DgnHandle block, std::int32_t x1, std::int32_t y1,
                                  std::int32_t x2, std::int32_t y2) {
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    // The box is widened before the host is called, so it grows even if the append fails.
    WidenTextBox(x1, y1);
    WidenTextBox(x2, y2);
    return target->AppendLine(x1, y1, x2, y2);
}

HRESULT CParserCallback::DrawEllipse(DgnHandle block, std::int32_t cx, std::int32_t cy,
                                     std::int32_t ax, std::int32_t ay, double rotation,
                                     std::uint8_t filled) {
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    // Unlike lines and polygons, ellipses do not widen the text box.
    return target->AppendEllipse(cx, cy, ax, ay, Degrees(rotation),
                                 filled != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CParserCallback::DrawPolyPolygon(DgnHandle block, const std::int32_t* points,
                                         const std::int32_t* ringCounts, std::int32_t ringCount) {
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    std::int64_t total = 0;
    std::int32_t rings = 0;
    const HRESULT counted = CountRings(points, ringCounts, ringCount, &total, &rings);
    if (FAILED(counted)) return counted;
    WidenTextBox(points, total);
    const LONG* hostRings = HostLongs(ringCounts, ringCount, ringScratch);
    const LONG* hostPoints = HostLongs(points, 2 * total, pointScratch);
    if ((ringCount > 0 && !hostRings) || (total > 0 && !hostPoints)) return E_OUTOFMEMORY;
    return target->AppendPolyPolygon(ringCount, hostRings, static_cast<LONG>(total), hostPoints,
                                     VARIANT_TRUE);
}

// Shared by DrawPolyline and DrawPolygon, which differ only in `filled`. A count of 0 is accepted
// and passed on to the host, with or without a points array.
HRESULT CParserCallback::AppendPolygon2D(DgnHandle block, std::int32_t count,
                                         const std::int32_t* points, VARIANT_BOOL filled) {
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && points == nullptr) return E_POINTER;
    WidenTextBox(points, count);
    // Doubled in 64 bits, because twice a large 32-bit count would overflow.
    const LONG* hostPoints = HostLongs(points, 2 * std::int64_t{count}, pointScratch);
    if (count > 0 && !hostPoints) return E_OUTOFMEMORY;
    return target->AppendPolygon(count, hostPoints, filled);
}

HRESULT CParserCallback::DrawPolyline(DgnHandle block, std::int32_t count,
                                      const std::int32_t* points) {
    return AppendPolygon2D(block, count, points, VARIANT_FALSE);
}

HRESULT CParserCallback::DrawPolygon(DgnHandle block, std::int32_t count,
                                     const std::int32_t* points) {
    return AppendPolygon2D(block, count, points, VARIANT_TRUE);
}

HRESULT CParserCallback::DrawArc(DgnHandle block, std::int32_t cx, std::int32_t cy, std::int32_t ax,
                                 std::int32_t ay, double start, double sweep, double rotation) {
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    // All three angles arrive in radians and leave as float degrees. The text box is not widened
    // by arcs.
    return target->AppendArc3(cx, cy, ax, ay, Degrees(start), Degrees(sweep), Degrees(rotation));
}

// --- Pen state -----------------------------------------------------------------------------------

HRESULT CParserCallback::SetLineStyle(DgnHandle block, int style) {
    if (style < 0) style = 0;
    if (settings.mode3D) {
        IVnVectorBlock3D* target = Block3D(block);
        return target != nullptr ? target->AppendLineStipple(1, StipplePattern(style)) : E_FAIL;
    }
    IVnVectorBlock* target = Block2D(block);
    return target != nullptr ? target->AppendLineStyle(style) : E_FAIL;
}

HRESULT CParserCallback::SetLineWeight(DgnHandle block, int weight) {
    if (settings.mode3D) return Block3D(block) != nullptr ? S_OK : E_FAIL;
    IVnVectorBlock* target = Block2D(block);
    return target != nullptr ? target->AppendPen(weight) : E_FAIL;
}

HRESULT CParserCallback::SetLevel(DgnHandle block, int level) {
    if (settings.mode3D) {
        IVnVectorBlock3D* target = Block3D(block);
        if (target == nullptr) return E_FAIL;
        return level < 0 ? S_OK : target->AppendLayer(level);
    }
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    return level < 0 ? S_OK : target->AppendLayer(level);
}

// DGN_HOLE_COLOR selects the host's default colour; a 3-D block has none to go back to.
HRESULT CParserCallback::SetLineColor(DgnHandle block, std::uint32_t color) {
    if (settings.mode3D) {
        IVnVectorBlock3D* target = Block3D(block);
        if (target == nullptr) return E_FAIL;
        if (color == DGN_HOLE_COLOR) return S_OK;
        return target->AppendDrawColor(Red(color), Green(color), Blue(color));
    }
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    if (color == DGN_HOLE_COLOR) return target->AppendDrawColor3();
    return target->AppendDrawColor1(Red(color), Green(color), Blue(color));
}

HRESULT CParserCallback::SetFillColor(DgnHandle block, std::uint32_t color) {
    if (settings.mode3D) return Block3D(block) != nullptr ? S_OK : E_FAIL;
    IVnVectorBlock* target = Block2D(block);
    if (target == nullptr) return E_FAIL;
    if (color == DGN_HOLE_COLOR) return target->AppendFillColor3();
    return target->AppendFillColor1(Red(color), Green(color), Blue(color));
}

HRESULT CParserCallback::SetLineWidth(DgnHandle block, int width) {
    if (settings.mode3D) return Block3D(block) != nullptr ? S_OK : E_FAIL;
    IVnVectorBlock* target = Block2D(block);
    return target != nullptr ? target->AppendLineWeight(width) : E_FAIL;
}

// --- 3-D drawing -------------------------------------------------------------------------------

HRESULT CParserCallback::DrawLine3D(DgnHandle block, double x1, double y1, double z1, double x2,
                                    double y2, double z2) {
    IVnVectorBlock3D* target = Block3D(block);
    if (target == nullptr) return E_FAIL;
    // The 3-D calls pass doubles straight on and do not touch the text box, which is kept in
    // integer units.
    return target->AppendLine(x1, y1, z1, x2, y2, z2);
}

// A 3-D block cuts no holes: an area of one ring is drawn as a filled polygon; an area of
// several rings has each ring drawn as a closed outline, so that no hole shows as filled.
HRESULT CParserCallback::DrawPolyPolygon3D(DgnHandle block, const double* points,
                                           const std::int32_t* ringCounts, std::int32_t ringCount) {
    IVnVectorBlock3D* target = Block3D(block);
    if (target == nullptr) return E_FAIL;
    std::int64_t total = 0;
    std::int32_t rings = 0;
    const HRESULT counted = CountRings(points, ringCounts, ringCount, &total, &rings);
    if (FAILED(counted)) return counted;
    const double* ring = points;
    for (std::int32_t i = 0; i < ringCount; ++i) {
        const std::int32_t n = ringCounts[i];
        if (n == 0) continue;
        if (rings == 1) return target->AppendPolygon(kFilledPolygon, n, ring, 0);
        HRESULT hr = target->AppendPolygon(kOpenPolyline, n, ring, 0);
        const double* last = ring + 3 * (std::int64_t{n} - 1);
        if (SUCCEEDED(hr) && (last[0] != ring[0] || last[1] != ring[1] || last[2] != ring[2]))
            hr = target->AppendLine(last[0], last[1], last[2], ring[0], ring[1], ring[2]);
        if (FAILED(hr)) return hr;
        ring += 3 * std::int64_t{n};
    }
    return S_OK;
}

HRESULT CParserCallback::AppendPolygon3D(DgnHandle block, std::int32_t count, const double* points,
                                         LONG mode) {
    IVnVectorBlock3D* target = Block3D(block);
    // Stricter than the 2-D version: an empty polygon is an error here, and every refusal gives
    // the same E_FAIL.
    if (target == nullptr || points == nullptr || count <= 0) return E_FAIL;
    // The points are handed over without a copy; each one is read as three doubles by the 3-D
    // block.
    return target->AppendPolygon(mode, count, points, 0);
}

HRESULT CParserCallback::DrawPolyline3D(DgnHandle block, std::int32_t count, const double* points) {
    return AppendPolygon3D(block, count, points, kOpenPolyline);
}

HRESULT CParserCallback::DrawPolygon3D(DgnHandle block, std::int32_t count, const double* points) {
    return AppendPolygon3D(block, count, points, kFilledPolygon);
}

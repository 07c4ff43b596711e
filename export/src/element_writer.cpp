#include "element_writer.h"

#include <algorithm>

#include "platform/boundary.h"

namespace vnexport {
namespace {

// The fill-colour linkage: 8 words, user ID 0x0041, then the colour index.
constexpr std::size_t kFillLinkageWords = 8;
constexpr std::uint16_t kFillLinkage[kFillLinkageWords] = {0x1007, 0x0041, 0x0802, 0x0001,
                                                           0,      0,      0,      0};
constexpr std::size_t kWordVertexCount = kWordBody;
constexpr std::size_t kWordVertices = kWordBody + 1;

static_assert(kWordVertices + 4 * (kMaxShapePoints + 1) + kFillLinkageWords <=
                  ElementBuffer::kMaxWords,
              "the longest shape fits the element buffer");
static_assert(kWordVertices + 4 * kMaxLineStringPoints <= ElementBuffer::kMaxWords,
              "the longest line string fits the element buffer");

void StoreVertex(ElementBuffer& e, std::size_t i, DesignPoint p) {
    e.SetInt32(kWordVertices + 4 * i, p.x);
    e.SetInt32(kWordVertices + 4 * i + 2, p.y);
    ExtendRange(e, p.x, p.y);
}

HRESULT WriteLineString(OutputStream& out, const DrawingState& state, const PointSource& points,
                        std::size_t first, std::size_t n) {
    ElementBuffer e;
    e.Start(kTypeLineString, 4 * n + 17);
    e.SetWord(kWordVertexCount, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        StoreVertex(e, i, points.At(first + i));
    FinishElementHeader(e, state);
    SetSymbology(e, state);
    return out.Write(e.Bytes(), e.ByteCount());
}

HRESULT WriteShape(OutputStream& out, const DrawingState& state, const PointSource& points,
                   std::size_t first, std::size_t n) {
    const std::size_t vertices = n + 1;
    ElementBuffer e;
    e.Start(kTypeShape, 4 * vertices + 17 + kFillLinkageWords);
    e.SetWord(kWordAttributeIndex, static_cast<std::uint16_t>(4 * vertices + 3));
    e.SetWord(kWordProperties, kPropertiesLinkage);
    e.SetWord(kWordVertexCount, static_cast<std::uint16_t>(vertices));
    for (std::size_t i = 0; i < n; ++i)
        StoreVertex(e, i, points.At(first + i));
    StoreVertex(e, n, points.At(first));
    const std::size_t linkage = kWordVertices + 4 * vertices;
    for (std::size_t i = 0; i < kFillLinkageWords; ++i)
        e.SetWord(linkage + i, kFillLinkage[i]);
    e.SetWord(linkage + 4, static_cast<std::uint16_t>(state.colorIndex & 0xFF));
    FinishElementHeader(e, state);
    SetSymbology(e, state);
    return out.Write(e.Bytes(), e.ByteCount());
}

} // namespace

HRESULT CheckPolygon(std::int32_t count, const void* points) {
    RETURN_HR_IF(E_INVALIDARG, count < 0 || count > kMaxPolygonPoints);
    if (count == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, points);
    return S_OK;
}

HRESULT CheckRings(std::int32_t rings, const std::int32_t* pointsPerRing, const void* points,
                   std::int64_t* total) {
    *total = 0;
    RETURN_HR_IF(E_INVALIDARG, rings < 0);
    if (rings == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, pointsPerRing);
    for (std::int32_t i = 0; i < rings; ++i) {
        RETURN_HR_IF(E_INVALIDARG, pointsPerRing[i] < 0);
        *total += pointsPerRing[i];
        RETURN_HR_IF(E_INVALIDARG, *total > kMaxPolygonPoints);
    }
    if (*total == 0) return S_OK;
    RETURN_HR_IF_NULL(E_POINTER, points);
    return S_OK;
}

HRESULT WriteLine(OutputStream& out, const DrawingState& state, DesignPoint a, DesignPoint b) {
    ElementBuffer e;
    e.Start(kTypeLine, 24);
    e.range = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    FinishElementHeader(e, state);
    SetSymbology(e, state);
    e.SetInt32(kWordBody + 0, a.x);
    e.SetInt32(kWordBody + 2, a.y);
    e.SetInt32(kWordBody + 4, b.x);
    e.SetInt32(kWordBody + 6, b.y);
    return out.Write(e.Bytes(), e.ByteCount());
}

HRESULT WritePolygon(OutputStream& out, const DrawingState& state, const PointSource& points,
                     bool filled) {
    const std::size_t count = points.Count();
    std::size_t first = 0;
    while (first < count) {
        if (filled) {
            const std::size_t n = std::min(kMaxShapePoints, count - first);
            RETURN_IF_FAILED(WriteShape(out, state, points, first, n));
            first += n;
        } else {
            const std::size_t n = std::min(kMaxLineStringPoints, count - first);
            RETURN_IF_FAILED(WriteLineString(out, state, points, first, n));
            // The next line string starts at this one's last point.
            if (first + n >= count) break;
            first += n - 1;
        }
    }
    return S_OK;
}

} // namespace vnexport

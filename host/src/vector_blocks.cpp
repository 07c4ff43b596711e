// 2-D and 3-D vector blocks: every drawing call is kept as it arrives.
#include <algorithm>

#include "blocks.h"

namespace vnhost::detail {

// More points than any caller could hold in memory: refused before the array is touched.
constexpr LONG kMaxPoints = 0x10000000;

void PrimitiveList::Print(Printer& out) const {
    if (out.EveryPrimitive()) {
        for (const Primitive& p : items_)
            out.Line(p.Text());
        return;
    }
    // Counts per method, in the order the methods first appear.
    std::vector<std::pair<const std::string*, long>> counts;
    for (const Primitive& p : items_) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return *c.first == p.method; });
        if (it == counts.end())
            counts.emplace_back(&p.method, 1);
        else
            ++it->second;
    }
    if (counts.empty()) return;
    std::string line;
    for (const auto& [method, n] : counts)
        line += (line.empty() ? "" : ", ") + std::to_string(n) + " " + *method;
    out.Line(line);
}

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

#define VN_RECORD(call)                                                                            \
    HRESULT hr_;                                                                                   \
    if ((call).Fails(&hr_)) return hr_;                                                            \
    return drawing_.Record(call)

HRESULT CVectorBlock::EndObject() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "EndObject");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        ended = true;
        return c.Done(S_OK);
    });
}

HRESULT CVectorBlock::AppendDrawColor1(LONG Red, LONG Green, LONG Blue) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendDrawColor1");
        c.Arg(Red).Arg(Green).Arg(Blue);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendDrawColor3() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendDrawColor3");
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendFillColor1(LONG Red, LONG Green, LONG Blue) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendFillColor1");
        c.Arg(Red).Arg(Green).Arg(Blue);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendFillColor3() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendFillColor3");
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendLayer(LONG LayerNumber) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLayer");
        c.Arg(LayerNumber);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendPen(LONG PenNumber) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPen");
        c.Arg(PenNumber);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendLineStyle(LONG LineStyle) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLineStyle");
        c.Arg(LineStyle);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendLineWeight(LONG LineWeight) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLineWeight");
        c.Arg(LineWeight);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendLine(LONG X1, LONG Y1, LONG X2, LONG Y2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLine");
        c.Arg(X1).Arg(Y1).Arg(X2).Arg(Y2);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendEllipse(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                    FLOAT Rotation, VARIANT_BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendEllipse");
        c.Arg(CenterX).Arg(CenterY).Arg(RadiusX).Arg(RadiusY).Arg(Rotation).Bool(Filled);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendArc3(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY,
                                 FLOAT StartAngle, FLOAT SpanAngle, FLOAT Rotation) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendArc3");
        c.Arg(CenterX)
            .Arg(CenterY)
            .Arg(RadiusX)
            .Arg(RadiusY)
            .Arg(StartAngle)
            .Arg(SpanAngle)
            .Arg(Rotation);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock::AppendPolygon(LONG NoPoints, const LONG* Polygon, VARIANT_BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolygon");
        const bool valid = NoPoints >= 0 && NoPoints <= kMaxPoints && (NoPoints == 0 || Polygon);
        c.Arg(NoPoints);
        if (valid)
            c.Array(Polygon, 2 * NoPoints);
        else
            c.Text(Polygon ? "[?]" : "null");
        c.Bool(Filled);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!valid) return c.Done(Polygon ? E_INVALIDARG : E_POINTER);
        return drawing_.Record(c);
    });
}

HRESULT CVectorBlock::AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon,
                                        LONG TotalPoints, const LONG* Polygons,
                                        VARIANT_BOOL Filled) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolyPolygon");
        HRESULT problem = S_OK;
        long long sum = 0;
        if (NoPolygons < 0 || TotalPoints < 0 || NoPolygons > kMaxPoints ||
            TotalPoints > kMaxPoints)
            problem = E_INVALIDARG;
        else if (NoPolygons > 0 && !PointsPerPolygon)
            problem = E_POINTER;
        for (LONG i = 0; problem == S_OK && i < NoPolygons; ++i) {
            if (PointsPerPolygon[i] < 0) problem = E_INVALIDARG;
            sum += PointsPerPolygon[i];
        }
        if (problem == S_OK && sum != TotalPoints) problem = E_INVALIDARG;
        if (problem == S_OK && TotalPoints > 0 && !Polygons) problem = E_POINTER;
        c.Arg(NoPolygons);
        if (problem == S_OK)
            c.Array(PointsPerPolygon, NoPolygons);
        else
            c.Text("[?]");
        c.Arg(TotalPoints);
        if (problem == S_OK)
            c.Array(Polygons, 2 * TotalPoints);
        else
            c.Text("[?]");
        c.Bool(Filled);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (problem != S_OK) return c.Done(problem);
        return drawing_.Record(c);
    });
}

HRESULT CVectorBlock::AppendTextElement(LONG X1, LONG Y1, LONG X2, LONG Y2, DOUBLE Rotation,
                                        LONG height, LONG alignment, BSTR pText) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendTextElement");
        c.Arg(X1).Arg(Y1).Arg(X2).Arg(Y2).Arg(Rotation).Arg(height).Arg(alignment).Arg(pText);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock3D::EndObject() {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "EndObject");
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        ended = true;
        return c.Done(S_OK);
    });
}

HRESULT CVectorBlock3D::AppendLineStipple(LONG Factor, LONG Pattern) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLineStipple");
        c.Arg(Factor).Arg(Pattern);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock3D::AppendLayer(LONG LayerNumber) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLayer");
        c.Arg(LayerNumber);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock3D::AppendDrawColor(LONG Red, LONG Green, LONG Blue) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendDrawColor");
        c.Arg(Red).Arg(Green).Arg(Blue);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock3D::AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE Z1, DOUBLE X2, DOUBLE Y2,
                                   DOUBLE Z2) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendLine");
        c.Arg(X1).Arg(Y1).Arg(Z1).Arg(X2).Arg(Y2).Arg(Z2);
        VN_RECORD(c);
    });
}

HRESULT CVectorBlock3D::AppendPolygon(LONG Mode, LONG NoPoints, const DOUBLE* Points, LONG Flags) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AppendPolygon");
        const bool valid = NoPoints >= 0 && NoPoints <= kMaxPoints && (NoPoints == 0 || Points);
        c.Arg(Mode).Arg(NoPoints);
        if (valid)
            c.Array(Points, 3 * NoPoints);
        else
            c.Text(Points ? "[?]" : "null");
        c.Arg(Flags);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!valid) return c.Done(Points ? E_INVALIDARG : E_POINTER);
        return drawing_.Record(c);
    });
}

} // namespace vnhost::detail

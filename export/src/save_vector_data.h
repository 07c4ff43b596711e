// The integer vector sink: writes the drawing calls of one 2-D host vector block with
// 32-bit coordinates as lines, line strings and filled shapes, optionally flipping y
// against a Y maximum. Text, images, curves, clip regions, sub-blocks and fill patterns
// are accepted and dropped.
#pragma once

#include "element_encoder.h"
#include "export_bases.h"
#include "export_guids.h"
#include "output_stream.h"

// One instance serves one block. The structure sink makes it and primes it through the C++ pointer
// with the flip, the stream and the descriptor; the host sees just the interfaces in the COM map.
// Calls with an empty body answer S_OK, so the host carries on as if the item had been drawn.
class CVnSaveVectorData : public IVnSaveVectorDataImpl<CVnSaveVectorData, &CLSID_VnSaveVectorData>,
                          public vnexport::PrimedSink {
public:
    // The structure sink creates this class directly with CreateInstance, so no registry entry is
    // needed.
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CVnSaveVectorData)
    COM_INTERFACE_ENTRY(IVnSaveVectorData)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    virtual ~CVnSaveVectorData() = default;

    // Copies both values, so an attribute put on the structure later does not reach a sink that
    // already exists.
    HRESULT SetFlipY(BOOL flip, double yMaximum) {
        flipY_ = flip;
        yMaximum_ = yMaximum;
        return S_OK;
    }
    // A reference to the live state, not a snapshot: it changes with later calls and is valid as
    // long as the sink.
    const vnexport::DrawingState& State() const { return state_; }

    // IVnSaveVectorData
    HRESULT PutAttribute(BSTR, VARIANT) override { return S_OK; }
    // Does nothing, so a change that buffers output across drawing calls would have to add its
    // flush here.
    HRESULT EndObject() override { return S_OK; }
    HRESULT AppendDrawColor1(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendDrawColor2(LONG Color) override;
    // Carries no colour and leaves the state alone, so the draw colour set before it stays in
    // force. AppendFillColor3 does the same for the fill colour.
    HRESULT AppendDrawColor3() override { return S_OK; }
    HRESULT AppendFillColor1(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendFillColor2(LONG Color) override;
    HRESULT AppendFillColor3() override { return S_OK; }
    HRESULT AppendLayer(LONG LayerNumber) override;
    HRESULT AppendPen(LONG) override { return S_OK; }
    // The mode is not recorded, so the polygon methods cannot tell which one the host asked for.
    HRESULT AppendPolyFillMode(VN_POLY_FILL_MODE) override { return S_OK; }
    HRESULT AppendLineStipple(LONG Factor, LONG Pattern) override;
    HRESULT AppendLineStyle(LONG LineStyle) override;
    // Width is dropped here, and weight and dashes further down, while stipple and style have
    // implementations of their own.
    HRESULT AppendLineWidth(LONG) override { return S_OK; }
    HRESULT AppendPoint(LONG X, LONG Y) override;
    HRESULT AppendLine(LONG X1, LONG Y1, LONG X2, LONG Y2) override;
    HRESULT AppendRectangle(LONG X1, LONG Y1, LONG X2, LONG Y2, BOOL Filled) override;
    // Dropped whole, filled or not; no plain rectangle takes its place.
    HRESULT AppendRoundedRectangle(LONG, LONG, LONG, LONG, LONG, LONG, BOOL) override {
        return S_OK;
    }
    HRESULT AppendCircle(LONG CenterX, LONG CenterY, LONG Radius, BOOL Filled) override;
    HRESULT AppendEllipse(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT Rotation,
                          BOOL Filled) override;
    // This form and AppendArc2 draw nothing; an arc has to come through AppendArc3 to be handled.
    HRESULT AppendArc1(LONG, LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT AppendArc2(LONG, LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT AppendArc3(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT StartAngle,
                       FLOAT SpanAngle, FLOAT Rotation) override;
    HRESULT AppendPolygon(LONG NoPoints, const LONG* Polygon, BOOL Filled) override;
    HRESULT AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints,
                              const LONG* Polygons, BOOL Filled) override;
    HRESULT AppendBezier(LONG, const LONG*) override { return S_OK; }
    HRESULT AppendDrawMode(LONG) override { return S_OK; }
    // No clip state is kept by the three clip calls, so shapes that follow are not cut to the
    // region here.
    HRESULT StartClipRegion(LONG, const LONG*) override { return S_OK; }
    HRESULT AppendClipRegion(LONG, const LONG*) override { return S_OK; }
    HRESULT EndClipRegion() override { return S_OK; }
    HRESULT AppendTextElement(LONG, LONG, LONG, LONG, DOUBLE, LONG, LONG, BSTR) override {
        return S_OK;
    }
    HRESULT AppendDib(LONG, LONG, LONG, LONG, LONG, const BYTE*, LONG) override { return S_OK; }
    HRESULT AppendLogFont(LONG, const BYTE*) override { return S_OK; }
    HRESULT AppendText(LONG, LONG, BSTR) override { return S_OK; }
    HRESULT AppendLineWeight(LONG) override { return S_OK; }
    HRESULT AppendLineAttributes(LONG) override { return S_OK; }
    HRESULT AppendLineDash(LONG, const LONG*) override { return S_OK; }
    HRESULT AppendMarkupObject(LONG) override { return S_OK; }
    // Just the markers are dropped. No flag is set, so drawing calls between this and
    // AppendSubBlockEnd are handled like those of the enclosing block.
    HRESULT AppendSubBlock(BSTR, BSTR, LONG, LONG) override { return S_OK; }
    HRESULT AppendSubBlockEnd() override { return S_OK; }
    HRESULT AppendSubBlockAttribute(BSTR, BSTR) override { return S_OK; }
    HRESULT AppendSubBlockExtraData(BSTR, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE,
                                    DOUBLE) override {
        return S_OK;
    }
    HRESULT DefineFillPattern(LONG, LONG, LONG, LONG, const BYTE*) override { return S_OK; }
    HRESULT AppendFillStyle(LONG, LONG) override { return S_OK; }
    HRESULT AppendEntity(LONG, LONG, LONG) override { return S_OK; }
    HRESULT GetInterfaceVersion(LONG* Version) override;

private:
    // Belongs to this sink, so colours, layer and line settings do not carry over from one block
    // to the next.
    vnexport::DrawingState state_;
    // Off until SetFlipY is called, whereas the structure sink starts with its flip on; the
    // structure therefore has to pass its value explicitly.
    BOOL flipY_ = 0;
    double yMaximum_ = 0;
};

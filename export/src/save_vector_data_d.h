// The double vector sink: writes the drawing calls of one host vector block with double
// coordinates as the integer sink does, through the same encoder core, each coordinate
// truncated to design units where it is stored. It never flips y.
#pragma once

#include "element_encoder.h"
#include "export_bases.h"
#include "export_guids.h"
#include "output_stream.h"

// Shares no class of its own with the integer sink beyond the priming base, so a change in how one
// sink treats a call has to be repeated in the other by hand. There is no SetFlipY, which lets the
// structure sink create it with the same generic method as the raster sink. As there, an empty
// body answers S_OK and the host goes on.
class CVnSaveVectorDataD
    : public IVnSaveVectorDataDImpl<CVnSaveVectorDataD, &CLSID_VnSaveVectorDataD>,
      public vnexport::PrimedSink {
public:
    // Instances come from the structure sink through CreateInstance, not from a registered class.
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CVnSaveVectorDataD)
    COM_INTERFACE_ENTRY(IVnSaveVectorDataD)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    virtual ~CVnSaveVectorDataD() = default;

    // Refers to the live state, so a caller that wants to compare before and after a call must
    // copy it.
    const vnexport::DrawingState& State() const { return state_; }

    // IVnSaveVectorDataD
    HRESULT PutAttribute(BSTR, VARIANT) override { return S_OK; }
    // No closing work is done at the end of a block; the state simply lasts until the sink is
    // released.
    HRESULT EndObject() override { return S_OK; }
    HRESULT GetInterfaceVersion(LONG* Version) override;
    HRESULT AppendMarkupObject(LONG) override { return S_OK; }
    HRESULT AppendEntity(LONG, LONG, LONG) override { return S_OK; }
    HRESULT AppendDrawColor(LONG Red, LONG Green, LONG Blue) override;
    // Leaves the current draw colour in place, so lines after this call keep the last colour given
    // by AppendDrawColor. AppendFillColorBack treats the fill colour the same way.
    HRESULT AppendDrawColorBack() override { return S_OK; }
    HRESULT AppendFillColor(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendFillColorBack() override { return S_OK; }
    HRESULT AppendLayer(LONG LayerNumber) override;
    HRESULT AppendPen(LONG) override { return S_OK; }
    // The requested mode is lost here, so AppendPolyPolygon has no record of it to consult.
    HRESULT AppendPolyFillMode(VN_POLY_FILL_MODE) override { return S_OK; }
    HRESULT AppendLineStipple(LONG Factor, LONG Pattern) override;
    HRESULT AppendLineStyle(LONG LineStyle) override;
    // The width is ignored before any conversion, so a fractional or non-finite value has no
    // effect.
    HRESULT AppendLineWidth(DOUBLE) override { return S_OK; }
    HRESULT AppendLineWeight(LONG) override { return S_OK; }
    HRESULT AppendLineAttributes(LONG) override { return S_OK; }
    HRESULT AppendLineDash(LONG, const LONG*) override { return S_OK; }
    // Neither the pattern nor the style that would select it is stored, so a filled shape cannot
    // pick up a pattern.
    HRESULT DefineFillPattern(LONG, LONG, LONG, LONG, const BYTE*) override { return S_OK; }
    HRESULT AppendFillStyle(LONG, LONG) override { return S_OK; }
    HRESULT AppendDrawMode(LONG) override { return S_OK; }
    // Opens no nested scope: a colour or layer changed inside the sub-block is still in force
    // after AppendSubBlockEnd.
    HRESULT AppendSubBlock(BSTR, BSTR, LONG, LONG) override { return S_OK; }
    HRESULT AppendSubBlockEnd() override { return S_OK; }
    HRESULT AppendSubBlockAttribute(BSTR, BSTR) override { return S_OK; }
    HRESULT AppendSubBlockExtraData(BSTR, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE,
                                    DOUBLE) override {
        return S_OK;
    }
    HRESULT AppendPoint(DOUBLE X, DOUBLE Y) override;
    HRESULT AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2) override;
    HRESULT AppendRectangle(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2, BOOL Filled) override;
    HRESULT AppendCircle(DOUBLE CenterX, DOUBLE CenterY, DOUBLE Radius, BOOL Filled) override;
    HRESULT AppendEllipse(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX, DOUBLE RadiusY,
                          DOUBLE Rotation, BOOL Filled) override;
    // The one arc form of this interface. Angles and rotation arrive as DOUBLE, where the integer
    // sink gets FLOAT, so the same arc sent to both sinks can differ slightly in its points.
    HRESULT AppendArc(DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX, DOUBLE RadiusY,
                      DOUBLE StartAngle, DOUBLE SpanAngle, DOUBLE Rotation) override;
    HRESULT AppendPolygon(LONG NoPoints, const DOUBLE* Polygon, BOOL Filled) override;
    HRESULT AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints,
                              const DOUBLE* Polygons, BOOL Filled) override;
    // The curve leaves a gap in the output; its control points are not joined by lines instead.
    HRESULT AppendBezier(LONG, const DOUBLE*) override { return S_OK; }
    HRESULT AppendDib(DOUBLE, DOUBLE, DOUBLE, DOUBLE, LONG, const BYTE*, LONG) override {
        return S_OK;
    }
    HRESULT AppendLogFont(LONG, const BYTE*) override { return S_OK; }
    HRESULT AppendText(DOUBLE, DOUBLE, BSTR) override { return S_OK; }
    HRESULT AppendMeta(DOUBLE, DOUBLE, DOUBLE, DOUBLE, LONG, const BYTE*, BOOL) override {
        return S_OK;
    }
    HRESULT AppendTextElement(DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, LONG, BSTR) override {
        return S_OK;
    }
    // The region is forgotten at once, so later shapes are handled at their full extent.
    HRESULT StartClipRegion(LONG, const DOUBLE*) override { return S_OK; }
    HRESULT AppendClipRegion(LONG, const DOUBLE*) override { return S_OK; }
    HRESULT EndClipRegion() override { return S_OK; }

private:
    // Starts fresh with each sink, so the host has to send its colours and layer again for a new
    // block.
    vnexport::DrawingState state_;
};

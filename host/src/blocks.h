// Vector blocks (2-D and 3-D), raster blocks and placement descriptors.
#pragma once

#include "drawing_store.h"
#include "holders_print.h"

namespace vnhost::detail {

// The calls a raster block or a descriptor has received, in order, as text.
class PrimitiveList {
public:
    // Each path ends the call through c.Done, so a caller must return this result directly and not
    // call Done again. CDescriptor gets here only after its argument checks, which keeps rejected
    // calls out of the list.
    HRESULT Record(Call& c) {
        // With keeping switched off the call still succeeds; only the stored copy is skipped.
        if (!KeepingDrawing()) return c.Done(S_OK);
        try {
            items_.push_back(c.AsPrimitive());
        } catch (...) {
            return c.Done(E_OUTOFMEMORY);
        }
        return c.Done(S_OK);
    }
    const std::vector<Primitive>& Items() const { return items_; }

private:
    std::vector<Primitive> items_;
};

// The 2-D block takes LONG coordinates and keeps its content in a DrawingStore. Its reference
// count is not interlocked under CComSingleThreadModel, so the object must be used from one
// thread; the same holds for the other classes here.
class CVectorBlock : public CComObjectRootEx<CComSingleThreadModel>,
                     public AttributeHolder<IVnVectorBlock, IVnAttribute> {
public:
    CVectorBlock() : AttributeHolder("VectorBlock", "IVnVectorBlock") {}
    // IDispatch is reached through more than one base interface, so a plain entry would be
    // ambiguous; the ENTRY2 form names IVnVectorBlock as the branch to use. A further interface
    // needs its own entry in this map, or QueryInterface will refuse it.
    BEGIN_COM_MAP(CVectorBlock)
    COM_INTERFACE_ENTRY(IVnVectorBlock)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnVectorBlock)
    END_COM_MAP()

    HRESULT EndObject() override;
    HRESULT AppendDrawColor1(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendDrawColor3() override;
    HRESULT AppendFillColor1(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendFillColor3() override;
    HRESULT AppendLayer(LONG LayerNumber) override;
    HRESULT AppendPen(LONG PenNumber) override;
    HRESULT AppendLineStyle(LONG LineStyle) override;
    HRESULT AppendLineWeight(LONG LineWeight) override;
    HRESULT AppendLine(LONG X1, LONG Y1, LONG X2, LONG Y2) override;
    HRESULT AppendEllipse(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT Rotation,
                          VARIANT_BOOL Filled) override;
    HRESULT AppendArc3(LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT StartAngle,
                       FLOAT SpanAngle, FLOAT Rotation) override;
    HRESULT AppendPolygon(LONG NoPoints, const LONG* Polygon, VARIANT_BOOL Filled) override;
    HRESULT AppendPolyPolygon(LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints,
                              const LONG* Polygons, VARIANT_BOOL Filled) override;
    HRESULT AppendTextElement(LONG X1, LONG Y1, LONG X2, LONG Y2, DOUBLE Rotation, LONG height,
                              LONG alignment, BSTR pText) override;

    void Print(Printer& out) const override;
    // The reference points into this block, so hold a COM reference to the block for as long as it
    // is used.
    const DrawingStore& Drawing() const { return drawing_; }
    bool ended = false;

private:
    DrawingStore drawing_;
};

// Offers a smaller set of calls than CVectorBlock, with DOUBLE coordinates for lines and polygons.
// The two classes have no common drawing code in their declarations, so a change to one has to be
// repeated in the other where both need it.
class CVectorBlock3D : public CComObjectRootEx<CComSingleThreadModel>,
                       public AttributeHolder<IVnVectorBlock3D, IVnAttribute> {
public:
    CVectorBlock3D() : AttributeHolder("VectorBlock3D", "IVnVectorBlock3D") {}
    BEGIN_COM_MAP(CVectorBlock3D)
    COM_INTERFACE_ENTRY(IVnVectorBlock3D)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnVectorBlock3D)
    END_COM_MAP()

    HRESULT EndObject() override;
    HRESULT AppendLineStipple(LONG Factor, LONG Pattern) override;
    HRESULT AppendLayer(LONG LayerNumber) override;
    HRESULT AppendDrawColor(LONG Red, LONG Green, LONG Blue) override;
    HRESULT AppendLine(DOUBLE X1, DOUBLE Y1, DOUBLE Z1, DOUBLE X2, DOUBLE Y2, DOUBLE Z2) override;
    HRESULT AppendPolygon(LONG Mode, LONG NoPoints, const DOUBLE* Points, LONG Flags) override;

    void Print(Printer& out) const override;
    const DrawingStore& Drawing() const { return drawing_; }
    bool ended = false;

private:
    DrawingStore drawing_;
};

// Unlike the vector blocks, it keeps its calls as a PrimitiveList and holds a RasterImage beside
// it, so the two members have to be kept in step.
class CRasterBlock : public CComObjectRootEx<CComSingleThreadModel>,
                     public AttributeHolder<IVnRasterBlock, IVnAttribute> {
public:
    CRasterBlock() : AttributeHolder("RasterBlock", "IVnRasterBlock") {}
    BEGIN_COM_MAP(CRasterBlock)
    COM_INTERFACE_ENTRY(IVnRasterBlock)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnRasterBlock)
    END_COM_MAP()

    HRESULT EndObject() override;
    HRESULT CreateRasterStorage(LONG Width, LONG Height, LONG BitsPerPixel, LONG DpiX, LONG DpiY,
                                BSTR Compression, LONG NoColors, const LONG* ColorTable) override;
    HRESULT AddScanline1(VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines, LONG BytesPerLine,
                         const BYTE* Scanlines) override;

    void Print(Printer& out) const override;
    const PrimitiveList& Drawing() const { return drawing_; }
    const RasterImage& Image() const { return image_; }
    bool hasStorage = false;
    bool ended = false;

private:
    PrimitiveList drawing_;
    RasterImage image_;
};

// Starts with the identity matrix. Rotate, Scale and Translate each build a 4x4 matrix and hand it
// to Apply, which changes placement_.matrix; TransformRectD only reads that matrix, and
// SetClipRect only touches the clip rectangles.
class CDescriptor : public CComObjectRootEx<CComSingleThreadModel>,
                    public AttributeHolder<IVnDescriptorNative, IVnAttribute> {
public:
    CDescriptor();
    BEGIN_COM_MAP(CDescriptor)
    COM_INTERFACE_ENTRY(IVnDescriptorNative)
    COM_INTERFACE_ENTRY(IVnAttribute)
    COM_INTERFACE_ENTRY2(IDispatch, IVnDescriptorNative)
    END_COM_MAP()

    HRESULT Rotate(VN_MATRIX_OPERATION Operation, DOUBLE Angle, DOUBLE AxisX, DOUBLE AxisY,
                   DOUBLE AxisZ) override;
    HRESULT Scale(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) override;
    HRESULT Translate(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) override;
    HRESULT TransformRectD(VN_MATRIX_TYPE Type, RECTD* Rect) override;
    HRESULT SetClipRect(VN_RECT_TYPE Type, const RECT* Rect) override;

    void Print(Printer& out) const override;
    const Placement& Place() const { return placement_; }

private:
    // Takes over the Call its caller opened and finishes it, so the caller returns the result
    // unchanged. The elements of m run row by row, with the translation at 3, 7 and 11.
    HRESULT Apply(Call& c, VN_MATRIX_OPERATION op, const double m[16]);
    Placement placement_;
    PrimitiveList operations_;
};

} // namespace vnhost::detail

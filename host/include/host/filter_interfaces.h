// The interfaces through which the host drives a filter module: the import filter, its
// settings and events, and the export filter with its sinks. The module implements them;
// the host calls them. Their identifiers are fixed here once and never change. All derive
// from IUnknown directly; methods are in slot order.
#pragma once

#include "host/vn_interfaces.h"

// Ties each interface to its identifier and declares the abstract method tables through which
// import and export cross the module boundary. Import runs through IVnFilter, which is handed a
// data object and a document, and later yields single nodes. Export starts at
// IVnFilterSave::CreateDocument, whose object is the root for structure, vector and raster sinks,
// and closes with CloseDocument. Callers reach methods by table position and interfaces by
// identifier, so neither the order of methods nor a digit of an identifier may change without
// rebuilding both sides.
VN_DEFINE_IID(IVnFilter, 0xF5600873, 0xE949, 0x41D7, 0xA1, 0x8A, 0xB8, 0x7D, 0xB8, 0xEE, 0xEB,
              0xFD);
VN_DEFINE_IID(_IVnFilterEvents, 0xF2F2F25B, 0x15E1, 0x45AB, 0xA3, 0xC8, 0x9E, 0xCF, 0x67, 0xCB,
              0x1D, 0x76);
VN_DEFINE_IID(IVnSetup, 0xA0A9B299, 0x02F7, 0x40E0, 0x99, 0x91, 0x18, 0xF8, 0x34, 0xA6, 0x40, 0xBE);
VN_DEFINE_IID(IVnFilterSave, 0xA68305EE, 0x50C1, 0x4316, 0x8F, 0x47, 0x67, 0x3C, 0xD6, 0x95, 0xE2,
              0x57);
VN_DEFINE_IID(IVnSaveStructure, 0x36726F3C, 0x9E96, 0x4261, 0xBA, 0x41, 0x67, 0xE2, 0xC3, 0x70,
              0x99, 0xA6);
VN_DEFINE_IID(IVnSaveVectorData, 0x91C504E1, 0xA616, 0x4E07, 0x96, 0x2E, 0x2E, 0x82, 0x38, 0xFA,
              0xEB, 0x1C);
VN_DEFINE_IID(IVnSaveVectorDataD, 0x0A0CBE43, 0x9A27, 0x4B57, 0xA8, 0x09, 0x16, 0x1D, 0x09, 0x72,
              0x45, 0x8C);
VN_DEFINE_IID(IVnSaveRasterData, 0x2A85090A, 0x435B, 0x4B02, 0xA0, 0x71, 0x62, 0xF3, 0xE4, 0xC0,
              0x07, 0x94);

// The module's creatable classes: the import filter and its setup page.
VN_DEFINE_GUID(CLSID_VnFilterDGN, 0x5E5A7D21, 0xAE2D, 0x42CC, 0xAB, 0xD4, 0xE5, 0x85, 0xC6, 0xB0,
               0xEB, 0xD6);
// A class identifier of its own, so the setup page can be created without creating the import
// filter.
VN_DEFINE_GUID(CLSID_VnSetupDGN, 0xC6AF975E, 0xC5E4, 0x4968, 0x97, 0xAE, 0x30, 0x02, 0x1A, 0x4E,
               0xD9, 0xEE);

// IUnknown fills slots 0 to 2, so OpenDocument is slot 3 and GetNode slot 4. The host's own
// interfaces derive from IDispatch, and their first method is slot 7.
struct IVnFilter : IUnknown {
    STDMETHOD(OpenDocument)
    (IVnDataObject* DataObject, IVnDocument* Document, IVnFilters* Filters) = 0;
    // Load is a BOOL here but a VARIANT_BOOL in IVnContents::GetNode. TRUE is 1 and VARIANT_TRUE
    // is -1, so a value passed from one to the other should be tested against zero, not compared
    // with TRUE.
    STDMETHOD(GetNode)(VARIANT NodeSpec, BOOL Load, IDispatch** NodeObject) = 0;

protected:
    // Protected, so that delete through an interface pointer does not compile: objects go away
    // through Release. Non-virtual, because a virtual destructor would take up table entries and
    // upset the slot order. The other interfaces here follow the same pattern.
    ~IVnFilter() = default;
};

// Derives from IUnknown, not IDispatch, so events are direct calls through the method table and a
// sink has to answer this exact identifier; one that offers only Invoke cannot receive them.
struct _IVnFilterEvents : IUnknown {
    STDMETHOD(Progress)(LONG Progress, VARIANT_BOOL* Abort) = 0;
    STDMETHOD(FontPath)(BSTR* FontPath, LONG* Action) = 0;
    STDMETHOD(XrefPath)(BSTR* XrefPath, LONG* Action) = 0;
    // Differs from XrefPath by the extra XrefOriginalPath, which is passed by value, so the callee
    // cannot hand back a replacement for it as it can through the BSTR* argument.
    STDMETHOD(XrefPathEx)(BSTR* XrefPath, BSTR XrefOriginalPath, LONG* Action) = 0;
    STDMETHOD(Password)(BSTR* Password) = 0;

protected:
    ~_IVnFilterEvents() = default;
};

struct IVnSetup : IUnknown {
    // By COM rules the object returned carries a reference that the caller releases.
    STDMETHOD(GetSettings)(IUnknown** Settings) = 0;
    // By the same rules the argument is only lent for the call: an implementation that keeps it
    // must add its own reference.
    STDMETHOD(PutSettings)(IUnknown* Settings) = 0;
    // The string belongs to the caller, who frees it with SysFreeString.
    STDMETHOD(get_ClassID)(BSTR* ClassId) = 0;

protected:
    ~IVnSetup() = default;
};

struct IVnFilterSave : IUnknown {
    STDMETHOD(CreateDocument)
    (IVnDataObject* DataObject, IVnDescriptorNative* Descriptor, IUnknown** SaveObject) = 0;
    // Takes no argument, so the filter object itself has to remember which document CreateDocument
    // started.
    STDMETHOD(CloseDocument)() = 0;

protected:
    ~IVnFilterSave() = default;
};

struct IVnSaveStructure : IUnknown {
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value) = 0;
    // SaveObject comes back as plain IUnknown, so the caller queries it for the sink that suits
    // ObjectType before it can write anything.
    STDMETHOD(CreateObject)
    (VN_OBJECT_TYPE ObjectType, VARIANT ObjectIndex, IVnDescriptorNative* Descriptor,
     IUnknown** SaveObject) = 0;
    STDMETHOD(EndObject)() = 0;

protected:
    ~IVnSaveStructure() = default;
};

// The sink with LONG coordinates. Its names largely match IVnVectorBlock, but the base and the
// slots differ and Filled is a BOOL instead of a VARIANT_BOOL, so calls have to be forwarded one
// by one; a pointer cast would reach the wrong methods.
struct IVnSaveVectorData : IUnknown {
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value) = 0;
    STDMETHOD(EndObject)() = 0;
    STDMETHOD(AppendDrawColor1)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendDrawColor2)(LONG Color) = 0;
    STDMETHOD(AppendDrawColor3)() = 0;
    STDMETHOD(AppendFillColor1)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendFillColor2)(LONG Color) = 0;
    STDMETHOD(AppendFillColor3)() = 0;
    STDMETHOD(AppendLayer)(LONG LayerNumber) = 0;
    STDMETHOD(AppendPen)(LONG PenNumber) = 0;
    STDMETHOD(AppendPolyFillMode)(VN_POLY_FILL_MODE Mode) = 0;
    STDMETHOD(AppendLineStipple)(LONG Factor, LONG Pattern) = 0;
    STDMETHOD(AppendLineStyle)(LONG LineStyle) = 0;
    STDMETHOD(AppendLineWidth)(LONG LineWidth) = 0;
    STDMETHOD(AppendPoint)(LONG X, LONG Y) = 0;
    STDMETHOD(AppendLine)(LONG X1, LONG Y1, LONG X2, LONG Y2) = 0;
    STDMETHOD(AppendRectangle)(LONG X1, LONG Y1, LONG X2, LONG Y2, BOOL Filled) = 0;
    STDMETHOD(AppendRoundedRectangle)
    (LONG X1, LONG Y1, LONG X2, LONG Y2, LONG RadiusX, LONG RadiusY, BOOL Filled) = 0;
    STDMETHOD(AppendCircle)(LONG CenterX, LONG CenterY, LONG Radius, BOOL Filled) = 0;
    STDMETHOD(AppendEllipse)
    (LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT Rotation, BOOL Filled) = 0;
    STDMETHOD(AppendArc1)(LONG CenterX, LONG CenterY, LONG X1, LONG Y1, LONG X2, LONG Y2) = 0;
    STDMETHOD(AppendArc2)(LONG X1, LONG Y1, LONG X2, LONG Y2, LONG X3, LONG Y3) = 0;
    // Same argument order as AppendArc in IVnSaveVectorDataD, but with the angles in FLOAT, which
    // holds about seven significant digits.
    STDMETHOD(AppendArc3)
    (LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT StartAngle, FLOAT SpanAngle,
     FLOAT Rotation) = 0;
    STDMETHOD(AppendPolygon)(LONG NoPoints, const LONG* Polygon, BOOL Filled) = 0;
    // Shares its argument list with IVnVectorBlock::AppendPolyPolygon. By the layout given there,
    // rings of 4 and 3 points mean NoPolygons 2, TotalPoints 7 and 14 LONGs in Polygons.
    STDMETHOD(AppendPolyPolygon)
    (LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints, const LONG* Polygons,
     BOOL Filled) = 0;
    STDMETHOD(AppendBezier)(LONG NoPoints, const LONG* Bezier) = 0;
    STDMETHOD(AppendDrawMode)(LONG DrawMode) = 0;
    // The Start, Append and End calls carry no region identifier, so they are tied together by
    // their order alone, and an implementation must keep the open region between calls.
    STDMETHOD(StartClipRegion)(LONG NoPoints, const LONG* Region) = 0;
    STDMETHOD(AppendClipRegion)(LONG NoPoints, const LONG* Region) = 0;
    STDMETHOD(EndClipRegion)() = 0;
    STDMETHOD(AppendTextElement)
    (LONG X1, LONG Y1, LONG X2, LONG Y2, DOUBLE Rotation, LONG height, LONG alignment,
     BSTR pText) = 0;
    STDMETHOD(AppendDib)
    (LONG X1, LONG Y1, LONG X2, LONG Y2, LONG BufferSize, const BYTE* DibData, LONG lRop) = 0;
    STDMETHOD(AppendLogFont)(LONG StructSize, const BYTE* LogFont) = 0;
    STDMETHOD(AppendText)(LONG X, LONG Y, BSTR Text) = 0;
    STDMETHOD(AppendLineWeight)(LONG LineWeight) = 0;
    STDMETHOD(AppendLineAttributes)(LONG LineAttrib) = 0;
    STDMETHOD(AppendLineDash)(LONG NumDash, const LONG* DashList) = 0;
    STDMETHOD(AppendMarkupObject)(LONG MarkupID) = 0;
    // Sub-blocks work by order too: the attribute and extra-data calls name no block, so they can
    // only be matched to one by their place in the sequence.
    STDMETHOD(AppendSubBlock)
    (BSTR BlockName, BSTR BlockSource, LONG BlockDefStat, LONG BlockFlags) = 0;
    STDMETHOD(AppendSubBlockEnd)() = 0;
    STDMETHOD(AppendSubBlockAttribute)(BSTR Tag, BSTR Value) = 0;
    STDMETHOD(AppendSubBlockExtraData)
    (BSTR Handle, DOUBLE Rotation, DOUBLE InsertX, DOUBLE InsertY, DOUBLE InsertZ, DOUBLE ScaleX,
     DOUBLE ScaleY, DOUBLE ScaleZ) = 0;
    STDMETHOD(DefineFillPattern)
    (LONG Index, LONG Width, LONG height, LONG BufferSize, const BYTE* Pattern) = 0;
    STDMETHOD(AppendFillStyle)(LONG Type, LONG Style) = 0;
    STDMETHOD(AppendEntity)(LONG Type, LONG HandleLow, LONG HandleHigh) = 0;
    STDMETHOD(GetInterfaceVersion)(LONG* Version) = 0;

protected:
    ~IVnSaveVectorData() = default;
};

// The same kind of sink with DOUBLE coordinates, and not a drop-in for IVnSaveVectorData: slot 5
// is GetInterfaceVersion here and AppendDrawColor1 there. Many names are shared, so passing
// doubles through the wrong interface still compiles and silently drops fractions, 10.75 becoming
// 10.
struct IVnSaveVectorDataD : IUnknown {
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value) = 0;
    STDMETHOD(EndObject)() = 0;
    STDMETHOD(GetInterfaceVersion)(LONG* Version) = 0;
    STDMETHOD(AppendMarkupObject)(LONG MarkupID) = 0;
    STDMETHOD(AppendEntity)(LONG Type, LONG HandleLow, LONG HandleHigh) = 0;
    STDMETHOD(AppendDrawColor)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendDrawColorBack)() = 0;
    STDMETHOD(AppendFillColor)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendFillColorBack)() = 0;
    STDMETHOD(AppendLayer)(LONG LayerNumber) = 0;
    STDMETHOD(AppendPen)(LONG PenNumber) = 0;
    STDMETHOD(AppendPolyFillMode)(VN_POLY_FILL_MODE Mode) = 0;
    STDMETHOD(AppendLineStipple)(LONG Factor, LONG Pattern) = 0;
    STDMETHOD(AppendLineStyle)(LONG LineStyle) = 0;
    // A DOUBLE here, where IVnSaveVectorData takes a LONG, so fractional widths survive.
    STDMETHOD(AppendLineWidth)(DOUBLE LineWidth) = 0;
    STDMETHOD(AppendLineWeight)(LONG LineWeight) = 0;
    STDMETHOD(AppendLineAttributes)(LONG LineAttrib) = 0;
    STDMETHOD(AppendLineDash)(LONG NumDash, const LONG* DashList) = 0;
    STDMETHOD(DefineFillPattern)
    (LONG Index, LONG Width, LONG height, LONG BufferSize, const BYTE* Pattern) = 0;
    STDMETHOD(AppendFillStyle)(LONG Type, LONG Style) = 0;
    STDMETHOD(AppendDrawMode)(LONG DrawMode) = 0;
    STDMETHOD(AppendSubBlock)
    (BSTR BlockName, BSTR BlockSource, LONG BlockDefStat, LONG BlockFlags) = 0;
    STDMETHOD(AppendSubBlockEnd)() = 0;
    STDMETHOD(AppendSubBlockAttribute)(BSTR Tag, BSTR Value) = 0;
    STDMETHOD(AppendSubBlockExtraData)
    (BSTR Handle, DOUBLE Rotation, DOUBLE InsertX, DOUBLE InsertY, DOUBLE InsertZ, DOUBLE ScaleX,
     DOUBLE ScaleY, DOUBLE ScaleZ) = 0;
    STDMETHOD(AppendPoint)(DOUBLE X, DOUBLE Y) = 0;
    STDMETHOD(AppendLine)(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2) = 0;
    STDMETHOD(AppendRectangle)(DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2, BOOL Filled) = 0;
    STDMETHOD(AppendCircle)(DOUBLE CenterX, DOUBLE CenterY, DOUBLE Radius, BOOL Filled) = 0;
    STDMETHOD(AppendEllipse)
    (DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX, DOUBLE RadiusY, DOUBLE Rotation,
     BOOL Filled) = 0;
    STDMETHOD(AppendArc)
    (DOUBLE CenterX, DOUBLE CenterY, DOUBLE RadiusX, DOUBLE RadiusY, DOUBLE StartAngle,
     DOUBLE SpanAngle, DOUBLE Rotation) = 0;
    STDMETHOD(AppendPolygon)(LONG NoPoints, const DOUBLE* Polygon, BOOL Filled) = 0;
    STDMETHOD(AppendPolyPolygon)
    (LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints, const DOUBLE* Polygons,
     BOOL Filled) = 0;
    STDMETHOD(AppendBezier)(LONG NoPoints, const DOUBLE* Bezier) = 0;
    // The corners are DOUBLE but the image stays raw bytes. The pointer carries no length, so
    // BufferSize is the reader's only bound.
    STDMETHOD(AppendDib)
    (DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2, LONG BufferSize, const BYTE* DibData,
     LONG lRop) = 0;
    STDMETHOD(AppendLogFont)(LONG StructSize, const BYTE* LogFont) = 0;
    STDMETHOD(AppendText)(DOUBLE X, DOUBLE Y, BSTR Text) = 0;
    STDMETHOD(AppendMeta)
    (DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2, LONG BufferSize, const BYTE* Metadata,
     BOOL bEnhanced) = 0;
    STDMETHOD(AppendTextElement)
    (DOUBLE X1, DOUBLE Y1, DOUBLE X2, DOUBLE Y2, DOUBLE Rotation, DOUBLE height, LONG alignment,
     BSTR pText) = 0;
    STDMETHOD(StartClipRegion)(LONG NoPoints, const DOUBLE* Region) = 0;
    STDMETHOD(AppendClipRegion)(LONG NoPoints, const DOUBLE* Region) = 0;
    STDMETHOD(EndClipRegion)() = 0;

protected:
    ~IVnSaveVectorDataD() = default;
};

struct IVnSaveRasterData : IUnknown {
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value) = 0;
    STDMETHOD(EndObject)() = 0;
    // Takes the same eight arguments as IVnRasterBlock::CreateRasterStorage, so a raster's size,
    // depth and palette can be passed on unchanged.
    STDMETHOD(CreateRasterStorage)
    (LONG Width, LONG height, LONG BitsPerPixel, LONG DpiX, LONG DpiY, BSTR Compression,
     LONG NoColors, const LONG* ColorTable) = 0;
    // One BytesPerLine serves all the lines of a call: 8 lines of 12 bytes make 96 bytes at
    // Scanlines.
    STDMETHOD(AddScanline1)
    (VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines, LONG BytesPerLine,
     const BYTE* Scanlines) = 0;
    // BytesPerLine is an array here, so the lines of one call may differ in length. NoLines times
    // a single length no longer gives the total, and BufferSize states it instead.
    STDMETHOD(AddScanline2)
    (VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines, const LONG* BytesPerLine,
     LONG BufferSize, const BYTE* Scanlines) = 0;
    // Unlike the vector sinks' clip calls, these take several polygons at once through lPolys and
    // pPolys, and this interface has no call that ends the region.
    STDMETHOD(StartPolyClipRegion)
    (LONG NoPoints, const LONG* Region, LONG lPolys, const LONG* pPolys, LONG lEvenOdd) = 0;
    STDMETHOD(AppendPolyClipRegion)
    (LONG NoPoints, const LONG* Region, LONG lPolys, const LONG* pPolys, LONG lEvenOdd) = 0;

protected:
    ~IVnSaveRasterData() = default;
};

// The host engine's interfaces and classes as the module calls them. Every interface is
// an automation interface (IDispatch-based), so that its objects travel as VT_DISPATCH.
// The identifiers are fixed here once and never change.
//
// Common arguments: attribute names are BSTRs and compare exactly; an attribute's type
// argument is 0 or 2 and is kept with the value; an out VARIANT must be initialised (it is
// cleared before it is filled). A child index is a VARIANT holding a name (VT_BSTR,
// compared exactly) or a number (VT_I2, VT_I4, VT_UI1, ...); an index given twice adds a
// second child, and GetChild finds the first. A child's type is a VARIANT holding a
// VN_OBJECT_TYPE (VN_CONTENTS, VN_CONTAINER, VN_RASTER_BLOCK, VN_VECTOR_BLOCK or
// VN_VECTOR_BLOCK_3D; others give E_INVALIDARG); every child gets a placement descriptor.
// Optional out pointers may be null. Point arrays are packed x, y (2-D) or x, y, z (3-D);
// they are read during the call only. Counts that are negative or do not match give
// E_INVALIDARG before any array is read.
#pragma once

#include "host/vn_types.h"
#include "platform/objidl.h"

VN_DEFINE_IID(IVnAttribute, 0x5F445DC1, 0x32B9, 0x43B4, 0xA0, 0xD4, 0x12, 0x74, 0x39, 0xF5, 0x84,
              0xB7);
VN_DEFINE_IID(IVnDataObject, 0x3738161F, 0x83D8, 0x4591, 0xAB, 0x54, 0x21, 0x28, 0x1B, 0x43, 0xCA,
              0xD1);
VN_DEFINE_IID(IVnDocument, 0x19780F5B, 0xC4AC, 0x492F, 0x95, 0xFE, 0x08, 0xF9, 0x95, 0x4F, 0x59,
              0x40);
VN_DEFINE_IID(IVnContents, 0x4489C918, 0x1DD0, 0x444C, 0x85, 0xC6, 0x53, 0x34, 0xAC, 0x46, 0x3E,
              0xDF);
VN_DEFINE_IID(IVnNode, 0x65C4B2FD, 0x02E1, 0x4DE3, 0x9C, 0x65, 0x8C, 0x04, 0xFC, 0xBA, 0xF0, 0xD7);
VN_DEFINE_IID(IVnChildren, 0x8C4F4816, 0xC768, 0x4E51, 0xBD, 0x52, 0x90, 0x17, 0x33, 0x27, 0x62,
              0x14);
VN_DEFINE_IID(IVnVectorBlock, 0x3AD6A193, 0x15CF, 0x4A13, 0x9F, 0x83, 0xAF, 0x45, 0x58, 0x44, 0xF9,
              0x80);
VN_DEFINE_IID(IVnVectorBlock3D, 0xA8FC250E, 0xA2B1, 0x43AC, 0x9C, 0x26, 0xE5, 0x3C, 0x1A, 0xC2,
              0x12, 0x73);
VN_DEFINE_IID(IVnRasterBlock, 0x6B6843FC, 0x35E5, 0x430E, 0x92, 0x1E, 0x50, 0x0B, 0xAA, 0xE3, 0xAC,
              0x25);
VN_DEFINE_IID(IVnDescriptorNative, 0x914CB838, 0x31A4, 0x461E, 0x80, 0xD9, 0xA3, 0xE7, 0xF1, 0x45,
              0xE5, 0x3D);
VN_DEFINE_IID(IVnBlockRefs, 0x256A9B61, 0xE1AB, 0x414E, 0x94, 0xBE, 0xE3, 0xED, 0xA3, 0xC2, 0xE9,
              0xE6);
VN_DEFINE_IID(IVnLayers, 0xE794ED76, 0xE4D4, 0x41F8, 0x95, 0xAA, 0x0D, 0xE1, 0x67, 0x8A, 0x4B,
              0xFD);
VN_DEFINE_IID(IVnPenTable, 0x813792FA, 0x6FBA, 0x482B, 0x87, 0xD2, 0x32, 0x21, 0xEC, 0x27, 0x93,
              0xF3);
VN_DEFINE_IID(IVnFilters, 0xD8FFDF15, 0xE889, 0x4A6D, 0xB7, 0xC6, 0x57, 0xAB, 0x51, 0x80, 0x73,
              0xC3);

// The creatable classes, by ProgID "KavEngine.<name>".
VN_DEFINE_GUID(CLSID_VnDataObject, 0xCEC91329, 0xFCC1, 0x4989, 0x88, 0x7F, 0x08, 0xBD, 0x18, 0x48,
               0x58, 0x49);
VN_DEFINE_GUID(CLSID_VnAttribute, 0xFF54B543, 0x1725, 0x4BBD, 0x80, 0xD2, 0x7E, 0x10, 0x1A, 0x25,
               0xEA, 0xD9);
VN_DEFINE_GUID(CLSID_VnRasterBlock, 0x78516A7D, 0xEB30, 0x45A8, 0x8E, 0xDD, 0x5A, 0x44, 0x0B, 0x74,
               0x29, 0x40);
VN_DEFINE_GUID(CLSID_VnBlockRefs, 0x9907A762, 0x13F1, 0x4717, 0xAA, 0x22, 0x28, 0x15, 0x62, 0xB6,
               0xCA, 0x51);
VN_DEFINE_GUID(CLSID_VnLayers, 0x4D8EACA6, 0xC2DB, 0x4CCB, 0x96, 0x30, 0xAA, 0xD5, 0xE6, 0x4E, 0x92,
               0xA2);
VN_DEFINE_GUID(CLSID_VnPenTable, 0x8FEA8863, 0xF52D, 0x4738, 0xA9, 0xD1, 0xAA, 0x2D, 0xE5, 0xBC,
               0xFE, 0x90);
VN_DEFINE_GUID(CLSID_VnDocument, 0x8C2F57AD, 0x2841, 0x4EC9, 0xB5, 0x01, 0x8A, 0xD7, 0xD5, 0x67,
               0x4D, 0xB1);
// The host's own image filter ("KavEngine.VnImageFilter", an IVnFilter).
VN_DEFINE_GUID(CLSID_VnImageFilter, 0x3F1B7C52, 0x6A0D, 0x4E8B, 0x9C, 0x37, 0xD2, 0x45, 0x81, 0xE6,
               0x0B, 0x7A);

struct IVnFilters;

// An attribute set ("KavEngine.VnAttribute"); documents, nodes, blocks and descriptors
// answer it for their own attributes.
struct IVnAttribute : IDispatch {
    // An IEnumVARIANT of the names (VT_BSTR), in the order they were first put.
    STDMETHOD(get__EnumAttributes)(IUnknown** Enum) = 0;
    // Fails with E_INVALIDARG for a missing name. Type may be null.
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    // Adds or replaces the value (copied).
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(get_AttributeCount)(LONG* Count) = 0;

protected:
    ~IVnAttribute() = default;
};

// A byte stream with a name ("KavEngine.VnDataObject").
struct IVnDataObject : IDispatch {
    // Binds to a file (a Windows path): read-only, or created for writing with Create set.
    STDMETHOD(BindToStorage)(BSTR StorageName, VARIANT_BOOL Create) = 0;
    // The stream; E_FAIL while nothing is bound.
    STDMETHOD(get_Storage)(IUnknown** Storage) = 0;
    // The name given to BindToStorage (or to the in-memory stream); E_FAIL when none.
    STDMETHOD(get_StorageName)(BSTR* Name) = 0;

protected:
    ~IVnDataObject() = default;
};

// Children by index. GetChild answers S_FALSE and a null child when there is none.
struct IVnChildren : IDispatch {
    STDMETHOD(GetChild)
    (VARIANT Index, VARIANT* Descriptor, LONG* ParentIndex, IDispatch** Child) = 0;
    STDMETHOD(CreateChild)
    (VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
     IDispatch** Child) = 0;

protected:
    ~IVnChildren() = default;
};

// A document ("KavEngine.VnDocument").
struct IVnDocument : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(GetChild)
    (VARIANT Index, VARIANT* Descriptor, LONG* ParentIndex, IDispatch** Child) = 0;
    STDMETHOD(CreateChild)
    (VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
     IDispatch** Child) = 0;
    // Opens a file (Source: VT_BSTR path) through the filter of the filter list that reads
    // it; Filters may be null (the registry's list is used).
    STDMETHOD(Open)(VARIANT Source, IVnFilters* Filters) = 0;
    // Drops the filter, the data object and the document's children.
    STDMETHOD(Close)() = 0;

protected:
    ~IVnDocument() = default;
};

// The "Contents" child of a document.
struct IVnContents : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    // A node by spec (a name, or empty / a boolean for the default node), loaded through
    // the document's filter when the document was opened; else an existing child.
    STDMETHOD(GetNode)(VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** Node) = 0;

protected:
    ~IVnContents() = default;
};

// A node under "Contents".
struct IVnNode : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(GetChild)
    (VARIANT Index, VARIANT* Descriptor, LONG* ParentIndex, IDispatch** Child) = 0;
    STDMETHOD(CreateChild)
    (VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
     IDispatch** Child) = 0;
    // Adds an existing block as a child; Descriptor receives its placement (VT_DISPATCH).
    STDMETHOD(AddChild)
    (VARIANT Index, IDispatch* Child, VARIANT_BOOL Protected, VARIANT* Descriptor) = 0;

protected:
    ~IVnNode() = default;
};

// A 2-D vector block (integer coordinates). Colours are components 0-255.
struct IVnVectorBlock : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(EndObject)() = 0;
    STDMETHOD(AppendDrawColor1)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendDrawColor3)() = 0; // back to the default draw colour
    STDMETHOD(AppendFillColor1)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendFillColor3)() = 0; // back to the default fill colour
    STDMETHOD(AppendLayer)(LONG LayerNumber) = 0;
    STDMETHOD(AppendPen)(LONG PenNumber) = 0;
    STDMETHOD(AppendLineStyle)(LONG LineStyle) = 0;
    STDMETHOD(AppendLineWeight)(LONG LineWeight) = 0;
    STDMETHOD(AppendLine)(LONG X1, LONG Y1, LONG X2, LONG Y2) = 0;
    STDMETHOD(AppendEllipse)
    (LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT Rotation,
     VARIANT_BOOL Filled) = 0;
    STDMETHOD(AppendArc3)
    (LONG CenterX, LONG CenterY, LONG RadiusX, LONG RadiusY, FLOAT StartAngle, FLOAT SpanAngle,
     FLOAT Rotation) = 0;
    STDMETHOD(AppendPolygon)(LONG NoPoints, const LONG* Polygon, VARIANT_BOOL Filled) = 0;
    // The rings lie one after another in Polygons; TotalPoints is their sum.
    STDMETHOD(AppendPolyPolygon)
    (LONG NoPolygons, const LONG* PointsPerPolygon, LONG TotalPoints, const LONG* Polygons,
     VARIANT_BOOL Filled) = 0;
    STDMETHOD(AppendTextElement)
    (LONG X1, LONG Y1, LONG X2, LONG Y2, DOUBLE Rotation, LONG height, LONG alignment,
     BSTR pText) = 0;

protected:
    ~IVnVectorBlock() = default;
};

// A 3-D vector block (double coordinates).
struct IVnVectorBlock3D : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(EndObject)() = 0;
    STDMETHOD(AppendLineStipple)(LONG Factor, LONG Pattern) = 0;
    STDMETHOD(AppendLayer)(LONG LayerNumber) = 0;
    STDMETHOD(AppendDrawColor)(LONG Red, LONG Green, LONG Blue) = 0;
    STDMETHOD(AppendLine)(DOUBLE X1, DOUBLE Y1, DOUBLE Z1, DOUBLE X2, DOUBLE Y2, DOUBLE Z2) = 0;
    // Mode 9 an open polyline, 10 a filled polygon; Flags is 0.
    STDMETHOD(AppendPolygon)(LONG Mode, LONG NoPoints, const DOUBLE* Points, LONG Flags) = 0;

protected:
    ~IVnVectorBlock3D() = default;
};

// A raster block ("KavEngine.VnRasterBlock") holding its pixels.
struct IVnRasterBlock : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(EndObject)() = 0;
    // ColorTable: NoColors entries 0x00RRGGBB (bytes blue, green, red, 0).
    STDMETHOD(CreateRasterStorage)
    (LONG Width, LONG Height, LONG BitsPerPixel, LONG DpiX, LONG DpiY, BSTR Compression,
     LONG NoColors, const LONG* ColorTable) = 0;
    // NoLines lines of BytesPerLine bytes each, from StartLine (0 the top line) on.
    STDMETHOD(AddScanline1)
    (VN_RASTER_TYPE DataType, LONG StartLine, LONG NoLines, LONG BytesPerLine,
     const BYTE* Scanlines) = 0;

protected:
    ~IVnRasterBlock() = default;
};

// The placement of a child: a transform (column vectors; angles in degrees) and clip
// rectangles.
struct IVnDescriptorNative : IDispatch {
    STDMETHOD(GetAttribute)(BSTR Name, LONG* Type, VARIANT* Value) = 0;
    STDMETHOD(PutAttribute)(BSTR Name, VARIANT Value, LONG Type) = 0;
    STDMETHOD(Rotate)
    (VN_MATRIX_OPERATION Operation, DOUBLE Angle, DOUBLE AxisX, DOUBLE AxisY, DOUBLE AxisZ) = 0;
    STDMETHOD(Scale)(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) = 0;
    STDMETHOD(Translate)(VN_MATRIX_OPERATION Operation, DOUBLE X, DOUBLE Y, DOUBLE Z) = 0;
    // Transforms the rectangle's corners (by the inverse with VN_MATRIX_INVERSE) and
    // answers their bounding box in place: left/top the smaller, right/bottom the larger.
    STDMETHOD(TransformRectD)(VN_MATRIX_TYPE Type, RECTD* Rect) = 0;
    STDMETHOD(SetClipRect)(VN_RECT_TYPE Type, const RECT* Rect) = 0;

protected:
    ~IVnDescriptorNative() = default;
};

// The blocks a node references ("KavEngine.VnBlockRefs").
struct IVnBlockRefs : IDispatch {
    STDMETHOD(AddBlock)(IDispatch* Block) = 0;

protected:
    ~IVnBlockRefs() = default;
};

// A layer table ("KavEngine.VnLayers"). Color is 0x00BBGGRR.
struct IVnLayers : IDispatch {
    STDMETHOD(AddLayer)(LONG Index, BSTR Name, LONG Color, VARIANT_BOOL Visible) = 0;

protected:
    ~IVnLayers() = default;
};

// A pen table ("KavEngine.VnPenTable"); -1 values mean "as drawn".
struct IVnPenTable : IDispatch {
    STDMETHOD(SetPen)(LONG Index, LONG Color, DOUBLE Width, LONG Style) = 0;

protected:
    ~IVnPenTable() = default;
};

// The host's list of filters, read from the registry's filter list
// (HKLM\Software\Marvolt\VnFilters): one subkey per filter with its values.
struct IVnFilters : IDispatch {
    STDMETHOD(get_Count)(LONG* Count) = 0;
    // The subkey name and ProgID of filter Index (from 0).
    STDMETHOD(GetFilter)(LONG Index, BSTR* Name, BSTR* ProgID) = 0;
    // The ProgID of the first import filter whose "Extension" patterns ("*.DGN", several
    // separated by ";") match the file name, ignoring case; S_FALSE and null when none.
    STDMETHOD(FindFilter)(BSTR FileName, BSTR* ProgID) = 0;

protected:
    ~IVnFilters() = default;
};

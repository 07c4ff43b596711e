// The host engine as tests and the command-line host see it: installing its classes,
// the journal of every call the module makes on host objects, failure injection, live
// object counts, inspection of the document tree and the tree printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/filter_interfaces.h"
#include "host/vn_interfaces.h"
#include "platform/codepage.h"

namespace vnhost {

// The registry key of the host's filter list, under HKEY_LOCAL_MACHINE.
inline constexpr const OLECHAR* kFilterListKey = OLESTR("Software\\Marvolt\\VnFilters");

// Registers the seven classes in the class table and their ProgIDs ("KavEngine.<name>")
// in the registry. Idempotent; Uninstall revokes them.
HRESULT Install();
void Uninstall();

// Clears the journal and the failure rules, turns the kept drawing on and restarts the
// object numbering (the journal stays on or off as it was).
void Reset();

// --- Journal ---------------------------------------------------------------------------
// One call on a host object, or one creation through a host class factory.
struct JournalEntry {
    std::string object;            // "Node#3"; creations: the ProgID
    std::string interfaceName;     // "IVnNode"; creations: "IClassFactory"
    std::string method;            // "CreateChild"; creations: "CreateInstance"
    std::vector<std::string> args; // each argument as text (see below)
    HRESULT result = S_OK;
    bool injected = false; // the result came from a failure rule
    std::string created;   // creations and CreateChild/GetChild: the object handed out

    // "Node#3 IVnNode::CreateChild(I4 1000, I2 1203, 0, out, out) = S_OK -> VectorBlock#4"
    std::string Text() const;
};
// Argument text: numbers in decimal (doubles and floats in their shortest exact form),
// strings in double quotes (null BSTRs as null), VARIANTs as "<type> <value>" (I4 5,
// BSTR "x", BOOL -1, EMPTY, DISPATCH Node#3), arrays as [1, 2, 3], host objects by their
// name, out parameters as out.

// Off until a test or a host turns it on: a journal keeps every call of a load as text.
// Failure rules apply either way, and blocks keep their drawing calls either way (unless
// KeepDrawing turns that off).
void EnableJournal(bool on);
// On by default. Off, vector blocks store nothing in their drawing store, raster blocks and
// descriptors keep no calls, and (with the journal off, as it is until turned on) no call's
// arguments are made into text; failure rules still apply and every array handed over is
// still read in full. For the fuzz targets, which only need the module's calls to be made.
// Reset turns it on again.
void KeepDrawing(bool on);
bool KeepingDrawing();
const std::vector<JournalEntry>& Journal();
void ClearJournal();
// Entries whose method is `method` ("AppendLine") or "Interface::Method".
std::vector<JournalEntry> Calls(const std::string& method);
std::size_t CountCalls(const std::string& method);
// The whole journal, one Text() per line.
std::string JournalText();

// --- Failure injection -------------------------------------------------------------------
// The matching calls after the first `skip` fail with `hr` for `times` calls (-1: always),
// without doing anything; out parameters are cleared. `method` as for Calls; `object`
// ("Node#3") narrows the rule to one object.
void FailCall(const std::string& method, HRESULT hr, int skip = 0, int times = 1,
              const std::string& object = std::string());
// Creation of a class by ProgID ("KavEngine.VnLayers") through the class table.
void FailCreate(const std::string& progId, HRESULT hr, int skip = 0, int times = 1);
void ClearFaults();

// --- Lifetime ------------------------------------------------------------------------------
// Host objects alive now (all kinds), and per kind ("Node", "VectorBlock", ...).
long LiveObjects();
long LiveObjects(const std::string& kind);
// The reference count of a host object (-1 for anything else); the caller's own
// reference is counted.
long RefCount(IUnknown* object);
// Empty when the host's, the platform's BSTR, SAFEARRAY, stream and task-memory counts are
// all back to zero; otherwise what is left, for a test's failure message. (The Windows
// build has the host's counts only.)
std::string Leaks();

// --- Objects for tests ---------------------------------------------------------------------
// A new document (as "KavEngine.VnDocument" would give).
HRESULT CreateDocument(IVnDocument** document);
#ifndef _WIN32
// A data object over a copy of the bytes; its stream answers IStreamTestControl
// (vnplat::StreamControl) and StorageName answers `name` (none when null). (A stand-in
// stream: not in the Windows build.)
HRESULT CreateDataObjectOnBytes(const void* data, std::size_t size, const OLECHAR* name,
                                IVnDataObject** dataObject);
#endif
// A data object over an existing stream (for export, an empty memory stream).
HRESULT CreateDataObjectOnStream(IStream* stream, const OLECHAR* name, IVnDataObject** dataObject);
// The host's filter list, read from the registry now.
HRESULT CreateFilterList(IVnFilters** filters);

// --- Inspection -------------------------------------------------------------------------------
// The name of a host object ("Node#3"); empty for anything else.
std::string NameOf(IUnknown* object);

// One drawing call kept by a vector or raster block, in the order received.
struct Primitive {
    std::string method;            // "AppendLine"
    std::vector<std::string> args; // as in the journal
    std::vector<double> numbers;   // every number of the call, arrays flattened
    std::string Text() const;      // "AppendLine(0, 0, 10, 0)"
};
// The calls of a vector or raster block as text (vector blocks make the text when asked).
std::vector<Primitive> Primitives(IUnknown* block);
// The same calls without a copy: valid while the block lives and receives no further call;
// empty for anything that is not a block.
const std::vector<Primitive>& DrawingOf(IUnknown* block);
bool Ended(IUnknown* block); // EndObject was called

// --- Drawing calls as vector blocks keep them ---------------------------------------------
// A vector block keeps each drawing call as a small record, its numbers in flat arrays; no
// text is made for it unless a tree is printed or Primitives / DrawingOf ask. DrawingCalls
// reads the calls back as they were received, without a copy.
enum class DrawMethod : std::uint8_t {
    // IVnVectorBlock
    kDrawColor1,
    kDrawColor3,
    kFillColor1,
    kFillColor3,
    kLayer, // also IVnVectorBlock3D::AppendLayer
    kPen,
    kLineStyle,
    kLineWeight,
    kLine,
    kEllipse,
    kArc3,
    kPolygon,
    kPolyPolygon,
    kTextElement,
    // IVnVectorBlock3D
    kLineStipple,
    kDrawColor,
    kLine3D,
    kPolygon3D,
};
// The method's name: "AppendLine" (kLine and kLine3D alike), "AppendDrawColor1" ...
const char* MethodName(DrawMethod method);

// One drawing call: its fixed values (and a 2-D line's points) are the iterator's, valid
// while the iterator stands on the call; its arrays are views into the block's, valid
// while the block lives and receives no further call.
struct DrawingCall {
    DrawMethod method = DrawMethod::kDrawColor3;
    // The LONG arguments, in order, but the arrays and counts: red, green, blue; the layer,
    // pen, style or weight; a 2-D line's x1, y1, x2, y2; an ellipse's or arc's centre and
    // radii; a text's x1, y1, x2, y2, height and alignment; a stipple's factor and
    // pattern; a 3-D polygon's mode and flags.
    const LONG* values = nullptr;
    std::size_t valueCount = 0;
    FLOAT angles[3] = {};                // an ellipse's rotation; an arc's start, span and rotation
    DOUBLE rotation = 0;                 // a text element's
    VARIANT_BOOL filled = VARIANT_FALSE; // AppendEllipse, AppendPolygon, AppendPolyPolygon
    // Points: x, y pairs of a 2-D line (the values above), polygon or poly-polygon; x, y, z
    // triples of a 3-D line or polygon.
    const LONG* points = nullptr;
    const DOUBLE* points3D = nullptr;
    std::size_t pointCount = 0;
    const LONG* ringCounts = nullptr; // a poly-polygon's points per ring
    std::size_t ringCount = 0;
    const OLECHAR* text = nullptr; // a text element's string; null for a null BSTR
    std::size_t textLength = 0;

    // "AppendLine(0, 0, 10, 0)", as Primitive::Text gives it.
    std::string Text() const;
};

namespace detail {
class DrawingStore;
}

// The drawing calls of one vector block, in the order received.
class DrawingCalls {
public:
    class Iterator {
    public:
        Iterator() = default;
        Iterator(const Iterator& o) { *this = o; }
        Iterator& operator=(const Iterator& o);
        const DrawingCall& operator*() const { return call_; }
        const DrawingCall* operator->() const { return &call_; }
        Iterator& operator++();
        bool operator==(const Iterator& o) const { return index_ == o.index_; }
        bool operator!=(const Iterator& o) const { return index_ != o.index_; }

    private:
        friend class DrawingCalls;
        friend class detail::DrawingStore;
        const detail::DrawingStore* store_ = nullptr;
        std::size_t index_ = 0;      // of the call in hand
        std::size_t cursor_[8] = {}; // where the next call stands in the store's arrays
        LONG lineEnd_[2] = {};       // the end of the last 2-D line read
        LONG values_[6] = {};        // the call's fixed values, unpacked
        DrawingCall call_;
    };

    DrawingCalls() = default;
    explicit DrawingCalls(const detail::DrawingStore* store) : store_(store) {}
    Iterator begin() const;
    Iterator end() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // The calls in runs of kSegmentCalls (the last one shorter), each of which can be read
    // from its start on its own: several threads may read a block's calls at once while
    // the block receives none.
    static constexpr std::size_t kSegmentCalls = std::size_t(1) << 10;
    std::size_t segments() const { return (size() + kSegmentCalls - 1) / kSegmentCalls; }
    // Standing on the first call of segment s (end() for s == segments()).
    Iterator segment(std::size_t s) const;

private:
    const detail::DrawingStore* store_ = nullptr;
};
// Empty for anything that is not a vector block.
DrawingCalls DrawingCallsOf(IUnknown* block);

// An attribute of a document, node, block, descriptor or attribute set.
bool Attribute(IUnknown* object, const vnplat::OleString& name, VARIANT* value,
               LONG* type = nullptr);
std::vector<vnplat::OleString> AttributeNames(IUnknown* object);

struct ChildInfo {
    std::string index; // "BSTR \"Default\"", "I4 2000"
    IDispatch* child;  // no reference
    bool isProtected;
    IUnknown* descriptor; // no reference; null when the child has none
};
std::vector<ChildInfo> Children(IUnknown* parent);
// A child by name or number; null when none (no reference).
IDispatch* Child(IUnknown* parent, const vnplat::OleString& name);
IDispatch* Child(IUnknown* parent, LONG number);

// A descriptor's transform (row-major 4x4, column vectors) and clip rectangles.
struct Placement {
    double matrix[16];
    bool hasSource = false;
    bool hasDest = false;
    RECT source{};
    RECT dest{};
};
bool DescriptorPlacement(IUnknown* descriptor, Placement* out);

// A raster block's storage: size, palette and rows.
struct RasterImage {
    LONG width = 0, height = 0, bitsPerPixel = 0, stride = 0;
    std::vector<LONG> palette;
    std::vector<BYTE> pixels;     // height x stride, top line first
    std::vector<bool> rowWritten; // per line
};
bool RasterStorage(IUnknown* raster, RasterImage* out);

// --- Images ---------------------------------------------------------------------------------
// PNG files, through libpng. Text chunks are (keyword, text) pairs.
using PngText = std::vector<std::pair<std::string, std::string>>;
// A raster image as a PNG file: images of 1, 2, 4 and 8 bits per pixel indexed into their
// palette (padded with black to what the depth indexes), with entry 0 clear when
// `clearZero` is set; 24-bit images as R, G, B bytes per pixel. False for other depths, an
// image its size and stride do not describe, or when libpng fails.
bool EncodePng(const RasterImage& image, const PngText& text, std::vector<unsigned char>* out,
               bool clearZero = false);
// A PNG file as a 24-bit raster image (R, G, B bytes per pixel; palettes and grey expanded,
// 16-bit depth and alpha dropped), every row written. At most 65,535 pixels a side and
// 256 MiB of pixels; false for anything that is not such a PNG file.
bool DecodePng(const void* data, std::size_t size, RasterImage* image, PngText* text);

// The host's own image filter, "KavEngine.VnImageFilter" (installed with the other
// classes), entered in the filter list for "*.png". A document it opens has a node
// "Default" holding the image as raster block 0, whose "CropMaxX" and "CropMaxY" (VT_R8)
// are its last column and row; a text chunk "InitialRotation" of the file (degrees, a
// decimal number) becomes the node's "InitialRotation" (VT_R8).
HRESULT RegisterImageFilter();

struct LayerInfo {
    LONG index;
    vnplat::OleString name;
    LONG color;
    VARIANT_BOOL visible;
};
std::vector<LayerInfo> Layers(IUnknown* layers);
struct PenInfo {
    LONG index, color;
    double width;
    LONG style;
};
std::vector<PenInfo> Pens(IUnknown* penTable);
std::vector<IDispatch*> BlockRefs(IUnknown* blockRefs); // no references

// The tree under an object as indented text: one line per object with its attributes,
// children (with index, protected flag and placement) and, for blocks, every drawing call,
// or with `everyPrimitive` false one line of counts per method ("4 AppendLine, 2 AppendPen").
std::string PrintTree(IUnknown* root);
std::string PrintTree(IUnknown* root, bool everyPrimitive);

// Every storage a data object was asked to bind to since the last Reset, in order, with
// the result of the binding.
struct Binding {
    vnplat::OleString name;
    HRESULT result;
};
std::vector<Binding> Bindings();

// The name of a result ("E_FAIL", "STG_E_FILENOTFOUND"), or its value in hex.
std::string ResultName(HRESULT hr);

} // namespace vnhost

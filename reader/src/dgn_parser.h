// The reader context: one per read. Its operations are the reader's; its state lies in
// owners it holds privately: the element reader (element_reader.h, the only code that
// reads the design's bytes), the pass being read (pass.h: kind, scale context, area and
// pen state), the areas by nesting depth (area_state.h), the design's stores
// (file_stores.h), and the options, design settings, font source, counts, drawing scratch
// and raster image (read_owners.h). Elements go to their handlers through one table
// (dispatch_table.h).
//
// Results. The element handlers (the decoders, the settings readers, the dispatcher and
// its tail) answer an int: 0 when the element is done, 1 when it was passed over (nothing
// wrong, nothing drawn), or a negative HRESULT that stops the pass (E_OUTOFMEMORY, E_FAIL,
// a callback's failure). A handler that ends in an emitter may pass on the emitter's
// result. Other members that answer an int say what it means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "area_state.h"
#include "dgn/dgn_api.h"
#include "dgn/dgn_element.h"
#include "dgn/parser_callback.h"
#include "dgn_records.h"
#include "element_reader.h"
#include "element_view.h"
#include "file_stores.h"
#include "pass.h"
#include "read_owners.h"
#include "scale_context.h"

struct DgnDimensionPoint;

// The element buffer of a pass: the first 4,096 words of the element in hand. Every word
// past the element's end is zero, so no decoder can see a stale word of an earlier element.
struct DgnElementBuffer {
    std::uint8_t bytes[DGN_ELEMENT_BUFFER_BYTES] = {};
    unsigned usedWords = 0; // words that may be non-zero

    DgnElementView View(int declaredWords) const {
        const unsigned declared = declaredWords > 0 ? static_cast<unsigned>(declaredWords) : 0;
        return DgnElementView(
            bytes, declared < DGN_MAX_ELEMENT_WORDS ? declared : DGN_MAX_ELEMENT_WORDS, declared);
    }
    // A copy of an element held in memory (its first 4,096 words), zero behind it; the
    // element's view.
    DgnElementView Load(const std::uint8_t* element, unsigned declaredWords);
};

class DgnFontFile;

class CDgnParser {
public:
    CDgnParser();
    ~CDgnParser();
    CDgnParser(const CDgnParser&) = delete;
    CDgnParser& operator=(const CDgnParser&) = delete;

    // --- Reading elements ---------------------------------------------------------------
    // Reads one element into buffer. Returns the size in
    // words the header declares (also when only the first 4,096 words were kept), or 0 at
    // the end of the design.
    int ReadElement(DgnHandle file, DgnElementBuffer& buffer);
    unsigned ReadWords(DgnHandle file, unsigned count, std::uint8_t* destination);
    std::uint16_t SkipWord(DgnHandle file);

    static std::int32_t GetInt32(const std::uint8_t* p);
    static std::uint32_t GetUInt32(const std::uint8_t* p);
    static std::int32_t GetSignMagnitudeInt32(const std::uint8_t* p);
    static double VaxDToDouble(const std::uint8_t* p);

    // --- The master pass ----------------------------------------------------------------
    // 0 when the file holds a design file (and its dimension is set), 1 for any other file.
    HRESULT CheckDesignFile(DgnHandle file);
    // The same test on the file's first 28 bytes, with the answer to 3-D written to
    // designIs3D (for a design file only).
    HRESULT ProbeDesignFile(DgnHandle file, std::uint8_t* designIs3D);
    // Progress of a pass: position x 100 / size, 0 for a size of 0, at most 100.
    static int ProgressPercent(std::uint32_t position, std::uint32_t size);
    HRESULT ParseDesignFile(DgnHandle file, const DgnView* view);

    // The element loop of a pass over the file of sc (the master's, or a reference's):
    // every element read, counted for progress and dispatched through sc, until the end of
    // the file or a stop request (the element in hand still drawn; one more is read, not
    // decoded). 0, or a handler's negative result, which ends the loop at once.
    int ReadModelElements(CDgnScaleContext& sc, DgnElementBuffer& buffer, std::uint32_t fileSize);
    // One element through its decoder and the area tail.
    int DispatchElement(CDgnScaleContext& sc, const DgnElementBuffer& buffer, int words);
    // End-of-pass steps: the pending hole group, and the deferred dimensions drawn through
    // the pass's own context (a nested pass that sets the queue aside flushes its own).
    HRESULT FlushHoleGroup(CDgnScaleContext& sc);
    void FlushDeferredDimensions(CDgnScaleContext& sc);
    // Ends what an element without the complex bit, or the end of the pass, cuts short:
    // the open complex shape drawn with the components collected, the armed hole group
    // with its rings. 0, a drawing's result, or E_OUTOFMEMORY.
    int FinishOpenAreas(CDgnScaleContext& sc);
    // Resolves and opens the font resource; says whether it is usable.
    void OpenDesignFont();
    bool OpenFontResource(const char* path);
    // The handler of a B-spline knot: counts a component of an open complex shape; 1.
    int CountKnotComponent(CDgnScaleContext& sc, const DgnElementView& e);
    // A reference attachment of the master (type 5 level 9, type 66 level 5): the
    // referenced design drawn whole, in a block of its own, through a context under sc
    // with the attachment's placement, level mask, clip and level symbology. 0 when it was
    // drawn or its file did not open; 1 when it was passed over (skipped by the callback,
    // a name that does not fit, not a design file, more than DGN_MAX_REFERENCES_FOLLOWED
    // attachments or the drawing budget spent (both counted), a stop already asked for,
    // or a read that failed in the reference: its
    // block and announcement are ended and the master goes on); E_OUTOFMEMORY; E_FAIL
    // when the block cannot be begun.
    int DrawReferenceFile(CDgnScaleContext& sc, const DgnElementView& e);
    // The attachment's placement, level mask and clip boundary into its context.
    void PlaceReference(CDgnScaleContext& sc, CDgnScaleContext& child, const DgnElementView& e);
    void SetReferenceClip(CDgnScaleContext& sc, CDgnScaleContext& child, const DgnElementView& e);
    // The attachment's own level symbology, when the master's is on and it brings one.
    void ApplyReferenceSymbology(const DgnElementView& e);
    int DispatchTail(CDgnScaleContext& sc, const DgnElementView& e, int result);

    // --- Pen state ------------------------------------------------------------------------
    // The per-element pen state from the element's level and symbology word.
    void ApplyElementSymbology(CDgnScaleContext& sc, unsigned level, std::uint16_t symbology);
    void SetFillColor(CDgnScaleContext& sc, std::uint32_t color, unsigned level);
    void SetLineColor(CDgnScaleContext& sc, std::uint32_t color, unsigned level);
    void SetLineStyle(CDgnScaleContext& sc, unsigned style);
    void SetLevel(CDgnScaleContext& sc, unsigned level);
    // Sends the weight and returns the one sent before (-1: none yet).
    int SetLineWeight(CDgnScaleContext& sc, int weight);
    // The value sent to the callback for a colour index.
    std::uint32_t ResolveColor(std::uint32_t index) const;

    // --- Context and queries -------------------------------------------------------------
    void ResetForFile();
    // The areas being collected (complex shape, hole group).
    const DgnAreaState& Area() const { return *area; }
    // The views (at most DGN_MAX_VIEWS) and the design header's active view record (0-7,
    // -1 until a design header names one).
    const DgnView& View(int index) const { return views[index]; }
    int ActiveView() const { return activeView; }
    // Level names and display flags, index 0 for level 1.
    const char* LevelName(int index) const { return levelNames[index]; }
    std::uint8_t LevelDisplay(int index) const { return levelDisplay[index]; }
    // The association table, oldest record first.
    std::int32_t AssocCount() const { return pass_->stores->assocCount; }
    const DgnAssocRecord* AssocHead() const { return pass_->stores->assocHead; }
    const DgnAssocRecord* AssocTail() const { return pass_->stores->assocTail; }
    // The stores: shared-cell definitions, cached fonts, deferred dimensions, tag sets.
    int SharedCellCount() const { return pass_->stores->sharedCellCount; }
    int SharedCellCapacity() const { return pass_->stores->sharedCellCapacity; }
    const DgnStoredCell* SharedCell(int index) const {
        return pass_->stores->sharedCells[index].get();
    }
    int FontCount() const { return fontCount; }
    const DgnFontRecord* Font(int index) const { return fonts[index].get(); }
    const std::uint8_t* DeferredDimension(int index) const {
        return pass_->stores->deferredDimensions[index].get();
    }
    int TagSetCount() const { return tagSetCount; }
    // A set not read (index at or past the count) answers an empty set.
    const DgnTagSet& TagSet(int index) const {
        static const DgnTagSet kNone{};
        return index >= 0 && static_cast<std::size_t>(index) < tagSets.size()
                   ? tagSets[static_cast<std::size_t>(index)]
                   : kNone;
    }
    int AddView(const char* name, const double matrix[9]);
    int GetView(int index, DgnView* out) const;
    int GetColorTable(DgnColor* out, int count) const;
    int GetLevel(int index, char* name, int* display, std::uint32_t* rgb) const;
    int GetRasterRef(int index, DgnRasterRef* out) const;
    // What the read left out, by kind.
    const DgnOmissions& Omissions() const { return omitted; }
    // The read's drawing budget: whether the work sent so far (by the root above sc) has
    // reached it, and its growth by the bytes of a file the read takes in.
    bool DrawingBudgetSpent(const CDgnScaleContext& sc) const {
        return sc.DrawWork() >= drawBudget;
    }
    void GrowDrawingBudget(std::uint32_t fileBytes) {
        drawBudget += DGN_DRAW_BUDGET_PER_BYTE * fileBytes;
    }
    static void CountOmission(std::uint32_t& count) {
        if (count != UINT32_MAX) ++count;
    }
    int GetViewCount() const { return viewCount; }
    int GetRasterRefCount() const { return rasterRefCount; }
    int GetDimension() const { return design.is3D ? 3 : 2; }
    double GetScale() const { return design.uorPerMaster; }
    // Whether the font resource opened (texts then draw in its fonts).
    bool FontUsable() const { return fontSource.usable != 0; }
    void SetUseColorTable(bool on) { options.useColorTable = on ? 1 : 0; }
    void SetDoubleOutput(bool on) { options.doubleOutput = on ? 1 : 0; }
    void SetNativeArcs(bool on) { options.nativeArcs = on ? 1 : 0; }

    // --- Linkages and the association table ---------------------------------------------
    // The colour index of the first fill-colour linkage: S_OK, or E_FAIL (colorIndex left
    // alone) when the element has no linkages or no whole fill-colour linkage.
    HRESULT GetFillColorLinkage(const DgnElementView& e, std::uint32_t* colorIndex);
    // The first fill-colour or known pattern linkage: kind DGN_FILL_SOLID (colorIndex set)
    // or DGN_FILL_HATCH (spacings and angles set); E_FAIL with kind 0 when there is none.
    HRESULT GetFillLinkage(const DgnElementView& e, std::uint32_t* kind, DgnFillInfo* info);
    // Whether the solid fill of a closed element (a shape, complex shape, ellipse or
    // grouped-hole area, 2-D or 3-D) is drawn: the master design's view-fill flag, which
    // shared-cell instances and references follow too. When it is not, the element is drawn
    // as an unfilled one of its kind: its outline (each ring's, for a grouped-hole cell) in
    // its line colour. Pattern fills and the glyphs of resource fonts do not ask.
    bool SolidFillShown() const { return design.viewFill != 0; }
    // The ID of the first association-ID linkage, or 0.
    std::uint32_t GetAssocIdLinkage(const DgnElementView& e);
    // A record with room for n points linked at the tail, or null when memory is short.
    // Only the Add functions enter a record in the lookup index.
    DgnAssocRecord* NewAssocRecord(std::uint32_t n);
    // 1 when the record was added (2-D points get z = 0), 0 when not.
    int AddAssocRecord2D(std::uint32_t id, std::uint32_t type, int n, const std::int32_t* points);
    int AddAssocRecord3D(std::uint32_t id, std::uint32_t type, int n, const std::int32_t* points);
    // 1 with the newest record of the ID (its points stay owned by the table), 0 when the
    // ID is unknown (outputs left alone). Null outputs are not written.
    int FindAssocRecord(std::uint32_t id, std::uint32_t* pointCount, const std::int32_t** points,
                        std::uint32_t* elementType) const;
    // Releases every record; always 1.
    int FreeAssocRecords();
    // --- Text drawing ------------------------------------------------------------------
    // Draws one string between the text bracket, in the font resource's font when that
    // loads, else in the built-in stroke font: origin and matrix place the glyph box,
    // width and height scale it. Always 0. The string ends at a zero character, or after
    // `bytes` bytes when they are given (a NUL-terminated text is read no further than its
    // NUL). A text that starts with the bytes 0xFF 0xFD holds 16-bit characters (their
    // bytes may be zero, so the decoders give the count): both fonts draw them by their
    // codes, and the bracket names them as the callback contract says.
    int DrawStrokeText(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                       double width, double height, int fontNumber, const char* text);
    int DrawStrokeText(CDgnScaleContext& sc, const double origin[3], const double matrix[9],
                       double width, double height, int fontNumber, const char* text,
                       std::size_t bytes);
    // The font resource: the cached or newly loaded font of a number (E_FAIL when it
    // cannot be had; a number that failed once fails again without a look at the file),
    // and a string of `bytes` bytes at most stroked in it (E_FAIL, nothing drawn, when the
    // file cannot be opened).
    HRESULT LoadFont(int fontNumber, DgnFontRecord** record);
    HRESULT DrawFontString(DgnFontRecord* record, const double origin[3], int width, int height,
                           const char* text, std::size_t bytes, CDgnScaleContext& sc,
                           const double matrix[9]);
    // The font index that the number table and the name table give a font number, or -1.
    static std::int64_t FindFontIndex(DgnFontFile& file, std::uint32_t numberTable,
                                      std::uint32_t nameTable, std::uint32_t fontNumber);
    // Drops every cached font and every remembered failure.
    void FreeFonts();

    // --- Dimensions (the renderer in dimension/) ------------------------------------------
    // A type-33 element drawn by its kind through sc, with its rotation matrix M; 0 when
    // dimensions are hidden or the kind has no drawer, else the drawer's 0 or 1.
    int DrawDimensionElement(CDgnScaleContext& sc, const DgnElementView& e);
    // 1 with the point's coordinates, 0 when an associative point cannot be resolved yet.
    int ResolveDimensionPoint(const DgnDimensionPoint& p, double q[3]) const;
    // Queues a copy of the element for the flush: 1 queued (or dropped for want of memory),
    // 0 when the queue is full.
    int DeferDimension(const DgnElementView& e);
    // The kind drawers: (element, scale context, M) -> 0 or 1.
    int DrawLinearDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawLocationDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawStackedLocationDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawCustomLinearDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawAngleSizeDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawAngleLinesDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawRadiusDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawDiameterDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawRadiusExtendedDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawDiameterExtendedDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawOrdinateDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    int DrawCenterMark(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    // May replace M by a text matrix taken from a view of the design.
    int DrawNoteDimension(const DgnElementView& e, CDgnScaleContext& sc, double m[9]);
    // Texts: the format of an accuracy code, fractions, feet-inches, justification, and
    // the optional blocks and string area (absent when outside the element).
    static void GetAccuracyFormat(unsigned accuracy, char format[16]);
    static int GetFractionGlyph(int c, int n);
    static void FormatFraction(char* out, std::size_t size, double v, int c);
    void FormatFeetInches(char* out, std::size_t size, double v, int c, bool dash) const;
    static std::int32_t AlignDimensionText(int justification, const char* text, std::int32_t xl,
                                           std::int32_t xr, std::int32_t w);
    static int GetDimensionString(const DgnElementView& e, int offset, char* out, std::size_t size,
                                  std::size_t* length = nullptr);
    static int FindToleranceBlock(const DgnElementView& e, std::uint8_t out[32]);
    static int FindSymbolFontBlock(const DgnElementView& e, std::uint8_t out[4]);
    static int FindSymbolBlock(const DgnElementView& e, std::uint8_t out[8]);
    // Segments and terminators in the model's design units, through the 3-D emitters.
    static void DrawSegment(CDgnScaleContext& sc, double x1, double y1, double z1, double x2,
                            double y2, double z2);
    static void DrawArrowhead(CDgnScaleContext& sc, double x, double y, double z, double size,
                              double angle, int style);
    static void DrawStrokeTerminator(CDgnScaleContext& sc, double x, double y, double z,
                                     double size, double angle);
    static double Square(double x) { return x * x; }

    // --- Shared cells ------------------------------------------------------------------
    // A definition (type 34): its components are read from the model's file behind it and
    // stored with it, once. 0, or E_OUTOFMEMORY. Nothing is stored for an empty definition,
    // one the file cuts short, a name already stored, or a copy that would take the store
    // past the bytes the read has taken from its files (a definition that shares the
    // copy of the one before it adds nothing).
    int StoreSharedCellDef(CDgnScaleContext& sc, const DgnElementView& e);
    // The first stored definition of the name: S_OK, or E_FAIL.
    HRESULT FindSharedCellDef(std::string_view name, const DgnStoredCell** definition) const;
    // An instance (type 35), drawn from its stored definition through a context and a
    // block of its own: 0 when drawn; 1 when passed over (no definition of the name, an
    // associative origin that resolves nothing, or, counted, nesting too deep, the word
    // budget of the placed instance or the read's drawing budget spent, which also end an
    // instance at a component's edge); E_FAIL when the block cannot be begun;
    // E_OUTOFMEMORY. What the components draw is not passed on.
    int ExpandSharedCell(CDgnScaleContext& sc, const DgnElementView& e);
    // The origin of an instance placed on a key point of another element: S_OK, or
    // E_FAIL when the kind is not a key point or no record of the ID has key points.
    HRESULT ResolveInstanceOrigin(const DgnElementView& e, std::int32_t origin[3]) const;
    // The name at byte 164 of a definition or instance, read within the element and cut
    // at DGN_SHARED_CELL_NAME_CHARS; out gets it NUL-terminated. Its length.
    static std::size_t ReadSharedCellName(const DgnElementView& e,
                                          char (&out)[DGN_SHARED_CELL_NAME_CHARS + 1]);
    // One component of an instance's definition, with the pen state the instance leaves
    // to it, through the decoders of the child context's dimension.
    void DrawSharedCellComponent(CDgnScaleContext& child, DgnElementBuffer& component,
                                 unsigned words, const DgnElementView& instance);

    // --- 2-D element decoders ----------------------------------------------------------
    int DecodeLine2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeLineString2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeShape2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeCurve2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeArc2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeEllipse2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeText2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeCellHeader2D(CDgnScaleContext& sc, const DgnElementView& e);
    // The vertices of a line string, shape or curve into out (room for 2 x
    // layout2d::kMaxVertices values): the count the element gives, limited to the
    // vertices it holds; 0 or less when it holds none.
    static int ReadVertices2D(const DgnElementView& e, std::int32_t* out);
    // Enters the element's key points in the association table when it carries an
    // association ID.
    void RegisterElement2D(const DgnElementView& e, unsigned type, int n,
                           const std::int32_t* points);

    // --- Raster elements (2-D models) ---------------------------------------------------
    // A raster header opens an image at the callback (a header while one is open drops
    // that one); its components add one row each, and the row with the last index places
    // the image. A raster reference attachment is resolved, tested and recorded. Each
    // answers 0, or 1 when the element was passed over.
    int DecodeRasterHeader(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeRasterComponent(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeRasterReference(CDgnScaleContext& sc, const DgnElementView& e);

    // --- Complex shapes and grouped holes ----------------------------------------------
    // A type-14 header opens the collection of a boundary; its components append their
    // points and count down word 19 of the header copy; the dispatcher's tail finishes it.
    int BeginComplexShape2D(CDgnScaleContext& sc, const DgnElementView& e);
    int BeginComplexShape3D(CDgnScaleContext& sc, const DgnElementView& e);
    // Appends n points as one component: 0, or 1 when refused (the component is counted
    // either way). n of 0 or less appends nothing.
    int AppendComplexPoints2D(int n, const std::int32_t* points);
    int AppendComplexPoints3D(int n, const std::int32_t* points);
    int EndComplexShape2D(CDgnScaleContext& sc);
    int EndComplexShape3D(CDgnScaleContext& sc);
    // After a cell header's own steps: arms the hole group over the cell's components, or
    // passes over the body of a cell without levels.
    void ArmHoleGroup(CDgnScaleContext& sc, const DgnElementView& e);
    // A shape while the hole group is open and no complex shape is: stored as a ring (or,
    // in 3-D without a group colour, drawn at once).
    int AddShapeRing2D(CDgnScaleContext& sc, const DgnElementView& e, const std::int32_t* points,
                       int n);
    int AddShapeRing3D(CDgnScaleContext& sc, const DgnElementView& e, std::int32_t* points, int n);
    // Stores n points as the next ring: 0, or E_OUTOFMEMORY.
    int StoreHoleRing(CDgnScaleContext& sc, const std::int32_t* points, int n, bool in3D);
    // After a temporary weight: sends the previous weight back, or, when none had been
    // sent, forgets the temporary one so that the next element sends its own.
    void RestoreLineWeight(CDgnScaleContext& sc, int previous);

    // --- Arc and ellipse stroking, hatching ---------------------------------------------
    // A 2-D elliptic arc (radians): offered natively when the option is set and no complex
    // shape is open, else stroked in 6-degree steps into the open complex shape, a filled
    // polygon (fill kind DGN_FILL_SOLID) or a polyline. The native primitive's result, or
    // 0 (also when a parameter is not finite: nothing is drawn), or E_OUTOFMEMORY.
    HRESULT DrawArc2D(CDgnScaleContext& sc, double ox, double oy, double a, double b, double start,
                      double sweep, double rotation, int fillKind, const DgnFillInfo* fill);
    // A 2-D elliptic arc (radians, unrotated) stroked in 6-degree steps and sent at once as
    // a polyline through the 3-D emitter at depth z: never offered natively and never
    // appended to an open complex shape (the arcs of dimensions). 0 (also when a parameter
    // is not finite: nothing is drawn), or E_OUTOFMEMORY.
    HRESULT StrokeArcOutline(CDgnScaleContext& sc, double ox, double oy, double z, double a,
                             double b, double start, double sweep);
    // A 3-D elliptic arc in 12-degree steps, local (a cos t, b sin t, 0) through the
    // row-major matrix, then moved to the origin. 0 or E_OUTOFMEMORY.
    HRESULT StrokeArc3D(CDgnScaleContext& sc, const double origin[3], double a, double b,
                        double start, double sweep, const double matrix[9], int fillKind,
                        const DgnFillInfo* fill);
    // A 2-D arc stroked into a new array that the caller owns. E_FAIL without outputs,
    // E_INVALIDARG for a parameter that is not finite, E_OUTOFMEMORY.
    HRESULT StrokeEllipse2D(double ox, double oy, double a, double b, double start, double sweep,
                            double rotation, std::unique_ptr<std::int32_t[]>* outPoints,
                            int* outCount);
    // Hatches the polygon with lines in one or two directions (a direction with spacing 0
    // is absent). 0; E_INVALIDARG without points; E_OUTOFMEMORY.
    HRESULT HatchPolygon(CDgnScaleContext& sc, const std::int32_t* points, int count, double angle1,
                         double spacing1, double angle2, double spacing2);
    // The crossing of edge 1-2 with the infinite line through 3 and 4. An edge end on the
    // line counts as lying on one side of it, so of two edges meeting on the line exactly
    // one crosses it (or neither or both, when the polygon only touches the line).
    static bool IntersectEdgeWithLine(double x1, double y1, double x2, double y2, double x3,
                                      double y3, double x4, double y4, double* outX, double* outY);
    // Stable sort of (x, y) points by x.
    void SortPointsByX(std::int32_t* points, int count);
    // By key, equal keys in order.
    static void SortCrossings(DgnCrossing* crossings, int n);
    // One hatch span as a 2-D line; the emitter's result is not used. 0.
    static HRESULT DrawHatchLine(CDgnScaleContext& sc, std::int32_t x1, std::int32_t y1,
                                 std::int32_t x2, std::int32_t y2);

    // --- Design settings elements ---------------------------------------------------------
    // They draw nothing and fill the context's stores; each answers the dispatcher 0, the
    // reference pass's result for an attachment, or 1 for a tag set passed over.
    int ReadDesignHeader(CDgnScaleContext& sc, const DgnElementView& e);
    int ReadGroupData(CDgnScaleContext& sc, const DgnElementView& e);
    void ReadColorTable(CDgnScaleContext& sc, const DgnElementView& e);
    void ReadNamedView(CDgnScaleContext& sc, const DgnElementView& e);
    int ReadLevelSymbology(CDgnScaleContext& sc, const DgnElementView& e);
    int ReadApplicationElement(CDgnScaleContext& sc, const DgnElementView& e);
    void ReadLevelNames(const DgnElementView& e);
    // 0 when the set was stored, 1 when the element was passed over.
    int ReadTagSetDefinition(CDgnScaleContext& sc, const DgnElementView& e);

    // --- 3-D element decoders ----------------------------------------------------------
    int DecodeLine3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeLineString3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeShape3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeCurve3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeArc3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeEllipse3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeCone3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeText3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeCellHeader3D(CDgnScaleContext& sc, const DgnElementView& e);
    // The vertices of a line string, shape or curve into out (room for 3 x
    // layout3d::kMaxVertices values): the count the element gives, limited to the
    // vertices it holds; 0 or less when it holds none.
    static int ReadVertices3D(const DgnElementView& e, std::int32_t* out);
    // The rotation matrix of the quaternion (four signed int32, w, x, y, z) at byte `at`.
    static void ReadRotation3D(const DgnElementView& e, std::size_t at, double out[9]);
    // Enters the element's key points in the association table when it carries an
    // association ID.
    void RegisterElement3D(const DgnElementView& e, unsigned type, int n,
                           const std::int32_t* points);

    // --- B-splines, tag values, multilines ------------------------------------------------
    // A curve header sets the order that later pole elements use and counts as a component
    // of an open complex shape; a surface header (3-D) clears the order, so the surface's
    // poles draw nothing. A pole element draws its curve as a polyline of eight samples a
    // pole (the poles themselves when fewer than 3), or appends them to the open complex
    // shape, where it counts as a component whether or not it draws. 0, or E_OUTOFMEMORY.
    int DecodeBsplineCurveHeader(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeBsplineSurfaceHeader(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeBsplinePoles2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeBsplinePoles3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeBsplinePoles(CDgnScaleContext& sc, const DgnElementView& e, int dim);
    // The open uniform knot vector of n + 1 poles of order k: n + k + 1 values.
    static void MakeKnotVector(double* knots, int n, int k);
    // Samples 0 .. m - 2 of the curve of n + 1 poles (dim coordinates each), at parameter
    // steps of (n - k + 2) / (m - 1) from 0; sample m - 1 is left to the caller.
    static void SampleBspline(const std::int32_t* poles, int dim, int n, const double* knots, int k,
                              std::int32_t* samples, int m);
    // One curve point: the sum of pole i times the basis function N(i, k, t) (the Cox-de
    // Boor recursion, each function of the knot span evaluated once). Orders above 17
    // give 0.
    static void EvalBspline(const double* knots, int n, int k, double t, const std::int32_t* poles,
                            int dim, double* out);
    // A tag value that is not hidden is reported (ReportTagValue) and drawn as text at the
    // tagged element's first key point plus its offset; a tagged element without key
    // points is not drawn. Always 0.
    int DecodeTag2D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeTag3D(CDgnScaleContext& sc, const DgnElementView& e);
    int DecodeTag(CDgnScaleContext& sc, const DgnElementView& e, bool in3D);
    void ReportTagValue(CDgnScaleContext& sc, const DgnElementView& e, const char* value);
    // A multiline: 0 when drawn (or when it has no line or fewer than two points), 1 when
    // an associative point cannot be resolved.
    int DrawMultiline(CDgnScaleContext& sc, const DgnElementView& e);
    // The work-line point record at byte `at`: S_OK, or E_FAIL for an associative point
    // that cannot be resolved.
    HRESULT GetMultilinePoint(const DgnElementView& e, std::size_t at, double out[3]) const;

    // The callback the read reports to, set before a read.
    void SetCallback(CParserCallbackClass* cb) {
        callback = cb;
        elements.SetCallback(cb);
    }
    CParserCallbackClass* Callback() const { return callback; }

private:
    friend class CDgnPass;
    friend struct DgnParserProbe; // tests: entries planted in the stores, a pass's state

    // The pass being read: the one made for the master, a reference or an instance while
    // it runs, else the standing one (the master's state for the operations called outside
    // a read, and for the queries after it).
    CDgnPass* pass_ = nullptr;
    std::unique_ptr<CDgnPass> standing;
    // The current pass's area and pen state, reached without a step through the pass on
    // the per-element path.
    DgnAreaState* area = nullptr;
    DgnPenState* pen = nullptr;
    // The areas of the passes by nesting depth, each made once per parser and cleared by
    // the pass that takes it; the area of a depth, made the first time (null when memory
    // is short).
    std::vector<std::unique_ptr<DgnAreaState>> areas;
    DgnAreaState* AreaAt(unsigned depth);
    // The design's level symbology: the master pass's, kept for the level queries.
    DgnLevelSymbology designSymbology;

    CParserCallbackClass* callback = nullptr;
    DgnReadOptions options;
    DgnDesignSettings design;
    DgnFontSource fontSource;
    DgnReadState state;
    DgnDrawScratch scratch;
    DgnRasterImage image; // the raster image being built

    // Views and levels.
    DgnView views[DGN_MAX_VIEWS + 1] = {};
    std::int32_t viewCount = 0;
    std::int32_t activeView = -1;
    char levelNames[DGN_LEVEL_COUNT][DGN_LEVEL_NAME_CHARS] = {};
    std::uint8_t levelDisplay[DGN_LEVEL_COUNT] = {};

    // The association table, the shared-cell definitions and the deferred dimensions of
    // the design; a reference pass holds its file's own.
    DgnFileStores designStores;

    // The file position and what the read has taken from its files (a shared-cell store
    // never holds more): the only reader of the design's bytes.
    DgnElementReader elements;
    // The instances being expanded, and the component words the instance its model placed
    // may still walk with those nested in it; one element buffer per nesting depth for the
    // component in hand.
    int sharedCellDepth = 0;
    long long sharedCellBudget = DGN_SHARED_CELL_WORD_BUDGET;
    std::vector<std::unique_ptr<DgnElementBuffer>> componentBuffers;

    // Cached fonts of the font resource.
    std::int32_t fontCount = 0;
    std::unique_ptr<DgnFontRecord> fonts[DGN_MAX_FONTS];
    std::vector<std::uint32_t> failedFonts; // font numbers that did not load, sorted
    DgnGlyphScratch glyphScratch;           // the glyph being drawn
    std::vector<char> wideTextScratch;      // a 16-bit text as the text bracket names it

    // Reference attachments: the ones followed in this read, whether a pass was asked to
    // stop (no further attachment is followed then), and the element buffer of the
    // reference pass, made with the first one.
    int referencesFollowed = 0;
    // The drawing budget, the reference files it grew by (each counted once), and what
    // the read left out.
    std::uint64_t drawBudget = DGN_DRAW_BUDGET_FLOOR;
    std::vector<std::string> budgetedFiles;
    DgnOmissions omitted = {};
    bool stopRequested = false;
    std::unique_ptr<DgnElementBuffer> referenceBuffer;

    DgnRasterRef rasterRefs[DGN_MAX_RASTER_REFS + 1] = {};
    std::int32_t rasterRefCount = 0;

    std::int32_t tagSetCount = 0;
    std::vector<DgnTagSet> tagSets; // grows with the definitions read, at most DGN_MAX_TAG_SETS - 1

    void ClearComplexShape(const DgnElementView& header);
    // The pending rings drawn and dropped. endOfGroup selects the form the dispatcher's
    // tail uses; drawnFilled tells whether a filled drawing's result was returned.
    int FlushHoleRings(CDgnScaleContext& sc, bool endOfGroup, bool* drawnFilled);
    bool ReserveAssocIndex();
    void IndexAssocRecord(DgnAssocRecord* record);
    DgnAssocRecord* AddAssocRecord(std::uint32_t id, std::uint32_t type, int n);
    std::int32_t* StrokeBuffer(int values);
    HRESULT ReadFont(std::uint32_t fontNumber, DgnFontRecord* record);
    void DrawGlyphProgram(CDgnScaleContext& sc, const std::uint8_t* program, std::size_t words,
                          std::int64_t px, float sx, float sy, const double origin[3],
                          const double matrix[9]);
};

// The default colour table every master pass starts with.
extern const DgnColor (&kDgnDefaultColorTable)[256];

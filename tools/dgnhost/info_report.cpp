/*
 * Prints a design as lines of text from two sources: the survey of the file's elements and the
 * blocks that one load gave the host. CountDrawing passes the calls of each vector block through
 * workers; each part is counted into a CountedSegment while the worker's own box grows, and the
 * parts are then merged into DrawingCounts. The merge carries the level in force from one part to
 * the next, so it depends on taking them in call order. PrintInfo makes the counts once and hands
 * them to both the primitives and the extent.
 */
#include "info_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <vector>

#include "call_segments.h"
#include "drawing_box.h"
#include "drawing_calls.h"
#include "interrupt.h"
#include "drawing_notes.h"
#include "host/engine.h"
#include "node_blocks.h"
#include "omissions.h"
#include "platform/codepage.h"
#include "platform/filesystem.h"
#include "svg_text.h"
#include "svg_writer.h"

namespace dgnhost {
using namespace primitive;
namespace {

// Indexed by primitive::Kind, so the names must stay in the order of that enum.
const char* const kKindNames[kKinds] = {"line",    "polyline", "polygon", "poly-polygon",
                                        "ellipse", "arc",      "text",    "image"};

constexpr std::size_t kCallsBetweenInterruptChecks = 4096;

// What a worker counts of a part of a block's calls. Which level is in force where the part
// starts only the calls before it know: the part keeps whether it draws before it sets one.
struct CountedSegment {
    // Lets the merge keep a running total of calls, which decides when to look for Ctrl-C.
    std::size_t calls = 0;
    std::array<long long, kKinds> kinds{};
    long long textsAsText = 0;
    // Only a repeat of the level just before is dropped here; the set in DrawingCounts removes the
    // others.
    std::vector<long> layers; // drawn on, as the part sets them
    bool drawsOnLevelBefore = false;
    bool setsLevel = false;
    // Means something only when setsLevel is true.
    long lastLevel = -1;

    void Clear() {
        calls = 0;
        kinds = {};
        textsAsText = 0;
        layers.clear();
        drawsOnLevelBefore = setsLevel = false;
        lastLevel = -1;
    }
};

// Counts the calls from `it` to `end` and returns where it stopped. For the calls line, layer 4,
// line, line, layer 7 the part ends with drawsOnLevelBefore true, layers {4} and lastLevel 7:
// level 7 is not in layers, since nothing was drawn on it here, but the next part may start on it.
vnhost::DrawingCalls::Iterator CountSegment(vnhost::DrawingCalls::Iterator it,
                                            const vnhost::DrawingCalls::Iterator& end,
                                            const double matrix[16], DrawingBox* box,
                                            CountedSegment* part) {
    part->Clear();
    bool known = false; // the segment has set the level
    long layer = -1;
    for (; it != end; ++it) {
        ++part->calls;
        const DrawCall c = DecodeCall(*it);
        box->Add(c, matrix);
        if (c.op == Op::kLayer) {
            layer = static_cast<long>(c.args[0]);
            known = true;
            continue;
        }
        // Relies on the order of Op, where the calls that draw start at kLine; state calls such as
        // colour or pen must not mark a level as used.
        if (c.op >= Op::kLine) {
            if (!known)
                part->drawsOnLevelBefore = true;
            else if (layer >= 0 && (part->layers.empty() || part->layers.back() != layer))
                part->layers.push_back(layer);
        }
        switch (c.op) {
        case Op::kLine:
            ++part->kinds[kLine];
            break;
        case Op::kPolygon:
            // One decoded op covers both kinds: filled is a polygon, open a polyline.
            ++part->kinds[c.filled ? kPolygon : kPolyline];
            break;
        case Op::kPolyPolygon:
            ++part->kinds[kPolyPolygon];
            break;
        case Op::kEllipse:
            ++part->kinds[kEllipse];
            break;
        case Op::kArc:
            ++part->kinds[kArc];
            break;
        case Op::kText:
            ++part->kinds[kText];
            // Such a text is counted under kText as well, so textsAsText is a share of the texts
            // and not a kind of its own.
            part->textsAsText += IsStrokelessText(c) ? 1 : 0;
            break;
        default:
            break;
        }
    }
    part->setsLevel = known;
    part->lastLevel = layer;
    return it;
}

} // namespace

// The counts and the extent in one pass over the calls, shared by workers segment by
// segment (call_segments.h). A Ctrl-C leaves the extent out; the counts are completed.
DrawingCounts CountDrawing(IUnknown* node) {
    DrawingCounts counts;
    DrawingBox box;
    const unsigned workers = SegmentWorkers();
    // One box for each worker, so that no two grow the same one; at least one exists even if
    // SegmentWorkers() gives 0.
    std::vector<PerWorker<DrawingBox>> boxes(std::max(workers, 1u));
    std::size_t seen = 0;
    bool stopped = false;
    for (const NodeBlock& block : BlocksOf(node)) {
        ++counts.blocks;
        if (block.kind == BlockKind::kRaster) {
            ++counts.kinds[kImage];
            box.AddRaster(block);
            continue;
        }
        // Starts afresh for each block: a level set in one block does not carry over to the next.
        long layer = -1; // a level counts as used once something is drawn on it
        auto produce = [&](unsigned worker, vnhost::DrawingCalls::Iterator begin,
                           const vnhost::DrawingCalls::Iterator& end, CountedSegment* part) {
            return CountSegment(begin, end, block.matrix, &boxes[worker].value, part);
        };
        // Merges one part. It changes seen, layer and counts without a lock, so it needs the parts
        // one at a time and in call order.
        auto take = [&](const CountedSegment& part) {
            const std::size_t before = seen;
            // Parts vary in length, so the test is whether the total has crossed a multiple of
            // 4096: going from 4000 to 4200 moves the quotient from 0 to 1 and checks once.
            seen += part.calls;
            if (!stopped &&
                seen / kCallsBetweenInterruptChecks != before / kCallsBetweenInterruptChecks)
                stopped = Interrupted();
            for (std::size_t k = 0; k < kKinds; ++k)
                counts.kinds[k] += part.kinds[k];
            counts.textsAsText += part.textsAsText;
            // Must come before layer is updated below: what this part drew before setting a level
            // lies on the level that earlier parts left. If they ended on 4, then 4 is counted as
            // used.
            if (part.drawsOnLevelBefore && layer >= 0) counts.layers.insert(layer);
            counts.layers.insert(part.layers.begin(), part.layers.end());
            if (part.setsLevel) layer = part.lastLevel;
            // True even after a stop, so that the counts cover all the calls.
            return true;
        };
        ForEachSegment<CountedSegment>(vnhost::DrawingCallsOf(block.block), workers, produce,
                                       take);
    }
    // The workers' boxes gather over all the blocks, so they are joined once, after the last
    // block.
    for (const PerWorker<DrawingBox>& b : boxes)
        box.Add(b.value);
    // After a stop box.Get is not called and the extent keeps its zeros.
    counts.hasExtent = !stopped && box.Get(counts.extent);
    return counts;
}

namespace {

const char* KindText(FileKind kind) {
    switch (kind) {
    case FileKind::kDesign2D:
        return "2-D";
    case FileKind::kDesign3D:
        return "3-D";
    default:
        return "not a design";
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The shortest text that reads back as the value, in any locale.
std::string Number(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
    // no terminating null, hence the string is built up to r.ptr.
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

void PrintHeader(std::FILE* out, const DesignSurvey& s, const LoadedDesign& design) {
    std::fprintf(out, "design: %s, %llu bytes, %s\n", KindText(s.kind),
                 static_cast<unsigned long long>(s.bytes),
                 s.endWord ? "ends with the end-of-design word" : "no end-of-design word");
    std::fprintf(out, "load: %s%s\n", design.LoadedIn3D() ? "3-D" : "2-D",
                 design.DesignIs3D() && !design.LoadedIn3D() ? " (a 3-D design: --3d loads it so)"
                                                             : "");
    if (s.hasUnits) {
        std::fprintf(out, "master unit: %s = %u sub units\n", Quoted(s.masterName).c_str(),
                     s.subPerMaster);
        std::fprintf(out, "sub unit: %s = %u design units\n", Quoted(s.subName).c_str(),
                     s.unitsPerSub);
        // Where master units count from: other readers report (design units - origin) /
        // design units per master unit.
        std::string origin = Number(s.globalOrigin[0]) + ", " + Number(s.globalOrigin[1]);
        // The third coordinate is listed for a 3-D design even when the load was 2-D, as it
        // depends on the file's kind.
        if (s.kind == FileKind::kDesign3D) origin += ", " + Number(s.globalOrigin[2]);
        std::fprintf(out, "global origin: %s design units\n", origin.c_str());
    } else {
        std::fprintf(out, "units: unknown (the design header is cut short)\n");
    }
    // Each number brings its own leading space, and windows are numbered from 1: entries 0 and 2
    // switched on print as "view windows on: 1 3".
    std::string windows;
    for (std::size_t v = 0; v < s.windowsOn.size(); ++v)
        if (s.windowsOn[v]) windows += " " + std::to_string(v + 1);
    std::fprintf(out, "view windows on:%s\n", windows.empty() ? " none" : windows.c_str());
}

void PrintViews(std::FILE* out, const LoadedDesign& design) {
    const std::vector<ViewNode> views = design.Views();
    std::fprintf(out, "views: %zu\n", views.size());
    // Views are numbered from 0 here, unlike the windows and levels.
    for (std::size_t i = 0; i < views.size(); ++i)
        std::fprintf(out, "view %zu: %s%s\n", i, Quoted(views[i].name).c_str(),
                     views[i].name == design.NodeName() ? " (drawn)" : "");
}

void PrintElements(std::FILE* out, const DesignSurvey& s) {
    // When both flags are set, the cut-short note is the one printed.
    std::fprintf(out, "elements: %lld%s\n", s.elements,
                 s.cutShort      ? " (the last one runs past the end of the file)"
                 : s.endsAtEmpty ? " (the design ends at an element with no words)"
                                 : "");
    std::fprintf(out, "elements deleted: %lld\n", s.deleted);
    // The total of a type includes its deleted elements; their number follows only when there are
    // some.
    for (const auto& [type, count] : s.types) {
        std::fprintf(out, "elements %s (%u): %lld", ElementTypeName(type).c_str(), type,
                     count.total);
        if (count.deleted > 0) std::fprintf(out, ", %lld deleted", count.deleted);
        std::fprintf(out, "\n");
    }
    if (s.cellDefinitions == 0 && s.cellInstances == 0) {
        std::fprintf(out, "shared cells: none\n");
    } else {
        // Instances inside definitions are part of cellInstances, so they are subtracted: 10
        // instances with 4 inside definitions print as 6 placed and 4 inside.
        std::fprintf(out,
                     "shared cells: %lld definitions, %lld instances placed, %lld inside "
                     "definitions\n",
                     s.cellDefinitions, s.cellInstances - s.cellInstancesInDefinitions,
                     s.cellInstancesInDefinitions);
    }
}

void PrintDrawing(std::FILE* out, const LoadedDesign& design, const DrawingCounts& counts) {
    long long total = 0;
    for (long long n : counts.kinds)
        total += n;
    std::fprintf(out, "blocks: %lld\n", counts.blocks);
    std::fprintf(out, "primitives: %lld\n", total);
    for (int k = 0; k < kKinds; ++k)
        if (counts.kinds[k] > 0)
            std::fprintf(out, "primitives %s: %lld\n", kKindNames[k], counts.kinds[k]);
    if (counts.textsAsText > 0)
        std::fprintf(out, "texts drawn as text (no strokes in the font): %lld\n",
                     counts.textsAsText);

    // Not const, because names[layer] adds an empty name for a level that has none, which then
    // prints as "".
    std::map<long, std::string> names = LayerNames(design.Node());
    std::fprintf(out, "levels used: %zu\n", counts.layers.size());
    // Host layers are one less than the design's levels, so layer 0 prints as level 1.
    for (long layer : counts.layers)
        std::fprintf(out, "level %ld: %s\n", layer + 1, Quoted(names[layer]).c_str());
}

void PrintFiles(std::FILE* out, const std::string& path, const LoadedDesign& design) {
    const std::vector<ReferenceOffer>& references = design.References();
    std::fprintf(out, "references: %zu\n", references.size());
    for (const ReferenceOffer& r : references)
        std::fprintf(out, "reference %s: %s\n", vnplat::NativePath(r.path).c_str(),
                     !r.found                             ? "not found"
                     : IsDesignFile(vnplat::NativePath(r.path)) ? "found"
                                                          : "found, not a design (not drawn)");
    // Storages the load bound besides the design itself and its references: font resources.
    const std::u16string self = WindowsPath(path);
    std::vector<std::string> fonts;
    for (const vnhost::Binding& b : vnhost::Bindings()) {
        // Bindings are listed by Windows path, so the design is recognised by its own path in that
        // form.
        if (b.name == self) continue;
        const std::string name =
            vnplat::NativePath(vnplat::WideToUtf8(b.name.c_str(), b.name.size()));
        const bool reference =
            std::any_of(references.begin(), references.end(), [&](const ReferenceOffer& r) {
                // Both sides are compared as native paths, so that one file written in two ways is
                // less likely to be listed as a font.
                return vnplat::NativePath(r.path) == name;
            });
        // A storage that failed to open stays in the list with a note, so "none opened" appears
        // only when there was no such binding at all.
        if (!reference) fonts.push_back(name + (SUCCEEDED(b.result) ? "" : " (not found)"));
    }
    if (fonts.empty()) std::fprintf(out, "fonts: none opened\n");
    for (const std::string& f : fonts)
        std::fprintf(out, "font: %s\n", f.c_str());
}

// The extent of the drawing in design units and, counted from the global origin, in
// master units; or why nothing is drawn.
void PrintExtent(std::FILE* out, const DesignSurvey& s, const LoadedDesign& design,
                 const DrawingCounts& counts) {
    const double* b = counts.extent;
    if (!counts.hasExtent) {
        // Omissions are asked about first: if the load left something out, a reason worked out
        // from element counts alone could mislead.
        const std::string why = OmissionsOf(design.Node()).empty()
                                    ? NothingDrawnReason(s)
                                    : std::string("the load left out what it would draw (below)");
        std::fprintf(out, "nothing drawn: %s\n", why.c_str());
        return;
    }
    std::fprintf(out, "extent: %s, %s to %s, %s design units\n", Number(b[0]).c_str(),
                 Number(b[1]).c_str(), Number(b[2]).c_str(), Number(b[3]).c_str());
    // Widened to double before multiplying, so the product cannot wrap as an integer would. A zero
    // in either factor ends the function here, before the division by perMaster.
    const double perMaster = static_cast<double>(s.subPerMaster) * s.unitsPerSub;
    if (!s.hasUnits || !(perMaster > 0)) return;
    // The axis picks the origin to subtract. With 10 sub units of 100 design units, perMaster is
    // 1000, and 7000 with an origin of 5000 gives 2.
    auto master = [&](double v, int axis) { return Number((v - s.globalOrigin[axis]) / perMaster); };
    std::fprintf(out, "extent: %s, %s to %s, %s master units\n", master(b[0], 0).c_str(),
                 master(b[1], 1).c_str(), master(b[2], 0).c_str(), master(b[3], 1).c_str());
}

} // namespace

void PrintInfo(std::FILE* out, const std::string& path, const DesignSurvey& survey,
               const LoadedDesign& design) {
    std::fprintf(out, "file: %s\n", path.c_str());
    PrintHeader(out, survey, design);
    PrintViews(out, design);
    PrintElements(out, survey);
    const DrawingCounts counts = CountDrawing(design.Node());
    PrintDrawing(out, design, counts);
    PrintExtent(out, survey, design, counts);
    PrintFiles(out, path, design);
    // Has to stay after PrintExtent, whose reason for an empty drawing can point to the omissions
    // "below".
    PrintOmissions(out, design.Node());
}

} // namespace dgnhost

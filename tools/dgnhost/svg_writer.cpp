#include "svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base64.h"
#include "call_segments.h"
#include "drawing_box.h"
#include "drawing_calls.h"
#include "host/engine.h"
#include "interrupt.h"
#include "node_blocks.h"
#include "outline.h"
#include "progress_bar.h"
#include "segment_steps.h"
#include "svg_output.h"
#include "svg_paths.h"
#include "svg_text.h"

namespace dgnhost {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// A weight is a width on the picture, whatever its size: weight 0 one pixel, each step of
// weight one pixel more.
constexpr double kWeightStepPixels = 1.0;
// Tall drawings are fitted to at most this many widths of height.
constexpr double kMaxAspect = 4.0;
constexpr std::size_t kCallsBetweenInterruptChecks = 4096;
// Drawn in drawing order up to this many elements, paths and level groups (a renderer reads
// at most 1,000,000 elements); beyond, grouped by level and pen.
constexpr long long kMaxOrderedElements = 400000;

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
};

Mapping Fit(const Box& box, long width, bool yUp) {
    Mapping m;
    m.width = width;
    m.sy = yUp ? -1 : 1;
    const double margin = std::max(8.0, width / 40.0);
    if (box.Empty()) {
        m.height = width * 3 / 4;
        return m;
    }
    const double w = box.maxX - box.minX, h = box.maxY - box.minY;
    double scale = std::numeric_limits<double>::infinity();
    if (w > 0) scale = (width - 2 * margin) / w;
    if (h > 0) scale = std::min(scale, (kMaxAspect * width - 2 * margin) / h);
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    m.scale = scale;
    m.height = static_cast<long>(std::ceil(h * scale + 2 * margin));
    m.ox = (width - w * scale) / 2 - box.minX * scale;
    m.oy = yUp ? margin + box.maxY * scale : margin - box.minY * scale;
    return m;
}

std::string ColorText(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

bool NearWhite(std::uint32_t rgb) {
    return (rgb & 0xF0F0F0) == 0xF0F0F0;
}

std::uint32_t Rgb(const double* a) {
    auto part = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); };
    return (part(a[0]) << 16) | (part(a[1]) << 8) | part(a[2]);
}

// The host's pen state of a block, as the drawing calls set it.
struct Pen {
    std::uint32_t draw = kBlack;
    std::uint32_t fill = kWhite;
    long weight = 0;
    long style = 0;
    long stipple = 0xFFFF; // 3-D blocks: a 16-bit pattern, `factor` pixels a bit
    long factor = 1;
};

// The dash pattern of a line style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot),
// in multiples of the stroke width.
std::vector<double> StyleDashes(long style) {
    switch (style) {
    case 1:
        return {18, 6};
    case 2:
        return {3, 3};
    case 3:
        return {9, 6, 3, 6};
    case 4:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// A stipple's runs of set and clear bits from bit 0, starting with a set run.
std::vector<double> StippleDashes(long pattern) {
    const unsigned bits = static_cast<unsigned>(pattern) & 0xFFFFu;
    if (bits == 0xFFFFu || bits == 0) return {};
    int first = 0;
    while (!((bits >> first) & 1u) || ((bits >> ((first + 15) % 16)) & 1u))
        first = (first + 1) % 16;
    std::vector<double> runs;
    bool on = true;
    double run = 0;
    for (int i = 0; i < 16; ++i) {
        const bool bit = (bits >> ((first + i) % 16)) & 1u;
        if (bit != on) {
            runs.push_back(run);
            run = 0;
            on = bit;
        }
        ++run;
    }
    runs.push_back(run);
    if (runs.size() % 2) runs.push_back(0);
    return runs;
}

// The pen state of a block as its calls set it.
struct PenState {
    Pen pen;
    long layer = -1;
    // True for a call of the pen state, which it applies.
    bool Apply(const DrawCall& c) {
        switch (c.op) {
        case Op::kDrawColor:
            pen.draw = Rgb(c.args);
            return true;
        case Op::kDrawColorDefault:
            pen.draw = kBlack;
            return true;
        case Op::kFillColor:
            pen.fill = Rgb(c.args);
            return true;
        case Op::kFillColorDefault:
            pen.fill = kWhite; // the page: what a hole shows
            return true;
        case Op::kPen:
            pen.weight = static_cast<long>(std::clamp(c.args[0], 0.0, 31.0));
            return true;
        case Op::kLineStyle:
            pen.style = static_cast<long>(c.args[0]);
            return true;
        case Op::kLineStipple:
            pen.factor = static_cast<long>(std::clamp(c.args[0], 1.0, 256.0));
            pen.stipple = static_cast<long>(c.args[1]);
            return true;
        case Op::kLayer:
            layer = static_cast<long>(c.args[0]);
            return true;
        default:
            return false;
        }
    }
};

// What an outline is drawn with: the pen (white and near-white drawn black, as on a plot),
// and for a filled area its fill colour (a 3-D block has none: its draw colour).
PaintKey KeyOf(const PenState& s, bool is3D, bool filled, std::size_t rings,
               std::uint64_t* serial) {
    PaintKey k;
    k.layer = s.layer;
    k.stroke = NearWhite(s.pen.draw) ? kBlack : s.pen.draw;
    k.weight = s.pen.weight;
    if (is3D) {
        k.stipple = s.pen.stipple;
        k.factor = s.pen.factor;
    } else {
        k.style = s.pen.style;
    }
    if (filled) {
        k.fill = is3D ? s.pen.draw : s.pen.fill;
        k.rule = rings > 1 ? FillRule::kEvenOdd : FillRule::kNonZero;
        if (k.rule == FillRule::kEvenOdd) k.serial = ++*serial;
    }
    return k;
}

double StrokeWidth(long weight) {
    return 1.0 + weight * kWeightStepPixels;
}

// Fill, fill rule, then the stroke's colour, width and dashes.
std::string PaintAttributes(const PaintKey& k, bool is3D) {
    std::string a = k.rule == FillRule::kNone ? "fill=\"none\" " : "fill=\"" + ColorText(k.fill) + "\" ";
    if (k.rule == FillRule::kEvenOdd) a += "fill-rule=\"evenodd\" ";
    const double width = StrokeWidth(k.weight);
    a += "stroke=\"" + ColorText(k.stroke) + "\" stroke-width=\"";
    Writer::AppendNumber(&a, width);
    a += "\"";
    const std::vector<double> dashes = is3D ? StippleDashes(k.stipple) : StyleDashes(k.style);
    const double unit = is3D ? 2.0 * k.factor : width;
    if (!dashes.empty()) {
        a += " stroke-linecap=\"butt\" stroke-dasharray=\"";
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            if (i) a += " ";
            Writer::AppendNumber(&a, dashes[i] * unit);
        }
        a += "\"";
    }
    return a;
}

// Twice the signed area of a ring in pixels.
double RingArea(const Outline& o, const Mapping& m, std::size_t start, std::size_t end) {
    double area = 0;
    for (std::size_t i = start; i < end; ++i) {
        const std::size_t j = i + 1 < end ? i + 1 : start;
        area += m.X(o.xy[2 * i]) * m.Y(o.xy[2 * j + 1]) - m.X(o.xy[2 * j]) * m.Y(o.xy[2 * i + 1]);
    }
    return area;
}

// Appends an outline's path data as far as it does not depend on the path it joins, and
// gives what the joining needs: points in pixels to the hundredth; a lone filled ring one
// way round whatever its own direction, so that the rings of one path fill as their union
// under the non-zero rule. An open outline that starts where its path's last stroke ended
// goes on from there (text strokes and hatching are runs of such segments): its leading
// move is then left out, and within the outline that is known here.
void PathPiece(const Outline& o, const Mapping& m, std::string* d, Piece* piece) {
    const bool reverse = o.filled && o.ends.size() == 1 && RingArea(o, m, 0, o.ends[0]) < 0;
    const std::size_t begin = d->size();
    *piece = Piece();
    piece->closed = o.closed;
    double lastX = 0, lastY = 0, lastHX = 0, lastHY = 0;
    std::size_t start = 0;
    for (std::size_t end : o.ends) {
        for (std::size_t n = start; n < end; ++n) {
            const std::size_t i = reverse ? end - 1 - (n - start) : n;
            const double hx = std::round(m.X(o.xy[2 * i]) * 100);
            const double hy = std::round(m.Y(o.xy[2 * i + 1]) * 100);
            const double x = hx / 100, y = hy / 100; // to the hundredth
            const std::size_t at = d->size();
            if (n == start && piece->any && !o.closed && end - start > 1 && x == lastX &&
                y == lastY)
                continue;
            // The command and the point, put together and added at once.
            char text[2 + 2 * Writer::kHundredthsRoom];
            text[0] = n == start ? 'M' : 'L';
            char* p = Writer::PutHundredths(text + 1, hx);
            if (p) *p++ = ' ';
            if (p) p = Writer::PutHundredths(p, hy);
            if (p) {
                d->append(text, p);
            } else { // 1e14 hundredths or more
                d->push_back(text[0]);
                Writer::AppendHundredths(d, hx);
                *d += " ";
                Writer::AppendHundredths(d, hy);
            }
            if (!piece->any) { // the first point: whether its move stays is the path's to say
                piece->firstX = hx;
                piece->firstY = hy;
                if (!o.closed && end - start > 1) piece->lead = d->size() - at;
            }
            lastX = x;
            lastY = y;
            lastHX = hx;
            lastHY = hy;
            piece->any = true;
        }
        if (end - start == 1) { // a lone point shows as a dot
            *d += "L";
            Writer::AppendNumber(d, lastX);
            *d += " ";
            Writer::AppendNumber(d, lastY);
        }
        if (o.closed && end > start) *d += "Z";
        start = end;
    }
    piece->lastX = lastHX;
    piece->lastY = lastHY;
    piece->size = d->size() - begin;
}

// The piece's data added to its group's path, which it goes on when its path's last stroke
// ended at its first point.
void JoinPiece(const Piece& piece, const char* data, PathGroup* g) {
    const bool goesOn = piece.lead > 0 && g->hasLast && piece.firstX / 100 == g->lastX &&
                        piece.firstY / 100 == g->lastY;
    const std::size_t from = goesOn ? piece.lead : 0;
    g->d.append(data + from, piece.size - from);
    if (piece.any) {
        g->lastX = piece.lastX / 100;
        g->lastY = piece.lastY / 100;
        g->hasLast = true;
    }
    if (piece.closed) g->hasLast = false;
}

// What a worker makes of a segment of a block's calls.
struct Segment {
    std::size_t calls = 0;
    std::vector<unsigned char> steps; // segment_steps.h
    std::string data;                 // the outlines' path data, one after another
    struct Text {
        DrawCall c;
        vnhost::DrawingCall call; // its string, length and rotation (no fixed values)
    };
    std::vector<Text> texts;

    void Clear() {
        calls = 0;
        steps.clear();
        data.clear();
        texts.clear();
    }
};

// Whether the call sets the pen state.
bool IsPenCall(const DrawCall& c) {
    PenState probe;
    return probe.Apply(c);
}

// What the first pass over the drawing finds: its extent on the page, the calls to draw
// and the paths and level groups drawing order would take.
struct Survey {
    DrawingBox box;
    std::size_t calls = 0;
    long long orderedPaths = 0;
    long long orderedElements = 0;
};

// The calls of a segment for the survey: each worker widens its own box; the steps say
// which calls are pen calls and which draw, and their shapes.
vnhost::DrawingCalls::Iterator SurveySegment(vnhost::DrawingCalls::Iterator it,
                                             const vnhost::DrawingCalls::Iterator& end,
                                             const double matrix[16], DrawingBox* box,
                                             Segment* part) {
    part->Clear();
    StepWriter steps(&part->steps);
    std::size_t calls = 0;
    for (; it != end; ++it) {
        ++calls;
        const DrawCall c = DecodeCall(*it);
        if (IsPenCall(c)) {
            steps.Pen(c);
            continue;
        }
        if (IsStrokelessText(c)) {
            box->Add(c, matrix);
            steps.Text();
            continue;
        }
        bool filled;
        std::size_t rings;
        if (!OutlineShape(c, &filled, &rings)) continue;
        box->Add(c, matrix);
        steps.Outline(filled, rings > 1);
    }
    part->calls = calls;
    return it;
}

// False when Ctrl-C stops it. Curves are not stroked here: the box takes what of them can
// widen it, and the paths need only whether an outline is filled and its rings.
bool SurveyDrawing(const std::vector<NodeBlock>& blocks, unsigned workers, Survey* s) {
    std::size_t seen = 0;
    std::uint64_t serial = 0;
    std::vector<PerWorker<DrawingBox>> boxes(std::max(workers, 1u));
    for (const NodeBlock& block : blocks) {
        if (block.kind == BlockKind::kRaster) {
            s->box.AddRaster(block);
            continue;
        }
        const bool is3D = block.kind == BlockKind::kVector3D;
        PenState state;
        PaintKey last;
        bool any = false;
        long levelOpen = -1;
        auto level = [&](long layer) {
            if (layer >= 0 && layer != levelOpen) ++s->orderedElements;
            if (layer >= 0) levelOpen = layer;
        };
        auto take = [&](const Segment& part) {
            const std::size_t before = seen;
            seen += part.calls;
            if (seen / kCallsBetweenInterruptChecks != before / kCallsBetweenInterruptChecks &&
                Interrupted())
                return false;
            StepReader steps(part.steps);
            Step step;
            while (steps.Next(&step)) {
                if (step.op == Op::kText) {
                    ++s->orderedPaths;
                    ++s->orderedElements;
                    level(state.layer);
                    any = false; // a text ends the run of paths
                    continue;
                }
                if (step.op < Op::kLine) {
                    state.Apply(step.pen);
                    continue;
                }
                const PaintKey key =
                    KeyOf(state, is3D, step.filled, step.manyRings ? 2 : 1, &serial);
                if (!any || key != last) {
                    ++s->orderedPaths;
                    ++s->orderedElements;
                    level(key.layer);
                }
                last = key;
                any = true;
            }
            return true;
        };
        auto produce = [&](unsigned worker, vnhost::DrawingCalls::Iterator begin,
                           const vnhost::DrawingCalls::Iterator& end, Segment* part) {
            return SurveySegment(begin, end, block.matrix, &boxes[worker].value, part);
        };
        if (!ForEachSegment<Segment>(vnhost::DrawingCallsOf(block.block), workers, produce, take))
            return false;
    }
    for (const PerWorker<DrawingBox>& box : boxes)
        s->box.Add(box.value);
    s->calls = seen;
    return true;
}

// What a worker draws with: its own copies of the mapping and the placement, which it reads
// at every point (on lines the output's writer is not writing to), and its outline.
struct Drawer {
    Mapping map;
    double matrix[16];
    Outline outline;
};

// The calls of a segment as they are drawn, until the part holds this much path data: the
// rest of the segment then goes in further parts.
constexpr std::size_t kPartData = 1 << 20;

// The calls of a segment as they are drawn: outlines as path data, texts kept for their
// element (which takes the pen's colour). Where it stopped: `end`, or the call after the
// one that filled the part.
vnhost::DrawingCalls::Iterator DrawSegment(vnhost::DrawingCalls::Iterator it,
                                           const vnhost::DrawingCalls::Iterator& end,
                                           Drawer* drawer, Segment* part) {
    part->Clear();
    StepWriter steps(&part->steps);
    Outline* outline = &drawer->outline;
    std::size_t calls = 0;
    for (; it != end && part->data.size() < kPartData; ++it) {
        ++calls;
        const vnhost::DrawingCall& call = *it;
        const DrawCall c = DecodeCall(call);
        if (IsPenCall(c)) {
            steps.Pen(c);
            continue;
        }
        if (IsStrokelessText(c)) {
            steps.Text();
            Segment::Text text{c, {}};
            text.call.text = call.text;
            text.call.textLength = call.textLength;
            text.call.rotation = call.rotation;
            part->texts.push_back(text);
            continue;
        }
        if (!OutlineOf(c, drawer->matrix, drawer->map.scale, outline)) continue;
        Piece piece;
        PathPiece(*outline, drawer->map, &part->data, &piece);
        steps.Outline(outline->filled, outline->ends.size() > 1, &piece);
    }
    part->calls = calls;
    return it;
}

class SvgPicture {
public:
    SvgPicture(std::FILE* out, const Mapping& map, std::map<long, std::string> levelNames,
               bool grouped, ProgressBar* bar, std::size_t calls, const std::string& codePage,
               unsigned workers)
        : out_(out), map_(map), levelNames_(std::move(levelNames)),
          paths_(&out_, &levelNames_, grouped), bar_(bar), calls_(calls), strings_(codePage),
          workers_(workers) {}

    void Begin(const Box& box) {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\""
             << std::to_string(map_.width) << "\" height=\"" << std::to_string(map_.height)
             << "\" viewBox=\"0 0 " << std::to_string(map_.width) << " "
             << std::to_string(map_.height) << "\"";
        // Where the page lands: x pixels = a * x + b, y pixels = c * y + d.
        out_ << " data-page-to-pixels=\"";
        out_.Precise(map_.scale) << " ";
        out_.Precise(map_.ox) << " ";
        out_.Precise(map_.sy * map_.scale) << " ";
        out_.Precise(map_.oy) << "\"";
        if (!box.Empty()) {
            out_ << " data-extent=\"";
            out_.Precise(box.minX) << " ";
            out_.Precise(box.minY) << " ";
            out_.Precise(box.maxX) << " ";
            out_.Precise(box.maxY) << "\"";
        }
        out_ << " stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
             << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    }

    // False when Ctrl-C stops it.
    bool Block(const NodeBlock& block) {
        out_ << "<g data-block=\"" << SvgEscaped(block.name) << "\">\n";
        bool going = true;
        if (block.kind == BlockKind::kRaster)
            Raster(block);
        else
            going = Vectors(block);
        paths_.EndBlock();
        out_ << "</g>\n";
        return going;
    }

    bool End() {
        out_ << "</svg>\n";
        return out_.Flush();
    }

    long long Drawn() const { return drawn_; }
    long long TextsAsText() const { return texts_; }

private:
    // Takes a segment's steps in order: the pen state, the paths and texts.
    bool TakeSegment(const Segment& part, const NodeBlock& block, PenState* state) {
        const std::size_t before = seen_;
        seen_ += part.calls;
        if (seen_ / kCallsBetweenInterruptChecks != before / kCallsBetweenInterruptChecks) {
            if (Interrupted()) return false;
            if (bar_ && calls_ > 0) bar_->Update(static_cast<long>(50 + 50.0 * seen_ / calls_));
        }
        const bool is3D = block.kind == BlockKind::kVector3D;
        const char* data = part.data.data();
        const Segment::Text* text = part.texts.data();
        StepReader steps(part.steps);
        Step step;
        while (steps.Next(&step)) {
            if (step.op == Op::kText) {
                PaintKey key;
                key.layer = state->layer;
                key.serial = ++serial_;
                const std::uint32_t color = NearWhite(state->pen.draw) ? kBlack : state->pen.draw;
                std::string element = TextElement(text->c, text->call, block.matrix, map_,
                                                  ColorText(color), &strings_);
                ++text;
                if (!element.empty()) {
                    paths_.AddElement(key, std::move(element));
                    ++texts_;
                    ++drawn_;
                }
                continue;
            }
            if (step.op < Op::kLine) {
                state->Apply(step.pen);
                continue;
            }
            const PaintKey key =
                KeyOf(*state, is3D, step.filled, step.manyRings ? 2 : 1, &serial_);
            bool fresh = false;
            PathGroup& g = paths_.For(key, &fresh);
            if (fresh) g.attributes = PaintAttributes(key, is3D);
            JoinPiece(step.piece, data, &g);
            data += step.piece.size;
            ++drawn_;
        }
        return true;
    }

    bool Vectors(const NodeBlock& block) {
        PenState state;
        std::vector<PerWorker<Drawer>> drawers(std::max(workers_, 1u));
        for (PerWorker<Drawer>& d : drawers) {
            d.value.map = map_;
            std::copy(block.matrix, block.matrix + 16, d.value.matrix);
        }
        auto produce = [&](unsigned worker, vnhost::DrawingCalls::Iterator begin,
                           const vnhost::DrawingCalls::Iterator& end, Segment* part) {
            return DrawSegment(begin, end, &drawers[worker].value, part);
        };
        auto take = [&](const Segment& part) { return TakeSegment(part, block, &state); };
        return ForEachSegment<Segment>(vnhost::DrawingCallsOf(block.block), workers_, produce,
                                       take);
    }

    void Raster(const NodeBlock& block) {
        vnhost::RasterImage image;
        std::vector<unsigned char> png;
        // Entry 0 of an indexed raster holds no colour of the design: a transparent raster
        // shows the page there.
        const bool clear =
            block.descriptor && BoolAttribute(block.descriptor, u"TransparentRaster", false);
        if (!vnhost::RasterStorage(block.block, &image) ||
            !vnhost::EncodePng(image, {}, &png, clear)) {
            out_ << "<!-- a raster block whose image cannot be shown -->\n";
            return;
        }
        ++drawn_;
        // Pixel (u, v) of the image is at the page point the placement gives it.
        const double* m = block.matrix;
        const double a = map_.scale * m[0], c = map_.scale * m[1], e = map_.X(m[3]);
        const double b = map_.sy * map_.scale * m[4], d = map_.sy * map_.scale * m[5];
        const double f = map_.Y(m[7]);
        out_ << "<image width=\"" << std::to_string(image.width) << "\" height=\""
             << std::to_string(image.height) << "\" preserveAspectRatio=\"none\" "
             << "image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" "
             << "transform=\"matrix(";
        for (double v : {a, b, c, d, e, f})
            out_.Precise(v) << " ";
        out_ << ")\" href=\"data:image/png;base64," << Base64(png) << "\"/>\n";
    }

    Writer out_;
    Mapping map_;
    std::map<long, std::string> levelNames_;
    PathGroups paths_;
    ProgressBar* bar_;
    std::size_t calls_;
    std::size_t seen_ = 0;
    TextStrings strings_;
    unsigned workers_;
    std::uint64_t serial_ = 0;
    long long drawn_ = 0;
    long long texts_ = 0;
};

} // namespace

bool WriteSvg(IUnknown* node, const SvgOptions& options, std::FILE* out, Failure* failure,
              SvgSummary* summary) {
    ProgressBar bar(options.progress, options.label);
    const std::vector<NodeBlock> blocks = BlocksOf(node);
    const unsigned workers = options.workers ? options.workers - 1 : SegmentWorkers();
    Survey survey;
    if (!SurveyDrawing(blocks, workers, &survey)) {
        *failure = Failure::Stopped();
        return false;
    }
    bar.Update(50);
    Box box;
    double extent[4];
    if (survey.box.Get(extent)) {
        box.minX = extent[0];
        box.minY = extent[1];
        box.maxX = extent[2];
        box.maxY = extent[3];
    }
    const Mapping map = Fit(box, options.width, BoolAttribute(node, u"DirectionY", true));
    const bool grouped = survey.orderedElements > kMaxOrderedElements;
    SvgPicture picture(out, map, LayerNames(node), grouped, &bar, survey.calls,
                       options.codePage, workers);
    picture.Begin(box);
    // Images first: vectors are drawn over them.
    for (BlockKind pass : {BlockKind::kRaster, BlockKind::kVector2D})
        for (const NodeBlock& block : blocks) {
            if ((block.kind == BlockKind::kRaster) != (pass == BlockKind::kRaster)) continue;
            if (!picture.Block(block)) {
                *failure = Failure::Stopped();
                return false;
            }
        }
    if (!picture.End()) {
        *failure = Failure::Because("cannot be written");
        return false;
    }
    bar.Update(100);
    if (summary) {
        summary->drawn = picture.Drawn();
        summary->textsAsText = picture.TextsAsText();
        summary->orderedPaths = survey.orderedPaths;
        summary->grouped = grouped;
    }
    return true;
}

} // namespace dgnhost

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
#include "drawing_calls.h"
#include "host/engine.h"
#include "interrupt.h"
#include "node_blocks.h"
#include "outline.h"

namespace dgnhost {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The width the line weights are scaled for: at 1,600 pixels weight w is w + 1 pixels.
constexpr double kReferenceWidth = 1600.0;
// Tall drawings are fitted to at most this many widths of height.
constexpr double kMaxAspect = 4.0;
constexpr std::size_t kMaxBatchedPaths = 1000;
constexpr std::size_t kCallsBetweenInterruptChecks = 4096;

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

// Page units to pixels: x to the right, y up or down as the node's "DirectionY" says.
struct Mapping {
    double scale = 1, ox = 0, oy = 0;
    double sy = -1; // -1: the page's y grows upward
    long width = 0, height = 0;
    double X(double x) const { return ox + scale * x; }
    double Y(double y) const { return oy + sy * scale * y; }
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

// Text output through a buffer of our own; the first write error is kept.
class Writer {
public:
    explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
    Writer& operator<<(const char* text) {
        buffer_ += text;
        return Check();
    }
    Writer& operator<<(const std::string& text) {
        buffer_ += text;
        return Check();
    }
    Writer& Number(double v) {
        AppendNumber(&buffer_, v);
        return Check();
    }
    // A number with nine significant digits, for scales and transforms.
    Writer& Precise(double v) {
        char text[64];
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
        buffer_.append(text, r.ptr);
        return Check();
    }
    bool Flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
            failed_ = true;
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

    // A number with at most two decimals, without trailing zeros.
    static void AppendNumber(std::string* s, double v) {
        char text[64];
        if (std::fabs(v) < 0.005) v = 0;
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
        char* end = r.ptr;
        while (end > text && end[-1] == '0')
            --end;
        if (end > text && end[-1] == '.') --end;
        s->append(text, end);
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    Writer& Check() {
        if (buffer_.size() >= kFlushAt) Flush();
        return *this;
    }
    std::FILE* out_;
    std::string buffer_;
    bool failed_ = false;
};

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

class SvgPicture {
public:
    SvgPicture(std::FILE* out, const Mapping& map, std::map<long, std::string> levelNames)
        : out_(out), map_(map), levelNames_(std::move(levelNames)),
          strokeScale_(map.width / kReferenceWidth) {}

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
        EndLevel();
        out_ << "</g>\n";
        return going;
    }

    bool End() {
        out_ << "</svg>\n";
        return out_.Flush();
    }

private:
    bool Vectors(const NodeBlock& block) {
        pen_ = Pen();
        strokeKnown_ = false;
        layer_ = -1;
        const bool is3D = block.kind == BlockKind::kVector3D;
        std::size_t seen = 0;
        for (const vnhost::DrawingCall& call : vnhost::DrawingCallsOf(block.block)) {
            if (++seen % kCallsBetweenInterruptChecks == 0 && Interrupted()) return false;
            const DrawCall c = DecodeCall(call);
            switch (c.op) {
            case Op::kDrawColor:
                pen_.draw = Rgb(c.args);
                strokeKnown_ = false;
                break;
            case Op::kDrawColorDefault:
                pen_.draw = kBlack;
                strokeKnown_ = false;
                break;
            case Op::kFillColor:
                pen_.fill = Rgb(c.args);
                break;
            case Op::kFillColorDefault:
                pen_.fill = kWhite; // the page: what a hole shows
                break;
            case Op::kPen:
                pen_.weight = static_cast<long>(std::clamp(c.args[0], 0.0, 31.0));
                strokeKnown_ = false;
                break;
            case Op::kLineStyle:
                pen_.style = static_cast<long>(c.args[0]);
                strokeKnown_ = false;
                break;
            case Op::kLineStipple:
                pen_.factor = static_cast<long>(std::clamp(c.args[0], 1.0, 256.0));
                pen_.stipple = static_cast<long>(c.args[1]);
                strokeKnown_ = false;
                break;
            case Op::kLayer:
                Level(static_cast<long>(c.args[0]));
                break;
            default:
                if (OutlineOf(c, block.matrix, map_.scale, &outline_)) Shape(is3D);
                break;
            }
        }
        return true;
    }

    // Each run of drawing on one level goes in a group of its own, opened by the first
    // shape drawn on the level.
    void Level(long layer) { layer_ = layer; }

    void OpenLevel() {
        if (layer_ < 0 || (inLevel_ && openLayer_ == layer_)) return;
        EndLevel();
        openLayer_ = layer_;
        inLevel_ = true;
        const long level = layer_ + 1; // the host's layer i is the design's level i + 1
        auto name = levelNames_.find(layer_);
        const std::string label = name != levelNames_.end() && !name->second.empty()
                                      ? name->second
                                      : "Level " + std::to_string(level);
        out_ << "<g class=\"level-" << std::to_string(level) << "\" inkscape:label=\""
             << SvgEscaped(label) << "\">\n";
    }

    void EndLevel() {
        FlushStrokes();
        if (inLevel_) out_ << "</g>\n";
        inLevel_ = false;
    }

    // Stroke attributes: colour (white and near-white drawn black, as on a plot), width
    // and dashes.
    // Made again only when the pen has changed since.
    const std::string& Stroke(bool is3D) {
        if (!strokeKnown_) {
            stroke_ = StrokeAttributes(is3D);
            strokeKnown_ = true;
        }
        return stroke_;
    }

    std::string StrokeAttributes(bool is3D) const {
        const std::uint32_t color = NearWhite(pen_.draw) ? kBlack : pen_.draw;
        const double width = std::max(0.5, (pen_.weight + 1) * strokeScale_);
        std::string a = "stroke=\"" + ColorText(color) + "\" stroke-width=\"";
        Writer::AppendNumber(&a, width);
        a += "\"";
        std::vector<double> dashes;
        double unit = width;
        if (is3D) {
            dashes = StippleDashes(pen_.stipple);
            unit = 2.0 * pen_.factor * std::max(1.0, strokeScale_);
        } else {
            dashes = StyleDashes(pen_.style);
            unit = std::max(1.0, width);
        }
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

    // The outline as path data. An open outline that starts where the path in hand ended
    // goes on from there (text strokes and hatching are runs of such segments).
    void PathData(std::string* d, bool join) {
        std::size_t start = 0;
        for (std::size_t end : outline_.ends) {
            for (std::size_t i = start; i < end; ++i) {
                const double x = Rounded(map_.X(outline_.xy[2 * i]));
                const double y = Rounded(map_.Y(outline_.xy[2 * i + 1]));
                if (i == start) {
                    if (join && end - start > 1 && x == lastX_ && y == lastY_) continue;
                    *d += "M";
                } else {
                    *d += "L";
                }
                Writer::AppendNumber(d, x);
                *d += " ";
                Writer::AppendNumber(d, y);
                lastX_ = x;
                lastY_ = y;
            }
            if (end - start == 1) { // a lone point shows as a dot
                *d += "L";
                Writer::AppendNumber(d, lastX_);
                *d += " ";
                Writer::AppendNumber(d, lastY_);
            }
            if (outline_.closed && end > start) *d += "Z";
            start = end;
        }
        if (outline_.closed) lastX_ = lastY_ = std::numeric_limits<double>::quiet_NaN();
    }

    static double Rounded(double v) { return std::round(v * 100) / 100; }

    void Shape(bool is3D) {
        OpenLevel();
        const std::string& stroke = Stroke(is3D);
        if (outline_.filled) {
            // A filled area is filled with the fill colour (a 3-D block has none: its draw
            // colour) and outlined with the pen, rings inside rings left open (even-odd).
            FlushStrokes();
            std::string& d = filledPath_;
            d.clear();
            PathData(&d, false);
            const std::uint32_t fill = is3D ? pen_.draw : pen_.fill;
            out_ << "<path d=\"" << d << "\" fill=\"" << ColorText(fill) << "\""
                 << (outline_.ends.size() > 1 ? " fill-rule=\"evenodd\" " : " ") << stroke
                 << "/>\n";
            return;
        }
        // Consecutive open lines of one stroke become one path.
        if (stroke != batchStroke_ || batched_ >= kMaxBatchedPaths) FlushStrokes();
        batchStroke_ = stroke;
        PathData(&batch_, batched_ > 0);
        ++batched_;
    }

    void FlushStrokes() {
        if (batched_ > 0)
            out_ << "<path d=\"" << batch_ << "\" fill=\"none\" " << batchStroke_ << "/>\n";
        batch_.clear();
        batched_ = 0;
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
    double strokeScale_;
    Pen pen_;
    std::string stroke_; // the attributes of the pen's stroke
    bool strokeKnown_ = false;
    Outline outline_;
    std::string filledPath_;
    bool inLevel_ = false;
    long layer_ = -1;     // the host's current layer
    long openLayer_ = -1; // the layer of the group open now
    double lastX_ = std::numeric_limits<double>::quiet_NaN();
    double lastY_ = std::numeric_limits<double>::quiet_NaN();
    std::string batch_;
    std::string batchStroke_;
    std::size_t batched_ = 0;
};

// The extent of everything drawn, on the page. False when Ctrl-C stops it.
bool Extent(const std::vector<NodeBlock>& blocks, Box* box) {
    Outline outline;
    std::size_t seen = 0;
    for (const NodeBlock& block : blocks) {
        if (block.kind == BlockKind::kRaster) {
            vnhost::RasterImage image;
            if (!vnhost::RasterStorage(block.block, &image)) continue;
            for (double u : {0.0, static_cast<double>(image.width)})
                for (double v : {0.0, static_cast<double>(image.height)}) {
                    double x, y;
                    Place(block.matrix, u, v, 0.0, &x, &y);
                    if (std::isfinite(x) && std::isfinite(y)) box->Add(x, y);
                }
            continue;
        }
        for (const vnhost::DrawingCall& call : vnhost::DrawingCallsOf(block.block)) {
            if (++seen % kCallsBetweenInterruptChecks == 0 && Interrupted()) return false;
            if (!OutlineOf(DecodeCall(call), block.matrix, 0.0, &outline)) continue;
            for (std::size_t i = 0; i + 1 < outline.xy.size(); i += 2)
                if (std::isfinite(outline.xy[i]) && std::isfinite(outline.xy[i + 1]))
                    box->Add(outline.xy[i], outline.xy[i + 1]);
        }
    }
    return true;
}

} // namespace

std::string SvgEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

bool WriteSvg(IUnknown* node, const SvgOptions& options, std::FILE* out, Failure* failure) {
    const std::vector<NodeBlock> blocks = BlocksOf(node);
    Box box;
    if (!Extent(blocks, &box)) {
        *failure = Failure::Stopped();
        return false;
    }
    const Mapping map = Fit(box, options.width, BoolAttribute(node, u"DirectionY", true));
    SvgPicture picture(out, map, LayerNames(node));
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
    return true;
}

} // namespace dgnhost

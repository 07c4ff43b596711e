/*
 * Turns a text call that carries only a box, a height and a rotation into one SVG <text> element.
 * TextElement works back from the box to the baseline, carries three of its points through the
 * placement and the mapping, and builds the font size, fitted length and matrix from the pixels it
 * gets. The characters come from TextStrings::Of, which reads the string's bytes in one code page
 * after another. The iconv descriptors stay open between calls and are closed by the destructor.
 */
#include "svg_text.h"

#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "node_blocks.h"
#include "platform/codepage.h"
#include "svg_paths.h"

namespace dgnhost {
namespace {

// Fonts with the characters of two-byte code pages first.
constexpr const char* kTextFonts =
    "'WenQuanYi Zen Hei', 'Noto Sans CJK JP', 'Noto Sans CJK SC', sans-serif";
constexpr double kPi = 3.14159265358979323846;

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The bytes in the code page, strictly; false for bytes it does not hold.
bool Convert(iconv_t cd, const std::string& bytes, std::string* out) {
    // Puts the descriptor back in its initial state, since an earlier string may have failed
    // halfway through.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string result(bytes.size() * 3 + 4, '\0'); // 2 bytes become 3 UTF-8 bytes at most
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = &result[0];
    std::size_t toLeft = result.size();
    // An invalid or cut-off sequence gives -1, so a string is taken whole or not at all.
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    result.resize(result.size() - toLeft);
    *out = std::move(result);
    return true;
}

} // namespace

TextStrings::TextStrings(const std::string& codePage) {
    if (codePage.empty())
        names_ = {"BIG5", "GBK", "SHIFT_JIS", "EUC-KR"};
    else
        names_ = {codePage};
    // Null means not tried yet; a failed open leaves kNoConverter, so it is not tried again for
    // each text.
    converters_.assign(names_.size(), nullptr);
}

TextStrings::~TextStrings() {
    for (void* cd : converters_)
        if (cd != nullptr && cd != kNoConverter) iconv_close(static_cast<iconv_t>(cd));
}

std::string TextStrings::Of(const vnhost::DrawingCall& call) {
    const std::string plain = vnplat::WideToUtf8(call.text, call.textLength);
    std::string bytes;
    bool high = false;
    for (std::size_t i = 0; i < call.textLength; ++i) {
        unsigned char b;
        // One character without a single-byte form means the string is not such bytes, and it is
        // returned unchanged.
        if (!vnplat::WideCharToAnsi(call.text[i], &b)) return plain;
        high = high || b >= 0x80;
        bytes += static_cast<char>(b);
    }
    if (!high) return plain;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (converters_[i] == nullptr) converters_[i] = iconv_open("UTF-8", names_[i].c_str());
        std::string text;
        if (converters_[i] != kNoConverter &&
            Convert(static_cast<iconv_t>(converters_[i]), bytes, &text))
            return text;
    }
    return plain;
}

bool KnownCodePage(const std::string& name) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == kNoConverter) return false;
    iconv_close(cd);
    return true;
}

bool IsStrokelessText(const DrawCall& c) {
    return c.op == Op::kText && c.argCount >= 5 && c.args[4] > 0 && c.args[0] <= c.args[2] &&
           c.args[1] <= c.args[3];
}

std::string TextElement(const DrawCall& c, const vnhost::DrawingCall& call,
                        const double placement[16], const Mapping& map, const std::string& color,
                        TextStrings* strings) {
    if (call.text == nullptr || call.textLength == 0) return {};
    // The placement again from the box it covers: turned by the rotation, the height up,
    // the rest of the box's extent along the baseline.
    const double h = c.args[4];
    const double turn = call.rotation * kPi / 180.0;
    const double co = std::cos(turn), si = std::sin(turn);
    const double w = c.args[2] - c.args[0], ht = c.args[3] - c.args[1];
    // The box is length * |cos| + h * |sin| wide and length * |sin| + h * |cos| high. Solving with
    // the larger factor keeps the divisor away from zero: at 90 degrees, a box 10 by 50 with h 10
    // gives length 50.
    double length = std::fabs(co) >= std::fabs(si) ? (w - h * std::fabs(si)) / std::fabs(co)
                                                   : (ht - h * std::fabs(co)) / std::fabs(si);
    length = std::max(length, 0.0);
    const double cx = (c.args[0] + c.args[2]) / 2, cy = (c.args[1] + c.args[3]) / 2;
    // From the centre, half the length back along the baseline and half the height down. In that
    // example, with the box's corner at 0,0, the baseline starts at 10,0 and runs up the right
    // side.
    const double ox = cx - length / 2 * co + h / 2 * si, oy = cy - length / 2 * si - h / 2 * co;
    auto pixel = [&](double x, double y, double* px, double* py) {
        double pageX, pageY;
        Place(placement, x, y, 0.0, &pageX, &pageY);
        *px = map.X(pageX);
        *py = map.Y(pageY);
    };
    double x0, y0, x1, y1, x2, y2;
    pixel(ox, oy, &x0, &y0);
    pixel(ox + length * co, oy + length * si, &x1, &y1);
    pixel(ox - h * si, oy + h * co, &x2, &y2);
    const double bx = x1 - x0, by = y1 - y0, ux = x2 - x0, uy = y2 - y0;
    // A baseline of no length takes its direction at right angles to the height: a height vector
    // of 0,-12 gives 1,0.
    const double along = std::hypot(bx, by), size = std::hypot(ux, uy);
    if (!std::isfinite(along) || !std::isfinite(size) || !std::isfinite(x0 + y0) || size < 0.01)
        return {};
    // Text space: x along the baseline, y down from it, in pixels.
    const double ex = along > 0 ? bx / along : -uy / size, ey = along > 0 ? by / along : ux / size;
    std::string e = "<text x=\"0\" y=\"0\" font-family=\"";
    e += kTextFonts;
    e += "\" font-size=\"";
    Writer::AppendNumber(&e, size);
    e += "\" fill=\"" + color + "\" stroke=\"none\"";
    // Below half a pixel the glyphs keep their natural width instead of being squeezed to nothing.
    if (along >= 0.5) {
        e += " textLength=\"";
        Writer::AppendNumber(&e, along);
        e += "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    e += " transform=\"matrix(";
    // Unit vectors only, as font-size already holds the scale; the height vector is negated
    // because text y runs down.
    for (double v : {ex, ey, -ux / size, -uy / size, x0, y0}) {
        char text[40];
        const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
        e.append(text, r.ptr);
        e += " ";
    }
    e.back() = ')';
    e += "\">";
    e += SvgEscaped(strings->Of(call));
    e += "</text>\n";
    return e;
}

} // namespace dgnhost

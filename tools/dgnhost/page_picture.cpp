/*
 * Renders a dialog page's layout in two forms: a plain text listing and an SVG picture. Both read
 * the same controls in the order the layout holds them, and take their kind names from KindName.
 * For the picture, WritePageSvg builds the whole document in memory, calling ControlSvg for each
 * control, and writes it in one go. Positions stay in page pixels throughout; only the outer width
 * and height are scaled. Control text passes through SvgEscaped before it enters the markup, by
 * way of WithMnemonic where "&" marks a key.
 */
#include "page_picture.h"

#include <string>

#include "platform/codepage.h"
#include "platform/winuser.h"
#include "svg_writer.h"

namespace dgnhost {
namespace {

constexpr int kScale = 2;          // picture pixels per page pixel
constexpr int kFontSize = 11;      // 8-point type at 96 dots per inch
constexpr int kBaselineBelow = 4;  // a line's baseline below its vertical middle
constexpr int kLabelBaseline = 10; // a label's and a group box title's baseline below its top
constexpr int kCheckBoxSize = 13;
constexpr const char* kFace = "#F0F0F0";

std::string Utf8(const std::u16string& text) {
    return vnplat::WideToUtf8(text.c_str(), text.size());
}

const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::kGroupBox:
        return "group";
    case ControlKind::kCheckBox:
        return "check";
    case ControlKind::kPushButton:
        return "button";
    case ControlKind::kEdit:
        return "edit";
    case ControlKind::kComboBox:
        return "combo";
    case ControlKind::kLabel:
        // Leaves the switch for the shared return, so a value outside the enumeration also reads
        // as "label".
        break;
    }
    return "label";
}

const char* CheckName(UINT check) {
    return check == BST_CHECKED         ? "checked"
           : check == BST_INDETERMINATE ? "indeterminate"
                                        : "unchecked";
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

// A control's text as SVG content: "&x" shows x underlined (the key that reaches the
// control), "&&" an ampersand, as the platform's buttons and labels draw them.
std::string WithMnemonic(const std::u16string& text) {
    std::string out;
    // Plain characters gather here and are escaped together when an underlined one interrupts them
    // or the text ends. "&Save && exit" gives an underlined S followed by the run "ave & exit".
    std::u16string run;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An "&" at the very end has no character to mark, so it is kept as an ordinary one.
        if (text[i] != u'&' || i + 1 == text.size()) {
            run += text[i];
            continue;
        }
        ++i;
        if (text[i] == u'&') {
            run += u'&';
            continue;
        }
        out += SvgEscaped(Utf8(run));
        run.clear();
        out += "<tspan text-decoration=\"underline\">" + SvgEscaped(Utf8(text.substr(i, 1))) +
               "</tspan>";
    }
    return out + SvgEscaped(Utf8(run));
}

// One control, clipped to its rectangle; `n` numbers its clip path (ids of labels repeat).
std::string ControlSvg(const PageControl& c, std::size_t n) {
    const RECT& r = c.place;
    const LONG x = r.left, y = r.top, w = Width(r), h = Height(r);
    // For a control at y 10 with height 20 the baseline is 10 + 10 + 4 = 24.
    const LONG middle = y + h / 2 + kBaselineBelow;
    const std::string id = std::to_string(c.id), clip = "c" + std::to_string(n);
    std::string svg = "<clipPath id=\"" + clip + "\"><rect x=\"" + std::to_string(x) + "\" y=\"" +
                      std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                      std::to_string(h) + "\"/></clipPath>\n";
    svg += "<g data-control=\"" + id + "\" data-kind=\"" + KindName(c.kind) +
           "\" clip-path=\"url(#" + clip + ")\">\n";
    auto box = [&](LONG bx, LONG by, LONG bw, LONG bh, const char* fill, const char* stroke) {
        // The half-pixel offset centres the one-pixel stroke on a pixel, and the size is one less
        // so that the stroke stays inside the box: 13 wide at x 10 runs from 10.5 to 22.5 and
        // paints 10 to 23.
        svg += "<rect x=\"" + std::to_string(bx) + ".5\" y=\"" + std::to_string(by) +
               ".5\" width=\"" + std::to_string(bw - 1) + "\" height=\"" + std::to_string(bh - 1) +
               "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\"/>\n";
    };
    // `content` and `extra` go in as markup, so the caller must have escaped any text in them.
    auto text = [&](LONG tx, LONG ty, const std::string& content, const std::string& extra = "") {
        svg += "<text x=\"" + std::to_string(tx) + "\" y=\"" + std::to_string(ty) + "\"" + extra +
               ">" + content + "</text>\n";
    };
    switch (c.kind) {
    case ControlKind::kGroupBox:
        // The frame starts half a type height (5) lower, so that its top line runs behind the
        // title; the height shrinks by the same amount to keep the bottom edge in place.
        box(x, y + kFontSize / 2, w, h - kFontSize / 2, "none", "#A0A0A0");
        // The title's own outline in the face colour breaks the frame's line behind it.
        text(x + 8, y + kLabelBaseline, WithMnemonic(c.text),
             std::string(" stroke=\"") + kFace + "\" stroke-width=\"4\" paint-order=\"stroke\"");
        break;
    case ControlKind::kCheckBox: {
        // Centres the box in the control's height: 17 pixels leave 2 above and 2 below.
        const LONG by = y + (h - kCheckBoxSize) / 2;
        box(x, by, kCheckBoxSize, kCheckBoxSize, "#FFFFFF", "#333333");
        if (c.check == BST_CHECKED) {
            svg += "<polyline points=\"" + std::to_string(x + 3) + "," + std::to_string(by + 7) +
                   " " + std::to_string(x + 5) + "," + std::to_string(by + 10) + " " +
                   std::to_string(x + 10) + "," + std::to_string(by + 3) +
                   "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.8\"/>\n";
        } else if (c.check == BST_INDETERMINATE) {
            // Three pixels in from each side leave a filled square of 7 inside the box of 13.
            box(x + 3, by + 3, kCheckBoxSize - 6, kCheckBoxSize - 6, "#808080", "#808080");
        }
        text(x + kCheckBoxSize + 4, middle, WithMnemonic(c.text));
        break;
    }
    case ControlKind::kPushButton:
        box(x, y, w, h, "#E1E1E1", "#ADADAD");
        text(x + w / 2, middle, WithMnemonic(c.text), " text-anchor=\"middle\"");
        break;
    case ControlKind::kEdit:
    case ControlKind::kComboBox:
        box(x, y, w, h, "#FFFFFF", "#7A7A7A");
        // This text is a value, not a caption, so an "&" in it is shown as it stands and marks no
        // key.
        text(x + 3, middle, SvgEscaped(Utf8(c.text)));
        break;
    case ControlKind::kLabel:
        text(x, y + kLabelBaseline, WithMnemonic(c.text));
        break;
    }
    return svg + "</g>\n";
}

} // namespace

std::string PageText(const PageLayout& page) {
    std::string out = "page \"" + Utf8(page.title) + "\": " + std::to_string(page.size.cx) + " x " +
                      std::to_string(page.size.cy) + " pixels\n";
    for (const PageControl& c : page.controls) {
        out += std::string(KindName(c.kind)) + " " + std::to_string(c.id) + " at " +
               std::to_string(c.place.left) + "," + std::to_string(c.place.top) + " size " +
               std::to_string(Width(c.place)) + "x" + std::to_string(Height(c.place));
        // Only check boxes have a state worth listing, so the other lines go straight on to the
        // text.
        if (c.kind == ControlKind::kCheckBox) out += std::string(" ") + CheckName(c.check);
        out += " \"" + Utf8(c.text) + "\"\n";
    }
    return out;
}

bool WritePageSvg(const PageLayout& page, std::FILE* out) {
    const std::string w = std::to_string(page.size.cx), h = std::to_string(page.size.cy);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(page.size.cx * kScale) + "\" height=\"" +
        std::to_string(page.size.cy * kScale) + "\" viewBox=\"0 0 " + w + " " + h +
        "\" font-family=\"MS Sans Serif, Microsoft Sans Serif, Tahoma, DejaVu Sans Condensed, "
        "sans-serif\" font-size=\"" +
        std::to_string(kFontSize) + "\" fill=\"#000000\" xml:space=\"preserve\">\n<title>" +
        SvgEscaped(Utf8(page.title)) + "</title>\n<rect width=\"" + w + "\" height=\"" + h +
        "\" fill=\"" + kFace + "\"/>\n";
    // The index gives each clip path its own id. Later controls are painted over earlier ones
    // where they overlap.
    for (std::size_t i = 0; i < page.controls.size(); ++i)
        svg += ControlSvg(page.controls[i], i);
    svg += "</svg>\n";
    // True means that the stream accepted every byte; some may still be in its buffer, so a full
    // disk may show only when the caller flushes or closes it.
    return std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
}

} // namespace dgnhost

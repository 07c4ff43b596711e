// Texts whose strings drew no strokes (the built-in font has no glyphs for 16-bit codes),
// drawn as SVG text so that they can be read: the filter gives such a text element the box
// of its placement, with its height (other text elements have none) and rotation.
#pragma once

#include <string>
#include <vector>

#include "drawing_calls.h"
#include "svg_output.h"

namespace dgnhost {

// The strings of text elements as UTF-8. The filter hands a 16-bit text over as the
// multi-byte string of its codes read in the ANSI code page (Windows-1252); those bytes
// again, read in the double-byte code page the text was written in, give its characters:
// the code page named, or the first of Big5, GBK, Shift_JIS and EUC-KR that reads them
// whole. A string with no byte above 127, or that none reads, stays as it is.
class TextStrings {
public:
    explicit TextStrings(const std::string& codePage);
    ~TextStrings();
    TextStrings(const TextStrings&) = delete;
    TextStrings& operator=(const TextStrings&) = delete;
    std::string Of(const vnhost::DrawingCall& call);

private:
    std::vector<std::string> names_;
    std::vector<void*> converters_; // iconv descriptors, opened when first used
};

// Whether the system's converters know the code page.
bool KnownCodePage(const std::string& name);

// A text element with the box of its placement.
bool IsStrokelessText(const DrawCall& call);

// The <text> element of such a text, through the block's placement to pixels, filling its
// box in a font that has the script; empty when it has no string or no size.
std::string TextElement(const DrawCall& c, const vnhost::DrawingCall& call,
                        const double placement[16], const Mapping& map, const std::string& color,
                        TextStrings* strings);

} // namespace dgnhost

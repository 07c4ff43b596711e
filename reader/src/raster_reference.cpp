// Raster reference attachments of 2-D designs: the name of an image file outside the
// design, resolved through the callback, tested for reading, recorded for the caller
// (DgnGetRasterRef) and announced. The reader opens nothing else of the file: the caller
// places it after the read.
#include <cstdio>

#include "dgn_parser.h"
#include "layout_raster.h"
#include "platform/codepage.h"
#include "platform/win32.h"
#include "reference_path.h"

namespace {

// The word offset of the text that ends a long name: 12 words after the first word of
// value 0x007F met in steps of 4 words from the start of the linkage area, before the
// words-to-follow bound; 0 when there is none.
std::size_t LongNameLinkageText(const DgnElementView& e) {
    const auto index = static_cast<std::int16_t>(e.Word(DGN_WORD_ATTR_INDEX));
    if (index < 0) return 0; // no linkage area
    const std::size_t limit = e.Word(1);
    for (std::size_t w = DGN_WORD_PROPERTIES + static_cast<std::size_t>(index);
         w < limit && w < e.WordCount(); w += layoutRaster::kNameLinkageStep)
        if (e.Word(w) == layoutRaster::kNameLinkageWord) return w + layoutRaster::kNameLinkageText;
    return 0;
}

// The attachment's file name into out (DGN_MAX_NAME_CHARS characters and the NUL): the
// text at byte 42, or, when that is empty and the long-name marker is set, the text from
// byte 43 followed by the text of the name linkage. False when the name does not fit; an
// empty out when there is none.
bool ReadName(const DgnElementView& e, char out[DGN_MAX_PATH]) {
    std::size_t n = 0;
    out[0] = '\0';
    const std::size_t end = e.ByteCount();
    if (!AppendElementText(e, layoutRaster::kName, end, out, &n)) return false;
    if (n > 0 || e.Byte(layoutRaster::kLongNameMarker) != 1) return true;
    const std::size_t rest = LongNameLinkageText(e);
    if (rest == 0) return true; // the name stays empty
    return AppendElementText(e, layoutRaster::kLongNameStart, end, out, &n) &&
           AppendElementText(e, 2 * rest, end, out, &n);
}

// Whether the file at path may be read: a test of its access rights that opens nothing (a
// named pipe would wait for a writer). The path is in the module's code page, 1252, not the
// process's.
bool CanRead(const char* path) {
    constexpr int kReadAccess = 4;
    return _waccess(vnplat::AnsiToWide(path).c_str(), kReadAccess) == 0;
}

} // namespace

int CDgnParser::DecodeRasterReference(CDgnScaleContext&, const DgnElementView& e) {
    if (rasterRefCount >= DGN_MAX_RASTER_REFS) {
        CountOmission(omitted.rasterReferences);
        return 1;
    }

    char name[DGN_MAX_PATH];
    if (!ReadName(e, name)) return 1;
    if (name[0] == '\0') return 0;
    for (char* c = name; *c != '\0'; ++c)
        if (*c == '/') *c = '\\';
    MakeBareNameAbsolute(name);

    char resolved[DGN_MAX_PATH];
    const char* path = ResolveReference(*callback, name, resolved);
    if (path == nullptr || path[0] == '\0' || !CanRead(path)) return 1;

    DgnRasterRef& ref = rasterRefs[rasterRefCount];
    std::snprintf(ref.path, sizeof ref.path, "%s", path);
    ref.originX = e.DoubleAt(layoutRaster::kOriginX);
    ref.originY = e.DoubleAt(layoutRaster::kOriginY);
    ref.extentX = e.DoubleAt(layoutRaster::kExtentX);
    ref.extentY = e.DoubleAt(layoutRaster::kExtentY);

    callback->BeginReference(ref.path, 1, dgn::ToDesignUnits(ref.originX),
                             dgn::ToDesignUnits(ref.originY), dgn::ToDesignUnits(ref.extentX),
                             dgn::ToDesignUnits(ref.extentY));
    callback->EndReference(ref.path);
    ++rasterRefCount;
    return 0;
}

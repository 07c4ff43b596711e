/*
 * Works out what to tell a person from the survey's counts and from a file's first bytes. The
 * reason for an empty picture is the first that fits: no graphic element left undeleted, then
 * undrawn B-spline surfaces, then the view. An element type not listed as a setting counts as
 * graphic.
 */
#include "drawing_notes.h"

#include <sys/stat.h>

#include "dgn/dgn_element.h"

namespace dgnhost {
namespace {

// Elements that hold settings, not drawing: the cell library header, group data (level
// names and the like), digitizer setup, the design header, level symbology, application
// elements.
bool Graphic(unsigned type) {
    switch (type) {
    case 1:
    case DGN_TYPE_GROUP_DATA:
    case 8:
    case DGN_TYPE_DESIGN_HEADER:
    case DGN_TYPE_LEVEL_SYMBOLOGY:
    case DGN_TYPE_APPLICATION:
        return false;
    default:
        return true;
    }
}

long long Kept(const ElementCount& c) {
    return c.total - c.deleted;
}

} // namespace

std::string Counted(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string NothingDrawnReason(const DesignSurvey& survey) {
    long long graphic = 0;
    for (const auto& [type, count] : survey.types)
        if (Graphic(type)) graphic += Kept(count);
    if (graphic == 0) return "no graphic element";
    const auto surfaces = survey.types.find(DGN_TYPE_BSPLINE_SURFACE);
    if (surfaces != survey.types.end() && Kept(surfaces->second) > 0) {
        const long long n = Kept(surfaces->second);
        return Counted(n) + " B-spline surface element" + (n == 1 ? " is" : "s are") +
               " not drawn";
    }
    return "the " + Counted(graphic) + " graphic element" + (graphic == 1 ? "" : "s") +
           " draw nothing in this view (levels off, or outside what it shows)";
}

bool IsDesignFile(const std::string& path) {
    struct stat st;
    DesignSurvey s;
    // The tests run left to right: SurveyDesign sees only a path that stat reports as a regular
    // file, and s.kind is read only once the survey has succeeded.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && SurveyDesign(path, &s) &&
           (s.kind == FileKind::kDesign2D || s.kind == FileKind::kDesign3D);
}

} // namespace dgnhost

/*
 * Runs ogrinfo on a design file and turns its text listing into features that can be compared by
 * field and by point. ReadWithOgrInfo goes through the output line by line: a header line starts a
 * new current feature, and the indented lines after it fill that feature. Callers check ran before
 * relying on the rest, and use OgrInfoMissing as the reason for skipping.
 */
#include "ogr_features.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "run_process.h"

namespace interop {
namespace {

// The innermost coordinate lists of a WKT text ("POLYGON ((0 0,1 0,1 1,0 0))").
std::vector<std::vector<OgrPoint>> ParseParts(const std::string& wkt) {
    std::vector<std::vector<OgrPoint>> parts;
    std::size_t at = 0;
    // In "((0 0,1 0),(2 2,3 3))" a second bracket opens before any closes, so the scan steps
    // inside it. After each list it resumes past the closing bracket, so nested lists come out
    // flat, in text order. Text without brackets gives no parts.
    while ((at = wkt.find('(', at)) != std::string::npos) {
        const std::size_t close = wkt.find(')', at);
        const std::size_t open = wkt.find('(', at + 1);
        if (close == std::string::npos) break;
        if (open != std::string::npos && open < close) {
            at = open; // a list of lists: go one level down
            continue;
        }
        std::vector<OgrPoint> part;
        std::stringstream tuples(wkt.substr(at + 1, close - at - 1));
        std::string tuple;
        while (std::getline(tuples, tuple, ',')) {
            std::stringstream numbers(tuple);
            OgrPoint p;
            numbers >> p.x >> p.y;
            // A tuple of two numbers makes this read fail, and the point then lies at height zero.
            if (!(numbers >> p.z)) p.z = 0;
            part.push_back(p);
        }
        parts.push_back(part);
        at = close + 1;
    }
    return parts;
}

bool StartsWithGeometry(const std::string& text) {
    static const char* const kKinds[] = {
        "POINT",        "LINESTRING",         "POLYGON",        "MULTIPOINT",    "MULTILINESTRING",
        "MULTIPOLYGON", "GEOMETRYCOLLECTION", "CIRCULARSTRING", "COMPOUNDCURVE", "CURVEPOLYGON"};
    for (const char* kind : kKinds) {
        const std::string k(kind);
        // The word must end at a space, a bracket or the line's end, so a longer name that merely
        // begins with it does not match.
        if (text.compare(0, k.size(), k) == 0 &&
            (text.size() == k.size() || text[k.size()] == ' ' || text[k.size()] == '('))
            return true;
    }
    return false;
}

} // namespace

int OgrFeature::Int(const std::string& field) const {
    const auto it = fields.find(field);
    // An absent field gives -1, while a value that is not a number gives 0.
    return it == fields.end() ? -1 : std::atoi(it->second.c_str());
}

std::size_t OgrFeature::PointCount() const {
    std::size_t n = 0;
    for (const auto& part : parts)
        n += part.size();
    return n;
}

OgrReport ReadWithOgrInfo(const std::string& path) {
    OgrReport report;
    const dgntest::ProcessResult run = dgntest::RunProcess({"ogrinfo", "-ro", "-al", "-q", path});
    report.ran = run.started;
    report.exitCode = run.exitCode;
    report.warnings = run.err;
    std::stringstream lines(run.out);
    std::string line;
    OgrFeature* feature = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            report.features.emplace_back();
            // Growing the vector can move its elements, so the pointer is taken afresh after each
            // insertion.
            feature = &report.features.back();
            const std::size_t colon = line.rfind(':');
            if (colon != std::string::npos) feature->id = std::atol(line.c_str() + colon + 1);
            continue;
        }
        if (feature == nullptr || line.size() < 3 || line.compare(0, 2, "  ") != 0) continue;
        const std::string text = line.substr(2);
        if (StartsWithGeometry(text)) {
            feature->geometry = text.substr(0, text.find_first_of(" ("));
            feature->parts = ParseParts(text);
            continue;
        }
        const std::size_t equals = text.find(" = ");
        if (equals == std::string::npos) continue;
        const std::string name = text.substr(0, equals);
        const std::string value = text.substr(equals + 3);
        const std::size_t type = name.find(" (");
        // "Style (Integer) = 2" goes to fields as "Style", while the untyped "Style = BRUSH(...)"
        // is the drawing style, kept apart.
        if (type == std::string::npos) {
            if (name == "Style") feature->style = value;
        } else {
            feature->fields[name.substr(0, type)] = value;
        }
    }
    return report;
}

const char* OgrInfoMissing() {
    return "ogrinfo cannot be run: install Debian's gdal-bin (scripts/deps.sh does) to check "
           "design files with an independent reader";
}

} // namespace interop

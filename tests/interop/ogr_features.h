// The features an independent reader (GDAL's ogrinfo) reports for a design file: it is run
// as a process and its text output is read back, feature by feature.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace interop {

struct OgrPoint {
    double x = 0, y = 0, z = 0;
};

struct OgrFeature {
    long id = -1;                              // the feature id: the element's index in the file
    std::map<std::string, std::string> fields; // "Type" -> "3", "Level" -> "1", ...
    std::string style;                         // the OGR style string: "PEN(...)", "BRUSH(...)"
    std::string geometry;                      // "POINT", "LINESTRING", "POLYGON", ...
    std::vector<std::vector<OgrPoint>> parts;  // each innermost coordinate list (rings)

    int Int(const std::string& field) const; // -1 when the field is absent
    const OgrPoint& First() const { return parts.front().front(); }
    const OgrPoint& Last() const { return parts.back().back(); }
    std::size_t PointCount() const;
};

struct OgrReport {
    bool ran = false; // false: ogrinfo could not be run (not installed)
    int exitCode = -1;
    std::string warnings; // what it printed on its error stream
    std::vector<OgrFeature> features;
};

// `ogrinfo -ro -al -q path`, parsed.
OgrReport ReadWithOgrInfo(const std::string& path);

// A sentence for a test that skips because ogrinfo cannot be run.
const char* OgrInfoMissing();

} // namespace interop

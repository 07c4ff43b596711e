// Pictures for tests: an SVG rendered to PNG by a real renderer (rsvg-convert), read back
// with libpng, and the page-to-pixel mapping dgnhost writes into its SVG.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dgnhost_run.h"

namespace dgnhosttest {

struct Rgba {
    int r, g, b, a;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Rgba At(long x, long y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1, -1};
        const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline bool ReadPng(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Renders the SVG with rsvg-convert into `png` and reads it.
inline bool Render(const std::string& svg, const std::string& png, Picture* out) {
    const Ran r = dgntest::RunProcess({RSVG_CONVERT, svg, "-o", png});
    EXPECT_EQ(r.exitCode, 0) << "rsvg-convert (" << RSVG_CONVERT << "): " << r.err;
    return r.exitCode == 0 && ReadPng(png, out);
}

// The mapping from page units to pixels the SVG states: x' = a x + b, y' = c y + d.
struct PageToPixels {
    double a = 0, b = 0, c = 0, d = 0;
    long X(double x) const { return std::lround(a * x + b); }
    long Y(double y) const { return std::lround(c * y + d); }
};

inline bool ReadMapping(const std::string& svg, PageToPixels* m) {
    const std::string key = "data-page-to-pixels=\"";
    const std::size_t at = svg.find(key);
    return at != std::string::npos && std::sscanf(svg.c_str() + at + key.size(), "%lf %lf %lf %lf",
                                                  &m->a, &m->b, &m->c, &m->d) == 4;
}

inline bool Near(const Rgba& p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance && p.a == 255;
}

inline std::string Text(const Rgba& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ", " + std::to_string(p.a) + ")";
}

} // namespace dgnhosttest

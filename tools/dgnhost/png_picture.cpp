/*
 * Renders an SVG file to a PNG in one pass: librsvg loads it, the size is checked against fixed
 * limits, cairo allocates the pixels, and the drawn surface is written out. Each step that fails
 * fills in the failure and returns false, while the smart pointers release what was already
 * acquired.
 */
#include "png_picture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace dgnhost {
namespace {

constexpr double kMaxSide = 32767;           // cairo's image surfaces
// A separate limit, since a picture within the side limit can still be too big: 20,000 x 15,000 is
// 300 million pixels.
constexpr double kMaxPixels = 268435456.0;  // 1 GB of 32-bit pixels

struct HandleRelease {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes over the error: its message is copied before it is freed. A null error leaves just the
// general text.
Failure FromError(const char* what, GError* error) {
    std::string reason = what;
    if (error != nullptr) {
        reason += std::string(": ") + error->message;
        g_error_free(error);
    }
    return Failure::Because(reason);
}

} // namespace

bool IsPngName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

bool RenderPng(const std::string& svg, const std::string& png, Failure* failure) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleRelease> handle(
        rsvg_handle_new_from_file(svg.c_str(), &error));
    // Done before the handle is tested, so the SVG is removed even when loading failed.
    std::remove(svg.c_str()); // read whole
    if (!handle) {
        *failure = FromError("the picture cannot be rendered", error);
        return false;
    }
    double width = 0, height = 0;
    // Written as a negation so that a NaN size is refused too.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) ||
        !(width >= 1 && height >= 1)) {
        *failure = Failure::Because("the picture has no size to render");
        return false;
    }
    // Rounded up before the limits are tested, so they apply to the real surface: 100.2 becomes
    // 101.
    width = std::ceil(width);
    height = std::ceil(height);
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        *failure = Failure::Because("the picture, " + std::to_string(static_cast<long>(width)) +
                                    " x " + std::to_string(static_cast<long>(height)) +
                                    " pixels, is too large for a PNG; a smaller --width draws it");
        return false;
    }
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    // Cairo reports a failed creation through the surface's status, not a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        *failure = Failure::Because("no memory for the picture's pixels");
        return false;
    }
    {
        // The block ends the drawing context before the surface is written out.
        std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
        const RsvgRectangle viewport = {0, 0, width, height};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
            *failure = FromError("the picture cannot be rendered", error);
            return false;
        }
    }
    if (cairo_surface_write_to_png(surface.get(), png.c_str()) != CAIRO_STATUS_SUCCESS) {
        *failure = Failure::Because("cannot be written");
        return false;
    }
    return true;
}

} // namespace dgnhost

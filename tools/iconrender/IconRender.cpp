// Build-time icon renderer: one SVG drawn square at each asked size.
//
//   iconrender ICON.svg OUT-FOLDER SIZE...
//
// writes OUT-FOLDER/<SIZE>x<SIZE>.png for each size.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

bool Render(RsvgHandle* handle, int size, const std::string& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!ok) {
        std::cerr << "iconrender: " << (error ? error->message : "render failed") << "\n";
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        return false;
    }
    const bool written = cairo_surface_write_to_png(surface, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) std::cerr << "iconrender: cannot write " << out << "\n";
    return written;
}

}  // namespace

// The icon's letter goes through pango and fontconfig, whose font cache lives
// as long as the process; sanitizer builds would report it as a leak at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: iconrender ICON.svg OUT-FOLDER SIZE...\n";
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) {
        std::cerr << "iconrender: " << argv[1] << ": " << (error ? error->message : "cannot read") << "\n";
        if (error) g_error_free(error);
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    int failed = 0;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::cerr << "iconrender: bad size " << argv[i] << "\n";
            ++failed;
            continue;
        }
        const std::string s = std::to_string(size);
        if (!Render(handle, size, std::string(argv[2]) + "/" + s + "x" + s + ".png")) ++failed;
    }
    g_object_unref(handle);
    return failed == 0 ? 0 : 1;
}

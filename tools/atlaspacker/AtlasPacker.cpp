// atlaspacker: rasterises SVG sprites and packs them into atlas pages at
// build time.
//
//   atlaspacker <sprite-root> <output-folder> [contact-sheet.png]
//
// Every folder under <sprite-root> that holds .svg files is one atlas, named
// by its path relative to the root ("SpriteAtlas/UIAtlas"). It becomes
//   <output-folder>/<atlas>.atlas.json   the index
//   <output-folder>/<atlas>_<n>.png      its pages (premultiplication undone)
// Index format:
//   {"pages": ["UIAtlas_0.png"],
//    "sprites": {"<name>": {"page": 0, "rect": [x, y, w, h],
//                           "pivot": [px, py], "border": [l, b, r, t]}}}
// rect is in page pixels from the top-left corner; pivot is normalised with
// (0, 0) at the sprite's bottom-left (default centre); border is the
// nine-slice inset in pixels (left, bottom, right, top; default none).
//
// Pivot and border come from an optional sidecar <name>.json
// ({"pivot": [x, y], "border": [l, b, r, t], "scale": s}) or, failing that,
// from attributes on the SVG root element: data-pivot="x y",
// data-border="l b r t". "scale" renders the SVG at s times its size.
//
// The optional third argument writes one picture of every page of every
// atlas on a checkerboard, labelled, for reviewing the art.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kMaxPageHeight = 2048;
constexpr int kPadding = 2;  // transparent pixels around each sprite against bleeding when filtered

struct SpriteImage {
    std::string name;
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    double pivot[2] = {0.5, 0.5};
    double border[4] = {0, 0, 0, 0};
    int page = 0, x = 0, y = 0;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads `count` numbers from the attribute `name="..."` of the SVG text.
bool ReadAttribute(const std::string& svg, const std::string& name, double* out, int count) {
    char quote = '"';
    size_t at = svg.find(name + "=\"");
    if (at == std::string::npos) {
        quote = '\'';
        at = svg.find(name + "='");
    }
    if (at == std::string::npos) return false;
    size_t begin = at + name.size() + 2;
    size_t end = svg.find(quote, begin);
    std::istringstream in(svg.substr(begin, end - begin));
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            throw std::runtime_error("attribute " + name + " needs " + std::to_string(count) + " numbers");
    return true;
}

SpriteImage Rasterise(const fs::path& svgPath) {
    SpriteImage sprite;
    sprite.name = svgPath.stem().string();
    double scale = 1.0;
    fs::path sidecar = svgPath;
    sidecar.replace_extension(".json");
    std::string text = ReadText(svgPath);
    ReadAttribute(text, "data-pivot", sprite.pivot, 2);
    ReadAttribute(text, "data-border", sprite.border, 4);
    if (fs::exists(sidecar)) {
        Json meta = Json::parse(ReadText(sidecar));
        if (meta.contains("pivot"))
            for (int i = 0; i < 2; ++i) sprite.pivot[i] = meta["pivot"].at(i).get<double>();
        if (meta.contains("border"))
            for (int i = 0; i < 4; ++i) sprite.border[i] = meta["border"].at(i).get<double>();
        scale = meta.value("scale", 1.0);
    }

    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!handle) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(message);
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        g_object_unref(handle);
        throw std::runtime_error("the SVG needs width and height (or a viewBox)");
    }
    sprite.width = static_cast<int>(std::ceil(w * scale));
    sprite.height = static_cast<int>(std::ceil(h * scale));
    sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.width, sprite.height);
    cairo_t* cr = cairo_create(sprite.surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(sprite.width), static_cast<double>(sprite.height)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        std::string message = error ? error->message : "render failed";
        if (error) g_error_free(error);
        cairo_surface_destroy(sprite.surface);
        throw std::runtime_error(message);
    }
    cairo_surface_flush(sprite.surface);
    return sprite;
}

// Shelf packing, tallest first: good enough for a few dozen UI sprites and
// stable, so the same sources give the same pages.
int Pack(std::vector<SpriteImage>& sprites, std::vector<std::pair<int, int>>& pageSizes) {
    std::vector<SpriteImage*> order;
    for (auto& s : sprites) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        return a->height != b->height ? a->height > b->height : a->name < b->name;
    });
    int page = 0, x = kPadding, y = kPadding, shelf = 0, usedWidth = 0;
    pageSizes.clear();
    auto closePage = [&] { pageSizes.push_back({usedWidth + kPadding, y + shelf + kPadding}); };
    for (SpriteImage* s : order) {
        if (s->width + 2 * kPadding > kPageWidth || s->height + 2 * kPadding > kMaxPageHeight)
            throw std::runtime_error("sprite " + s->name + " is larger than a page");
        if (x + s->width + kPadding > kPageWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (y + s->height + kPadding > kMaxPageHeight) {
            closePage();
            ++page;
            x = kPadding;
            y = kPadding;
            shelf = 0;
            usedWidth = 0;
        }
        s->page = page;
        s->x = x;
        s->y = y;
        x += s->width + kPadding;
        shelf = std::max(shelf, s->height);
        usedWidth = std::max(usedWidth, x - kPadding);
    }
    closePage();
    return page + 1;
}

void WritePng(cairo_surface_t* surface, const fs::path& path) {
    fs::path tmp = path;
    tmp += ".tmp";
    if (cairo_surface_write_to_png(surface, tmp.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
    fs::rename(tmp, path);
}

struct AtlasPages {
    std::string name;
    std::vector<cairo_surface_t*> pages;
};

AtlasPages BuildAtlas(const fs::path& folder, const std::string& atlasName, const fs::path& outRoot) {
    std::vector<fs::path> svgs;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".svg") svgs.push_back(e.path());
    std::sort(svgs.begin(), svgs.end());
    std::vector<SpriteImage> sprites;
    for (const auto& p : svgs) {
        try {
            sprites.push_back(Rasterise(p));
        } catch (const std::exception& e) {
            throw std::runtime_error(p.string() + ": " + e.what());
        }
    }
    std::vector<std::pair<int, int>> sizes;
    int pageCount = Pack(sprites, sizes);

    AtlasPages result{atlasName, {}};
    fs::path base = outRoot / atlasName;
    fs::create_directories(base.parent_path());
    Json index;
    index["pages"] = Json::array();
    for (int p = 0; p < pageCount; ++p) {
        cairo_surface_t* page =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sizes[p].first, sizes[p].second);
        cairo_t* cr = cairo_create(page);
        for (const auto& s : sprites) {
            if (s.page != p) continue;
            cairo_set_source_surface(cr, s.surface, s.x, s.y);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        std::string file = base.filename().string() + "_" + std::to_string(p) + ".png";
        WritePng(page, base.parent_path() / file);
        index["pages"].push_back(file);
        result.pages.push_back(page);
    }
    index["sprites"] = Json::object();
    for (auto& s : sprites) {
        index["sprites"][s.name] = {{"page", s.page},
                                    {"rect", {s.x, s.y, s.width, s.height}},
                                    {"pivot", {s.pivot[0], s.pivot[1]}},
                                    {"border", {s.border[0], s.border[1], s.border[2], s.border[3]}}};
        cairo_surface_destroy(s.surface);
    }
    fs::path indexPath = base;
    indexPath += ".atlas.json";
    fs::path tmp = indexPath;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << index.dump(1) << "\n";
        if (!out) throw std::runtime_error("cannot write " + indexPath.string());
    }
    fs::rename(tmp, indexPath);
    return result;
}

void WriteContactSheet(const std::vector<AtlasPages>& atlases, const fs::path& path) {
    constexpr int kMargin = 16, kLabel = 26;
    int width = 0, height = kMargin;
    for (const auto& a : atlases)
        for (auto* p : a.pages) {
            width = std::max(width, cairo_image_surface_get_width(p));
            height += kLabel + cairo_image_surface_get_height(p) + kMargin;
        }
    width += 2 * kMargin;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.2);
    cairo_paint(cr);
    int y = kMargin;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    for (const auto& a : atlases) {
        for (size_t i = 0; i < a.pages.size(); ++i) {
            cairo_surface_t* p = a.pages[i];
            int pw = cairo_image_surface_get_width(p), ph = cairo_image_surface_get_height(p);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, kMargin, y + 18);
            std::string label = a.name + " (page " + std::to_string(i) + ", " + std::to_string(pw) + "x" +
                                std::to_string(ph) + ")";
            cairo_show_text(cr, label.c_str());
            y += kLabel;
            // Checkerboard under the page so transparent and white sprites both show.
            for (int cy = 0; cy < ph; cy += 8)
                for (int cx = 0; cx < pw; cx += 8) {
                    bool dark = ((cx / 8) + (cy / 8)) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.45 : 0.6, dark ? 0.45 : 0.6, dark ? 0.5 : 0.65);
                    cairo_rectangle(cr, kMargin + cx, y + cy, std::min(8, pw - cx), std::min(8, ph - cy));
                    cairo_fill(cr);
                }
            cairo_set_source_surface(cr, p, kMargin, y);
            cairo_paint(cr);
            y += ph + kMargin;
        }
    }
    cairo_destroy(cr);
    WritePng(sheet, path);
    cairo_surface_destroy(sheet);
}

}  // namespace

// Text in SVGs goes through pango and fontconfig, which keep their font cache
// for the life of the process; in sanitizer builds that cache would be
// reported as a leak at exit and fail the build.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: atlaspacker <sprite-root> <output-folder> [contact-sheet.png]\n";
        return 2;
    }
    fs::path root = argv[1], out = argv[2];
    std::vector<fs::path> folders;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(e.path()))
            if (f.path().extension() == ".svg") {
                folders.push_back(e.path());
                break;
            }
    }
    std::sort(folders.begin(), folders.end());
    std::vector<AtlasPages> atlases;
    try {
        for (const auto& folder : folders)
            atlases.push_back(BuildAtlas(folder, fs::relative(folder, root).generic_string(), out));
        if (argc == 4) WriteContactSheet(atlases, argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "atlaspacker: " << e.what() << "\n";
        return 1;
    }
    size_t pages = 0;
    for (auto& a : atlases) {
        pages += a.pages.size();
        for (auto* p : a.pages) cairo_surface_destroy(p);
    }
    std::cout << "atlaspacker: " << atlases.size() << " atlases, " << pages << " pages written to "
              << out.string() << "\n";
    return 0;
}

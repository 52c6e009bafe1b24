/*
 * Lays out rich text and rasterises it on the CPU into RGBA images, kept under a key built from
 * the inputs that shape the picture. On a miss, Get runs Render: markup becomes runs, runs become
 * tokens, tokens are measured and packed into lines, and the glyphs are blended into one
 * transparent image. Open fonts are shared between renders and stay open until the cache is
 * destroyed. Get stamps entries with a frame counter that EndFrame advances before evicting stale
 * ones, so without EndFrame nothing is ever dropped.
 */
#include "engine/render/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/base/EngineLog.h"
#include "engine/render/RichText.h"

namespace tumbla {

struct TextCache::Fonts {
    // (path, pixel size) -> open font; null entries remember failures.
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    // Set only after TTF_Init succeeded, so that TTF_Quit is called just to match it; while false,
    // TextCache::Get returns null.
    bool ttfReady = false;

    // Since a failed open is stored too, a missing file is tried and logged once per pixel size,
    // not once per text.
    TTF_Font* Get(const std::string& path, int px) {
        auto key = std::make_pair(path, px);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), px);
        if (!font)
            EngineLog::Write(LogSeverity::Warning,
                             "[render] cannot open font " + path + ": " + TTF_GetError());
        open.emplace(key, font);
        return font;
    }
    ~Fonts() {
        // Fonts have to be closed while SDL_ttf is still initialised, hence before TTF_Quit.
        for (auto& [key, font] : open)
            if (font) TTF_CloseFont(font);
        if (ttfReady) TTF_Quit();
    }
};

namespace {

// Decodes one UTF-8 code point at `i`, advancing it; bad bytes give U+FFFD.
std::uint32_t NextCodePoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the number of continuation bytes, 0 to 3; -1 marks a byte
    // that cannot start a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A sequence cut off by the end of the string counts as bad. One byte is still consumed, so
    // callers' loops keep advancing.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For E3 81 82 it leaves 3, and the two
    // continuation bytes then give 0xC1 and 0x3042.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        // Only the lead byte is skipped, because the byte that broke the sequence may itself start
        // a valid character.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Everything from U+2E80 up counts as wide, including U+FFFD, so an undecodable byte becomes a
// token of its own.
bool IsWide(std::uint32_t cp) {
    return cp >= 0x2E80;
}

// `run` points into the vector given to Tokenize, which must outlive the tokens and stay
// unchanged. Font and width are filled in later by Render.
struct Token {
    std::string text;
    const TextRun* run = nullptr;
    bool space = false;
    bool newline = false;
    bool wide = false;  // CJK: separate break opportunity, Japanese font
    TTF_Font* font = nullptr;
    int width = 0;
};

struct Line {
    std::vector<Token> tokens;
    int width = 0;
    int ascent = 0;
    int height = 0;
};

// Splits "Hi  you" into "Hi", two spaces and "you". A token never spans two runs, so each has a
// single style.
void Tokenize(const std::vector<TextRun>& runs, std::vector<Token>& out) {
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            size_t start = i;
            std::uint32_t cp = NextCodePoint(run.text, i);
            Token t;
            t.run = &run;
            if (cp == '\n') {
                t.newline = true;
                out.push_back(t);
                continue;
            }
            bool space = cp == ' ' || cp == '\t';
            bool wide = IsWide(cp);
            t.space = space;
            t.wide = wide;
            t.text = run.text.substr(start, i - start);
            // Latin words and runs of spaces stay together; each CJK character stands alone.
            if (!wide) {
                while (i < run.text.size()) {
                    // Looks ahead with a copy of the index, so the character that ends this token
                    // is left for the next one.
                    size_t j = i;
                    std::uint32_t next = NextCodePoint(run.text, j);
                    bool nextSpace = next == ' ' || next == '\t';
                    if (next == '\n' || IsWide(next) || nextSpace != space) break;
                    t.text.append(run.text, i, j - i);
                    i = j;
                }
            }
            if (t.text.find('\t') != std::string::npos) std::replace(t.text.begin(), t.text.end(), '\t', ' ');
            out.push_back(std::move(t));
        }
    }
}

// Source-over blending with straight alpha. The surface must hold four bytes per pixel in R, G, B,
// A order; its rows are `pitch` bytes apart, while the image's rows are packed.
void BlendSurface(Image& image, SDL_Surface* rgba, int dstX, int dstY, glm::vec4 color) {
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        int ty = dstY + y;
        // Pixels outside the image are dropped, which clips text that is wider than its rect.
        if (ty < 0 || ty >= image.height) continue;
        for (int x = 0; x < rgba->w; ++x) {
            int tx = dstX + x;
            if (tx < 0 || tx >= image.width) continue;
            const std::uint8_t* s =
                src + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch) + static_cast<size_t>(x) * 4;
            float sa = s[3] / 255.0f * color.a;
            // Skipping empty pixels also keeps `oa` above zero for the division below.
            if (sa <= 0.0f) continue;
            std::uint8_t* d = &image.rgba[(static_cast<size_t>(ty) * static_cast<size_t>(image.width) +
                                           static_cast<size_t>(tx)) *
                                          4];
            float da = d[3] / 255.0f;
            float oa = sa + da * (1.0f - sa);
            for (int c = 0; c < 3; ++c) {
                float sc = s[c] / 255.0f * color[c];
                float dc = d[c] / 255.0f;
                d[c] =
                    static_cast<std::uint8_t>(std::lround((sc * sa + dc * da * (1.0f - sa)) / oa * 255.0f));
            }
            d[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
        }
    }
}

}  // namespace

TextCache::TextCache(TextCacheDef d) : def(std::move(d)), fonts(std::make_unique<Fonts>()) {
    if (TTF_Init() != 0) {
        EngineLog::Write(LogSeverity::Warning,
                         std::string("[render] SDL_ttf init failed: ") + TTF_GetError());
    } else {
        fonts->ttfReady = true;
    }
}

// Defined here because unique_ptr needs the complete Fonts type to delete it.
TextCache::~TextCache() = default;

ImagePtr TextCache::Get(const UiDraw& draw, float pixelsPerUnit) {
    if (draw.text.empty() || !fonts->ttfReady) return nullptr;
    // The key must contain every input Render reads, or a stale image would be returned. Rounding
    // lets near-equal values share one: widths 100.04 and 99.96 both become 100.0. Position,
    // height and alpha are left out as they do not affect the pixels.
    std::string key = fmt::format("{}|{}|{:.2f}|{:.2f}|{:.1f}|{}|{}|{}|{:.2f}|{:.3f},{:.3f},{:.3f}",
                                  draw.text, static_cast<int>(draw.font), draw.fontSize, pixelsPerUnit,
                                  draw.rect.z, static_cast<int>(draw.align), draw.wrap, draw.richText,
                                  draw.lineSpacing, draw.color.r, draw.color.g, draw.color.b);
    auto it = entries.find(key);
    if (it != entries.end()) {
        it->second.lastUsed = frame;
        return it->second.image;
    }
    ImagePtr image = Render(draw, pixelsPerUnit);
    // A null result is not stored, so the next call tries again.
    if (image) entries.emplace(std::move(key), Entry{image, frame});
    return image;
}

void TextCache::EndFrame() {
    ++frame;
    for (auto it = entries.begin(); it != entries.end();) {
        // With keepFrames at 120, an entry last used in frame 10 goes when the counter reaches
        // 131.
        if (frame - it->second.lastUsed > static_cast<std::uint64_t>(def.keepFrames))
            it = entries.erase(it);
        else
            ++it;
    }
}

ImagePtr TextCache::Render(const UiDraw& draw, float pixelsPerUnit) {
    std::vector<TextRun> runs = ParseRichText(draw.text, draw.richText);
    std::vector<Token> tokens;
    Tokenize(runs, tokens);

    const std::string& latin = draw.font == FontFace::Japanese ? def.japanesePath : def.sansPath;
    auto fontFor = [&](const Token& t) -> TTF_Font* {
        float units = t.run->size > 0.0f ? t.run->size : draw.fontSize;
        // 24 units at a scale of 1.5 give 36 pixels; the limits keep extreme markup sizes from
        // reaching the font library.
        int px = std::clamp(static_cast<int>(std::lround(units * pixelsPerUnit)), 1, 512);
        const std::string& path =
            t.wide ? def.japanesePath
                   : (t.run->bold && draw.font == FontFace::Sans ? def.sansBoldPath : latin);
        TTF_Font* font = fonts->Get(path, px);
        if (!font) font = fonts->Get(def.sansPath, px);
        if (font) TTF_SetFontStyle(font, t.run->italic ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL);
        return font;
    };

    int maxWidth = std::max(1, static_cast<int>(std::lround(draw.rect.z * pixelsPerUnit)));
    int defaultPx = std::max(1, static_cast<int>(std::lround(draw.fontSize * pixelsPerUnit)));
    // Its metrics are the minimum for each line, which gives blank lines a height.
    TTF_Font* defaultFont = fonts->Get(latin, defaultPx);
    if (!defaultFont) return nullptr;

    std::vector<Line> lines(1);
    for (Token& t : tokens) {
        if (t.newline) {
            lines.emplace_back();
            continue;
        }
        t.font = fontFor(t);
        if (!t.font) continue;
        int h = 0;
        TTF_SizeUTF8(t.font, t.text.c_str(), &t.width, &h);
        Line* line = &lines.back();
        // A line takes at least one token, so a word wider than the rect gets a line to itself
        // instead of breaking forever.
        if (draw.wrap && !line->tokens.empty() && line->width + t.width > maxWidth) {
            if (t.space) continue;  // a break swallows the spaces at it
            lines.emplace_back();
            line = &lines.back();
        }
        // When wrapping, lines after the first lose their leading spaces, also after an explicit
        // newline; the first line keeps its indent.
        if (t.space && line->tokens.empty() && lines.size() > 1 && draw.wrap) continue;
        line->width += t.width;
        line->tokens.push_back(t);
    }
    int totalHeight = 0;
    for (Line& line : lines) {
        // Trailing spaces do not count for alignment.
        while (!line.tokens.empty() && line.tokens.back().space) {
            line.width -= line.tokens.back().width;
            line.tokens.pop_back();
        }
        int ascent = TTF_FontAscent(defaultFont);
        int skip = TTF_FontLineSkip(defaultFont);
        for (const Token& t : line.tokens) {
            ascent = std::max(ascent, TTF_FontAscent(t.font));
            skip = std::max(skip, TTF_FontLineSkip(t.font));
        }
        line.ascent = ascent;
        line.height = static_cast<int>(std::lround(static_cast<float>(skip) * draw.lineSpacing));
        totalHeight += line.height;
    }
    // A line spacing of zero or less can leave no height to allocate.
    if (totalHeight <= 0) return nullptr;

    auto image = std::make_shared<Image>();
    image->width = maxWidth;
    image->height = totalHeight;
    image->rgba.assign(static_cast<size_t>(maxWidth) * static_cast<size_t>(totalHeight) * 4, 0);
    int y = 0;
    for (const Line& line : lines) {
        int x = 0;
        if (draw.align == HorizontalAlign::Center)
            x = (maxWidth - line.width) / 2;
        else if (draw.align == HorizontalAlign::Right)
            x = maxWidth - line.width;
        for (const Token& t : line.tokens) {
            if (!t.space) {
                // Glyphs are rendered in white so that BlendSurface can colour them by
                // multiplication.
                SDL_Surface* glyphs =
                    TTF_RenderUTF8_Blended(t.font, t.text.c_str(), SDL_Color{255, 255, 255, 255});
                if (glyphs) {
                    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
                    SDL_FreeSurface(glyphs);
                    if (rgba) {
                        // A run's own colour brings its alpha along; an inherited one is opaque,
                        // because the draw's alpha is not baked in.
                        glm::vec4 color =
                            t.run->hasColor ? t.run->color : glm::vec4(glm::vec3(draw.color), 1.0f);
                        // Puts all tokens on one baseline: with a line ascent of 30, a font of
                        // ascent 20 starts 10 pixels lower.
                        BlendSurface(*image, rgba, x, y + line.ascent - TTF_FontAscent(t.font), color);
                        SDL_FreeSurface(rgba);
                    }
                }
            }
            x += t.width;
        }
        y += line.height;
    }
    return image;
}

}  // namespace tumbla

#pragma once
// UI text rendered through SDL_ttf into images and kept while in use.
// Layout: rich-text runs, word wrapping (any CJK character is a break
// opportunity), explicit newlines, horizontal alignment, line spacing.
// Characters the Latin font lacks (CJK) come from the Japanese font.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec4.hpp>

#include "engine/base/Image.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

struct TextCacheDef {
    std::string sansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string sansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string japanesePath = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
    int keepFrames = 120;  // unused entries are dropped after this many frames
};

class TextCache {
public:
    explicit TextCache(TextCacheDef def = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text of a Text draw rendered at `pixelsPerUnit` (the canvas scale),
    // `rect.z * pixelsPerUnit` pixels wide; colours are baked in, the draw's
    // alpha is not. Null when the text is empty or no font could be opened.
    ImagePtr Get(const UiDraw& draw, float pixelsPerUnit);

    // Called once per frame: drops entries not used for keepFrames frames.
    void EndFrame();

    size_t Size() const { return entries.size(); }

private:
    struct Fonts;
    struct Entry {
        ImagePtr image;
        std::uint64_t lastUsed = 0;
    };
    ImagePtr Render(const UiDraw& draw, float pixelsPerUnit);

    TextCacheDef def;
    std::unique_ptr<Fonts> fonts;
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t frame = 0;
};

}  // namespace tumbla

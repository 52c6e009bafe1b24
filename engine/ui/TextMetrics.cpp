/*
 * Measures text through an installed measurer, or estimates it when none is set. Estimate turns
 * UTF-8 into glyphs with approximate widths, then fills lines word by word, breaking where the
 * next word would pass wrapWidth.
 */
#include "engine/ui/TextMetrics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tumbla {
namespace {

TextMetrics::Measurer& Installed() {
    // A function-local static is built on first use, so SetMeasurer can be called at any point
    // during start-up.
    static TextMetrics::Measurer measurer;
    return measurer;
}

struct Glyph {
    float advance;
    bool space;
    bool newline;
    bool breakAnywhere;  // CJK: a line may break before it
};

std::vector<Glyph> Glyphs(std::string_view text, float em, float extra) {
    std::vector<Glyph> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; an invalid one counts as a single byte, so the
        // loop always advances.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        len = std::min(len, text.size() - i);
        // Every sequence of three or four bytes is taken as full width and breakable, not CJK
        // alone.
        const bool wide = len >= 3;
        if (c == '\n') {
            out.push_back({0.0f, false, true, false});
        } else {
            out.push_back({(wide ? 1.0f : 0.55f) * em + extra, c == ' ', false, wide});
        }
        i += len;
    }
    return out;
}

}  // namespace

glm::vec2 TextMetrics::Estimate(const TextMeasureRequest& r) {
    if (r.text.empty()) return glm::vec2(0.0f);
    const float em = r.fontSize;
    const std::vector<Glyph> glyphs = Glyphs(r.text, em, r.characterSpacing);
    float widest = 0.0f;
    int lines = 1;
    float line = 0.0f;      // width of the current line
    float word = 0.0f;      // width of the word being built (not yet on the line)
    auto newLine = [&] {
        widest = std::max(widest, line);
        line = 0.0f;
        ++lines;
    };
    for (const Glyph& g : glyphs) {
        if (g.newline) {
            line += word;
            word = 0.0f;
            newLine();
            continue;
        }
        if (g.space || g.breakAnywhere) {
            // The line > 0 test keeps a word longer than wrapWidth from leaving an empty line
            // before it.
            if (r.wrapWidth > 0 && line > 0 && line + word > r.wrapWidth) newLine();
            line += word;
            word = 0.0f;
        }
        if (g.space) {
            line += g.advance;
        } else {
            word += g.advance;
        }
    }
    // No space follows the last word, so it gets its wrap check here.
    if (r.wrapWidth > 0 && line > 0 && line + word > r.wrapWidth) newLine();
    line += word;
    widest = std::max(widest, line);
    // Three lines at size 20 and lineSpacing 1 are 72 high.
    return {widest, lines * em * 1.2f * r.lineSpacing};
}

glm::vec2 TextMetrics::Measure(const TextMeasureRequest& request) {
    const Measurer& m = Installed();
    return m ? m(request) : Estimate(request);
}

void TextMetrics::SetMeasurer(Measurer measurer) { Installed() = std::move(measurer); }

}  // namespace tumbla

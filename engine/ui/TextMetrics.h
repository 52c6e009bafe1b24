#pragma once
// Text extents for layout (content-size fitting, layout groups) without a
// font rasteriser: headless runs measure with fixed proportions of the font
// size. The renderer side can install exact measurement with SetMeasurer.

#include <functional>
#include <string_view>

#include <glm/vec2.hpp>

namespace tumbla {

struct TextMeasureRequest {
    std::string_view text;  // markup already stripped when rich text is on
    float fontSize = 28.0f;
    float lineSpacing = 1.0f;
    float characterSpacing = 0.0f;
    float wrapWidth = 0.0f;  // <= 0: no wrapping
};

class TextMetrics {
public:
    using Measurer = std::function<glm::vec2(const TextMeasureRequest&)>;
    // Width and height in canvas units.
    static glm::vec2 Measure(const TextMeasureRequest& request);
    // The built-in estimate: every UTF-8 character advances 0.55 em (CJK 1
    // em), lines are 1.2 em apart, words wrap at spaces (CJK anywhere).
    static glm::vec2 Estimate(const TextMeasureRequest& request);
    // Empty restores the estimate.
    static void SetMeasurer(Measurer measurer);
};

}  // namespace tumbla

/*
 * Tests a pointer position against the alpha of the sprite pixel drawn there. The position comes
 * as fractions of the rectangle from its lower left corner, is scaled to sprite pixels (through
 * the border mapping for sliced images), then flipped and offset into the atlas page. Where no
 * pixel can be read the answer is a hit, so the image stays touchable.
 */
#include "engine/ui/ImageRaycastFilter.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {
namespace {

// Distance `d` (units from the low edge) along a drawn length `drawn` to a
// pixel offset within a sprite of `native` pixels with borders lo/hi kept at
// native size and the middle stretched.
float SlicedToPixel(float d, float drawn, float native, float lo, float hi) {
    if (d < lo) return d;
    // Counted back from the high edge: with drawn 200, native 50 and borders of 10, d = 195 gives
    // 45, while d = 100 falls in the middle and gives 10 + 90 / 180 * 30 = 25.
    if (d > drawn - hi) return native - (drawn - d);
    const float middleDrawn = drawn - lo - hi;
    const float middleNative = native - lo - hi;
    // Borders that exactly fill the drawn length leave no middle to divide by.
    if (middleDrawn <= 0.0f) return lo;
    return lo + (d - lo) / middleDrawn * middleNative;
}

}  // namespace

void ImageRaycastFilter::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    alpahThreshold = f.value("alpahThreshold", alpahThreshold);
}

bool ImageRaycastFilter::IsRaycastLocationValid(glm::vec2 local) const {
    const UiImage* image = Owner().GetComponent<UiImage>();
    const SpritePtr sprite = image ? image->GetSprite() : nullptr;
    const Image* page = sprite ? sprite->texture.get() : nullptr;
    if (!page || page->rgba.empty() || sprite->rect.width <= 0 || sprite->rect.height <= 0) {
        if (!warned) {
            warned = true;
            EngineLog::Write(LogSeverity::Error,
                             "ui: ImageRaycastFilter on " + Owner().name + " has no readable sprite; taking every touch");
        }
        return true;
    }
    const float w = static_cast<float>(sprite->rect.width);
    const float h = static_cast<float>(sprite->rect.height);
    float px = local.x * w;  // from the sprite's left edge
    float py = local.y * h;  // from the sprite's bottom edge
    if (image->type == UiImageType::Sliced && sprite->IsSliced()) {
        const glm::vec2 drawn = UiRect(Owner()).size;
        px = SlicedToPixel(local.x * drawn.x, drawn.x, w, sprite->border.x, sprite->border.z);
        py = SlicedToPixel(local.y * drawn.y, drawn.y, h, sprite->border.y, sprite->border.w);
    }
    const int x = sprite->rect.x + std::clamp(static_cast<int>(std::floor(px)), 0, sprite->rect.width - 1);
    // Page rows run downwards, hence h - py. The clamp keeps the far edges inside: local.y = 0
    // gives row h, which becomes h - 1.
    const int y = sprite->rect.y + std::clamp(static_cast<int>(std::floor(h - py)), 0, sprite->rect.height - 1);
    if (x < 0 || y < 0 || x >= page->width || y >= page->height) return true;
    const float alpha = page->rgba[(static_cast<size_t>(y) * page->width + x) * 4 + 3] / 255.0f;
    // Strictly above: at 0.5 an alpha byte of 128 hits and 127 does not.
    return alpha > alpahThreshold;
}

}  // namespace tumbla

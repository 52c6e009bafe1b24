/*
 * Builds the collection book and shows its letters. The panel clones a line template for each row,
 * and each line sets its buttons from the player's fruit counts. A tap on an owned bottle calls
 * ShowLetter on the one letter view that all lines share. The letter texts are read from a text
 * asset at first use and stay in a process-wide cache, where line n of the text belongs to bottle
 * n.
 */
#include "game/bonus/UICollectionPanel.h"

#include <fmt/format.h>

#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

namespace {

constexpr const char* kLineTag = "UICollectLine";
// Splits the 39 slots into three groups, which choose both the bottle sprite and the parchment.
constexpr int32_t kBottlesPerGroup = 13;

// The flag is separate from the lines so that an empty or failed load also counts as done.
struct LetterCache {
    bool loaded = false;
    std::vector<std::string> lines;
};

LetterCache& Letters() {
    static LetterCache cache;
    return cache;
}

ObjectHandle Part(GameObject& root, std::string_view name) {
    GameObject* o = FindInPanel(root, name);
    return o ? o->Handle() : ObjectHandle{};
}

}  // namespace

// ---- line ------------------------------------------------------------------------

void UICollectLine::Awake() {
    // A button that is not found still adds an empty handle, so position i stays button i.
    btns.clear();
    for (int32_t i = 0; i < ITEM_COUNT; ++i) btns.push_back(Part(Owner(), fmt::format("btn{}", i)));
}

// Bottle 20 gives 20 / 13 + 1 = 2, so the sprite is icn_bottle_2 when owned and
// icn_bottle_shadow_2 when not. Slot 38 passes the range check but has no bottle, so it is a
// shadow in group 3.
std::optional<UICollectLine::Look> UICollectLine::LookOf(int32_t b) {
    if (b > MAX_ITEM_COUNT - 1 || b < 0) return std::nullopt;
    const int32_t group = b / kBottlesPerGroup + 1;
    bool owned = false;
    if (b <= kLastBottle) {
        IntArray fruit = UserData::Fruit();
        // A missing or short array counts as not owned, so a save with fewer entries still opens
        // the book.
        owned = fruit && static_cast<size_t>(b) < fruit->size() && (*fruit)[b] >= 1;
    }
    return Look{(owned ? COLLECT_PATH : SHADOW_PATH) + std::to_string(group), owned};
}

void UICollectLine::Init(int32_t lineIndex, ComponentRef<UICollectLetter> letter) {
    for (int32_t i = 0; i < ITEM_COUNT; ++i) {
        const int32_t b = lineIndex * ITEM_COUNT + i;
        GameObject* btn = static_cast<size_t>(i) < btns.size() ? btns[i].Get() : nullptr;
        const std::optional<Look> look = LookOf(b);
        if (!look) {
            if (btn) btn->SetActive(false);
            continue;
        }
        auto* img = btn ? btn->GetComponent<UiImage>() : nullptr;
        auto* button = btn ? btn->GetComponent<Button>() : nullptr;
        if (!img || !button) {
            Log::W(kLineTag, "[UICollectLine] init lineIndex:{0}, index:{1},spriteIndex:{2}", lineIndex, b,
                   b / kBottlesPerGroup);
            // Only this slot is skipped; the rest of the line is still filled.
            continue;
        }
        img->SetSprite(ALTAS, look->sprite);
        button->interactable = look->owned;
        // The handler is bound for owned bottles only and captures the bottle number, which is
        // also the letter's index.
        if (look->owned)
            Util::AddClick(*button, [letter, b] {
                if (UICollectLetter* l = letter.Get()) l->ShowLetter(b);
            });
    }
}

// ---- letter ----------------------------------------------------------------------

const std::vector<std::string>& UICollectLetter::letters() {
    LetterCache& cache = Letters();
    if (!cache.loaded) {
        // Set before the load, so a missing asset is tried once and afterwards gives an empty
        // list.
        cache.loaded = true;
        if (std::optional<std::string> text = TextAsset::Load(kLetters)) {
            size_t start = 0;
            // The <= lets the text after the last line feed count as a line, even an empty one.
            // "A\nB\n" yields A, B and an empty line, which is removed after the loop; empty lines
            // in the middle stay, as they keep the numbering.
            while (start <= text->size()) {
                size_t end = text->find('\n', start);
                if (end == std::string::npos) end = text->size();
                std::string line = text->substr(start, end - start);
                // Removes the carriage return of files with Windows line ends.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                cache.lines.push_back(std::move(line));
                start = end + 1;
            }
            // A file ending in a line feed has no letter after it.
            if (!cache.lines.empty() && cache.lines.back().empty()) cache.lines.pop_back();
        }
    }
    return cache.lines;
}

void UICollectLetter::ResetForTests() {
    // Empties the list behind references already handed out by letters(), and the next call reads
    // the asset again.
    Letters() = LetterCache{};
}

void UICollectLetter::Awake() {
    GameObject& self = Owner();
    content = Part(self, "content");
    closeBtn = Part(self, "closeBtn");
    letterText = Part(self, "letterText");
    bgParchements.clear();
    for (int32_t i = 0; i < 3; ++i) bgParchements.push_back(Part(self, fmt::format("parchment{}", i)));
    auto me = ComponentRef<UICollectLetter>::From(this);
    if (GameObject* c = closeBtn.Get())
        if (auto* b = c->GetComponent<Button>())
            Util::AddClick(*b, [me] {
                if (UICollectLetter* l = me.Get()) l->Hide();
            });
}

void UICollectLetter::ShowLetter(int32_t index) {
    const std::vector<std::string>& all = letters();
    // Checked before anything changes, so a bad index leaves the view as it is.
    if (index < 0 || static_cast<size_t>(index) >= all.size()) return;
    Owner().SetActive(true);
    if (GameObject* c = content.Get()) {
        // Starts from zero so that the view grows to full size at each opening, including a second
        // one.
        c->transform.SetLocalScale(glm::vec3(0.0f));
        Tweens::DOScale(c->transform, 1.0f, kOpenSeconds);
    }
    if (GameObject* t = letterText.Get())
        if (auto* text = t->GetComponent<UiText>()) text->text = all[index];
    // Exactly the parchment of the bottle's group is shown: index 15 gives 15 / 13 = 1, so
    // parchment1 is on and the other two are off.
    for (size_t i = 0; i < bgParchements.size(); ++i)
        if (GameObject* bg = bgParchements[i].Get())
            bg->SetActive(static_cast<int32_t>(i) == index / kBottlesPerGroup);
}

void UICollectLetter::Hide() {
    Owner().SetActive(false);
}

// ---- panel -----------------------------------------------------------------------

void UICollectionPanel::Awake() {
    GameObject& self = Owner();
    BindButton(self, "closeBtn", [] {
        if (PanelManager* m = PanelManager::Instance()) m->Close(UI::UICOLLECTIONPANEL);
    });
    BindButton(self, "btnInfo", [] {
        // The info panel's tips (type 0, its default).
        if (PanelManager* m = PanelManager::Instance()) m->Show(UI::UIINFOPANEL);
    });
    GameObject* letterObject = FindInPanel(self, "collectLetter");
    ComponentRef<UICollectLetter> letter = ComponentRef<UICollectLetter>::From(
        letterObject ? letterObject->GetComponent<UICollectLetter>() : nullptr);
    // The view stays hidden until ShowLetter switches it on.
    if (letterObject) letterObject->SetActive(false);

    GameObject* content = FindInPanel(self, "content");
    GameObject* prefab = FindInPanel(self, "linePrefab");
    // The close and info buttons are bound by now, so a book without lines can still be closed.
    if (!content || !prefab) {
        Log::E("UICollectionPanel", "the book has no content or line template");
        return;
    }
    prefab->SetActive(false);
    for (int32_t l = 0; l < kLines; ++l) {
        GameObject* line = self.GetWorld().Instantiate(*prefab, &content->transform);
        if (!line) continue;
        line->name = fmt::format("line{}", l);
        // The clone comes from a template that was just switched off, so it has to be switched on
        // itself.
        line->SetActive(true);
        if (RectTransform* r = line->Rect())
            r->anchoredPosition = {0.0f, -kLineHeight * static_cast<float>(l)};
        if (auto* c = line->GetComponent<UICollectLine>()) c->Init(l, letter);
    }
}

}  // namespace tumbla

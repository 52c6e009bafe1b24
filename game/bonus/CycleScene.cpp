/*
 * Runs the visible side of the day/night cycle: the blinking hint, the board's day and night
 * materials, the fading cars and the night label. Static calls such as Show and PlaySwitch record
 * what was asked for and then pass it to the live component, if there is one. The components
 * register themselves in Awake and withdraw in OnDestroy. The last switch name and the wish for
 * the hint are kept outside the components, so they outlive a scene.
 */
#include "game/bonus/CycleScene.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "game/board/BoardParts.h"
#include "game/core/GlobalData.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

constexpr const char* kRouletteAtlas = "SpriteAtlas/RouletteAtlas";
constexpr float kBlinkSeconds = 1.0f;
constexpr float kCarFadeSeconds = 1.0f;
constexpr float kNightCarLag = 0.5f;

ComponentRef<BoxLightHintText>& HintInstance() {
    static ComponentRef<BoxLightHintText> ref;
    return ref;
}

// Asked for before the hint exists (a restored collection stage is entered
// before the board's overlay is made): it shows when it comes.
bool& HintWanted() {
    static bool wanted = false;
    return wanted;
}

ComponentRef<AniControl>& AniInstance() {
    static ComponentRef<AniControl> ref;
    return ref;
}

// Begins as day, so LastSwitch has an answer before the first PlaySwitch.
std::string& LastSwitchName() {
    static std::string name = AniControl::kToDay;
    return name;
}

MeshRenderer* MeshOf(ObjectHandle h) {
    GameObject* o = h.Get();
    return o ? o->GetComponent<MeshRenderer>() : nullptr;
}

}  // namespace

// --- hint text --------------------------------------------------------------------

void BoxLightHintText::Awake() {
    HintInstance() = ComponentRef<BoxLightHintText>::From(this);
    // Hidden first and then shown again if a Show came earlier; the other order would undo that
    // Show.
    Owner().SetActive(false);
    if (HintWanted()) DoShow();
}

void BoxLightHintText::OnDestroy() {
    blink.Kill();
    // Withdraws only its own registration, so a newer hint that has already taken the place stays
    // reachable.
    if (HintInstance().Get() == this) HintInstance() = {};
}

void BoxLightHintText::Show() {
    HintWanted() = true;
    if (BoxLightHintText* h = HintInstance().Get()) h->DoShow();
}

void BoxLightHintText::Hide() {
    HintWanted() = false;
    if (BoxLightHintText* h = HintInstance().Get()) h->DoHide();
}

void BoxLightHintText::ResetForTests() { HintWanted() = false; }

bool BoxLightHintText::IsShown() {
    BoxLightHintText* h = HintInstance().Get();
    return h && h->Owner().ActiveSelf();
}

void BoxLightHintText::DoShow() {
    Owner().SetActive(true);
    UiText* text = Owner().GetComponent<UiText>();
    if (!text) return;
    // The loop is built on the first show and reused afterwards. The text is set to opaque white
    // beforehand because the tween starts from the colour it finds, and auto-kill is off so that
    // Restart can replay the same tween from white.
    if (!made) {
        text->color = glm::vec4(1.0f);
        blink = Tweens::DOColor(*text, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), kBlinkSeconds)
                    .SetEase(Ease::InOutSine)
                    .SetLoops(-1, LoopType::Yoyo)
                    .SetAutoKill(false);
        made = true;
    }
    blink.Restart();
}

void BoxLightHintText::DoHide() {
    // Paused rather than killed, because the next DoShow restarts this tween. Before the first
    // show there is nothing to pause.
    if (made) blink.Pause();
    Owner().SetActive(false);
}

// --- day/night looks --------------------------------------------------------------

AniControl* AniControl::Instance() { return AniInstance().Get(); }

std::string AniControl::LastSwitch() { return LastSwitchName(); }

// Entries that are not strings are left out of the path lists, so those after them move up a
// place. This matters because meshes and cars are addressed by index.
void AniControl::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    auto paths = [&](const char* key, std::vector<ObjectHandle>& out) {
        if (auto it = f.find(key); it != f.end() && it->is_array())
            for (const auto& p : *it)
                if (p.is_string()) out.push_back(context.FindHandle(p.get<std::string>()));
    };
    paths("meshes", meshes);
    paths("cars", cars);
    if (auto it = f.find("textures"); it != f.end() && it->is_array()) {
        for (const auto& e : *it) {
            Look look;
            if (e.is_object()) {
                if (auto c = e.find("color"); c != e.end() && !fields::ParseColor(*c, look.color))
                    Log::W("AniControl", "a look's colour is not a colour");
                look.texture = e.value("texture", std::string());
            }
            // An entry that is not an object still adds a default look, white with no texture, so
            // the later entries keep the positions that ChangeMeshTexture counts on.
            textures.push_back(std::move(look));
        }
    }
    if (auto it = f.find("switcher"); it != f.end() && it->is_string()) switcher = context.FindHandle(it->get<std::string>());
}

void AniControl::Awake() {
    AniInstance() = ComponentRef<AniControl>::From(this);
    ChangeMeshTexture(false);
}

void AniControl::OnDestroy() {
    // Both tweens are ended with the component, so that neither goes on changing the materials
    // afterwards.
    carSeq.Kill();
    switchDelay.Kill();
    if (AniInstance().Get() == this) AniInstance() = {};
}

void AniControl::SetCarAlpha(size_t car, float alpha) {
    if (car >= cars.size()) return;
    if (MeshRenderer* m = MeshOf(cars[car])) m->material.color.a = alpha;
}

// Applies a whole look at once, without a fade. It relies on car 0 being the day car and car 1 the
// night car.
void AniControl::ChangeMeshTexture(bool isToNight) {
    nightLook = isToNight;
    SetCarAlpha(0, isToNight ? 0.0f : 1.0f);
    SetCarAlpha(1, isToNight ? 1.0f : 0.0f);
    for (size_t c = 0; c < cars.size() && c < 2; ++c) {
        GameObject* car = cars[c].Get();
        if (!car || car->transform.ChildCount() < 2) continue;
        // Turns on the second child of the car that matches the look. At night car 0 gives false
        // == true, so off, and car 1 gives true == true, so on.
        car->transform.GetChild(1)->Owner().SetActive((c == 1) == isToNight);
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        // Day looks come first and night looks start at entry 2: mesh 1 uses entry 1 by day and
        // entry 3 at night. The fixed offset means the layout fits two meshes.
        const size_t entry = isToNight ? 2 + i : i;
        MeshRenderer* m = MeshOf(meshes[i]);
        if (!m || entry >= textures.size()) continue;
        const Look& look = textures[entry];
        // Only the colour's RGB is taken over and the material keeps its own alpha. A look without
        // a texture leaves the current one in place.
        m->material.color = glm::vec4(glm::vec3(look.color), m->material.color.a);
        if (!look.texture.empty()) m->material.texture = GraphicsAssets::Texture(look.texture);
    }
}

void AniControl::PlaySwitch(const std::string& state) {
    // Recorded before the instance check, so LastSwitch reports the request even when no
    // AniControl is live.
    LastSwitchName() = state;
    AniControl* ani = Instance();
    if (!ani) return;
    const bool toNight = state == kToNight;
    GameObject* s = ani->switcher.Get();
    StateAnimator* animator = s ? s->GetComponent<StateAnimator>() : nullptr;
    if (!animator) {
        ani->ChangeMeshTexture(toNight);
        return;
    }
    // Any look change still pending from an earlier switch is cancelled next, so the most recent
    // call decides the look.
    animator->Play(state);
    // The animation's event: the look changes at its middle.
    ani->switchDelay.Kill();
    // The callback holds a reference that it checks when it runs, because the component may be
    // gone by then. With a 2 s animation the look changes after 1 s.
    ComponentRef<AniControl> ref = ComponentRef<AniControl>::From(ani);
    ani->switchDelay = Tweens::NewSequence()
                           .AppendInterval(animator->duration * 0.5f)
                           .AppendCallback([ref, toNight] {
                               if (AniControl* a = ref.Get()) a->ChangeMeshTexture(toNight);
                           })
                           .SetTarget(ani->OwnerHandle());
}

void AniControl::DoCarSwitch(bool isVisible) {
    if (AniControl* ani = Instance()) ani->DoCarSwitchAni(isVisible);
}

void AniControl::DoCarSwitchAni(bool isVisible) {
    carBlinking = isVisible;
    if (!isVisible) {
        // Paused and kept, so that a later start can play the same sequence again instead of
        // building a second one.
        if (carSeq.IsActive()) carSeq.Pause();
        SetCarAlpha(0, 1.0f);
        SetCarAlpha(1, 0.0f);
        return;
    }
    // Built on first use, and only when both cars have a renderer. The alphas are set beforehand
    // because the fades start from the current values. The day car fades out from 0 to 1 s and the
    // night car fades in from 0.5 to 1.5 s; the yoyo then runs the 1.5 s backwards, without end.
    if (!carSeq.IsActive()) {
        MeshRenderer* day = cars.size() > 0 ? MeshOf(cars[0]) : nullptr;
        MeshRenderer* night = cars.size() > 1 ? MeshOf(cars[1]) : nullptr;
        if (!day || !night) return;
        SetCarAlpha(0, 1.0f);
        SetCarAlpha(1, 0.0f);
        carSeq = Tweens::NewSequence()
                     .Append(Tweens::DOMaterialFade(*day, 0.0f, kCarFadeSeconds))
                     .Insert(kNightCarLag, Tweens::DOMaterialFade(*night, 1.0f, kCarFadeSeconds))
                     .SetLoops(-1, LoopType::Yoyo)
                     .SetAutoKill(false)
                     .SetTarget(OwnerHandle());
    }
    carSeq.Play();
}

// --- labels -----------------------------------------------------------------------

namespace {

// Expects the image on the component's own object; without one it logs a warning and changes
// nothing.
void PickLabel(Component& self, const char* japan, const char* other) {
    UiImage* image = self.Owner().GetComponent<UiImage>();
    if (!image) {
        Log::W("CycleScene", "{0} has no image for its label", self.Owner().name);
        return;
    }
    image->SetSprite(kRouletteAtlas, GlobalData::country == "JP" ? japan : other);
}

}  // namespace

void NightPanel::Start() { PickLabel(*this, "nighttext_jp", "nighttext"); }

void RegisterCycleComponents() {
    ComponentRegistry::Register<BoxLightHintText>("BoxLightHintText");
    ComponentRegistry::Register<AniControl>("AniControl");
    ComponentRegistry::Register<NightPanel>("NightPanel");
}

}  // namespace tumbla

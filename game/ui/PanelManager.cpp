/*
 * Keeps the set of open panels and runs each one from creation to destruction. Show finds or
 * creates the panel, moves it to its layer, then places mask and top bar and records the order;
 * Close plays the animation and FinishClose removes the panel and hands mask and bar to what
 * remains. The map dicOpenedUI holds each open panel, closing ones included, while `records` holds
 * only the show order used to choose the next mask and bar owner. Callbacks run in the middle of
 * both paths and may open or close panels, so state is looked up again after them.
 */
#include "game/ui/PanelManager.h"

#include <algorithm>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/UiSound.h"
#include "game/core/DataHub.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilTween.h"
#include "game/state/UserData.h"
#include "game/ui/PanelTemplates.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "PanelManager";
constexpr const char* kPanelFolder = "UIPanel/";

ComponentRef<PanelManager>& Live() {
    static ComponentRef<PanelManager> live;
    return live;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A null parent returns an empty handle without logging, so a missing Canvas gives one error line
// and not one for each piece below it.
ObjectHandle ChildHandle(GameObject* parent, const char* name) {
    if (!parent) return {};
    Transform* t = parent->transform.FindChild(name);
    if (!t) {
        Log::E(kTag, "the UI root has no {0} under {1}", name, parent->name);
        return {};
    }
    return t->Owner().Handle();
}

// Undeclared panels get the default sound. A declared panel can have an empty string here, which
// callers test with `*sound` and treat as silence.
const char* OpenSoundOf(const std::string& name) {
    if (const PanelDef* def = UI::Find(name)) return def->openSound;
    return "sounds/uiopen";
}

const char* CloseSoundOf(const std::string& name) {
    if (const PanelDef* def = UI::Find(name)) return def->closeSound;
    return "sounds/uiclose";
}

}  // namespace

PanelManager* PanelManager::Instance() { return Live().Get(); }

const std::vector<std::string>& PanelManager::allowList() {
    // The fly-in layer is always open over the main screen and takes no touches.
    static const std::vector<std::string> names{UI::UIMAINPANEL, UI::UI_COIN_FLY_PANEL, UI::UIDRAMAPANEL,
                                                UI::UITASKRESULTPANEL};
    return names;
}

void PanelManager::Awake() {
    Live() = ComponentRef<PanelManager>::From(this);
    DataHub::Register<PanelManager>(this);
    GameObject& root = Owner();
    m_Canvas = ChildHandle(&root, "Canvas");
    static constexpr const char* kLayerNames[4] = {"Layer1", "Layer2", "Layer3", "Layer4"};
    for (int i = 0; i < 4; ++i) m_Layer[i] = ChildHandle(m_Canvas.Get(), kLayerNames[i]);
    m_Loading = ChildHandle(m_Canvas.Get(), "Loading");
    m_Toast = ChildHandle(m_Canvas.Get(), "Toast");
    toastTxt = ChildHandle(m_Toast.Get(), "Text");
    m_Mask = ChildHandle(m_Canvas.Get(), "Mask");
    m_3DCamera = ChildHandle(&root, "3DCamera");
    m_ModelRoot = ChildHandle(m_3DCamera.Get(), "ModelRoot");
    finger = ChildHandle(&root, "Finger");
}

// Clears the reference only if it still points here, so destroying an older manager does not
// unregister one that woke later.
void PanelManager::OnDestroy() {
    if (Live().Get() == this) Live() = {};
}

// Layers are numbered from 1 but stored from 0. An out-of-range number falls back to Layer1, so 0
// or 7 both give m_Layer[0].
Transform* PanelManager::GetLayer(int32_t layer) const {
    if (layer < 1 || layer > 4) layer = 1;
    GameObject* o = m_Layer[layer - 1].Get();
    return o ? &o->transform : nullptr;
}

// Applies the tutorial's layer rules to a requested layer. A Layer1 panel moves to Layer2 if that
// layer has children and the guide is at 8 or later, so it does not open underneath them. At guide
// 5 any panel but the main and guide panels goes to Layer2, even if the caller asked for 4.
int32_t PanelManager::AdjustLayer(const std::string& name, int32_t layer) const {
    const int32_t guide = UserData::CurGuideID();
    if (layer == 1 && name != UI::UIMAINPANEL) {
        Transform* layer2 = GetLayer(2);
        if (layer2 && layer2->ChildCount() > 0) layer = guide >= 8 ? 2 : 1;
    }
    if (name != UI::UIMAINPANEL && name != UI::UIGUIDEPANEL && guide == 5) layer = 2;
    return layer;
}

// Tries the panel's own template first, then the placeholder, which is used only for declared
// names. The new panel enters dicOpenedUI here, but is not yet recorded, masked or animated; Show
// does that.
ObjectHandle PanelManager::CreatePanel(const std::string& name, int32_t layer) {
    std::shared_ptr<const ObjectTemplate> tmpl;
    const std::string path = kPanelFolder + name;
    if (PanelTemplates::Exists(path)) {
        tmpl = PanelTemplates::Load(path);
    } else if (UI::Find(name) && !placeholderTemplate.empty()) {
        Log::I(kTag, "{0} has no template yet: showing the placeholder", name);
        tmpl = PanelTemplates::Load(placeholderTemplate);
    } else {
        Log::E(kTag, "no template for panel {0}", name);
#ifndef NDEBUG
        ShowContent("Missing panel: " + name);
#endif
        return {};
    }
    if (!tmpl) return {};
    GameObject* panel = Owner().GetWorld().Instantiate(tmpl, GetLayer(layer));
    if (!panel) return {};
    panel->name = name;
    OpenPanel entry;
    entry.object = panel->Handle();
    dicOpenedUI[name] = std::move(entry);
    return panel->Handle();
}

void PanelManager::SetLayer(GameObject& panel, int32_t layer) {
    Transform* root = GetLayer(layer);
    if (root && panel.transform.Parent() != root) panel.transform.SetParent(root, ParentMode::KeepLocalPose);
}

ObjectHandle PanelManager::Show(const std::string& name, std::optional<int32_t> layerArg, Action func) {
    const PanelDef* def = UI::Find(name);
    int32_t layer = layerArg.value_or(def ? def->layer : 1);
    if (layer < 1 || layer > 4) layer = 1;
    layer = AdjustLayer(name, layer);

    ObjectHandle handle;
    auto it = dicOpenedUI.find(name);
    if (it != dicOpenedUI.end() && it->second.object) {
        handle = it->second.object;
        // Showing a closing panel keeps it: its close would otherwise still
        // destroy what the caller just asked to see.
        if (it->second.isClosing) CancelClose(it->second);
        SetLayer(*handle.Get(), layer);
    } else {
        // The entry's object no longer exists, so it was destroyed without going through
        // FinishClose. The stale entry is dropped and a new panel is made.
        if (it != dicOpenedUI.end()) dicOpenedUI.erase(it);
        handle = CreatePanel(name, layer);
        if (!handle) return {};
    }
    // Must be set before ShowMask, because MaskAni reads uiName to decide whether the mask dims or
    // stays clear.
    uiName = name;
    GameObject* panel = handle.Get();
    panel->SetActive(true);
    if (const char* sound = OpenSoundOf(name); *sound) UiSound::Play(sound);
    if (func) func();
    // The callback may have closed this very panel, so both the handle and the map entry are
    // checked again before the panel is touched.
    panel = handle.Get();
    if (!panel || !dicOpenedUI.count(name)) return handle;

    // Top-most in its layer first, so the mask placed next sits directly
    // below it.
    panel->transform.SetAsLastSibling();
    if (!Contains(UI::NOMASK, name)) ShowMask(*panel);
    if (IMainPanelBar* bar = MainBar()) {
        if (auto b = UI::dicBar.find(name); b != UI::dicBar.end()) bar->SetBar(*panel, b->second);
    }
    // An undeclared panel is treated as a popping, recorded one.
    if (!def || def->anim == PanelAnim::Pop) PlayOpen(*panel);
    if (!def || def->recorded) AppendRecord(name);
    return handle;
}

// Child 1 is the content; a panel without it opens with no animation. Running tweens on it are
// killed first so two animations do not drive it at once.
void PanelManager::PlayOpen(GameObject& panel) {
    Transform* content = panel.transform.GetChild(1);
    if (!content) return;
    Tween::Kill(content->Owner().Handle());
    Util::UITweenAni(*content);
}

// The close sequence has to be killed, or its completion would still reach FinishClose and destroy
// the panel. The callback given to the cancelled Close is dropped and does not run.
void PanelManager::CancelClose(OpenPanel& entry) {
    entry.closing.Kill();
    entry.closing = {};
    entry.isClosing = false;
    entry.closeFunc = {};
    if (GameObject* panel = entry.object.Get()) {
        if (Transform* background = panel->transform.GetChild(0)) background->Owner().SetActive(true);
    }
}

void PanelManager::Close(const std::string& name, Action func) {
    auto it = dicOpenedUI.find(name);
    if (it == dicOpenedUI.end() || !it->second.object || it->second.isClosing) return;
    OpenPanel& entry = it->second;
    // Set before the animation starts, so a second Close during it returns early and its callback
    // is discarded.
    entry.isClosing = true;
    entry.closeFunc = std::move(func);
    GameObject* panel = entry.object.Get();
    const PanelDef* def = UI::Find(name);
    Transform* content = panel->transform.GetChild(1);
    Sequence closing;
    if (content && (!def || def->anim == PanelAnim::Pop)) {
        Tween::Kill(content->Owner().Handle());
        closing = Util::UICloseTweenAni(*content);
    }
    // With no animation to wait for, the panel is finished right here: `func` has already run when
    // Close returns.
    if (!closing.IsActive()) {
        if (Transform* background = panel->transform.GetChild(0)) background->Owner().SetActive(false);
        FinishClose(name);
        return;
    }
    entry.closing = closing;
    // Captures the name and a component reference, not the map entry, since the panel or the
    // manager may be gone when the animation ends.
    closing.OnComplete([self = ComponentRef<PanelManager>::From(this), name] {
        if (PanelManager* m = self.Get()) m->FinishClose(name);
    });
}

void PanelManager::FinishClose(const std::string& name) {
    auto it = dicOpenedUI.find(name);
    if (it == dicOpenedUI.end()) return;
    // The entry is moved out and erased before anything else runs, so the close callback can Show
    // the same name again and get a fresh panel.
    OpenPanel entry = std::move(it->second);
    dicOpenedUI.erase(it);
    if (const char* sound = CloseSoundOf(name); *sound) UiSound::Play(sound);
    GameObject* panel = entry.object.Get();
    IMainPanelBar* bar = MainBar();
    // The top bar may be sitting in this panel's "Top" slot. It goes home before the Destroy
    // below, or it would go down with the panel.
    if (panel && bar && panel->transform.FindChild("Top")) ReturnBar(panel);
    if (panel) panel->GetWorld().Destroy(*panel);
    RemoveRecord(name);

    bool masked = false;
    // Walks from newest to oldest and gives the mask to the first visible panel that uses one.
    // With records A, B, C, closing C while B is hidden puts the mask under A.
    for (auto r = records.rbegin(); r != records.rend() && !masked; ++r) {
        if (Contains(UI::NOMASK, *r)) continue;
        GameObject* o = GetUI(*r).Get();
        if (o && o->ActiveInHierarchy()) {
            uiName = *r;
            ShowMask(*o);
            masked = true;
        }
    }
    if (entry.closeFunc) {
        entry.closeFunc();
        // The callback may have opened a masked panel of its own.
        for (const std::string& r : records) {
            GameObject* o = GetUI(r).Get();
            if (!Contains(UI::NOMASK, r) && o && o->ActiveInHierarchy()) masked = true;
        }
    }
    // No masked panel is left: the mask goes, whether or not a callback ran
    // (left up it would take every touch meant for the board).
    if (!masked) MaskAni(false);
    // With nothing masked and no callback, the bar simply goes home. Otherwise the newest open
    // panel in dicBar takes it, and if none is listed the bar stays where it is.
    if (!masked && !entry.closeFunc) {
        ReturnBar(nullptr);
    } else if ((bar = MainBar())) {
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            auto b = UI::dicBar.find(*r);
            GameObject* o = GetUI(*r).Get();
            if (b != UI::dicBar.end() && o) {
                bar->SetBar(*o, b->second);
                break;
            }
        }
    }
}

// The argument is not used: the bar always goes to the main screen with style 1, and nothing
// happens while no main screen is registered.
void PanelManager::ReturnBar(GameObject*) {
    IMainPanelBar* bar = MainBar();
    Component* main = mainPanel.Get();
    if (bar && main) bar->SetBar(main->Owner(), 1);
}

void PanelManager::Hide(const std::string& name) {
    if (GameObject* o = GetUI(name).Get()) o->SetActive(false);
}

// A panel that is still playing its close animation is also returned; use IsClosing to tell it
// apart.
ObjectHandle PanelManager::GetUI(const std::string& name) const {
    auto it = dicOpenedUI.find(name);
    return it == dicOpenedUI.end() ? ObjectHandle{} : it->second.object;
}

bool PanelManager::IsTopPanel(const std::string& name) const { return !records.empty() && records.back() == name; }

bool PanelManager::IsClosing(const std::string& name) const {
    auto it = dicOpenedUI.find(name);
    return it != dicOpenedUI.end() && it->second.isClosing;
}

// Showing a recorded panel again moves it to the end, so a name appears at most once. The main
// screen is left out, which keeps it from being picked as mask owner in FinishClose.
void PanelManager::AppendRecord(const std::string& name) {
    if (name == UI::UIMAINPANEL) return;
    RemoveRecord(name);
    records.push_back(name);
}

void PanelManager::RemoveRecord(const std::string& name) {
    records.erase(std::remove(records.begin(), records.end(), name), records.end());
}

// Hidden and closing panels still count as open here. With UIMAINPANEL and one unlisted panel open
// the answer is false, unless `extra` names that panel; with nothing open it is true.
bool PanelManager::NoBlockUIEx(const std::vector<std::string>& extra) const {
    for (const auto& [name, entry] : dicOpenedUI) {
        if (!Contains(allowList(), name) && !Contains(extra, name)) return false;
    }
    return true;
}

void PanelManager::SetMainPanel(Component* main) { mainPanel = ComponentRef<Component>::From(main); }

IMainPanelBar* PanelManager::MainBar() const { return dynamic_cast<IMainPanelBar*>(mainPanel.Get()); }

// Names come in the map's alphabetical order, not in the order shown; Records gives that one.
std::vector<std::string> PanelManager::OpenPanels() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : dicOpenedUI) names.push_back(name);
    return names;
}

}  // namespace tumbla

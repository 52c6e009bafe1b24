#pragma once
// The panel manager: opens panels from their templates into one of four
// layers, keeps the order they were shown in, places the dimming mask under
// the top masked panel, plays the open and close sounds and animations, and
// destroys a panel when its close animation ends. It also owns the toast
// line, the loading overlay and the tutorial's pointing finger.
//
// One PanelManager sits on the UI root ("UIRoot", see UiStartup) and finds
// its pieces there by child name when it wakes:
//   UIRoot/Canvas/Layer1 .. Layer4   layer roots, Layer4 drawn on top
//   UIRoot/Canvas/Loading            loading overlay (inactive)
//   UIRoot/Canvas/Toast(/Text)       toast box with a CanvasGroup, its text
//   UIRoot/Canvas/Mask               full-screen dimming image
//   UIRoot/3DCamera/ModelRoot        root for 3D models shown in panels
//   UIRoot/Finger                    the pointing hand (hidden)
// Panels live at UIRoot/Canvas/Layer<N>/<PanelName>; child 0 of a panel is
// its background, child 1 its content (with the CanvasGroup the animations
// drive), an optional child "Top" a slot for the main screen's top bar.
//
// Everything hands out ObjectHandles: a panel's handle resolves to nothing
// once the panel is destroyed. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"

namespace tumbla {

class Transform;

enum class UILayer : int32_t { Layer1 = 1, Layer2 = 2, Layer3 = 3, Layer4 = 4 };

// What the main screen offers the manager: moving its top bar into a panel's
// "Top" slot (style 1 or 2), or back home when `panel` is the main screen.
class IMainPanelBar {
public:
    virtual ~IMainPanelBar() = default;
    virtual void SetBar(GameObject& panel, int32_t style) = 0;
};

class PanelManager : public Component {
public:
    using Action = std::function<void()>;

    static constexpr const char* kRootName = "UIRoot";
    static constexpr const char* kFingerTimer = "fingerTimer";
    static constexpr const char* kLoadingTimer = "loadingHideTimer";
    static constexpr float kMaskAlpha = 0.7f;
    static constexpr float kMaskDelay = 0.1f;
    static constexpr float kMaskFadeIn = 0.4f;
    static constexpr float kMaskFadeOut = 0.15f;

    // The live manager, or nullptr.
    static PanelManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Opens `name` or shows it again. Without `layer` the panel's declared
    // layer is used; the guide rules may still move it. `func` runs during
    // the show, right after the panel is active. A Show while the panel is
    // closing cancels the close. A null handle (and one error line) when the
    // panel has no template.
    ObjectHandle Show(const std::string& name, std::optional<int32_t> layer = std::nullopt, Action func = {});
    // Animates `name` out and destroys it; `func` runs after that. Nothing
    // for a name that is not open or is already closing.
    void Close(const std::string& name, Action func = {});
    // Deactivates an open panel; records, mask and map stay.
    void Hide(const std::string& name);
    ObjectHandle GetUI(const std::string& name) const;
    // The behaviour component T of an open panel, or nullptr.
    template <class T>
    T* GetPanel(const std::string& name) const {
        GameObject* o = GetUI(name).Get();
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool IsTopPanel(const std::string& name) const;
    bool IsClosing(const std::string& name) const;

    // The building blocks of Show.
    ObjectHandle CreatePanel(const std::string& name, int32_t layer);
    void SetLayer(GameObject& panel, int32_t layer);
    Transform* GetLayer(int32_t layer) const;
    void AppendRecord(const std::string& name);
    void RemoveRecord(const std::string& name);

    // The mask (PanelManagerMask.cpp).
    void ShowMask(GameObject& target);
    void ShowMaskByLayer(int32_t layer);
    void CloseMask() { MaskAni(false); }
    void MaskAni(bool active);

    // The toast, loading overlay and finger (PanelManagerOverlays.cpp).
    void ShowContent(const std::string& text, int32_t style = 1);
    void ShowLoading() { OpenLoading(4, 5.0f); }
    void OpenLoading(int32_t layer, float seconds);
    void HideLoading();
    // Points the finger at `target` (type other than 2) or puts it away (2).
    void FoucsOn(ObjectHandle target, int32_t type);

    // True when every open panel is in allowList (or in `extra`).
    bool NoBlockUI() const { return NoBlockUIEx({}); }
    bool NoBlockUIEx(const std::vector<std::string>& extra) const;

    // The main screen registers itself here when it is created.
    void SetMainPanel(Component* main);

    // Template used, named after the asked-for panel, for declared panels
    // whose own template does not exist yet ("" = none: Show fails).
    void SetPlaceholderTemplate(std::string path) { placeholderTemplate = std::move(path); }

    // State, read by the dump and by tests.
    const std::vector<std::string>& Records() const { return records; }
    const std::string& MaskOwner() const { return uiName; }
    std::vector<std::string> OpenPanels() const;
    ObjectHandle MaskObject() const { return m_Mask; }
    ObjectHandle ToastObject() const { return m_Toast; }
    ObjectHandle LoadingObject() const { return m_Loading; }
    ObjectHandle FingerObject() const { return finger; }
    const std::string& ToastText() const { return toastText; }
    ObjectHandle CameraRoot() const { return m_ModelRoot; }

    // Panels that do not count as blocking in NoBlockUI.
    static const std::vector<std::string>& allowList();

private:
    struct OpenPanel {
        ObjectHandle object;
        Sequence closing;  // the running close animation, if any
        bool isClosing = false;
        Action closeFunc;
    };

    void PlayOpen(GameObject& panel);
    void CancelClose(OpenPanel& entry);
    void FinishClose(const std::string& name);
    void ReturnBar(GameObject* panel);
    IMainPanelBar* MainBar() const;
    int32_t AdjustLayer(const std::string& name, int32_t layer) const;

    ObjectHandle m_Canvas, m_Layer[4], m_Loading, m_Toast, toastTxt, m_Mask, m_3DCamera, m_ModelRoot, finger;
    std::map<std::string, OpenPanel> dicOpenedUI;
    std::vector<std::string> records;
    std::string uiName;
    ComponentRef<Component> mainPanel;
    std::string placeholderTemplate;
    std::string toastText;
    Tween maskTween;
    Tween fingerTween;
};

}  // namespace tumbla

/*
 * Gives each UI test a freshly built UI root and clears the process-wide state before and after
 * it. The constructor resets everything, registers the component types, installs a sound recorder
 * and only then builds the root, because each step relies on the ones before it. The helpers go
 * from a panel's name through the panel manager to a child object, and a press calls that child's
 * click handler directly before letting time pass.
 */
#include "UiTestSupport.h"

#include "engine/assets/TestBuiltAssets.h"
#include "engine/core/Template.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSound.h"
#include "game/board/BoardDoors.h"
#include "game/core/DataHub.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/effects/EffectComponents.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/presentation/UiAnimations.h"
#include "game/state/UserData.h"
#include "game/ui/UiStartup.h"

namespace tumbla::test {

namespace {
// Called from both the constructor and the destructor, so a test starts from a known state even
// when other tests in the same process left something behind.
void ResetAll() {
    UiStartup::ResetForTests();
    UserData::ResetForTests();
    TimerManager::ResetForTests();
    TweenManager::ResetForTests();
    DataHub::ResetForTests();
    ResetBoardDoorsForTests();
    GlobalData::ResetForTests();
    UiSound::Reset();
    UiScreen::ResetForTests();
    Util::ResetUiForTests();
    Log::ResetForTests();
}
}  // namespace

UiTest::UiTest() : world(host.GetWorld()) {
    ResetAll();
    RegisterUiComponents();
    RegisterEffectComponents();  // effects the panels' templates carry
    RegisterPresentationComponents();  // rolling balances, loading circles
    struct Recorder : UiSound {
        std::vector<std::string>* out;
        explicit Recorder(std::vector<std::string>* o) : out(o) {}
        void PlayEffect(const std::string& name) override { out->push_back(name); }
    };
    // Must follow ResetAll, which resets the sound door as well. The destructor's body resets it
    // again before the members are destroyed, so the vector is still there at that point.
    UiSound::Install(std::make_unique<Recorder>(&sounds));
    panels = UiStartup::Install(world);
    // A fatal ASSERT cannot be used in a constructor, so the failure is recorded without leaving
    // it.
    if (!panels) ADD_FAILURE() << "no UI root";
}

UiTest::~UiTest() { ResetAll(); }

// An empty name means that the object is gone or has no parent.
std::string UiTest::LayerOf(ObjectHandle object) const {
    GameObject* o = object.Get();
    Transform* parent = o ? o->transform.Parent() : nullptr;
    return parent ? parent->Owner().name : std::string();
}

float UiTest::MaskAlpha() const { return Mask().GetComponent<UiImage>()->color.a; }

// Null stands for both a panel that is not open and a path that matches nothing.
GameObject* UiTest::Child(const std::string& panel, const std::string& path) const {
    GameObject* root = panels->GetUI(panel).Get();
    Transform* t = root ? root->transform.Find(path) : nullptr;
    return t ? &t->Owner() : nullptr;
}

// The assertion leaves only this function; the calling test carries on after a missing button,
// with the failure recorded.
void UiTest::Press(const std::string& panel, const std::string& button) {
    GameObject* b = Child(panel, button);
    ASSERT_NE(b, nullptr) << panel << "/" << button;
    b->GetComponent<Button>()->onClick.Invoke();
    Wait(0.25);
}

}  // namespace tumbla::test

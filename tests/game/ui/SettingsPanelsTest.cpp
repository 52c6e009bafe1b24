// The settings, info and rating panels and the contact button.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "UiTestSupport.h"
#include "engine/base/AtomicFile.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Graphic.h"
#include "game/core/UI.h"
#include "game/foundation/EmailUtil.h"
#include "game/presentation/SoundManager.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/ui/ContactUsButton.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIInfoPanel.h"
#include "game/ui/UIRatePanel.h"
#include "game/ui/UISettingPanel.h"

namespace tumbla::test {
namespace {

using namespace std::chrono_literals;

// The base constructor has already reset the shared state and installed the UI when this one adds
// a SoundManager to its world. The destructor puts back the odds door, the mail helper and the URL
// program, which the base class's own reset does not list, so a replacement made in one test
// cannot reach the next.
class SettingsPanelsTest : public UiTest {
protected:
    SettingsPanelsTest() {
        GameObject& o = world.CreateObject(SoundManager::kObjectName);
        sound = &o.AddComponent<SoundManager>();
    }
    ~SettingsPanelsTest() override {
        InfoOddsDoor::Reset();
        EmailUtil::ResetForTests();
        UrlOpener::ResetProgram();
    }
    // Gives an empty string when the child, its image or its sprite is missing, so a wrong path
    // shows up as a failed comparison with the expected sprite name instead of a null dereference.
    std::string SpriteOf(const std::string& path) const {
        GameObject* o = Child(UI::UISETTINGPANEL, path);
        auto* image = o ? o->GetComponent<UiImage>() : nullptr;
        SpritePtr sprite = image ? image->GetSprite() : nullptr;
        return sprite ? sprite->name : std::string();
    }
    SoundManager* sound = nullptr;
};

TEST_F(SettingsPanelsTest, TheSoundSwitchSetsBothVolumesAndTheVibrationSwitchIsSaved) {
    sound->SetEffectVol(1.0f);
    sound->SetBGMVol(0.4f);  // a music volume of its own is overwritten too
    // With flag 0 vibration is on, so both switches start from their "on" sprite.
    UserData::SetVibrateFlag(0);
    panels->Show(UI::UISETTINGPANEL);
    Wait(0.5);
    EXPECT_EQ(SpriteOf("Content/voiceRow/btnVoice"), "set_voice_on");
    EXPECT_EQ(SpriteOf("Content/vibrateRow/btnVibrate"), "set_vibrate_on");

    // Press also runs the host for a quarter of a second after the click, so the checks below see
    // the state after those frames.
    Press(UI::UISETTINGPANEL, "Content/voiceRow/btnVoice");
    EXPECT_EQ(sound->GetSoundEffectVol(), 0.0f);
    EXPECT_EQ(sound->GetBGMSoundVol(), 0.0f);
    EXPECT_EQ(SpriteOf("Content/voiceRow/btnVoice"), "set_voice_off");
    // Switching back on writes 1.0 to both volumes; the music's earlier 0.4 is not remembered.
    Press(UI::UISETTINGPANEL, "Content/voiceRow/btnVoice");
    EXPECT_EQ(sound->GetSoundEffectVol(), 1.0f);
    EXPECT_EQ(sound->GetBGMSoundVol(), 1.0f);
    EXPECT_EQ(SpriteOf("Content/voiceRow/btnVoice"), "set_voice_on");

    Press(UI::UISETTINGPANEL, "Content/vibrateRow/btnVibrate");
    EXPECT_EQ(UserData::VibrateFlag(), 1) << "1 = vibration off";
    EXPECT_EQ(SpriteOf("Content/vibrateRow/btnVibrate"), "set_vibrate_off");
    Press(UI::UISETTINGPANEL, "Content/vibrateRow/btnVibrate");
    EXPECT_EQ(UserData::VibrateFlag(), 0);
}

TEST_F(SettingsPanelsTest, InfoAndAccountButtonsReplaceTheSettingsPanel) {
    panels->Show(UI::UISETTINGPANEL);
    Wait(0.5);
    Press(UI::UISETTINGPANEL, "Content/btnInfo");
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(UI::UISETTINGPANEL));
    auto* info = panels->GetPanel<UIInfoPanel>(UI::UIINFOPANEL);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, InfoType::Tip) << "the settings panel leaves the default";
    EXPECT_TRUE(Child(UI::UIINFOPANEL, "Content/contentTip")->ActiveSelf());
    // Closed here so that the rounds below start without a panel left over from the info button.
    panels->Close(UI::UIINFOPANEL);

    // No bound profile: the social login; a bound one: the account.
    const struct {
        bool bound;
        const char* opens;
    } cases[] = {{false, UI::UIFACEBOOKPANEL}, {true, UI::UIACCOUNTPANEL}};
    for (const auto& c : cases) {
        // Each round gets a fresh account in which only the bound id can differ, so that id alone
        // decides which panel the same button opens.
        auto account = std::make_shared<Account>();
        if (c.bound) account->fbUserInfo.id = "1234";
        UserData::SetAccountInfo(account);
        panels->Show(UI::UISETTINGPANEL);
        Wait(0.5);
        Press(UI::UISETTINGPANEL, "Content/btnFacebook");
        Wait(0.5);
        EXPECT_TRUE(panels->GetUI(c.opens)) << c.opens;
        // The opened panel has to go before the next round shows the settings panel again.
        panels->Close(c.opens);
        Wait(0.5);
    }
}

// Four types are checked against four contents, 16 visibility checks in all, so a content left
// active from the previous type fails as surely as one that never appears.
TEST_F(SettingsPanelsTest, EachInfoTypeShowsOnlyItsContentUnderItsTitle) {
    // A door with a fixed text gives the test a known string to find in the panel.
    struct ShownOdds : InfoOddsDoor {
        std::string OddsText() override { return "Roulette 12.5%"; }
    };
    const struct {
        InfoType type;
        const char* content;
        const char* title;
    } cases[] = {{InfoType::Tip, "contentTip", "Tips"},
                 {InfoType::Rule, "contentRule", "Rule"},
                 {InfoType::Probability, "contentProbability", "Tips"},
                 {InfoType::Term, "contentTerm", "Terms of Service"}};
    const char* contents[] = {"contentTip", "contentRule", "contentProbability", "contentTerm"};
    panels->Show(UI::UIINFOPANEL);
    auto* info = panels->GetPanel<UIInfoPanel>(UI::UIINFOPANEL);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(Child(UI::UIINFOPANEL, "Content/appleHintText")->ActiveSelf());

    // Selected before any door is installed, to get the fallback sentence; the type is set again
    // after the install, and only then is the door's text expected.
    info->SetType(InfoType::Probability);
    EXPECT_EQ(info->ProbabilityText(), "The odds cannot be shown right now.") << "no door: said so";
    InfoOddsDoor::Install(std::make_unique<ShownOdds>());
    for (const auto& c : cases) {
        info->SetType(c.type);
        // Tip and Probability share the title "Tips", so the title cannot tell them apart; the
        // content checks below do.
        EXPECT_EQ(info->TitleText(), c.title) << c.content;
        for (const char* other : contents)
            EXPECT_EQ(Child(UI::UIINFOPANEL, std::string("Content/") + other)->ActiveSelf(),
                      std::string(other) == c.content)
                << c.content << " shown, " << other;
    }
    info->SetType(InfoType::Probability);
    EXPECT_EQ(info->ProbabilityText(), "Roulette 12.5%");
    info->SetType(InfoType::Term);
    GameObject* terms = Child(UI::UIINFOPANEL, "Content/contentTerm/textTerms");
    ASSERT_NE(terms, nullptr);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with these words; found anywhere else it would give npos.
    EXPECT_EQ(terms->GetComponent<UiText>()->text.rfind("Terms of Use", 0), 0u) << "the packaged terms";
}

// The first half checks the text builders by themselves, the second follows a click on the real
// button through to the address that reaches the opener.
TEST_F(SettingsPanelsTest, TheContactMailCarriesProductVersionDeviceSystemAndTheIdWhenThereIsOne) {
    EXPECT_EQ(ContactUsButton::Subject("Tumbla"), "[Tumbla] [Android]");
    // Each row pairs a system description with the text kept from it. Everything from " / " on is
    // dropped, the word "OS" goes from an Android name, outer spaces are trimmed and an empty
    // description stays empty: "Android OS 13 / API-33 (TP1A/eng)" becomes "Android 13".
    const struct {
        const char* description;
        const char* os;
    } systems[] = {{"Linux 6.1.0-18-amd64 / x86_64", "Linux 6.1.0-18-amd64"},
                   {"Android OS 13 / API-33 (TP1A/eng)", "Android 13"},
                   {"  Linux 6.1  ", "Linux 6.1"},
                   {"", ""}};
    for (const auto& s : systems) EXPECT_EQ(ContactUsButton::OsText(s.description), s.os) << s.description;
    EXPECT_EQ(ContactUsButton::Body("Tumbla", "1.2.3", "ThinkPad", "Linux 6.1 / x86_64", ""),
              "[Tumbla 1.2.3] [ThinkPad] [Linux 6.1]");
    // The same call with an id gains a fourth bracket; with an empty id, as above, there is no
    // empty "[]" at the end.
    EXPECT_EQ(ContactUsButton::Body("Tumbla", "1.2.3", "ThinkPad", "Linux 6.1 / x86_64", "ad-id-7"),
              "[Tumbla 1.2.3] [ThinkPad] [Linux 6.1] [ad-id-7]");

    // The button on the settings panel hands the finished mailto address to the opener.
    struct Recorder : MailOpenerDoor {
        // Not owned. The recorder itself is handed over to the door, so the test reads the results
        // through its own vector.
        std::vector<std::string>* out;
        explicit Recorder(std::vector<std::string>* o) : out(o) {}
        bool Open(const std::string& uri) override {
            out->push_back(uri);
            // Reports the mail as opened, so the button's code takes its success path.
            return true;
        }
    };
    std::vector<std::string> opened;
    MailOpenerDoor::Install(std::make_unique<Recorder>(&opened));
    auto account = std::make_shared<Account>();
    // Model and id are what the last two checks look for: "[Pusher 9]" arrives percent-encoded as
    // %5BPusher%209%5D, and "[0000-ad]" as %5B0000-ad%5D.
    account->model = "Pusher 9";
    account->idfa = "0000-ad";
    UserData::SetAccountInfo(account);
    panels->Show(UI::UISETTINGPANEL);
    Wait(0.5);
    Press(UI::UISETTINGPANEL, "Content/contactBtn");
    ASSERT_EQ(opened.size(), 1u);
    // The compared prefix ends right after the product name in the body, because the version that
    // follows is not set by this test.
    EXPECT_EQ(opened[0].rfind("mailto:support@tumbla.invalid?subject=%5BTumbla%5D%20%5BAndroid%5D&body=%5BTumbla%20", 0),
              0u)
        << opened[0];
    EXPECT_NE(opened[0].find("%5BPusher%209%5D"), std::string::npos) << opened[0];
    EXPECT_NE(opened[0].find("%5B0000-ad%5D"), std::string::npos) << opened[0];
}

TEST_F(SettingsPanelsTest, RatingOpensTheStorePageAndEitherButtonRunsOnCloseOnce) {
    const std::string script = (dir.Path() / "open").string();
    const std::string out = (dir.Path() / "opened.txt").string();
    // A small shell script takes the place of the program that opens addresses: it appends its
    // first argument as one line to opened.txt. It must be made executable before the opener can
    // start it.
    ASSERT_TRUE(AtomicFile::Write(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + out + "'\n"));
    ::chmod(script.c_str(), 0700);
    UrlOpener::SetProgram(script);

    // Both buttons must close the panel and run the callback; the counter is new in each round, so
    // 1 means exactly one call for that button.
    for (const char* button : {"rateBtn", "nothanksBtn"}) {
        panels->Show(UI::UI_RATE_PANEL);
        int closed = 0;
        // The callback belongs to the panel instance and can be set only once Show has created it.
        // It refers to this round's counter, so the panel has to be gone before the round ends,
        // which the check below confirms.
        panels->GetPanel<UIRatePanel>(UI::UI_RATE_PANEL)->onClose = [&closed] { ++closed; };
        Wait(0.5);
        Press(UI::UI_RATE_PANEL, std::string("Content/") + button);
        Wait(0.6);
        EXPECT_FALSE(panels->GetUI(UI::UI_RATE_PANEL)) << button;
        EXPECT_EQ(closed, 1) << button;
    }
    std::string opened;
    // The script runs as a process of its own, so its file may appear late. The loop polls in real
    // time, not host time, for up to 400 x 5 ms = 2 s; a file that does not exist yet just leaves
    // the string empty.
    for (int i = 0; i < 400 && opened.empty(); ++i) {
        std::ifstream in(out);
        std::getline(in, opened);
        if (opened.empty()) std::this_thread::sleep_for(5ms);
    }
    // Only the first line is compared, and the rate button was pressed in the first round.
    EXPECT_EQ(opened, "https://store.tumbla.invalid/details?id=org.tumbla.coinpusher");
}

}  // namespace
}  // namespace tumbla::test

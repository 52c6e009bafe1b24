// Binding a social profile: the login stand-in and its profile answer, the
// check-then-bind flow with its failures, the cover take-over, and pictures
// that arrive after their panel has gone. Runs the real panels on the UI
// root, the local server's facade, and a canned remote backend.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/account/FBBindHelper.h"
#include "game/account/FBUtil.h"
#include "game/account/SocialStartup.h"
#include "game/account/UISocialPanels.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/localserver/RealtimeClock.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/net/ServerBackends.h"
#include "game/state/UserData.h"
#include "services/sdk/SocialConsentOverlay.h"
#include "services/sdk/SocialLogin.h"

namespace tumbla::test {
namespace {

constexpr const char* kSettings = R"({
  "backend": {"avatarBaseUrl": "http://127.0.0.1:5555/avatar/"},
  "social": {"autoAnswer": "allow",
             "profile": {"id": "4242", "name": "Robin Tumbler", "email": "robin@tumbla.invalid", "picture": true}}
})";

// Writes into a vector it does not own. The door itself is handed over on installation, so the
// vector has to live as long as toasts can be shown.
struct RecordedToasts : Util::ToastDoor {
    std::vector<std::string>* out;
    explicit RecordedToasts(std::vector<std::string>* o) : out(o) {}
    void ShowToast(const std::string& text, int) override { out->push_back(text); }
};

// Calls the completion inside Post(), so a caller's flow has finished by the time Post() returns.
// The ok flag stands for the transport alone; a refusal by the backend travels in the answer with
// ok still true.
struct CannedRemote : IRemoteBackend {
    bool ok = true;
    std::string answer;
    std::vector<std::string> paths, bodies;
    void Post(const std::string& path, const nlohmann::ordered_json& body, BackendCompletion done) override {
        paths.push_back(path);
        bodies.push_back(body.dump());
        done(ok, answer);
    }
};

// Every outside party of the login is under the test's control: SDK answers wait in a queue,
// picture completions are kept uncalled, toasts are recorded and the remote backend gives a fixed
// answer. A test therefore decides when each step happens and can look at the state in between.
class SocialBindTest : public UiTest {
protected:
    SocialBindTest() {
        Settings::SetGlobal(Settings::FromText(kSettings));
        ShadowServerManager::ResetForTests();
        ShadowServerManager::InstallPlayerSeams();
        // A fixed time, so that nothing the local server computes depends on when the test runs.
        ShadowServer::RealtimeClock::SetSourceForTests([] { return 100.0; });
        // The SDK answers in a later "frame": the test runs the queue.
        sdk = std::make_unique<SocialStandIn>([this](std::function<void()> fn) { queue.push_back(std::move(fn)); });
        // Passes a bare pointer; the fixture stays the owner, and its destructor takes the pointer
        // back before the object is destroyed.
        FBUtil::UseSdk(sdk.get());
        SocialStartup::ResetForTests();
        UISocialPanels::Register();
        FBBindHelper::Server server;
        // Keeps the completion instead of calling it, so a test can deliver pictures late, out of
        // order or as failures.
        server.getImage = [this](const std::string& url, VeskWebRequestUtil::ImageCompletion done) {
            pictureUrls.push_back(url);
            pictures.push_back(std::move(done));
        };
        FBBindHelper::SetServer(std::move(server));
        Util::ToastDoor::Install(std::make_unique<RecordedToasts>(&toasts));
        // Shared with the backend registry, so a test can still change the transport flag and the
        // answer after installation.
        remote = std::make_shared<CannedRemote>();
        ServerBackends::SetRemoteBackend(remote);
    }
    // This body runs before the members are destroyed, so the SDK object, the queue and the remote
    // still exist while the static helpers let go of them.
    ~SocialBindTest() override {
        ServerBackends::ResetForTests();
        SocialStartup::ResetForTests();
        FBUtil::UseSdk(nullptr);
        ShadowServerManager::ResetForTests();
        Settings::ResetGlobal();
    }

    // Each callback is moved out and removed from the queue before it runs, because it may queue
    // another one. The loop goes on until the queue is empty, so a login and its follow-up profile
    // request finish in one call.
    void RunSdk() {
        while (!queue.empty()) {
            auto fn = std::move(queue.front());
            queue.pop_front();
            fn();
        }
    }
    // Opens the login panel, presses login and lets the SDK answer.
    void LogInThroughThePanel() {
        panels->Show(UI::UIFACEBOOKPANEL);
        Wait(0.5);
        Press(UI::UIFACEBOOKPANEL, "Content/btnLogin");
        RunSdk();
        Wait(0.5);
    }
    // A panel on its way out can still be found by name, so both questions are needed. Tests that
    // require the panel to be gone ask GetUI() alone.
    bool IsOpen(const char* name) const { return panels->GetUI(name) && !panels->IsClosing(name); }
    // A missing child gives a marker text, so the comparison fails with a readable message instead
    // of following a null pointer. A child that exists must carry a UiText.
    std::string Text(const char* panel, const char* path) const {
        GameObject* o = Child(panel, path);
        return o ? o->GetComponent<UiText>()->text : "<missing>";
    }
    // An opaque white square with four bytes per pixel: a side of 8 gives 256 bytes.
    static ImagePtr Picture(int side) {
        auto image = std::make_shared<Image>();
        image->width = image->height = side;
        image->rgba.assign(static_cast<size_t>(side * side * 4), 255);
        return image;
    }
    // Reads the player file back as a new process would.
    static void Reload() {
        // Throwing away the state in memory first means that the checks after it see just what had
        // been saved.
        UserData::ResetForTests();
        UserData::Open();
    }

    std::unique_ptr<SocialStandIn> sdk;
    std::deque<std::function<void()>> queue;
    // Filled together with the completions below, so the same index in both lists belongs to the
    // same request.
    std::vector<std::string> pictureUrls;
    std::vector<VeskWebRequestUtil::ImageCompletion> pictures;
    std::vector<std::string> toasts;
    std::shared_ptr<CannedRemote> remote;
};

TEST(SocialProfile, TheGraphAnswerIsReadIntoAProfileWithOptionalFields) {
    struct Case {
        const char* answer;
        std::optional<std::string> email, picture;
    };
    // The picture address counts only at picture.data.url. An empty data object, or a url placed
    // directly under picture, leaves the field unset without failing the whole profile.
    const Case cases[] = {
        {R"({"id":"7","name":"A","email":"a@b.c","picture":{"data":{"url":"http://p/7.png"}}})", "a@b.c",
         "http://p/7.png"},
        {R"({"id":"7","name":"A"})", std::nullopt, std::nullopt},
        {R"({"id":"7","name":"A","picture":{"data":{}}})", std::nullopt, std::nullopt},
        {R"({"id":"7","name":"A","picture":{"url":"http://p/7.png"}})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto info = FBUtil::ReadProfile(nlohmann::json::parse(c.answer));
        ASSERT_TRUE(info) << c.answer;
        EXPECT_EQ(info->id, "7");
        EXPECT_EQ(info->name, "A");
        EXPECT_EQ(info->email, c.email) << c.answer;
        EXPECT_EQ(info->picAddress, c.picture) << c.answer;
        EXPECT_FALSE(info->token);
    }
    EXPECT_EQ(FBUtil::ReadProfile(nlohmann::json::parse(R"({"id":12,"name":"N"})"))->id, "12") << "a numeric id";
    // An answer that is not an object gives no profile at all, unlike an object that merely lacks
    // optional fields.
    EXPECT_FALSE(FBUtil::ReadProfile(nlohmann::json::array()));
}

TEST(SocialStandInTest, TheProfileAnswerHoldsOnlyWhatTheProfileHas) {
    SocialProfileDef full{"77", "Full", "f@x.y", true, "http://127.0.0.1:9/avatar/"};
    SocialProfileDef bare{"78", "Bare", "", false, "http://127.0.0.1:9/avatar/"};
    // The id holds path characters, so it must not end up in a file address.
    SocialProfileDef oddId{"../x", "Odd", "", true, "http://127.0.0.1:9/avatar/"};
    const std::string q = FBUtil::kProfileQuery;
    EXPECT_EQ(SocialStandIn::GraphAnswer(q, full)["picture"]["data"]["url"], "http://127.0.0.1:9/avatar/77.png");
    EXPECT_EQ(SocialStandIn::GraphAnswer(q, full)["email"], "f@x.y");
    // Compares the whole object, so a key with an empty value would fail too: no email and no
    // picture means that the keys are absent.
    EXPECT_EQ(SocialStandIn::GraphAnswer(q, bare), nlohmann::json({{"id", "78"}, {"name", "Bare"}}));
    EXPECT_FALSE(SocialStandIn::GraphAnswer(q, oddId).contains("picture")) << "an id that cannot name a picture";
    // The fields named in the query limit the answer: this profile has everything, yet only the
    // name comes back.
    EXPECT_EQ(SocialStandIn::GraphAnswer("/me?fields=name", full), nlohmann::json({{"name", "Full"}}));
}

TEST(SocialStandInTest, AnOldPictureAddressFollowsTheAvatarPageOfThisRun) {
    Settings::SetGlobal(Settings::FromText(kSettings));
    // Only the first address is rewritten: its port changes from 33405 to 5555 and the file name
    // stays. Another host, another path on the loopback address and a name with an encoded slash
    // are returned as they came.
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:33405/avatar/4242.png", "http://127.0.0.1:5555/avatar/4242.png"},
        {"https://cdn.example.invalid/avatar/4242.png", "https://cdn.example.invalid/avatar/4242.png"},
        {"http://127.0.0.1:33405/terms", "http://127.0.0.1:33405/terms"},
        {"http://127.0.0.1:33405/avatar/a%2Fb.png", "http://127.0.0.1:33405/avatar/a%2Fb.png"},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(SocialStandIn::CurrentPictureUrl(from), to) << from;
    // This test has no fixture to clean up after it, so it restores the settings itself.
    Settings::ResetGlobal();
}

TEST_F(SocialBindTest, WithTheLocalFacadeTheLoginEndsInTheAccountPanelAndSurvivesARestart) {
    int loginEvents = 0;
    auto sub = EventCenter::Subscribe(EventID::FACEBOOKLOGIN, [&](const EventPayload&) { ++loginEvents; });
    // Nothing is bound yet, so the entry leads to the login panel. The same call at the end of the
    // test leads to the account panel, decided by the saved binding.
    EXPECT_EQ(FBBindHelper::OpenAccountEntry(), UI::UIFACEBOOKPANEL);
    Wait(0.5);
    // The press only puts the SDK's answer in the queue. Until RunSdk() is called the panel stays
    // in its binding state, which is what the next checks look at.
    Press(UI::UIFACEBOOKPANEL, "Content/btnLogin");
    EXPECT_TRUE(panels->GetPanel<UIFacebookPanel>(UI::UIFACEBOOKPANEL)->isBinding) << "the SDK has not answered";
    Press(UI::UIFACEBOOKPANEL, "Content/btnClose");
    EXPECT_TRUE(IsOpen(UI::UIFACEBOOKPANEL)) << "close does nothing while a binding runs";
    RunSdk();
    Wait(0.5);

    EXPECT_FALSE(panels->GetUI(UI::UIFACEBOOKPANEL));
    ASSERT_TRUE(IsOpen(UI::UIACCOUNTPANEL));
    EXPECT_EQ(Text(UI::UIACCOUNTPANEL, "Content/textName"), "Robin Tumbler");
    EXPECT_EQ(pictureUrls, std::vector<std::string>{"http://127.0.0.1:5555/avatar/4242.png"});
    EXPECT_EQ(loginEvents, 1);
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(UserData::AccountInfo()->fbUserInfo.token) << "the access token is not kept in the account";

    Reload();
    // Taken after the reload, so it shows what came back from the player file and not what the
    // login left in memory.
    const FBUserInfo& saved = UserData::AccountInfo()->fbUserInfo;
    EXPECT_EQ(saved.id, "4242");
    EXPECT_EQ(saved.name, "Robin Tumbler");
    EXPECT_EQ(saved.email, "robin@tumbla.invalid");
    EXPECT_FALSE(saved.token);
    // Closed first, so that the panel named by the next call comes from the entry's own choice.
    panels->Close(UI::UIACCOUNTPANEL);
    Wait(0.5);
    EXPECT_EQ(FBBindHelper::OpenAccountEntry(), UI::UIACCOUNTPANEL);
}

TEST_F(SocialBindTest, AProfileWithoutEmailOrPictureBindsWithThoseFieldsEmpty) {
    // The second text is laid over the first: email and picture change while the id and the name
    // stay, so the login itself still succeeds.
    Settings::SetGlobal(Settings::FromText(kSettings, R"({"social":{"profile":{"email":"","picture":false}}})"));
    LogInThroughThePanel();
    ASSERT_TRUE(IsOpen(UI::UIACCOUNTPANEL));
    // The empty email of the settings ends as an unset optional and not as an empty string.
    EXPECT_FALSE(UserData::AccountInfo()->fbUserInfo.email);
    EXPECT_FALSE(UserData::AccountInfo()->fbUserInfo.picAddress);
    EXPECT_TRUE(pictureUrls.empty()) << "nothing to download";
}

// Two ways to fail before anything is bound. A refusal at the login gives one toast; a failed
// check gives the net error first and then the login error. In both the panel closes and no bind
// is sent.
TEST_F(SocialBindTest, ARefusedLoginOrAFailedCheckClosesThePanelWithLoginError) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"refused", [] { Settings::SetGlobal(Settings::FromText(kSettings, R"({"social":{"autoAnswer":"deny"}})")); },
         {"Login error"}},
        {"check", [] { FBBindHelper::FailNext("check"); }, {"Net error", "Login error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        c.arrange();
        LogInThroughThePanel();
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_FALSE(panels->GetUI(UI::UIFACEBOOKPANEL));
        EXPECT_FALSE(panels->GetUI(UI::UIACCOUNTPANEL));
        EXPECT_FALSE(FBBindHelper::IsBound());
        EXPECT_EQ(FBBindHelper::Dump()["bindSends"], 0);
        // Brings the allowing answer back. With the denial still in force the next case would stop
        // at the login and never reach the check it wants to fail.
        Settings::SetGlobal(Settings::FromText(kSettings));
    }
}

// With two refusals the third send succeeds and the account is bound. With three refusals the
// third send is the last one and the login reports failure. Both cases therefore end at exactly
// three sends.
TEST_F(SocialBindTest, TheBindIsSentAtMostThreeTimes) {
    for (int refusals : {2, 3}) {
        SCOPED_TRACE(refusals);
        FBBindHelper::ResetForTests();
        int sends = 0;
        // Works on a copy of the current server and replaces the bind alone, so the check before
        // it runs as usual.
        FBBindHelper::Server server = FBBindHelper::CurrentServer();
        server.bind = [&sends, refusals](const FBUserInfo&, ServerAction<std::string> action) {
            ++sends;
            // The counter has already gone up here: with two refusals, sends 1 and 2 fail and send
            // 3 succeeds.
            action(sends <= refusals ? ResponseData<std::string>::Failure(50000)
                                     : ResponseData<std::string>::Success(""));
        };
        FBBindHelper::SetServer(server);
        bool done = false, success = false;
        FBBindHelper::FBLogin([&](bool ok, const UserInfoRecord& record, const FBUserInfo& info) {
            done = true;
            success = ok;
            // The record is empty on success as well, since the check found no older one. The
            // profile is filled only when the login succeeded.
            EXPECT_TRUE(record.IsEmpty());
            EXPECT_EQ(info.IsDefault(), !ok);
        });
        RunSdk();
        ASSERT_TRUE(done);
        EXPECT_EQ(sends, 3);
        EXPECT_EQ(success, refusals < 3);
        EXPECT_EQ(FBBindHelper::IsBound(), refusals < 3);
        // Removes the binding, so the next round starts from an unbound account.
        UserData::AccountInfo()->fbUserInfo = {};
    }
}

TEST_F(SocialBindTest, AnOlderRecordOpensTheCoverPanelWithTheProfile) {
    FBBindHelper::Server server = FBBindHelper::CurrentServer();
    // An answer that carries an older record turns the flow aside: the cover panel opens and the
    // bind is not sent.
    server.check = [](const FBUserInfo&, ServerAction<OldRecord> action) {
        OldRecord found;
        found.old.user_id = 42;
        found.old.authorization = "older";
        action(ResponseData<OldRecord>::Success(found));
    };
    FBBindHelper::SetServer(server);
    LogInThroughThePanel();
    ASSERT_TRUE(IsOpen(UI::UICOVERPANEL));
    auto* cover = panels->GetPanel<UICoverPanel>(UI::UICOVERPANEL);
    EXPECT_EQ(cover->record.user_id, 42);
    EXPECT_EQ(cover->info.id, "4242");
    EXPECT_EQ(Text(UI::UICOVERPANEL, "Content/textName"), "Robin Tumbler");
    EXPECT_FALSE(FBBindHelper::IsBound()) << "nothing bound before the player chooses";
    EXPECT_EQ(FBBindHelper::Dump()["bindSends"], 0);
}

TEST_F(SocialBindTest, CoveringTakesOverTheRecordAndSavesIt) {
    // The starting values 900, 3.5 and 12 all differ from those in the answer, so each check after
    // the reload proves a replacement.
    UserData::SetToken(900);
    UserData::SetCoin(3.5f);
    UserData::PhysicalResetAll({TokenCoinNum{1, 12}});
    FBUserInfo profile;
    profile.id = "4242";
    profile.name = "Robin Tumbler";
    profile.token = "secret-token";
    UserInfoRecord handed;
    // Holds the user id alone. The amounts checked below can therefore come only from the remote
    // answer and not from the record given to the panel.
    handed.user_id = 42;
    // In the answer, chips 1234 become 12.34 coins, coins 5000 become the token count, cards
    // become the card balance and the slot's num of 25 becomes the energy.
    remote->answer = R"({"code":0,"message":"","data":{"old":{"user_id":42,"authorization":"tok-42",)"
                     R"("balance":{"chips":1234,"coins":5000,"cards":7,"fruit_nums":[]},)"
                     R"("tokencoin_nums":[{"coins":1,"num":25}]}}})";
    // One counter serves three events. The check asks for at least three, so an event may be
    // raised more than once.
    int balanceEvents = 0;
    auto s1 = EventCenter::Subscribe(EventID::UPDATECOIN, [&](const EventPayload&) { ++balanceEvents; });
    auto s2 = EventCenter::Subscribe(EventID::UPDATEHBCASH, [&](const EventPayload&) { ++balanceEvents; });
    auto s3 = EventCenter::Subscribe(EventID::UPDATE_AMAZON_CARD, [&](const EventPayload&) { ++balanceEvents; });

    UICoverPanel* cover = UICoverPanel::Show(profile, handed);
    ASSERT_NE(cover, nullptr);
    Wait(0.5);
    Press(UI::UICOVERPANEL, "Content/btnYes");
    EXPECT_EQ(remote->paths, std::vector<std::string>{"/v1/user/facebook/chooseold"});
    // The exact text is compared, key order included, and the numeric id 42 travels as a string.
    EXPECT_EQ(remote->bodies, std::vector<std::string>{R"({"business_id":"4242","user_id":"42"})"});
    EXPECT_GE(balanceEvents, 3);
    // No wait is needed after the press, because the canned remote answers before Post() returns.
    EXPECT_FALSE(IsOpen(UI::UICOVERPANEL));

    Reload();
    EXPECT_EQ(UserData::Token(), 5000);
    EXPECT_FLOAT_EQ(UserData::Coin(), 12.34f) << "chips are hundredths";
    EXPECT_EQ(UserData::AmazonCard(), 7);
    EXPECT_EQ(UserData::PhysicalCount(), 25) << "the record's energy slots replace the device's";
    EXPECT_EQ(UserData::AccountInfo()->user_id, 42);
    EXPECT_EQ(UserData::AccountInfo()->authorization, "tok-42");
    EXPECT_EQ(UserData::AccountInfo()->fbUserInfo.name, "Robin Tumbler");
    EXPECT_FALSE(UserData::AccountInfo()->fbUserInfo.token) << "the token never reaches the save";
}

// Covers both kinds of failure: a transport error whose answer is not JSON, and a delivered answer
// with a non-zero code. Either way the panel goes away and neither the balances nor the user id
// change.
TEST_F(SocialBindTest, AFailedCoverKeepsTheBalances) {
    UserData::SetToken(900);
    UserData::SetCoin(3.5f);
    FBUserInfo profile;
    profile.id = "4242";
    profile.name = "Robin Tumbler";
    UserInfoRecord handed;
    handed.user_id = 42;
    // Amounts unlike the device's own. If the panel applied the record it was handed without
    // waiting for the backend, the 900 or the 3.5 would change.
    handed.balance = Balance{100000, 1, 1, {}};
    for (const bool transportOk : {false, true}) {
        SCOPED_TRACE(transportOk);
        remote->ok = transportOk;
        remote->answer = transportOk ? R"({"code":10103,"message":"authorization"})" : "connection refused";
        UICoverPanel::Show(profile, handed);
        Wait(0.5);
        Press(UI::UICOVERPANEL, "Content/btnYes");
        Wait(0.5);
        EXPECT_FALSE(panels->GetUI(UI::UICOVERPANEL));
        EXPECT_EQ(UserData::Token(), 900);
        EXPECT_FLOAT_EQ(UserData::Coin(), 3.5f);
        EXPECT_EQ(UserData::AccountInfo()->user_id, 0);
    }
}

TEST_F(SocialBindTest, APictureThatArrivesAfterItsPanelClosedIsDropped) {
    FBUserInfo bound;
    bound.id = "4242";
    bound.name = "Robin Tumbler";
    bound.picAddress = "http://127.0.0.1:5555/avatar/4242.png";
    // Written straight into the account, so the panel asks for a picture without a login having
    // run.
    UserData::AccountInfo()->fbUserInfo = bound;

    panels->Show(UI::UIACCOUNTPANEL);
    Wait(0.5);
    panels->Close(UI::UIACCOUNTPANEL);
    Wait(0.5);
    ASSERT_FALSE(panels->GetUI(UI::UIACCOUNTPANEL));
    panels->Show(UI::UIACCOUNTPANEL);
    Wait(0.5);
    // Two openings made two requests: index 0 belongs to the closed panel and index 1 to the one
    // on screen.
    ASSERT_EQ(pictures.size(), 2u);

    const ImagePtr fresh = Picture(8);
    // The current picture comes first on purpose: a late one that was wrongly accepted would then
    // overwrite it and show up in the sprite check.
    pictures[1](true, fresh);
    pictures[0](true, Picture(4));  // the first panel's download, late
    auto* panel = panels->GetPanel<UIAccountPanel>(UI::UIACCOUNTPANEL);
    EXPECT_EQ(panel->picturesShown, 1);
    auto* head = Child(UI::UIACCOUNTPANEL, "Content/imageHead")->GetComponent<UiImage>();
    ASSERT_TRUE(head->GetSprite());
    EXPECT_EQ(head->GetSprite()->texture, fresh) << "the late picture does not replace the current one";

    panels->Close(UI::UIACCOUNTPANEL);
    Wait(0.5);
    panels->Show(UI::UIACCOUNTPANEL);
    Wait(0.5);
    // The last completion belongs to the third opening. The count reads 0 there although the
    // previous panel showed a picture, so it belongs to the panel and not to the account.
    pictures.back()(false, nullptr);
    EXPECT_EQ(panels->GetPanel<UIAccountPanel>(UI::UIACCOUNTPANEL)->picturesShown, 0) << "a failed download";
}

TEST_F(SocialBindTest, InAWindowThePlayerAnswersTheConsentQuestion) {
    // Once a prompt is set, the question goes to the player, although the settings still hold the
    // automatic answer.
    sdk->SetConsentPrompt([this](const std::string& name, std::function<void(bool)> answer) {
        SocialConsentOverlay::Show(world, name, std::move(answer));
    });
    // Finds the button in the world by its path, since the box is not one of the named panels. A
    // failed assertion leaves this lambda only, not the whole test.
    auto pressInOverlay = [this](const char* button) {
        GameObject* o = world.Find(std::string(SocialConsentOverlay::kRootName) + "/Box/" + button);
        ASSERT_NE(o, nullptr) << button;
        o->GetComponent<Button>()->onClick.Invoke();
    };
    // The denial has to come first: it leaves the account unbound, so the second round can log in
    // again. After an allowed round the account would already be bound.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        toasts.clear();
        panels->Show(UI::UIFACEBOOKPANEL);
        Wait(0.5);
        Press(UI::UIFACEBOOKPANEL, "Content/btnLogin");
        ASSERT_NE(world.Find(SocialConsentOverlay::kRootName), nullptr) << "the question waits for the player";
        EXPECT_EQ(FBBindHelper::Dump()["checks"], 0) << "nothing asked of the server before the answer";
        pressInOverlay(allow ? "allowBtn" : "denyBtn");
        RunSdk();
        Wait(0.5);
        EXPECT_EQ(world.Find(SocialConsentOverlay::kRootName), nullptr) << "the box goes with the answer";
        EXPECT_EQ(FBBindHelper::IsBound(), allow);
        EXPECT_EQ(toasts, allow ? std::vector<std::string>{} : std::vector<std::string>{"Login error"});
        if (allow) {
            EXPECT_TRUE(IsOpen(UI::UIACCOUNTPANEL));
        }
    }
}

}  // namespace
}  // namespace tumbla::test

// The main screen's widgets on the real template: balance texts and their
// server copies, the energy counter, the tool buttons against a tool panel,
// the "again" offers, the hints, the hourglass and the debug panel.

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiCollector.h"
#include "game/board/BoardDoors.h"
#include "game/board/BoardParts.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/presentation/LocalizationManager.h"
#include "game/state/ServerSeams.h"
#include "game/state/UserData.h"
#include "game/ui/MainScreen.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/UIMainCoinNumber.h"
#include "game/ui/UIMainHourglass.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UIMainToolButtons.h"
#include "game/ui/UIMainWidgets.h"
#include "game/ui/UIToolsAbsPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla::test {
namespace {

// Keeps each copy in the order it was sent, so back() is the latest one. back() on an empty vector
// is undefined, so a test reads it after something has sent a copy.
struct MirrorLog : IServerMirror {
    std::vector<int32_t> tokens, chips, cards;
    void SetToken(int32_t t) override { tokens.push_back(t); }
    void SetCoinChips(int32_t c) override { chips.push_back(c); }
    void SetAmazonCard(int32_t c) override { cards.push_back(c); }
};

// Held by the fixture and not by FakeServer, because the door takes ownership of the fake and the
// tests still need to read the calls and answer them.
struct ServerLog {
    std::vector<int32_t> physical;
    int32_t refills = 0;
    int32_t loginDay = 4;
    // The parked answer to the last shake request. It stays empty until the button asks, and a
    // test calls it to play the server's yes or no.
    std::function<void(bool)> shakeAnswer;
};

class FakeServer : public MainServerDoor {
public:
    explicit FakeServer(ServerLog& l) : log(l) {}
    void SetPhysical(int32_t count) override { log.physical.push_back(count); }
    // Counts the request and drops the callback, so no refill unit ever arrives and the energy
    // changes just where a test changes it.
    void RequestRefillUnit(std::function<void(const Units&)>) override { ++log.refills; }
    int32_t LoginDay() override { return log.loginDay; }
    void SetLoginDay(int32_t day) override { log.loginDay = day; }
    // Nothing is answered here. A test can therefore look at the screen between the request and
    // the answer, and a second request replaces the first one's callback.
    void RequestShake(std::function<void(bool)> answer) override { log.shakeAnswer = std::move(answer); }

private:
    ServerLog& log;
};

// A tool panel whose player earns the tool at once.
class InstantToolPanel : public UIToolsAbsPanel {
public:
    int32_t shows = 0;
    // Completes inside the call, so the tool has started by the time a test's Press returns. It
    // doesn't give the button's click flag back; tests that need that set the flag by hand.
    void Show(Action onCompletion) override {
        ++shows;
        if (onCompletion) onCompletion();
    }
};

constexpr const char* kMain = "UIMainPanel";

class MainScreenTest : public UiTest {
protected:
    // The members declared further down are already built when this body runs, so the mirror and
    // the server log can be handed out here. Both go in before any panel is shown, since the
    // widgets copy their values to the server as they open. The energy starts at 40, the value at
    // which no refill countdown is shown.
    MainScreenTest() {
        UserData::SetServerMirror(mirror);
        MainServerDoor::Install(std::make_unique<FakeServer>(server));
        UserData::PhysicalResetAll({TokenCoinNum{1, 40}});
    }
    // Runs before the base class is torn down. It clears state that outlives a single test: the
    // TNGameSystem instance some tests point at their own object, and the time scale that the
    // debug panel's speed button raises to 8.
    ~MainScreenTest() override {
        MainScreen::ResetForTests();
        TNGameSystem::ResetForTests();
        Time::SetTimeScale(1.0f);
    }
    // Anything the screen should find at its creation, such as a balance or an offline reward, has
    // to be set before this call. A failed ASSERT leaves this helper but not the calling test, and
    // main then stays null.
    void Open() {
        ASSERT_TRUE(panels->Show(kMain, 1));
        Wait(0.05);
        main = panels->GetPanel<UIMainPanel>(kMain);
        ASSERT_NE(main, nullptr);
    }
    std::string Text(const std::string& path) const {
        GameObject* o = Child(kMain, path);
        return o && o->GetComponent<UiText>() ? o->GetComponent<UiText>()->text : "<none>";
    }
    // A path that finds nothing reads as inactive, the same as an object that is switched off.
    bool Active(const std::string& path) const {
        GameObject* o = Child(kMain, path);
        return o && o->ActiveSelf();
    }

    std::shared_ptr<MirrorLog> mirror = std::make_shared<MirrorLog>();
    ServerLog server;
    // Not owned: the world destroys the panel's object. Null until Open has run.
    UIMainPanel* main = nullptr;
};

constexpr const char* kToken = "Content/topBar/tokenGroup/textToken";
constexpr const char* kDollar = "Content/topBar/dollarsGroup/textDollar";
constexpr const char* kCard = "Content/topBar/cardGroup/textAmazonCard";
constexpr const char* kEnergy = "Content/topBar/energyGroup/unFreeRoot/textPhysical";
constexpr const char* kCountdownGroup = "Content/topBar/energyGroup/physicalCount";
constexpr const char* kCountdown = "Content/topBar/energyGroup/physicalCount/textPhysicalCountDown";

TEST(MainFormats, TokensAreGroupedDollarsDropTrailingZerosAndCentsRound) {
    struct Case {
        int64_t tokens;
        const char* text;
    };
    for (const Case& c :
         {Case{1000000, "1,000,000"}, Case{0, "0"}, Case{999, "999"}, Case{1234567, "1,234,567"}})
        EXPECT_EQ(MainFormats::Tokens(c.tokens), c.text) << c.tokens;
    struct Dollars {
        float value;
        const char* text;
        int32_t cents;
    };
    // Many cent values have no exact float. 0.29f lies just under 0.29, so its exact product with
    // 100 is just under 29 and cutting off the fraction would give 28; rounding gives 29.
    for (const Dollars& d :
         {Dollars{12.5f, "12.5", 1250}, Dollars{3.0f, "3", 300}, Dollars{1.05f, "1.05", 105},
          Dollars{0.29f, "0.29", 29}, Dollars{97.99f, "97.99", 9799}, Dollars{1234.5f, "1234.5", 123450}}) {
        EXPECT_EQ(MainFormats::Dollars(d.value), d.text) << d.value;
        EXPECT_EQ(MainFormats::DollarsToCents(d.value), d.cents) << d.value;
    }
}

TEST_F(MainScreenTest, BalancesShowTheirFormatsAndCopyWhatTheyShowIntoTheServer) {
    // Set before the screen exists, so 3 is the first value the widget sees and appears without a
    // roll.
    UserData::SetCoin(3.0f);
    Open();
    EXPECT_EQ(Text(kToken), "0");
    EXPECT_EQ(Text(kDollar), "3");
    EXPECT_EQ(Text(kCard), "0");

    UserData::SetToken(1000000);
    // Each balance has its own event: UPDATECOIN goes with the token, UPDATEHBCASH with the
    // dollars and UPDATE_AMAZON_CARD with the card.
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    UserData::SetCoin(12.5f);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    UserData::SetAmazonCard(7);
    EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
    Wait(0.6);  // the rolls end
    EXPECT_EQ(Text(kToken), "1,000,000");
    EXPECT_EQ(Text(kDollar), "12.5");
    EXPECT_EQ(Text(kCard), "7");
    EXPECT_EQ(mirror->tokens.back(), 1000000);
    EXPECT_EQ(mirror->cards.back(), 7);
    // The chips copy is in cents: 12.5 dollars arrive as 1250.
    EXPECT_EQ(mirror->chips.back(), 1250);

    // 1.05 is 1.0499999 as a float: the widget's copy rounds, as the setter does.
    UserData::SetCoin(1.05f);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    Wait(0.6);
    EXPECT_EQ(Text(kDollar), "1.05");
    EXPECT_EQ(mirror->chips.back(), 105);
}

TEST_F(MainScreenTest, BalancesRollFromTheOldValueToTheNewInTheirFormats) {
    UserData::SetCoin(3.0f);
    Open();
    EXPECT_EQ(Text(kToken), "0") << "the first value is shown at once";
    EXPECT_EQ(Text(kDollar), "3");

    UserData::SetToken(1000000);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    UserData::SetCoin(12.5f);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    UserData::SetAmazonCard(40);
    EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
    // No Wait comes between the events and these checks, so the copy must already hold the target
    // while the text has yet to roll there.
    EXPECT_EQ(mirror->tokens.back(), 1000000) << "the server copy takes the value, not the text";
    EXPECT_EQ(mirror->chips.back(), 1250);

    // A quarter of a second in, each text is half-way, in its own format.
    Wait(0.25);
    // The grouping commas are taken out because std::stoll stops at the first character that isn't
    // a digit: "500,000" would read as 500.
    const std::string token = Text(kToken);
    std::string digits;
    for (char c : token)
        if (c != ',') digits += c;
    const int64_t tokens = std::stoll(digits);
    // Half-way from 0 to 1,000,000 is 500,000. The wide margin leaves room for frame steps, yet
    // still shuts out a text that has not moved or has already arrived.
    EXPECT_GT(tokens, 300000) << token;
    EXPECT_LT(tokens, 700000) << token;
    EXPECT_EQ(token, MainFormats::Tokens(tokens)) << "grouped while it rolls";
    const std::string dollar = Text(kDollar);
    const float dollars = std::stof(dollar);
    // From 3 to 12.5 the half-way value is 7.75.
    EXPECT_GT(dollars, 5.0f) << dollar;
    EXPECT_LT(dollars, 10.5f) << dollar;
    // Reading the text back and formatting it again gives the same string just when the text was
    // in that format. A shown "7.50" would come back as "7.5" and fail.
    EXPECT_EQ(dollar, MainFormats::Dollars(dollars)) << "no trailing zeros while it rolls";
    const int32_t cards = std::stoi(Text(kCard));
    EXPECT_GT(cards, 10);
    EXPECT_LT(cards, 30);

    // Together with the quarter second above this makes 0.6 s, which is past the end of the roll.
    Wait(0.35);
    EXPECT_EQ(Text(kToken), "1,000,000");
    EXPECT_EQ(Text(kDollar), "12.5");
    EXPECT_EQ(Text(kCard), "40");

    // A change while rolling carries on from what is shown, down as well as up.
    UserData::SetToken(2000);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    // The roll from 1,000,000 down to 2000 is still under way when the second change comes, so the
    // text stands somewhere between the two.
    Wait(0.1);
    UserData::SetToken(0);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    Wait(0.02);
    const std::string midway = Text(kToken);
    digits.clear();
    for (char c : midway)
        if (c != ',') digits += c;
    // A roll that began at the first target would start at 2000 and could show nothing above it on
    // its way to 0.
    EXPECT_GT(std::stoll(digits), 2000) << "no jump to the second target: " << midway;
    EXPECT_LT(std::stoll(digits), 1000000) << "nor back to where the first roll began: " << midway;
    Wait(0.6);
    EXPECT_EQ(Text(kToken), "0");
}

TEST_F(MainScreenTest, EnergyCountdownIsHiddenAtFortyAndRunsFromThirtyNine) {
    Open();
    EXPECT_EQ(Text(kEnergy), "40");
    EXPECT_FALSE(Active(kCountdownGroup));
    // Opening the screen already sends the energy to the server, before any change to it.
    EXPECT_EQ(server.physical.back(), 40);
    // Two seconds would be enough for a running countdown to write its text. The label has to stay
    // empty, not just hidden.
    Wait(2.0);
    EXPECT_EQ(Text(kCountdown), "");

    // An ASSERT, because every later step counts on the energy having gone from 40 to 39.
    ASSERT_GE(UserData::PhysicalConsume(), 0);
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
    EXPECT_EQ(Text(kEnergy), "39");
    EXPECT_TRUE(Active(kCountdownGroup));
    EXPECT_EQ(server.physical.back(), 39);
    Wait(0.05);
    // A refill period is 300 s, and the first frame after the change shows it in full.
    EXPECT_EQ(Text(kCountdown), "05:00");
    Wait(1.0);
    EXPECT_EQ(Text(kCountdown), "04:59");

    // Back at 40: hidden and stopped.
    UserData::PhysicalAdd(0, 1);
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
    EXPECT_FALSE(Active(kCountdownGroup));
    // A hidden label could still have a running clock behind it, so the widget's own clock is
    // asked as well.
    EXPECT_FALSE(main->Owner()
                     .transform.Find("Content/topBar/energyGroup")
                     ->Owner()
                     .GetComponent<UIMainCoinNumber>()
                     ->Clock()
                     .Running());
}

// The count is drawn with the real font at the two window sizes of a 9:16
// screen: four digits (energy bought on offerwalls) end inside the counter
// instead of being cut at its edge, and below 40 the count stays clear of
// the refill countdown beside it.
TEST_F(MainScreenTest, EnergyCountOfFourDigitsFitsAndTwoDigitsLeaveTheCountdownFree) {
    // Without the font there is no ink to measure and the found check below would fail, so the
    // test is skipped.
    if (!std::filesystem::exists(TextCacheDef{}.sansPath)) GTEST_SKIP() << "DejaVu font not installed";
    Open();
    TextCache fonts;
    struct Inked {
        bool found = false;
        float left = 0, right = 0;  // canvas units
        bool cut = false;           // ink reaches the rect's right edge
    };
    // Finds where the drawn pixels of a text begin and end, which can be narrower than its rect.
    // If several draws carry the same text, the last one with ink wins; found stays false when
    // none has any.
    auto inkOf = [&](const std::vector<UiDraw>& draws, const std::string& text, float scale) {
        Inked out;
        for (const UiDraw& d : draws) {
            if (d.kind != UiDrawKind::Text || d.text != text) continue;
            ImagePtr image = fonts.Get(d, scale);
            if (!image) continue;
            // Starting values that no pixel can have. If maxX is still -1 after the scan, the
            // image held no ink and is passed over.
            int minX = image->width, maxX = -1;
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x)
                    if (image->rgba[static_cast<size_t>((y * image->width + x) * 4 + 3)] > 64) {
                        // The condition reads the fourth byte of each RGBA pixel, its alpha. Faint
                        // edge pixels of 64 or less don't count as ink.
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                    }
            if (maxX < 0) continue;
            // Image pixels are divided by the scale to get canvas units, and maxX + 1 is the far
            // side of the last inked pixel. At scale 2 with the rect at 10, a last column of 39
            // ends at 10 + 40 / 2 = 30. Ink in either of the last two columns counts as cut: in an
            // image 100 wide, column 98 is cut and 97 is not.
            out = {true, d.rect.x + minX / scale, d.rect.x + (maxX + 1) / scale, maxX + 2 >= image->width};
        }
        return out;
    };
    for (glm::vec2 window : {glm::vec2{540, 960}, glm::vec2{1080, 1920}}) {
        const CanvasLayout layout = CanvasLayout::Fit(window);
        // Two counts of four digits for the right edge, and two below 40, where the countdown
        // stands beside the count.
        for (int32_t energy : {1274, 9999, 39, 12}) {
            UserData::PhysicalResetAll({TokenCoinNum{1, energy}});
            EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
            Wait(0.05);
            std::vector<UiDraw> draws;
            UiCollector::Collect(world, layout, draws);
            // The text is rasterised at the layout's own scale, so the pixels measured match that
            // window size and convert back to the right canvas units.
            const Inked count = inkOf(draws, std::to_string(energy), layout.scale);
            ASSERT_TRUE(count.found) << energy << " at " << window.x;
            EXPECT_FALSE(count.cut) << energy << " is cut at " << window.x << "x" << window.y;
            // From 40 up the countdown is hidden and there is nothing to keep clear of.
            if (energy < 40) {
                const Inked countdown = inkOf(draws, Text(kCountdown), layout.scale);
                ASSERT_TRUE(countdown.found) << energy;
                EXPECT_LT(count.right, countdown.left)
                    << energy << " runs into the countdown at " << window.x;
            }
        }
    }
}

// The labels laid out on the main screen take the language's texts, and take
// them again when the language changes while the screen is up.
TEST_F(MainScreenTest, LabelsFollowALanguageChangeWhileTheScreenIsUp) {
    LocalizationManager& texts = LocalizationManager::Instance();
    // A local whose destructor puts the shared texts back. It also runs when an ASSERT leaves the
    // test early, so the next test doesn't inherit Japanese.
    struct Reset {
        ~Reset() { LocalizationManager::ResetForTests(); }
    } reset;
    ASSERT_TRUE(texts.LoadFile());  // English
    Open();
    struct Case {
        const char* path;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {{"Content/topBar/maxBonusBtn/Text", "Cash Out", "換金"},
                          {"Content/slotsHint/hintSlot/title", "Spins", "スピン"},
                          {"Content/rouletteHint/hintRoulette/title", "Roulette", "ルーレット"}};
    for (const Case& c : cases) EXPECT_EQ(Text(c.path), c.english);

    // No Wait follows: the labels have to change within this call.
    texts.ApplyCountry("JP");
    for (const Case& c : cases) EXPECT_EQ(Text(c.path), c.japanese) << c.path;
    // Every label shown (a hidden banner's label takes the language when it
    // is first shown).
    std::vector<PanelText*> labels;
    main->Owner().GetComponentsInChildren(labels);
    // Without a lower bound the loop below would pass on an empty list.
    ASSERT_GE(labels.size(), 5u);
    for (PanelText* label : labels) {
        const UiText* text = label->Owner().GetComponent<UiText>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, texts.Get(label->key)) << label->Owner().name << " key " << label->key;
    }

    Child(kMain, "Content/bigWinPanel")->SetActive(true);
    EXPECT_EQ(Text("Content/bigWinPanel/title"), texts.Get(7206));
    // Matching the table isn't enough, as both sides could still be English. This shows that the
    // language really changed.
    EXPECT_NE(Text("Content/bigWinPanel/title"), "BIG WIN!");

    // The banner has been shown by now, so its label follows this change at once like the others.
    texts.ApplyCountry("US");
    for (const Case& c : cases) EXPECT_EQ(Text(c.path), c.english) << c.path;
    EXPECT_EQ(Text("Content/bigWinPanel/title"), "BIG WIN!");
}

TEST_F(MainScreenTest, EnergyCounterCatchesUpTheTimeSpentAwayWhenItIsCreated) {
    // 610 s away with 120 s left: 10 s come off the counter.
    UserData::PhysicalResetAll({TokenCoinNum{1, 39}});
    // Time and remaining seconds go in before Open, because the counter works out the absence when
    // it is created. 610 s are two full periods of 300 s and 10 s over; those 10 s take the 120 s
    // left to 110 s, shown as 01:50. The fake server gives no refill unit, so the energy stays
    // below 40 and the countdown stays visible.
    UserData::SetPhysicalTime(GameClock::ServerNowTicks() - 610 * GameClock::TicksPerSecond);
    UserData::SetPhysicalCountTime(120);
    Open();
    EXPECT_TRUE(Active(kCountdownGroup));
    EXPECT_EQ(Text(kCountdown), "01:50");
}

TEST_F(MainScreenTest, FreeTimeShowsItsSecondsAndGivesTheCounterBackAtTheEnd) {
    Open();
    auto* counter = UIMainCoinNumber::instance;
    ASSERT_NE(counter, nullptr);
    std::vector<int32_t> updates;
    int finished = 0;
    // The first update comes with the call itself: 5 at once, then 4 and 3 in the two seconds that
    // follow.
    counter->AddShowFreeTime(
        5, [&](int32_t s) { updates.push_back(s); }, [&] { ++finished; });
    Wait(2.05);
    // A second call restarts with its own seconds.
    counter->AddShowFreeTime(
        2, [&](int32_t s) { updates.push_back(s); }, [&] { ++finished; });
    EXPECT_TRUE(Active("Content/topBar/energyGroup/freeRoot"));
    Wait(3.1);
    // The restart replaced the first run, whose finish callback is never called. The updates go 5,
    // 4, 3 from the first call and 2, 1, 0 from the second.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(updates, (std::vector<int32_t>{5, 4, 3, 2, 1, 0})) << "one count a second after the one shown";
    EXPECT_FALSE(Active("Content/topBar/energyGroup/freeRoot"));
    EXPECT_TRUE(Active("Content/topBar/energyGroup/unFreeRoot"));
}

TEST_F(MainScreenTest, WallButtonCountsDownWithTheWallUpAndGivesItselfBackAtZero) {
    // The board's wall animator, without the rest of the board.
    GameObject& wall = world.CreateObject("wall");
    auto& ani = wall.AddComponent<StateAnimator>();
    // The two states the wall button switches between: up while its seconds run, down when they
    // end.
    ani.states = {{"wall_in", {0, 1, 0}}, {"wall_out", {0, 0, 0}}};
    GameObject& boardObject = world.CreateObject("board");
    // Inactive before the component is added. The test needs the board just for its wallAni handle
    // and as the instance the screen looks up.
    boardObject.SetActive(false);
    auto& board = boardObject.AddComponent<TNGameSystem>();
    board.wallAni = wall.Handle();
    TNGameSystem::Instance = &board;

    Open();
    // The tool panel is open already and has its tool side.
    ASSERT_TRUE(panels->Show(UI::UI_WALL_PANEL));
    // The button needs this component on the panel. Without it the press would end as in
    // AToolPanelWithoutAToolSideLeavesTheButtonUsable, with no tool given.
    auto& tool = panels->GetUI(UI::UI_WALL_PANEL).Get()->AddComponent<InstantToolPanel>();

    Press(kMain, "Content/wallBtn");
    EXPECT_EQ(tool.shows, 1);
    EXPECT_EQ(ani.CurrentState(), "wall_in");
    EXPECT_TRUE(Active("Content/wallBtn/wallItem"));
    EXPECT_FALSE(main->wallClickFlag()) << "the tool panel gives the flag back when it closes";
    // Does the closing panel's part by hand. With the flag still down, the ignored tap below would
    // prove nothing about the seconds that are left.
    main->setWallClickFlag(true);

    // Taps while seconds are left do nothing.
    Press(kMain, "Content/wallBtn");
    EXPECT_EQ(tool.shows, 1);

    std::vector<std::string> shown;
    // Each text is taken before the wait, so shown[s] is what stands there after s seconds: 180s
    // at index 0, 1s at 179 and 0s at 180. The last wait lets the end of the countdown take
    // effect.
    for (int s = 0; s < 181; ++s) {
        shown.push_back(Text("Content/wallBtn/wallItem/wallCountText"));
        Wait(1.0);
    }
    EXPECT_EQ(shown.front(), "180s");
    EXPECT_EQ(shown[179], "1s");
    EXPECT_EQ(shown[180], "0s");
    EXPECT_EQ(Text("Content/wallBtn/wallItem/wallCountText"), "0s");
    EXPECT_EQ(ani.CurrentState(), "wall_out");
    EXPECT_FALSE(Active("Content/wallBtn/wallItem"));
    // Nothing in the test set the flag this time; the countdown gave it back at zero, and the next
    // press reaches the tool panel again.
    EXPECT_TRUE(main->wallClickFlag());
    Press(kMain, "Content/wallBtn");
    EXPECT_EQ(tool.shows, 2);
}

TEST_F(MainScreenTest, TheShakeRunsOnlyOnTheServersYesAndShakesTheBoard3Point9SecondsLater) {
    Open();
    ASSERT_TRUE(panels->Show(UI::UI_SHAKE_PANEL));
    panels->GetUI(UI::UI_SHAKE_PANEL).Get()->AddComponent<InstantToolPanel>();
    int shakes = 0, pushes = 0;
    // The subscriptions are declared after the counters and so are destroyed first, before the
    // integers their callbacks refer to.
    EventSubscription a = EventCenter::Subscribe(EventID::SHAKE, [&](const EventPayload&) { ++shakes; });
    EventSubscription b = EventCenter::Subscribe(EventID::NOTIFY_SHAKEPUSH, [&](const EventPayload&) { ++pushes; });

    Press(kMain, "Content/shakeBtn");
    // Calling an empty std::function throws, so the test stops here if the button sent no request.
    ASSERT_TRUE(server.shakeAnswer);
    EXPECT_FALSE(Active("Content/shakeBtn/shakeItem")) << "nothing before the answer";
    // The stored answer is emptied before it is called. The next check for an answer can then be
    // met just by a new request, not by this old one.
    std::exchange(server.shakeAnswer, {})(false);
    EXPECT_FALSE(Active("Content/shakeBtn/shakeItem"));
    EXPECT_EQ(main->shakeBtn.Get()->count, 0);
    EXPECT_EQ(pushes, 0);

    main->setShakeClickFlag(true);  // the tool panel closed
    Press(kMain, "Content/shakeBtn");
    ASSERT_TRUE(server.shakeAnswer);
    std::exchange(server.shakeAnswer, {})(true);
    EXPECT_TRUE(Active("Content/shakeBtn/shakeItem"));
    EXPECT_EQ(main->shakeBtn.Get()->count, 30);
    // The push notice goes out with the server's yes, while the shake itself waits for its timer.
    EXPECT_EQ(pushes, 1);
    // 38 steps of 0.1 s reach 3.8 s, short of the 3.9 s delay; the step of 0.15 s after them
    // reaches 3.95 s. The margins on both sides keep float rounding from deciding the result.
    for (int i = 0; i < 38; ++i) TimerManager::OnUpdate(0.1f);
    EXPECT_EQ(shakes, 0);
    TimerManager::OnUpdate(0.15f);
    EXPECT_EQ(shakes, 1);
    // Covers the 30 s of the button's own count, at whose end the item hides and the flag comes
    // back.
    Wait(30.5);
    EXPECT_FALSE(Active("Content/shakeBtn/shakeItem"));
    EXPECT_TRUE(main->shakeClickFlag());
}

TEST_F(MainScreenTest, AToolPanelWithoutAToolSideLeavesTheButtonUsable) {
    // Announced before the press, because the message is logged while the press is handled.
    logs.Expect("has no tool side");
    Open();
    Press(kMain, "Content/shakeBtn");
    EXPECT_TRUE(main->shakeClickFlag());
    EXPECT_NE(panels->GetUI(UI::UI_SHAKE_PANEL).Get(), nullptr);
}

TEST_F(MainScreenTest, NoBaffleCountdownIsWhatTheBoardAsksAbout) {
    GameObject& boardObject = world.CreateObject("board");
    boardObject.SetActive(false);
    TNGameSystem::Instance = &boardObject.AddComponent<TNGameSystem>();
    Open();
    EXPECT_FALSE(BoardScreenDoor::Get().IsNoBaffleCounting());
    ASSERT_TRUE(panels->Show(UI::UI_NOBAFFLE_PANEL));
    panels->GetUI(UI::UI_NOBAFFLE_PANEL).Get()->AddComponent<InstantToolPanel>();
    Press(kMain, "Content/noBaffleBtn");
    EXPECT_TRUE(BoardScreenDoor::Get().IsNoBaffleCounting());
    // A bound instead of an exact number, so the test doesn't depend on how many seconds the
    // frames so far have used up.
    EXPECT_GT(main->BaffleCount(), 50);
    Wait(61.0);
    EXPECT_FALSE(BoardScreenDoor::Get().IsNoBaffleCounting());
}

TEST_F(MainScreenTest, TwoEmptyResultsInARowOfferAnotherSpinOnlyOnce) {
    Open();
    struct Case {
        int32_t event;
        const char* panel;
        // A pointer to member lets the same loop body read the flag that belongs to each offer.
        bool UIMainPanel::*flag;
    };
    for (const Case& c :
         {Case{EventID::SLOTSAGAIN, UI::UI_SLOTSAGAIN_PANEL, &UIMainPanel::slotsAgainFlag},
          Case{EventID::ROULETTEAGAIN, UI::UI_ROULETTEAGAIN_PANEL, &UIMainPanel::rouletteAgainFlag}}) {
        // The first empty result opens the offer and raises the flag. The next one finds the flag
        // up, lowers it and opens nothing, so the third is treated as a first one again.
        EventCenter::PostDispatchEvent(c.event);
        EXPECT_NE(panels->GetUI(c.panel).Get(), nullptr) << c.panel;
        EXPECT_TRUE(main->*c.flag);
        panels->Close(c.panel);
        Wait(1.0);
        // The closed panel has to be gone before the next event, or the null check after it would
        // be looking at a leftover.
        ASSERT_EQ(panels->GetUI(c.panel).Get(), nullptr);
        // The extra spin was empty too: no second offer.
        EventCenter::PostDispatchEvent(c.event);
        EXPECT_EQ(panels->GetUI(c.panel).Get(), nullptr) << c.panel;
        EXPECT_FALSE(main->*c.flag);
        // A later empty result is a new offer.
        EventCenter::PostDispatchEvent(c.event);
        EXPECT_NE(panels->GetUI(c.panel).Get(), nullptr) << c.panel;
    }
}

TEST_F(MainScreenTest, HintsSlideInOnlyOnTheirEventsAndTheRewardHintTakesItsLook) {
    // Spins are waiting before the screen opens, and still the hint must not slide in until its
    // event comes.
    UserData::SetSlotsNum(2);
    Open();
    GameObject* slot = Child(kMain, "Content/slotsHint/hintSlot");
    ASSERT_NE(slot, nullptr);
    Wait(1.0);
    EXPECT_EQ(slot->Rect()->anchoredPosition.x, 0.0f) << "no slide before the event";
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
    Wait(0.6);
    EXPECT_FLOAT_EQ(slot->Rect()->anchoredPosition.x, 184.0f);
    EXPECT_EQ(Text("Content/slotsHint/hintSlot/textSlot"), "2");
    // A count of zero sends the hint back to where it started.
    UserData::SetSlotsNum(0);
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
    Wait(0.6);
    EXPECT_FLOAT_EQ(slot->Rect()->anchoredPosition.x, 0.0f);

    // The reward hint reads these shared values when its event arrives: type 1 gives frm34 and the
    // coin colour, type 0 gives frm17.
    UserData::RewardNum = 3;
    UserData::RewardType = 1;
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_REWARD_NUM);
    GameObject* img = Child(kMain, "Content/rewardHint/hintReward/imgReward");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->GetComponent<UiImage>()->spriteName, "frm34");
    EXPECT_EQ(Child(kMain, "Content/rewardHint/hintReward/textReward")->GetComponent<UiText>()->color,
              UIMainRewardHint::ColorCoin);
    UserData::RewardType = 0;
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_REWARD_NUM);
    EXPECT_EQ(img->GetComponent<UiImage>()->spriteName, "frm17");
    // Static, so it would otherwise carry over into the next test.
    UserData::RewardNum = 0;
}

TEST_F(MainScreenTest, HourglassSpinsInBlinksAtThreeAndSpinsAway) {
    Open();
    UIMainHourglass* glass = UIMainHourglass::Instance;
    ASSERT_NE(glass, nullptr);
    EXPECT_FALSE(Active("Content/topBar/hourglass/root"));
    glass->SetCountTime(10);
    EXPECT_TRUE(Active("Content/topBar/hourglass/root"));
    // The colour tags are part of the text itself, around the seconds alone.
    EXPECT_EQ(Text("Content/topBar/hourglass/CGCountTime/txtCountTime"), "00:<color=#00EBFC>10</color>");
    EXPECT_EQ(BoardScreenDoor::Get().HourglassCount(), 10);
    EXPECT_FALSE(glass->Blinking());
    // 4 and 3 lie on either side of the point where the blinking starts.
    glass->SetCountTime(4);
    EXPECT_FALSE(glass->Blinking());
    glass->SetCountTime(3);
    EXPECT_TRUE(glass->Blinking());
    // The six fades take 3.0 s, so the blinking has stopped by itself by 3.1 s, with the count
    // still at 3.
    Wait(3.1);  // six fades of 0.5 s
    EXPECT_FALSE(glass->Blinking());
    // Zero starts the spin out, and the root is switched off when that has ended, not at once.
    glass->SetCountTime(0);
    Wait(0.35);
    EXPECT_FALSE(Active("Content/topBar/hourglass/root"));
}

TEST_F(MainScreenTest, BannersHideAfterTwoSecondsAndTheFreeTimeBannerLeavesTheTapHint) {
    Open();
    main->ShowBigWin(UIMainPanel::kCoins100);
    EXPECT_TRUE(Active("Content/bigWinPanel"));
    EXPECT_EQ(Child(kMain, "Content/bigWinPanel/imgIcon")->GetComponent<UiImage>()->spriteName,
              "slots_icon4");
    main->ShowFreeTimePanel();
    // The named timers run on the frame loop's timer manager.
    for (int i = 0; i < 19; ++i) TimerManager::OnUpdate(0.1f);
    EXPECT_TRUE(Active("Content/bigWinPanel"));
    EXPECT_FALSE(Active("Content/taptapHint"));
    TimerManager::OnUpdate(0.15f);
    EXPECT_FALSE(Active("Content/bigWinPanel"));
    EXPECT_FALSE(Active("Content/freeTimePanel"));
    EXPECT_TRUE(Active("Content/taptapHint"));
    // From here on the calls go through the door the board uses, to show that they reach this
    // screen's widgets.
    BoardScreenDoor::Get().ShowNightHint(true);
    EXPECT_TRUE(Active("Content/nightHint"));
    BoardScreenDoor::Get().ShowJarLabels("3/6", "40/100");
    EXPECT_EQ(Text("Content/txtSaved"), "3/6");
    EXPECT_EQ(Text("Content/txtEnergy"), "40/100");
}

TEST_F(MainScreenTest, TheScreenDoorGoesWithTheMainScreen) {
    Open();
    EXPECT_NE(BoardScreenDoor::Installed(), nullptr);
    EXPECT_FALSE(Active("Content/debugBtn")) << "the debug button is off by default";
    // main points at a destroyed panel after this and must not be used again. The wait lets the
    // removal go through, and the door has to go with it so that the board can't call into a
    // screen that no longer exists.
    world.Destroy(main->Owner());
    Wait(0.05);
    EXPECT_EQ(BoardScreenDoor::Installed(), nullptr);
}

TEST_F(MainScreenTest, TheTopBarVisitsTopSlotsOnlyAndComesHome) {
    Open();
    GameObject* bar = Child(kMain, "Content/topBar");
    ASSERT_NE(bar, nullptr);
    int setBar = 0;
    // Subscribed before the collection panel opens, so an event sent on its behalf would be
    // counted too.
    EventSubscription sub = EventCenter::Subscribe(EventID::SET_BAR, [&](const EventPayload&) { ++setBar; });

    // A bar panel without a slot keeps the bar where it is: closing it must
    // not take the balances with it.
    ASSERT_TRUE(panels->Show(UI::UICOLLECTIONPANEL));
    EXPECT_EQ(bar->transform.Parent()->Owner().name, "Content");
    panels->Close(UI::UICOLLECTIONPANEL);
    Wait(1.0);
    ASSERT_EQ(panels->GetUI(UI::UICOLLECTIONPANEL).Get(), nullptr);
    EXPECT_NE(Child(kMain, "Content/topBar/tokenGroup/textToken"), nullptr);

    GameObject& other = world.CreateObject("Other");
    // The slot is found by its name: a child called Top takes the bar.
    GameObject& top = world.CreateObject("Top", &other.transform);
    main->SetBar(other, 1);
    EXPECT_EQ(bar->transform.Parent(), &top.transform);
    main->SetBar(main->Owner(), 1);
    EXPECT_EQ(bar->transform.Parent()->Owner().name, "Content");
    // One for each of the two SetBar calls above; opening and closing the collection panel added
    // none.
    EXPECT_EQ(setBar, 2);
}

TEST_F(MainScreenTest, AnOfflineRewardOrChipsOpenTheirPanelsWithTheMainScreen) {
    // Both are set before Open, since the screen looks at them as it opens.
    UserData::OfflineToken = 12;
    UserData::OfflineChips = 3;
    Open();
    EXPECT_NE(panels->GetUI(UI::UIOFFLINEPANEL).Get(), nullptr);
    EXPECT_EQ(LayerOf(panels->GetUI(UI::UI_CELEBRATE_PANEL)), "Layer2");
    // These are static and are put back for the tests that follow. A failed ASSERT inside Open
    // returns from Open alone, so these lines are still reached.
    UserData::OfflineToken = 0;
    UserData::OfflineChips = 0;
}

// Uses the fixture's fake server and mirror but shows the debug panel by itself. Open is not
// called, so main stays null here.
class DebugPanelTest : public MainScreenTest {
protected:
    void Tap(const std::string& button) { Press(UI::UI_DEBUG_PANEL, "Content/" + button); }
};

TEST_F(DebugPanelTest, ButtonsDoubleHalveAndSetWhatTheySay) {
    ASSERT_TRUE(panels->Show(UI::UI_DEBUG_PANEL));
    EXPECT_EQ(Child(UI::UI_DEBUG_PANEL, "Content/loginText")->GetComponent<UiText>()->text, "4");
    // Doubling zero would stay at zero, so the first tap gives 1 and the following ones 2 and 4.
    // Halving then brings 4 back to 2.
    Tap("addTokenBtn");
    EXPECT_EQ(UserData::Token(), 1);
    Tap("addTokenBtn");
    Tap("addTokenBtn");
    EXPECT_EQ(UserData::Token(), 4);
    Tap("subTokenBtn");
    EXPECT_EQ(UserData::Token(), 2);
    // Dollars step from zero to one cent, then double: 0.01, 0.02. The server copy follows in
    // cents, as 2.
    Tap("addDollarBtn");
    EXPECT_FLOAT_EQ(UserData::Coin(), 0.01f);
    Tap("addDollarBtn");
    EXPECT_FLOAT_EQ(UserData::Coin(), 0.02f);
    EXPECT_EQ(mirror->chips.back(), 2);
    Tap("subDollarBtn");
    EXPECT_FLOAT_EQ(UserData::Coin(), 0.01f);
    Tap("addCardBtn");
    Tap("addCardBtn");
    EXPECT_EQ(UserData::AmazonCard(), 2);
    Tap("subCardBtn");
    EXPECT_EQ(UserData::AmazonCard(), 1);

    Tap("subPhysicalBtn");
    // Emptying the energy leaves a list of 5000 entries that add up to zero. Adding then puts 40
    // into entry 1, the same one the fixture fills.
    EXPECT_EQ(UserData::Physical()->size(), 5000u);
    EXPECT_EQ(UserData::PhysicalCount(), 0);
    EXPECT_EQ(server.physical.back(), 0);
    Tap("addPhysicalBtn");
    EXPECT_EQ((*UserData::Physical())[1], 40);
    EXPECT_EQ(server.physical.back(), 40);

    Tap("slotBtn");  // by day: a roulette spin
    EXPECT_EQ(UserData::RouletteNum(), 1);
    EXPECT_EQ(UserData::SlotsNum(), 0);
    Tap("loginBtn");
    EXPECT_EQ(server.loginDay, 5);
    EXPECT_EQ(Child(UI::UI_DEBUG_PANEL, "Content/loginText")->GetComponent<UiText>()->text, "5");
    Tap("endlessBtn");
    EXPECT_EQ(UserData::SavedCoinNum(), 1);
    Tap("subsBtn");
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 0);
    // The same button goes to 8 and back to 1. The scale is global, so the fixture's destructor
    // resets it if the test ends in between.
    Tap("speedBtn");
    EXPECT_EQ(Time::TimeScale(), 8.0f);
    Tap("speedBtn");
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    // The text is refreshed by the event, so the value is set first.
    UserData::weight = "w3";
    EventCenter::PostDispatchEvent(EventID::WEIGHT);
    EXPECT_EQ(Child(UI::UI_DEBUG_PANEL, "Content/weightText")->GetComponent<UiText>()->text, "w3");
}

}  // namespace
}  // namespace tumbla::test

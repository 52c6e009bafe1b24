/*
 * Feeds JSON and short-form lines to the automation driver and checks what a game component sees,
 * frame by frame, on a headless 540 by 960 backend. Run passes a line to ExecuteLine, the driver
 * feeds input to the backend and steps the host, and a Recorder in the world appends what the
 * Input facade reports to the fixture's log. Tests compare the reply with that log. SetUp uses up
 * frame 1, so the first step that takes a frame runs on frame 2. Some driver, screen and input
 * state is static and is reset around the tests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/app/EngineBackend.h"
#include "engine/app/Input.h"
#include "engine/audio/Audio.h"
#include "engine/base/AtomicFile.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/graphics/Screen.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// What the game saw each frame, through the Input facade.
struct Seen {
    int64_t frame;
    bool down, up, held;
    glm::vec2 position;
    bool back;
    std::string text;
};

class Recorder : public Component {
public:
    // Must be set before the first Update. The log belongs to the fixture and has to outlive the
    // world that holds this component.
    std::vector<Seen>* log = nullptr;
    void Update() override {
        log->push_back({Time::FrameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                        Input::GetMouseButton(0), Input::MousePosition(), Input::BackPressed(),
                        Input::TextThisFrame()});
    }
};

class Driver : public testing::Test {
protected:
    void SetUp() override {
        AutomationDriver::ResetForTests();
        auto made = std::make_unique<HeadlessBackend>(HeadlessBackendDef{{540, 960}, false});
        // The host takes ownership in the next line, so the raw pointer is kept before the move.
        // It is valid until host is reset.
        backend = made.get();
        host = std::make_unique<AppHost>(AppHostDef{}, std::move(made));
        driver = std::make_unique<AutomationDriver>(*host, *backend);
        host->GetWorld().CreateObject("Recorder").AddComponent<Recorder>().log = &seen;
        host->Step(1.0f / 60.0f);  // Recorder starts; frame 1
        seen.clear();
    }
    void TearDown() override {
        // The driver was built on references to the host and its backend, so it is destroyed
        // before them.
        driver.reset();
        host.reset();
        AutomationDriver::ResetForTests();
        Screen::ResetForTests();
    }
    nlohmann::json Run(const char* line) {
        std::optional<nlohmann::json> r = driver->ExecuteLine(line);
        // A line without a result fails here, and the empty object below avoids reading an empty
        // optional.
        EXPECT_TRUE(r.has_value());
        return r.value_or(nlohmann::json::object());
    }
    const Seen* At(int64_t frame) const {
        for (const Seen& s : seen)
            if (s.frame == frame) return &s;
        return nullptr;
    }

    std::vector<Seen> seen;
    HeadlessBackend* backend = nullptr;
    std::unique_ptr<AppHost> host;
    std::unique_ptr<AutomationDriver> driver;
};

TEST_F(Driver, TapPressesOnOneFrameAndReleasesOnTheNextAtTheFlippedPoint) {
    nlohmann::json r = Run(R"({"op":"tap","x":100,"y":160})");
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    // The press lands on frame 2 and the release on frame 3; the reply carries the last frame that
    // ran.
    EXPECT_EQ(r["frame"], 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 2);
    EXPECT_TRUE(seen[0].down);
    EXPECT_TRUE(seen[0].held);
    EXPECT_FALSE(seen[0].up);
    EXPECT_EQ(seen[0].position, glm::vec2(100, 800));  // top-left y 160 of 960 is 800 from the bottom
    EXPECT_TRUE(seen[1].up);
    EXPECT_FALSE(seen[1].held);
    EXPECT_FALSE(seen[1].down);
    Run(R"({"op":"frames","count":1})");
    EXPECT_FALSE(seen.back().up);  // one-frame flags are gone
}

TEST_F(Driver, HoldKeepsThePointerDownForTheGivenGameTime) {
    nlohmann::json r = Run(R"({"op":"hold","x":10,"y":10,"seconds":0.5})");
    EXPECT_TRUE(r["ok"].get<bool>());
    // At 60 frames a second, 0.5 seconds is 30 held frames. The release takes one more, so the log
    // has 31 entries and ends with the up.
    EXPECT_EQ(r["heldFrames"], 30);
    ASSERT_EQ(seen.size(), 31u);
    EXPECT_TRUE(seen.front().down);
    for (size_t i = 0; i < 30; ++i) EXPECT_TRUE(seen[i].held) << i;
    EXPECT_TRUE(seen.back().up);
}

TEST_F(Driver, WaitAdvancesExactGameTime) {
    struct Case {
        float timeScale;
        const char* line;
        int frames;
        double gameSeconds;
    };
    // A frame advances game time by 1/60 second times the scale, so at scale 0.5 a wait of 0.5
    // seconds needs 60 frames. A wait of 0 runs no frame.
    const Case cases[] = {
        {1.0f, R"({"op":"wait","seconds":0.5})", 30, 0.5},
        {1.0f, R"({"op":"wait","seconds":0})", 0, 0.0},
        {0.5f, R"({"op":"wait","seconds":0.5})", 60, 0.5},
        {1.0f, R"({"op":"frames","count":7})", 7, 7.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host->GetWorld().time.timeScale = c.timeScale;
        double start = host->GetWorld().time.time;
        int64_t startFrame = host->GetWorld().time.frameCount;
        nlohmann::json r = Run(c.line);
        EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
        EXPECT_EQ(host->GetWorld().time.frameCount - startFrame, c.frames);
        EXPECT_NEAR(host->GetWorld().time.time - start, c.gameSeconds, 1e-6);
    }
}

TEST_F(Driver, WaitWithFrozenTimeFailsInsteadOfHanging) {
    // At scale 0 game time stands still, so a wait that did nothing but watch it would loop for
    // ever.
    host->GetWorld().time.timeScale = 0.0f;
    nlohmann::json r = Run(R"({"op":"wait","seconds":0.1})");
    EXPECT_FALSE(r["ok"].get<bool>());
    EXPECT_NE(r["error"].get<std::string>().find("time scale"), std::string::npos);
}

TEST_F(Driver, KeyAndTextReachTheGameOnTheirFrame) {
    Run(R"({"op":"key","key":"escape"})");
    Run(R"({"op":"text","text":"abc"})");
    // Each step takes one frame: the key shows on the first, and the text on the second, where the
    // back flag is gone again.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].back);
    EXPECT_EQ(seen[1].text, "abc");
    EXPECT_FALSE(seen[1].back);
}

TEST_F(Driver, ClickTapsTheCentreOfTheObjectsRectangle) {
    nlohmann::json canvas = {
        {"name", "Canvas"},
        {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
        {"children",
         {{{"name", "Panel"},
           {"rect", {{"sizeDelta", {400, 200}}, {"anchoredPosition", {0, 100}}}},
           {"children", {{{"name", "Button"}, {"rect", {{"sizeDelta", {100, 50}}, {"anchoredPosition", {50, 0}}}}}}}}}}};
    host->GetWorld().ActivateScene(ParseSceneTemplate({{"name", "Ui"}, {"objects", {canvas}}}, "test"));
    // The new scene gets a Recorder, and one Step starts it. What that frame logged is cleared so
    // that seen[0] is the press.
    host->GetWorld().CreateObject("Recorder").AddComponent<Recorder>().log = &seen;
    host->Step(1.0f / 60.0f);
    seen.clear();

    nlohmann::json r = Run(R"({"op":"click","path":"Canvas/Panel/Button"})");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    // 540x960 is a little wider than 750x1334, so the height decides: 960/1334
    // px per unit, and the canvas grows to 540/scale units wide. The button
    // sits 50 right of the centre and 100 above it (its panel's offset).
    float scale = 960.0f / 1334.0f;
    // The width ratio 540/750 = 0.72 is just above 960/1334 = 0.7196, and the smaller one sets the
    // scale. The point is about (305.98, 551.96) from the bottom left, and the reply's y is 960 -
    // 551.96 = 408.04 from the top.
    glm::vec2 expected{270.0f + 50.0f * scale, 480.0f + 100.0f * scale};
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].down);
    EXPECT_NEAR(seen[0].position.x, expected.x, 0.01f);
    EXPECT_NEAR(seen[0].position.y, expected.y, 0.01f);
    EXPECT_NEAR(r["y"].get<float>(), 960.0f - expected.y, 0.01f);

    // The rectangle is x, y, width and height from the bottom left, so the click goes to (10 +
    // 40/2, 20 + 60/2) = (30, 50).
    AutomationDriver::SetRectResolver(
        [](World&, GameObject&, glm::vec2) { return std::optional<glm::vec4>(glm::vec4(10, 20, 40, 60)); });
    seen.clear();
    Run(R"({"op":"click","path":"Canvas/Panel"})");
    EXPECT_EQ(seen[0].position, glm::vec2(30, 50));

    EXPECT_FALSE(Run(R"({"op":"click","path":"Canvas/Nope"})")["ok"].get<bool>());
    // This resolver gives a rectangle for any object, so it is removed before checking that one
    // without a RectTransform is refused.
    AutomationDriver::SetRectResolver({});
    EXPECT_FALSE(Run(R"({"op":"click","path":"Recorder"})")["ok"].get<bool>());  // no RectTransform
}

TEST_F(Driver, DumpCollectsTheEngineStateAndTheRegisteredProviders) {
    AutomationDriver::AddDumpProvider("game", [](World&) { return nlohmann::json{{"coins", 42}}; });
    Run(R"({"op":"move","x":5,"y":15})");
    nlohmann::json r = Run(R"({"op":"dump"})");
    ASSERT_TRUE(r["ok"].get<bool>());
    EXPECT_EQ(r["state"]["game"]["coins"], 42);
    // The move took frame 2 and the dump took none of its own.
    EXPECT_EQ(r["state"]["engine"]["frame"], 2);
    EXPECT_EQ(r["state"]["engine"]["screen"], nlohmann::json({540.0, 960.0}));
    EXPECT_EQ(r["state"]["engine"]["mouse"], nlohmann::json({5.0, 15.0}));  // top-left, as given
    EXPECT_FALSE(r["state"]["engine"]["window"].get<bool>());
    AutomationDriver::RemoveDumpProvider("game");
    EXPECT_FALSE(Run(R"({"op":"dump"})")["state"].contains("game"));
}

TEST_F(Driver, ScreenshotWithoutAWindowIsSkippedWithALogLine) {
    test::LogCapture log;
    int64_t frame = host->GetWorld().time.frameCount;
    nlohmann::json r = Run("screenshot x.png");
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_TRUE(r["skipped"].get<bool>());
    EXPECT_EQ(host->GetWorld().time.frameCount, frame);
    EXPECT_TRUE(log.Contains("screenshot x.png skipped"));
}

TEST_F(Driver, RecordThenSoundWritesWhatTheMixerPlayedAsAWavFile) {
    EXPECT_FALSE(Run("sound never.wav")["ok"].get<bool>()) << "nothing recorded yet";
    ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
    test::TempDir dir;
    const std::string path = (dir.Path() / "out.wav").string();
    ASSERT_TRUE(Run("record")["ok"].get<bool>());
    // The recording grows by the time passed to Update, not by the wall clock: two calls of 0.25
    // give 0.5 seconds.
    Audio::Update(0.25);
    Audio::Update(0.25);
    nlohmann::json r = Run(("sound " + path).c_str());
    // Closed before the assertions below, since a failed ASSERT returns at once and would leave
    // the mixer open.
    Audio::Close();
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_NEAR(r["seconds"].get<double>(), 0.5, 1e-3);
    EXPECT_EQ(r["peak"], 0) << "nothing was playing";
    const std::optional<std::string> wav = AtomicFile::Read(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->substr(0, 4), "RIFF");
    // A 44 byte WAV header, then half a second of sound: 22050 frames of four bytes, 88244 bytes
    // in total.
    EXPECT_EQ(wav->size(), 44u + 22050u * 2u * 2u);
    EXPECT_FALSE(Run(("sound " + path).c_str())["ok"].get<bool>()) << "one recording, one file";
}

TEST_F(Driver, DownHoldMoveUpWalkThePointerThroughItsStates) {
    EXPECT_TRUE(Run("press 100 160")["ok"].get<bool>());
    EXPECT_TRUE(Run("hold 0.1")["ok"].get<bool>());
    EXPECT_TRUE(Run("move 120 200")["ok"].get<bool>());
    nlohmann::json up = Run("up");
    EXPECT_TRUE(up["ok"].get<bool>()) << up.dump();
    Run("frames 1");
    // The 0.1 second hold takes 6 frames. Entry 0 is the press, 1 to 6 the hold, 7 the move, 8 the
    // release and 9 the extra frame, so held is true for the first 8.
    ASSERT_EQ(seen.size(), 10u);  // down, 6 held, move, up, idle
    EXPECT_TRUE(seen[0].down);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(seen[i].held) << i;
        EXPECT_EQ(seen[i].down, i == 0) << i;
        EXPECT_FALSE(seen[i].up) << i;
    }
    EXPECT_EQ(seen[6].position, glm::vec2(100, 800));
    EXPECT_EQ(seen[7].position, glm::vec2(120, 760));
    EXPECT_TRUE(seen[8].up);  // released where it was last moved to
    EXPECT_FALSE(seen[8].held);
    EXPECT_EQ(seen[8].position, glm::vec2(120, 760));
    EXPECT_FALSE(seen[9].up || seen[9].held || seen[9].down);

    nlohmann::json again = Run("up");
    EXPECT_FALSE(again["ok"].get<bool>());  // nothing is down
    EXPECT_NE(again["error"].get<std::string>().find("not down"), std::string::npos);
}

TEST_F(Driver, AStreamPrintsOneResultPerStepAndStopsAtQuit) {
    std::istringstream in(
        "# warm up\n"
        R"({"op":"frames","count":2})" "\n"
        "garbage\n"
        "\n"
        R"({"op":"tap","x":1,"y":2})" "\n"
        R"({"op":"quit"})" "\n"
        R"({"op":"frames","count":100})" "\n");
    std::ostringstream out;
    // The garbage line is the one failed step, and it does not end the run. The comment and the
    // blank line give no result and take no step number, so frames is step 1 although it stands on
    // the second line. Quit gets a result of its own, and the 100 frames after it are not run.
    EXPECT_EQ(driver->RunStream(in, out), 1);
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> results;
    // parse throws on anything but one complete JSON value, so this also checks that each result
    // fills exactly one line.
    for (std::string line; std::getline(lines, line);) results.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]["step"], 1);
    EXPECT_TRUE(results[0]["ok"].get<bool>());
    EXPECT_FALSE(results[1]["ok"].get<bool>());
    EXPECT_EQ(results[2]["op"], "tap");
    EXPECT_EQ(results[3]["op"], "quit");
    EXPECT_TRUE(driver->Finished());
    EXPECT_TRUE(host->HasQuit());
    EXPECT_FALSE(Run(R"({"op":"frames","count":1})")["ok"].get<bool>());  // nothing runs after quit
}

TEST(InputFacade, ReadsTheLiveBackendAndNothingWithout) {
    Input::ResetForTests();
    EXPECT_FALSE(Input::GetMouseButton(0));
    {
        HeadlessBackend backend;
        // The injected press is read after PollEvents. Its position is already in the facade's
        // coordinates, so it is not flipped, and the mouse pointer counts as one touch.
        backend.Inject([](InputState& in) { in.OnPointerDown(kMousePointerId, {3, 4}); });
        backend.PollEvents();
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
        EXPECT_EQ(Input::MousePosition(), glm::vec2(3, 4));
        EXPECT_EQ(Input::TouchCount(), 1);
    }
    EXPECT_EQ(Input::Source(), nullptr);  // the backend unhooked itself
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

}  // namespace
}  // namespace tumbla

namespace tumbla {
namespace {

TEST_F(Driver, RegisteredStepsRunTheirBoundHandlerWithoutStepping) {
    AutomationSteps::ResetForTests();
    AutomationSteps::StepDef give;
    give.name = "give";
    // The words of the short form go under these keys in order, so "give 3" reaches parse with n
    // set to the number 3.
    give.shortKeys = {"n"};
    // What parse returns is what the bound handler gets as its second argument, here the bare
    // number.
    give.parse = [](const nlohmann::json& j, std::string& error) -> std::optional<nlohmann::json> {
        if (!j.contains("n")) error = "needs n";
        return j.contains("n") ? std::optional<nlohmann::json>(j["n"]) : std::nullopt;
    };
    ASSERT_TRUE(AutomationSteps::Register(give));

    // Registered but its owner has not started: the step fails and says why.
    nlohmann::json unbound = Run("give 3");
    EXPECT_FALSE(unbound["ok"].get<bool>());
    EXPECT_NE(unbound["error"].get<std::string>().find("has not started"), std::string::npos) << unbound.dump();

    int total = 0;
    // The handler refers to the local total, so the reset at the end of the test unbinds it before
    // total goes out of scope.
    ASSERT_TRUE(AutomationSteps::Bind("give", [&total](World&, const nlohmann::json& n) {
        // An error field in the result makes the step fail. Returning before the addition keeps
        // total at 3 after the refused -1.
        if (n.get<int>() < 0) return nlohmann::json{{"error", "cannot take"}};
        total += n.get<int>();
        return nlohmann::json{{"total", total}, {"ok", false}};  // "ok" is the driver's to set
    }));
    const int64_t frame = host->GetWorld().time.frameCount;
    nlohmann::json r = Run("give 3");
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["op"], "give");
    EXPECT_EQ(r["total"], 3);
    EXPECT_EQ(r["frame"], frame) << "a registered step takes no frame of its own";
    nlohmann::json refused = Run(R"({"op":"give","n":-1})");
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_EQ(refused["error"], "cannot take");
    EXPECT_EQ(total, 3);
    AutomationSteps::ResetForTests();
}

}  // namespace
}  // namespace tumbla

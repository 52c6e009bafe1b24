// The player's store and the local server's store are saved as one moment,
// and a save that fails says so and is written again later.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "StateTestSupport.h"
#include "game/foundation/UtilUi.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/ConfigSystem.h"
#include "game/state/SaveCheckpoint.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

class SaveCheckpointTest : public test::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ResetStores();
        struct Recorder : Util::ToastDoor {
            std::vector<std::string>* out;
            explicit Recorder(std::vector<std::string>* o) : out(o) {}
            void ShowToast(const std::string& text, int) override { out->push_back(text); }
        };
        Util::ToastDoor::Install(std::make_unique<Recorder>(&toasts));
    }
    void TearDown() override {
        ResetStores();
        Util::ResetUiForTests();
        Util::ToastDoor::Reset();
        StateTest::TearDown();
    }
    static void ResetStores() {
        ShadowServerData::ResetForTests();
        SaveCheckpoint::ResetForTests();
        UserData::ResetForTests();
        ConfigSystem::ResetForTests();
    }
    // A new run on the same data folder: both stores opened again from their files.
    static void Reopen() {
        ResetStores();
        UserData::Open();
        ShadowServerData::Init();
    }
    // One value that the game keeps in both stores.
    static void SetBoth(int32_t n) {
        UserData::SetToken(n);
        ShadowServerData::SetToken(n);
    }
    std::string PlayerFile() const { return dir.DataPath() + "config"; }
    std::string ServerFile() const { return dir.DataPath() + "serverConfig"; }

    std::vector<std::string> toasts;
};

TEST_F(SaveCheckpointTest, EverySaveWritesBothStoresUnderOneNumberAndABoardCaptureFirst) {
    Reopen();
    int captures = 0;
    SaveCheckpoint::SetBoardCapture([&captures] { ++captures; });
    SetBoth(5);
    ASSERT_TRUE(UserData::SaveNow());
    SetBoth(6);
    ShadowServerData::SaveNow();  // the server's own save points are checkpoints too
    EXPECT_EQ(captures, 2);
    const auto player = ConfigSystem::DeserializeObject(PlayerFile());
    const auto server = ConfigSystem::DeserializeObject(ServerFile());
    ASSERT_TRUE(player && server);
    EXPECT_EQ(SaveCheckpoint::NumberOf(player->attrDic), 2);
    EXPECT_EQ(SaveCheckpoint::NumberOf(server->attrDic), 2);
    Reopen();
    EXPECT_EQ(UserData::Token(), 6);
    EXPECT_EQ(ShadowServerData::Token(), 6);
}

TEST_F(SaveCheckpointTest, ASaveCutBetweenTheTwoFilesComesBackAsTheLastWholeCheckpoint) {
    struct Case {
        const char* what;
        bool playerAhead;  // which file got the cut checkpoint
    };
    for (const Case c : {Case{"player file written, server file not", true},
                         Case{"server file written, player file not", false}}) {
        SCOPED_TRACE(c.what);
        Reopen();
        SetBoth(1);
        ASSERT_TRUE(UserData::SaveNow());
        SetBoth(2);
        ASSERT_TRUE(UserData::SaveNow());
        // Checkpoint 3 reaches only one of the files.
        SetBoth(3);
        UserData::Config().attrDic[SaveCheckpoint::kCheckpointKey] = int64_t{3};
        ShadowServerData::Config().attrDic[SaveCheckpoint::kCheckpointKey] = int64_t{3};
        if (c.playerAhead) {
            ASSERT_TRUE(ConfigSystem::SerializeObject(PlayerFile(), UserData::Config()));
        } else {
            ASSERT_TRUE(ConfigSystem::SerializeObject(ServerFile(), ShadowServerData::Config()));
        }
        Reopen();
        EXPECT_EQ(UserData::Token(), 2);
        EXPECT_EQ(ShadowServerData::Token(), 2);
        EXPECT_TRUE(fs::exists((c.playerAhead ? PlayerFile() : ServerFile()) + ".unpaired"));
        ResetStores();
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
    }
}

TEST_F(SaveCheckpointTest, KillingTheGameAtRandomMomentsOfItsSavesNeverMixesTheStores) {
    std::mt19937 rng(20261225);
    int rounds = 0, seen = 0;
    for (; rounds < 60; ++rounds) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Reopen();
            for (int32_t n = UserData::Token() + 1;; ++n) {
                SetBoth(n);
                // A pause: the board's save of the player store, then the server's.
                (void)UserData::SaveNow();
                ShadowServerData::SaveNow();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(300, 15000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        Reopen();
        ASSERT_EQ(UserData::Token(), ShadowServerData::Token()) << "round " << rounds << ": mixed generations";
        if (UserData::Token() > 0) ++seen;
    }
    EXPECT_GT(seen, rounds / 2) << "too few saves finished for the test to mean much";
}

TEST_F(SaveCheckpointTest, AFailedSaveIsLoggedShownOnceKeptAndWrittenAtTheNextSave) {
    Reopen();
    SetBoth(7);
    ASSERT_TRUE(UserData::SaveNow());
    // The player's file cannot be replaced (a folder in its place: even a
    // privileged process cannot rename a file over it).
    logs.Expect("progress not saved");
    logs.Expect("cannot save");  // the file layer's own line
    fs::remove(PlayerFile());
    fs::create_directory(PlayerFile());
    SetBoth(8);
    EXPECT_FALSE(UserData::SaveNow());
    EXPECT_FALSE(UserData::SaveNow());
    EXPECT_TRUE(logs.Contains("progress not saved to " + PlayerFile()));
    ASSERT_EQ(toasts.size(), 1u) << "told once, not at every save point";
    EXPECT_EQ(UserData::Token(), 8) << "the state stays in memory";
    fs::remove(PlayerFile());
    ASSERT_TRUE(UserData::SaveNow());
    Reopen();
    EXPECT_EQ(UserData::Token(), 8);
    EXPECT_EQ(ShadowServerData::Token(), 8);

    // The server's file this time: the player's is written, the server's
    // caught up first at the next save.
    fs::remove(ServerFile());
    fs::create_directory(ServerFile());
    SetBoth(9);
    EXPECT_FALSE(UserData::SaveNow());
    EXPECT_EQ(toasts.size(), 2u) << "a success in between: told again";
    fs::remove(ServerFile());
    SetBoth(10);
    ASSERT_TRUE(UserData::SaveNow());
    Reopen();
    EXPECT_EQ(UserData::Token(), 10);
    EXPECT_EQ(ShadowServerData::Token(), 10);
}

}  // namespace
}  // namespace tumbla

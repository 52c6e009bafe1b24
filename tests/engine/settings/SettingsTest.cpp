/*
 * Checks how settings are merged, read and kept out of the log. Defaults come first, then an
 * override file, then environment variables, and the defaults also fix which keys exist and what
 * type each one has. Most tests pass the three layers as text and a fake environment through
 * FromText; others go through Load with real files in temporary folders. The tests of the shipped
 * defaults and of the global instance also need the built assets, which UseBuiltAssets makes
 * available. Log output is captured, so that warnings can be required and secret values can be
 * shown to be absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/base/AtomicFile.h"
#include "engine/base/Paths.h"
#include "engine/settings/Settings.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Stands in for the shipped defaults. The key strings differ from each other, so the log tests can
// search for each one separately.
constexpr const char* kDefaults = R"({
  "backend": { "mode": "embedded", "embeddedPort": 0, "gameBaseUrl": "http://127.0.0.1:1/api" },
  "crypto": { "aesKey": "DefaultAesKey001", "aesIv": "DefaultAesIv0001" },
  "netTime": { "sites": ["http://127.0.0.1:1/time", "http://127.0.0.1:2/"], "timeoutSeconds": 3 },
  "sdk": { "adFillRate": 0.9, "offerwallAppKey": "DefaultOfferKey", "enabled": true }
})";

// The returned function owns its copy of the variables, so it stays valid after the caller's map
// is gone. An unlisted name answers nullopt, which means not set and differs from an empty value.
Settings::Environment FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// Points Paths::AssetPath() at the built assets when the runner did not.
void UseBuiltAssets() {
    // An asset folder chosen by the runner is kept. Otherwise the variable stays set for the rest
    // of the process, so later tests see it as well.
    if (!std::getenv("TUMBLA_ASSET_DIR")) setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 1);
}

// Searches line by line, so the text has to lie within a single captured line.
bool AnyLineContains(const test::LogCapture& log, const std::string& text) {
    for (const auto& line : log.Lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(Settings, EnvironmentBeatsFileWhichBeatsDefaults) {
    test::LogCapture log;
    // The file sets the mode, the port and the fill rate, while the environment sets the mode
    // again. That leaves one key for each step of the precedence.
    const char* file = R"({"backend": {"mode": "remote", "embeddedPort": 5000}, "sdk": {"adFillRate": 1}})";
    Settings s = Settings::FromText(kDefaults, file,
                                    FakeEnv({{"TUMBLA_BACKEND_MODE", "offline"},
                                             {"TUMBLA_NETTIME_SITES", "http://a/, http://b/"},
                                             {"TUMBLA_SDK_ENABLED", "no"},
                                             {"TUMBLA_NETTIME_TIMEOUTSECONDS", "7"}}));
    EXPECT_EQ(s.GetString("backend.mode"), "offline");                        // env over file
    EXPECT_EQ(s.GetInt("backend.embeddedPort"), 5000);                        // file over default
    EXPECT_EQ(s.GetString("backend.gameBaseUrl"), "http://127.0.0.1:1/api");  // default
    EXPECT_DOUBLE_EQ(s.GetDouble("sdk.adFillRate"), 1.0);  // integer where a float is expected
    // A list can be given as one comma-separated string; the blank after the comma does not become
    // part of the second entry.
    EXPECT_EQ(s.GetStringList("netTime.sites"), (std::vector<std::string>{"http://a/", "http://b/"}));
    // The fallback is true on purpose: a false answer can come only from the "no" in the
    // environment.
    EXPECT_FALSE(s.GetBool("sdk.enabled", true));
    EXPECT_EQ(s.GetInt("netTime.timeoutSeconds"), 7);
    // The merged tree has to show the environment's value too, not just the typed getters.
    EXPECT_EQ(s.Tree()["backend"]["mode"], "offline");
}

TEST(Settings, EnvironmentNamesFollowTheDottedPath) {
    EXPECT_EQ(Settings::EnvironmentName("backend.mode"), "TUMBLA_BACKEND_MODE");
    // Dots become underscores and letters become upper case, but a capital inside a word gets no
    // underscore: timeoutSeconds turns into TIMEOUTSECONDS.
    EXPECT_EQ(Settings::EnvironmentName("netTime.timeoutSeconds"), "TUMBLA_NETTIME_TIMEOUTSECONDS");
    // A list variable may also hold a JSON array in place of the comma-separated form.
    Settings s = Settings::FromText(kDefaults, "", FakeEnv({{"TUMBLA_NETTIME_SITES", R"(["http://x/"])"}}));
    EXPECT_EQ(s.GetStringList("netTime.sites"), std::vector<std::string>{"http://x/"});
}

TEST(Settings, MistypedOrUnknownOverridesAreIgnoredWithAWarning) {
    test::LogCapture log;
    // Four kinds of bad entry at once: a string for a number, an unknown key in a known section,
    // an unknown section, and a number where a whole section belongs.
    const char* file =
        R"({"backend": {"embeddedPort": "not a number", "extra": 1}, "newSection": {}, "netTime": 5})";
    // The value starts with digits, but the trailing letters make it invalid as a whole; it must
    // not be read as 12.
    Settings s = Settings::FromText(kDefaults, file, FakeEnv({{"TUMBLA_BACKEND_EMBEDDEDPORT", "12ab"}}));
    EXPECT_EQ(s.GetInt("backend.embeddedPort"), 0);
    EXPECT_FALSE(s.Has("backend.extra"));
    EXPECT_FALSE(s.Has("newSection"));
    // Had the number 5 replaced the netTime section, the timeout below it would be gone.
    EXPECT_EQ(s.GetInt("netTime.timeoutSeconds"), 3);
    EXPECT_TRUE(log.Contains("unknown key \"backend.extra\""));
    EXPECT_TRUE(log.Contains("\"backend.embeddedPort\" must be number"));
    EXPECT_TRUE(log.Contains("TUMBLA_BACKEND_EMBEDDEDPORT is not a valid"));
}

TEST(Settings, ReadsAnswerTheFallbackForMissingOrOtherTypes) {
    test::LogCapture log;
    Settings s = Settings::FromText(kDefaults);
    EXPECT_EQ(s.GetString("backend.nothing", "fb"), "fb");
    EXPECT_EQ(s.GetInt("backend.mode", -2), -2);
    // A section is not a number either, so asking for it as one gives the fallback.
    EXPECT_DOUBLE_EQ(s.GetDouble("crypto", 4.5), 4.5);
    EXPECT_TRUE(s.GetStringList("backend.mode").empty());
    // Following a path through a plain string counts as not found and does not raise an error.
    EXPECT_FALSE(s.Has("backend.mode.deeper"));
}

TEST(Settings, BadOverrideFileLeavesTheDefaults) {
    test::TempDir dir;
    const std::string defaults = (dir.Path() / "default.json").string();
    const std::string overrides = (dir.Path() / "settings.json").string();
    ASSERT_TRUE(AtomicFile::Write(defaults, kDefaults));
    // The text breaks off after a complete "mode" entry. The file has to be dropped as a whole, so
    // the part that could be read must not take effect.
    ASSERT_TRUE(AtomicFile::Write(overrides, R"({"backend": {"mode": "remote",)"));
    test::LogCapture log;
    log.Expect("settings file ignored");
    Settings s = Settings::Load({defaults, overrides, {}});
    EXPECT_EQ(s.GetString("backend.mode"), "embedded");
    EXPECT_TRUE(log.Contains("settings file ignored"));

    // The brackets are balanced, but the root is a deeply nested array and not an object of
    // sections, so the defaults have to stay.
    ASSERT_TRUE(AtomicFile::Write(overrides, std::string(200, '[') + std::string(200, ']')));
    EXPECT_EQ(Settings::Load({defaults, overrides, {}}).GetString("backend.mode"), "embedded");

    // A valid file at the same path does take effect, which shows that the earlier ones were
    // ignored for their content and not for their location.
    ASSERT_TRUE(AtomicFile::Write(overrides, R"({"backend": {"mode": "remote"}})"));
    EXPECT_EQ(Settings::Load({defaults, overrides, {}}).GetString("backend.mode"), "remote");
    // A missing override file is a normal state and leaves the defaults in place.
    EXPECT_EQ(Settings::Load({defaults, (dir.Path() / "absent.json").string(), {}}).GetString("backend.mode"),
              "embedded");
}

// The player's settings.json lives in the configuration folder; one left in
// the data folder by an earlier version is read while the new place has none.
TEST(Settings, LoadReadsTheConfigFolderFileElseTheOldDataFolderOne) {
    // One combination of existing files. A null expected value means that no override exists and
    // the shipped default should be read.
    struct Case {
        const char* name;
        bool inConfig;
        bool inData;
        const char* expected;
    };
    const Case cases[] = {
        {"config only", true, false, "config@x.invalid"},
        {"old place only", false, true, "data@x.invalid"},
        {"both: config wins", true, true, "config@x.invalid"},
        {"neither", false, false, nullptr},
    };
    UseBuiltAssets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string configHome = dir.DataPath() + "xdg-config";
        // Points the configuration folder at a fresh temporary path, so a real settings file of
        // the user running the tests cannot influence the result.
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        if (c.inConfig) {
            std::filesystem::create_directories(configHome + "/tumbla2");
            ASSERT_TRUE(AtomicFile::Write(configHome + "/tumbla2/settings.json",
                                          R"({"support": {"email": "config@x.invalid"}})"));
        }
        if (c.inData) {
            ASSERT_TRUE(AtomicFile::Write(Paths::DataPath() + "settings.json", R"({"support": {"email": "data@x.invalid"}})"));
        }
        // With neither file present the path still names the configuration folder; the data folder
        // is chosen only when it alone has a file.
        EXPECT_EQ(Settings::OverridePath(),
                  c.inConfig || !c.inData ? configHome + "/tumbla2/settings.json" : Paths::DataPath() + "settings.json");
        Settings s = Settings::Load();
        if (c.expected) {
            EXPECT_EQ(s.GetString("support.email"), c.expected);
        } else {
            // Looks for an "@" and not for a fixed address, so the shipped contact can change
            // without breaking the test.
            EXPECT_NE(s.GetString("support.email").find('@'), std::string::npos);  // the shipped default
        }
        // The override files name only support.email, so these keys have to come from the shipped
        // defaults: merging works key by key and does not replace the whole tree.
        EXPECT_EQ(s.GetString("crypto.aesKey").size(), 16u);
        EXPECT_FALSE(s.GetStringList("netTime.sites").empty());
        // Removes the variable so that the next test does not look inside this case's temporary
        // folder.
        unsetenv("XDG_CONFIG_HOME");
    }
}

// The log file hides every string under a secret key, however deep.
TEST(Settings, SecretValuesListsEveryStringUnderASecretKey) {
    const std::string file = R"({"crypto": {"aesKey": "FileAesKey000001"}, "sdk": {"offerwallAppKey": "OfferKey123"}})";
    Settings s = Settings::FromText(kDefaults, file);
    const std::vector<std::string> values = s.SecretValues();
    // The list is taken from the merged settings: the AES key and the offer key come from the
    // file, while the IV was not overridden and comes from the defaults.
    for (const char* secret : {"FileAesKey000001", "DefaultAesIv0001", "OfferKey123"}) {
        EXPECT_NE(std::find(values.begin(), values.end(), secret), values.end()) << secret;
    }
    // Ordinary values must stay out of the list, or words such as "embedded" would be hidden
    // throughout the log.
    EXPECT_EQ(std::find(values.begin(), values.end(), "embedded"), values.end());
}

TEST(Settings, SecretsNeverReachTheLog) {
    const std::vector<std::string> secrets = {"DefaultAesKey001",
                                              "DefaultAesIv0001",
                                              "DefaultOfferKey",
                                              "LerdxkAkdJpiVcr6",
                                              "WrongTypeSecret",
                                              "EnkQrfFusTiksl66",
                                              "77112"};
    test::LogCapture log;
    log.Expect("settings file ignored");
    // Each entry takes a different route to a warning: an array in place of a string, an unknown
    // key inside a secret section, a number in place of a string, and an object in place of a
    // string. None of these warnings may quote the value.
    const std::string file = R"({"crypto": {"aesKey": ["WrongTypeSecret"], "aesKeyOld": "LeakedNewAesKey1",
                                  "aesIv": 77112}, "sdk": {"offerwallAppKey": {"x": "WrongTypeSecret"}}})";
    Settings s = Settings::FromText(kDefaults, file,
                                    FakeEnv({{"TUMBLA_CRYPTO_AESKEY", "EnkQrfFusTiksl66"},
                                             {"TUMBLA_SDK_ADFILLRATE", "WrongTypeSecret"}}));
    EXPECT_EQ(s.GetString("crypto.aesKey"), "EnkQrfFusTiksl66");
    // The number from the file has the wrong type, so the default remains; its digits are still
    // searched for in the log.
    EXPECT_EQ(s.GetString("crypto.aesIv"), "DefaultAesIv0001");
    // Reads with the wrong type are made for their possible log output, so the results are not
    // used.
    s.GetInt("crypto.aesKey");
    s.GetStringList("sdk.offerwallAppKey");
    // A broken file whose syntax error sits right inside a secret.
    Settings::FromText(kDefaults, R"({"crypto": {"aesKey": "LeakedNewAesKey1)");

    // Sends the printable form through the log as well, so the search below covers it along with
    // the warnings.
    EngineLog::Write(LogSeverity::Info, s.DescribeForLog());
    EXPECT_TRUE(log.Contains("\"aesKey\":\"<hidden>\""));
    // Ordinary values have to remain readable, or hiding everything would pass the test.
    EXPECT_TRUE(log.Contains("\"mode\":\"embedded\""));

    // An empty capture would make the loop below pass without testing anything.
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& secret : secrets) EXPECT_FALSE(AnyLineContains(log, secret)) << secret;
}

TEST(Settings, LogFormSurvivesAnEnvironmentValueThatIsNotUtf8) {
    // The byte 8E is a continuation byte with no lead byte before it, which is invalid UTF-8.
    const Settings s = Settings::FromText(kDefaults, {}, FakeEnv({{"TUMBLA_BACKEND_MODE", "re\x8Emote"}}));
    std::string text;
    ASSERT_NO_THROW(text = s.DescribeForLog());
    // The invalid byte is replaced by U+FFFD, encoded as EF BF BD, and the letters around it are
    // kept.
    EXPECT_NE(text.find("\"mode\":\"re\xEF\xBF\xBDmote\""), std::string::npos) << text;
}

TEST(Settings, SecretKeysAreRecognisedByNameAndSection) {
    // Anything in the crypto section counts, including the section name by itself. Elsewhere the
    // key name decides, in any letter case, as "a.AESIV" and "db.Password" show.
    for (const char* path : {"crypto.anything", "sdk.attributionDevKey", "devserver.operatorToken",
                             "x.clientSecret", "crypto", "a.AESIV", "db.Password"}) {
        EXPECT_TRUE(Settings::IsSecret(path)) << path;
    }
    // sdk.adFillRate shows that the sdk section is not secret as a whole; only the key names
    // inside it matter.
    for (const char* path : {"backend.mode", "support.email", "netTime.sites", "sdk.adFillRate"}) {
        EXPECT_FALSE(Settings::IsSecret(path)) << path;
    }
}

TEST(Settings, GlobalLoadsOnceAndCanBeReplaced) {
    test::TempDir dir;
    UseBuiltAssets();
    // Another test in the same process may have loaded the global settings already, so they are
    // dropped to force a new load.
    Settings::ResetGlobal();
    EXPECT_FALSE(Settings::Global().GetString("backend.mode").empty());
    // The replacement has just one key, and its value does not depend on the shipped files, so
    // reading "test" proves that the swap took place.
    Settings::SetGlobal(Settings::FromText(R"({"backend": {"mode": "test"}})"));
    EXPECT_EQ(Settings::Global().GetString("backend.mode"), "test");
    // Drops the replacement so that later tests in this process do not read it.
    Settings::ResetGlobal();
}

}  // namespace tumbla

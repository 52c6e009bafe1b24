// Writes the fuzz targets' seed corpus with the game's own code: save files
// written by the stores, a preferences database, board snapshots, backend
// answers from the local records and from the stand-in backends, their
// requests, automation scripts, and the files the game ships and the
// configuration host serves (language tables, phone zones, push texts,
// remote game configuration, offerwall configuration).
//
//   tumbla-fuzz-seeds <corpus folder>     (fuzz/corpus in the tree)
//
// Each seed's file name says what it is; running it again rewrites the same
// files (those holding a clock reading or an issued token get new bytes).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Paths.h"
#include "engine/prefs/Preferences.h"
#include "game/board/SceneData.h"
#include "game/net/ResponseData.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/AttributeFile.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "support/BackendRecords.h"
#include "support/DevServerHarness.h"
#include "support/FuzzSupport.h"

using namespace tumbla;
namespace fs = std::filesystem;

namespace {

// Set once in main(), with a trailing slash, before the first Seed() call; the paths below are
// built by plain concatenation.
std::string corpus;

// The target is the folder below the corpus and the name is the file in it, so one target can
// collect seeds from several steps.
void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
    fs::create_directories(corpus + target);
    fuzz::WriteFile(corpus + target + "/" + name, bytes);
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty string, not an error, so a wrong path would show up as an empty seed.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Built from constants alone, so the seeds that embed a board all describe the same one. The loop
// places three items at x = 0, 0.5 and 1, with drop types 1, 2 and 3; the last is tagged Fruit,
// the others Coin.
SceneData SampleScene() {
    SceneData scene;
    for (int i = 0; i < 3; ++i) {
        WigetData w;
        w.pos = {0.5f * static_cast<float>(i), 1.25f, -2.0f};
        w.rotate = {0.0f, 0.7071f, 0.0f, 0.7071f};
        w.scale = {1.0f, 1.0f, 1.0f};
        w.dropType = i + 1;
        w.tag = i == 2 ? "Fruit" : "Coin";
        scene.wigetDatas.push_back(w);
    }
    scene.lights = {true, false, true, false, false};
    scene.rewardTypes = {1, -1, 3, -1, 0};
    scene.gameStage = 2;
    scene.sceneState = 1;
    scene.countTime = 45;
    return scene;
}

// Produces three stores, one holding each value kind, one filled through the player's setters and
// one saved by the local server, along with empty ones. Several go to more than one target,
// because the same bytes can be read both as a bare envelope and as a particular store.
void SaveFiles() {
    // Every kind of value the payload can carry.
    AttrDic all;
    all[1] = std::monostate{};
    // The C++ type of each value matters here, not just its number: the casts and literal suffixes
    // keep 32-bit, 64-bit, float and double entries distinct.
    all[2] = int32_t{-7};
    // 2 to the power 40 does not fit in 32 bits, so a reader that truncated it would change the
    // value.
    all[3] = int64_t{1} << 40;
    all[4] = 2.5f;
    all[5] = 0.125;
    all[6] = true;
    all[7] = std::string("text");
    all[8] = DateTicks{638'000'000'000'000'000};
    all[9] = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2, 3});
    all[10] = std::make_shared<std::deque<int32_t>>(std::deque<int32_t>{5, 1, 2});
    auto account = std::make_shared<Account>();
    account->user_id = 12;
    account->authorization = "token";
    account->name = "player";
    all[11] = account;
    all[12] = std::make_shared<CounterInfo>();
    all[13] = std::make_shared<TimeInfo>(TimeInfo{638'000'000'000'000'000, 5});
    all[14] = std::make_shared<VersionInfo>();
    // Pairs a type name with bytes that are already encoded, nesting one encoded record inside
    // another.
    all[15] = std::make_shared<OpaqueRecord>(OpaqueRecord{"SceneData", SceneData::Encode(SampleScene())});
    const std::string allFile = AttributeFile::EncodeFile(all);
    Seed("save_envelope", "every-kind", allFile);
    Seed("save_envelope", "empty-store", AttributeFile::EncodeFile({}));

    // The player's store as the game leaves it after some play.
    UserData::ResetForTests();
    UserData::SetConfig(nullptr);
    UserData::SetToken(37);
    UserData::SetCoin(1.5f);
    UserData::SetAmazonCard(2);
    UserData::AddFruit(4);
    UserData::SetSlotsNum(1);
    UserData::SetCurGuideID(3);
    UserData::SetPhysicalTime(638'000'000'000'000'000);
    (void)UserData::Physical();
    (void)UserData::TokenMulQueue();
    UserData::AccountInfo()->user_id = 5;
    UserData::CounterInfo()->launchTimes = 4;
    (void)UserData::TimeInfo();
    (void)UserData::VersionInfo();
    SceneData::Store(SampleScene());
    // Encodes the dictionary as it stands at this call, so changes meant for the seed, the stored
    // board included, have to come before it.
    const std::string player = AttributeFile::EncodeFile(UserData::Config().attrDic);
    Seed("save_envelope", "player-store", player);
    Seed("player_store", "player-store", player);
    Seed("player_store", "every-kind", allFile);
    Seed("board_snapshot", "three-items", SceneData::Encode(SampleScene()));
    Seed("board_snapshot", "empty-board", SceneData::Encode(SceneData{}));

    // The local server's store, written by the local server.
    ShadowServerData::ResetForTests();
    ShadowServerData::SetToken(40);
    ShadowServerData::SetCoin(250);
    ShadowServerData::SetAmazonCard(1);
    (void)ShadowServerData::Fruit();
    ShadowServerData::SetLoginDay(2);
    ShadowServerData::SetRouletteRecordTime(1);
    (void)ShadowServerData::PhysicalTime();
    // The seed is read back from disk, so the store has to be written out first.
    ShadowServerData::SaveNow();
    const std::string server = ReadAll(ShadowServerData::path());
    // The file's bytes are already held in a string, so the reset cannot affect the two seeds
    // written from it.
    ShadowServerData::ResetForTests();
    Seed("save_envelope", "server-store", server);
    Seed("server_store", "server-store", server);
    Seed("server_store", "empty-store", AttributeFile::EncodeFile({}));
    UserData::ResetForTests();
}

// Each database lives in an inner block, so it is closed before its file is read. The working
// files sit in the data folder; just their bytes go to the corpus.
void PreferencesFile() {
    const std::string path = fuzz::DataDir() + "seed-prefs.sqlite3";
    {
        auto prefs = Preferences::Open(path);
        // The entries go through all three setters used here, for integers, floats and strings.
        prefs->SetInt("isFirstSetup", 1);
        prefs->SetInt("int", 42);
        prefs->SetFloat("float", 0.5f);
        prefs->SetString("string", "value");
        prefs->SetString("CashServerURL", "http://127.0.0.1:48620/api");
        prefs->SetString("EquipmentCode", "0123456789abcdef");
    }  // closing checkpoints the log into the file
    Seed("preferences", "game-keys", ReadAll(path));
    {
        // Opening and closing without setting a key gives a database with no entries of ours.
        auto prefs = Preferences::Open(fuzz::DataDir() + "seed-empty.sqlite3");
    }
    Seed("preferences", "empty-store", ReadAll(fuzz::DataDir() + "seed-empty.sqlite3"));
}

void SettingsFiles() {
    Seed("settings_json", "defaults", fuzz::ReadSourceFile("assets/settings/default.json"));
    // Names just the backend part, which exercises a settings tree with the other sections absent.
    Seed("settings_json", "remote-mode", R"({"backend":{"mode":"remote","gameBaseUrl":"http://127.0.0.1:9/api"}})");
    // Mixes value types: a fractional timeout, a whole-number fill rate, text for a latency, and
    // an unfamiliar key with a null nested inside an array.
    Seed("settings_json", "types", R"({"netTime":{"sites":["http://127.0.0.1:1/time"],"timeoutSeconds":2.5},)"
                                   R"("sdk":{"adFillRate":1,"adLatencyMs":"x"},"unknown":{"a":[1,{"b":null}]}})");
    // The four 2024 entries write the same date, 5 March, in different layouts. The one with an
    // offset is 06:07:09 in UTC, eight hours behind the local time it shows.
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"http-date", "Tue, 15 Nov 1994 08:12:31 GMT"},
             {"iso-zulu", "2024-03-05T14:07:09.123Z"},
             {"iso-offset", "2024-03-05 14:07:09+08:00"},
             {"year-first", "2024/03/05 14:07:09"},
             {"month-first", "03/05/2024 14:07:09"}}) {
        Seed("net_date", name, text);
    }
    Seed("online_game_config", "built-in", fuzz::ReadSourceFile("assets/Config/online_game_config"));
}

template <class T>
void Answer(const std::string& name, const T& value) {
    // The target picks the record type from this first byte. LoginResult is at place 6 in
    // BackendRecords, so its seed starts with byte 6; a type outside the list stops the build at
    // the static_assert in RecordIndex().
    const char selector = static_cast<char>(fuzz::RecordIndex<T>());
    Seed("backend_envelope", name, std::string(1, selector) + ToJsonText(ResponseData<T>::Success(value)));
}

// The fold calls Answer() once per tuple place with a default-built record, giving default-0 up to
// default-28 for the present 29 types. A type added to the tuple gets its seed without a change
// here.
template <size_t... I>
void EveryRecord(std::index_sequence<I...>) {
    (Answer("default-" + std::to_string(I), std::tuple_element_t<I, fuzz::BackendRecords>{}), ...);
}

void BackendAnswers() {
    EveryRecord(std::make_index_sequence<std::tuple_size_v<fuzz::BackendRecords>>{});
    // Fills nested records, lists and a negative offset, which the default-built login from
    // EveryRecord() leaves at their initial values.
    LoginResult login;
    login.user_id = 9;
    login.authorization = "abc";
    login.balance = Balance{120, 30, 1, {{3, 2}}};
    login.version_update = VersionUpdate{1, 2, "new", "http://127.0.0.1/"};
    login.tokencoin_nums = {{1, 3}, {5, 1}};
    login.tokencoin_factor_ids = std::vector<int32_t>{1, 2};
    login.time_offset = -3600;
    Answer("login", login);
    // The selector is written by hand: 0 reads the answer as std::string. Reordering
    // BackendRecords would silently change what this byte and the 6 below mean.
    Seed("backend_envelope", "failure", std::string(1, '\0') + R"({"code":10104,"message":"bad signature"})");
    // Here the code is quoted text and the data is JSON escaped inside a string, read as
    // LoginResult.
    Seed("backend_envelope", "code-as-text", std::string(1, '\x06') + R"({"code":"0","message":"","data":"{\"user_id\":3}"})");
}

// Requests to the stand-ins, and what they answer, as seeds for both sides.
void StandIns() {
    // One server and one in-memory database serve all the requests below, so changes made by one
    // case are still there for the next. Reordering the cases can change the recorded answers.
    fuzz::StandInBackends backends;
    struct RemoteCase {
        const char* name;
        // Index into RemoteRoutes(), so this has to follow that list when it changes.
        uint8_t route;
        std::string plain;
        size_t record;  // how the game reads the answer
    };
    const RemoteCase remote[] = {
        {"progress-save", 0, R"({"progress":"{\"level\":3}"})", fuzz::RecordIndex<std::string>()},
        {"push-bind", 1, R"({"push_id":"abc-123"})", fuzz::RecordIndex<std::string>()},
        {"choose-old", 2, R"({"business_id":"fb-1"})", fuzz::RecordIndex<OldRecord>()},
        {"review", 3, R"({"rate":5,"content":"good","src_type":"1"})", fuzz::RecordIndex<std::string>()},
        {"cash-history", 4, R"({"page_index":0,"page_size":20})", fuzz::RecordIndex<CashApplyHistorys>()},
        {"buy-token", 5, R"({"chips":200})", fuzz::RecordIndex<BuyTokenResult>()},
        {"buy-tools", 6, R"({"chips":100,"type":1})", fuzz::RecordIndex<BuyToolsResult>()},
    };
    for (const auto& c : remote) {
        // 0 sends no Authorization header, while 1 sends the token that the fresh database gives
        // to user 1.
        for (uint8_t auth : {uint8_t{0}, uint8_t{1}}) {
            // Four header bytes: route, form mode, authorization and time offset. Mode 2 leaves
            // encryption and signing to RemoteRequest(), so the seed itself stays readable.
            // Building from a character list keeps the zero bytes, at which a C string would end.
            std::string input = {static_cast<char>(c.route), 2, static_cast<char>(auth), 0};
            input += c.plain;
            const std::string name = std::string(c.name) + (auth ? "-issued" : "-guest");
            Seed("remote_backend", name, input);
            // The stored input and the request sent here come from the same bytes, so a request
            // seed and its answer seed belong together.
            const std::string response = backends.Feed(fuzz::RemoteRequest(backends.Context(), input));
            const auto body = response.find("\r\n\r\n");
            if (body != std::string::npos) {
                // Skips the four characters of the blank line that ends the headers, then puts the
                // record's selector byte in front of the body.
                Seed("backend_envelope", "stand-in-" + name,
                     std::string(1, static_cast<char>(c.record)) + response.substr(body + 4));
            }
        }
    }
    // The refusals: no fields, a stale stamp, an unknown token, an undecryptable payload.
    Seed("remote_backend", "no-fields", std::string{0, 0, 0, 0} + "a=1&b=%41");
    // Mode 0 sends the rest as the whole form, so no data, signature or timestamp field is added.
    // In the next seed the offset byte 100 counts in steps of 8 s, which puts its stamp 800 s from
    // the server clock.
    Seed("remote_backend", "stale", std::string{5, 2, 0, 100} + R"({"chips":1})");
    Seed("remote_backend", "unknown-token", std::string{5, 2, 2, 0} + R"({"chips":1})");
    // Mode 1 signs the rest as it stands, so the signature is computed over this very text and no
    // encryption takes place.
    Seed("remote_backend", "not-ciphertext", std::string{5, 1, 0, 0} + "bm90IGNpcGhlcnRleHQ=");

    // The order must match MakerRoutes(), because the position in this array becomes the route
    // byte: login is 0 and cash-apply-list is 10.
    const std::pair<const char*, std::string> maker[] = {
        {"login", "af_id=af1&idfa=id1&user_id=7&version=1.0&bundle_id=org.tumbla.coinpusher&timestamp=1800000000"},
        {"country", ""},
        {"ad-worth", "af_id=af1&bundle_id=b&network_id=n&ad_source=s&type=1&revenue=0.0123"},
        {"offerwall-worth", "af_id=af1&bundle_id=b&task_id=t1&tokens=30&source=wall"},
        {"purchase-worth", "af_id=af1&bundle_id=b&purchase_id=p&purchase_name=coins&type=1&revenue=0.99"},
        {"ab-test-tag", "af_id=af1&test_no=3&bundle_id=b&test_name=n&test_group=A&test_group_name=ga"},
        {"feedback", "af_id=af1&user_id=7&rate=4&content=hello%20there&src_type=2"},
        {"send-verify", "phone=5551234&country_code=1"},
        {"cash-apply", "payment_phone=5551234&payment_email=a%40b.invalid&country_code=1&verify_code=1234"
                       "&af_id=af1&idfa=id1&cash_type=1"},
        {"cash-types", "af_id=af1"},
        {"cash-apply-list", "af_id=af1&idfa=id1"},
    };
    for (size_t i = 0; i < std::size(maker); ++i) {
        // The second byte is zero, which puts the fields in the request body; bit 0 would move
        // them to the query string.
        Seed("maker_backend", maker[i].first, std::string{static_cast<char>(i), 0} + maker[i].second);
    }
    Seed("net_date", "stand-in-time-page", httputil::HttpDate(fuzz::kServerNow));
    // The maker stand-in's answers, as the game reads them (whole, no envelope).
    for (size_t i = 0; i < std::size(maker); ++i) {
        const std::string response = backends.Feed(fuzz::MakerRequest(std::string{static_cast<char>(i), 0} + maker[i].second));
        const auto body = response.find("\r\n\r\n");
        if (body == std::string::npos) continue;
        // The record depends on the position in the array: 1 is country, 9 is cash-types, and the
        // others are read as TarnBean. Moving an entry means changing these numbers too.
        const size_t record = i == 1 ? fuzz::RecordIndex<CountryResult>()
                              : i == 9 ? fuzz::RecordIndex<CashOutRuleBean>()
                                       : fuzz::RecordIndex<TarnBean>();
        Seed("backend_envelope", std::string("maker-") + maker[i].first,
             std::string(1, static_cast<char>(record)) + response.substr(body + 4));
    }
    // The same login fields with bit 0 set, so they travel in the query string and the body is
    // empty.
    Seed("maker_backend", "login-in-query", std::string{0, 1} + maker[0].second);
}

void Scripts() {
    // One JSON command a line, after a comment line. The line breaks stand outside the raw strings
    // because inside them \n would be a backslash and a letter.
    Seed("automation_script", "long-form",
         "# a test run\n"
         R"({"op":"wait","seconds":1.5})" "\n"
         R"({"op":"frames","count":3})" "\n"
         R"({"op":"tap","x":270,"y":600})" "\n"
         R"({"op":"hold","x":10,"y":20,"seconds":0.5,"pointer":2})" "\n"
         R"({"op":"down","x":1,"y":2})" "\n"
         R"({"op":"move","x":3,"y":4})" "\n"
         R"({"op":"up"})" "\n"
         R"({"op":"key","key":"escape"})" "\n"
         R"({"op":"text","text":"hello"})" "\n"
         R"({"op":"click","path":"Canvas/Panel/Button"})" "\n"
         R"({"op":"screenshot","path":"out.png"})" "\n"
         R"({"op":"record"})" "\n"
         R"({"op":"sound","path":"out.wav"})" "\n"
         R"({"op":"clock","to":"2026-12-25T10:00:00Z"})" "\n"
         R"({"op":"set","what":"dollars","value":2.5})" "\n"
         R"({"op":"set","what":"tokens","value":40})" "\n"
         R"({"op":"dump"})" "\n"
         R"({"op":"quit"})" "\n");
    // The same kind of commands in words, split by semicolons on one line. Several appear with
    // different argument counts, such as hold with one number and with three, or up with and
    // without a position.
    Seed("automation_script", "short-form",
         "wait 2; frames 10; tap 270 600; press 270 600; hold 5; hold 270 600 0.5; up; release; up 300 600; "
         "move 280 610; key enter; text some words; click Canvas/Panel/Button; screenshot out.png; record; "
         "sound out.wav; set energy 30; set dollars 1.25; clock +3600; clock 2026-12-25T10:00:00+01:00; dump; quit");
    // Collects a tap with one coordinate, a wait without its seconds, a misspelt command, a line
    // starting with two slashes, and a blank line.
    Seed("automation_script", "errors", "tap 1\n{\"op\":\"wait\"}\nwiat 2\n// comment\n\n");
}

void ShippedFiles() {
    Seed("language_file", "English.bytes", fuzz::ReadSourceFile("assets/English.bytes"));
    Seed("language_file", "Chinese.bytes", fuzz::ReadSourceFile("assets/Chinese.bytes"));
    Seed("language_file", "escapes-and-blank-lines", "1\x02a\\tb\\nc\r\n\r\n2\x02\r\n");
    // Key 7 appears twice with different texts, so the reader has to settle which one counts. Byte
    // 2 separates key from text.
    Seed("language_file", "duplicate-key", "7\x02one\r\n7\x02two\r\n");
    const std::string config = "assets/devserver/config/";
    Seed("phone_zones", "phonezone.json", fuzz::ReadSourceFile(config + "phonezone.json"));
    for (const char* file : {"push.json", "push-br.json", "push-de.json"}) {
        Seed("push_texts", file, fuzz::ReadSourceFile(config + file));
    }
    Seed("remote_config", "gameconfig.json", fuzz::ReadSourceFile(config + "gameconfig.json"));
    Seed("offerwall_config", "offerwall.json", fuzz::ReadSourceFile(config + "offerwall.json"));
    Seed("offerwall_config", "never", R"({ "time": -1 })");
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted; otherwise the program exits with 2 before writing
    // anything.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // The added slash makes the argument usable as a prefix: fuzz/corpus becomes fuzz/corpus/, to
    // which Seed() appends the target. Without it the target's name would run into the folder's.
    corpus = std::string(argv[1]) + "/";
    fuzz::Init();
    SaveFiles();
    PreferencesFile();
    SettingsFiles();
    BackendAnswers();
    StandIns();
    Scripts();
    ShippedFiles();
    std::printf("seeds written to %s\n", corpus.c_str());
    return 0;
}

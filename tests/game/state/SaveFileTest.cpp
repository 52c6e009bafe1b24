// The save file: round trips, damage detection and recovery, the golden file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "StateTestSupport.h"
#include "engine/base/AtomicFile.h"
#include "game/state/AttributeFile.h"
#include "game/state/ConfigSystem.h"
#include "game/state/SaveEnvelope.h"

namespace tumbla {
namespace {
namespace fs = std::filesystem;

// Each test works on one store file in its own temporary folder. Building another AttributeFile on
// Main() goes back through the disk, so what it loads cannot come from the object that saved.
class SaveFileTest : public test::StateTest {
protected:
    std::string Main() const { return dir.DataPath() + "store"; }

    // Files beside the store that a damaged load moved aside.
    std::vector<fs::path> Quarantined() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            // rfind with position 0 matches only at the very start of the name, so this is a
            // prefix test and the store itself is not listed.
            if (e.path().filename().string().rfind("store.corrupt-", 0) == 0) out.push_back(e.path());
        }
        return out;
    }
    void RemoveQuarantined() const {
        for (const auto& p : Quarantined()) fs::remove(p);
    }
    // The number goes into all three values, so two generations never compare equal: Small(1)
    // holds 1, {1, 2} and a TimeInfo of {10, 5}, Small(2) holds 2, {2, 2} and {20, 5}.
    static AttrDic Small(int32_t n) {
        AttrDic d;
        d[1] = n;
        d[12] = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{n, 2});
        d[33] = std::make_shared<TimeInfo>(TimeInfo{n * 10LL, 5});
        return d;
    }
};

TEST_F(SaveFileTest, EveryValueKindRoundTrips) {
    const AttrDic original = test::EveryKindStore();
    AttributeFile file(Main());
    ASSERT_TRUE(file.Save(original));
    AttributeFile fresh(Main());
    const StoreLoadResult r = fresh.Load();
    EXPECT_EQ(r.status, StoreLoadStatus::Loaded);
    EXPECT_TRUE(AttrDicEquals(r.dic, original));
}

TEST_F(SaveFileTest, MissingOrEmptyFileIsANewStore) {
    AttributeFile file(Main());
    EXPECT_EQ(file.Load().status, StoreLoadStatus::NewStore);
    // With no backup beside it an empty file counts as new, not as damaged, so nothing is moved
    // aside. Next to a good backup the same empty file is treated as a damaged save, as the
    // truncation test shows.
    ASSERT_TRUE(AtomicFile::Write(Main(), ""));
    const StoreLoadResult r = file.Load();
    EXPECT_EQ(r.status, StoreLoadStatus::NewStore);
    EXPECT_TRUE(r.dic.empty());
    EXPECT_TRUE(Quarantined().empty());
}

TEST_F(SaveFileTest, BytesAfterTheFrameAreIgnoredAndAShorterSaveReadsBackShorter) {
    AttrDic big;
    for (int32_t k = 0; k < 10; ++k) big[k] = std::string(100, static_cast<char>('a' + k));
    AttributeFile file(Main());
    ASSERT_TRUE(file.Save(big));
    ASSERT_TRUE(file.Save(Small(1)));
    EXPECT_TRUE(AttrDicEquals(AttributeFile(Main()).Load().dic, Small(1)));

    // A frame followed by leftovers of an older, longer write.
    const std::string withTail = AttributeFile::EncodeFile(Small(2)) + AttributeFile::EncodeFile(big);
    // The tail is itself a whole frame. Decoding must stop where the first frame ends; reading on
    // would bring in the ten keys of the larger store.
    const auto decoded = AttributeFile::DecodeFile(withTail);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(AttrDicEquals(*decoded, Small(2)));
}

TEST_F(SaveFileTest, TheBackupHoldsThePreviousGeneration) {
    AttributeFile file(Main());
    ASSERT_TRUE(file.Save(Small(1)));
    EXPECT_FALSE(fs::exists(file.BackupPath()));
    // From here each save turns the file it replaces into the backup: after saving 2 the backup is
    // 1, after saving 3 it is 2.
    ASSERT_TRUE(file.Save(Small(2)));
    ASSERT_TRUE(file.Save(Small(3)));
    const auto bak = AtomicFile::Read(file.BackupPath());
    ASSERT_TRUE(bak.has_value());
    EXPECT_TRUE(AttrDicEquals(*AttributeFile::DecodeFile(*bak), Small(2)));
    EXPECT_TRUE(AttrDicEquals(AttributeFile(Main()).Load().dic, Small(3)));
}

TEST_F(SaveFileTest, EverySingleBitFlipIsDetectedAndTheBackupIsUsed) {
    logs.Expect("is damaged");
    {
        AttributeFile file(Main());
        ASSERT_TRUE(file.Save(Small(1)));
        ASSERT_TRUE(file.Save(Small(2)));  // backup = generation 1
    }
    const std::string good = *AtomicFile::Read(Main());
    // Each bit costs a write and several loads, so the file has to stay small: under 200 bytes
    // means fewer than 1600 rounds.
    ASSERT_LT(good.size(), 200u);
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string bad = good;
        // Bit 13, for example, is byte 1 with mask 1 << 5, so that byte is XORed with 32.
        bad[bit / 8] = static_cast<char>(bad[bit / 8] ^ (1 << (bit % 8)));
        // Writing past AttributeFile leaves the backup at generation 1. The damaged bytes come
        // from generation 2, so a result equal to Small(1) can only have come from the backup.
        ASSERT_TRUE(AtomicFile::Write(Main(), bad));
        AttributeFile file(Main());
        const StoreLoadResult r = file.Load();
        ASSERT_EQ(r.status, StoreLoadStatus::RecoveredFromBackup) << "bit " << bit;
        ASSERT_TRUE(AttrDicEquals(r.dic, Small(1))) << "bit " << bit;
        // The damaged file is kept aside, byte for byte.
        const auto kept = Quarantined();
        ASSERT_EQ(kept.size(), 1u);
        ASSERT_EQ(*AtomicFile::Read(kept[0].string()), bad);
        // The good copy is back in place for the next start.
        ASSERT_EQ(AttributeFile(Main()).Load().status, StoreLoadStatus::Loaded);
        // The count of 1 above holds in the next round only if this round's file is gone.
        RemoveQuarantined();
    }
}

TEST_F(SaveFileTest, EveryTruncationIsDetectedAndTheBackupIsUsed) {
    logs.Expect("is damaged");
    {
        AttributeFile file(Main());
        ASSERT_TRUE(file.Save(Small(1)));
        ASSERT_TRUE(file.Save(Small(2)));
    }
    const std::string good = *AtomicFile::Read(Main());
    // Length 0 too: beside a good backup an empty file is a save cut to nothing.
    for (size_t len = 0; len < good.size(); ++len) {
        // The full length is left out of the loop because that file is intact.
        ASSERT_TRUE(AtomicFile::Write(Main(), good.substr(0, len)));
        const StoreLoadResult r = AttributeFile(Main()).Load();
        ASSERT_EQ(r.status, StoreLoadStatus::RecoveredFromBackup) << "length " << len;
        ASSERT_TRUE(AttrDicEquals(r.dic, Small(1))) << "length " << len;
        RemoveQuarantined();
    }
}

TEST_F(SaveFileTest, AFileThatCannotBeReadIsKeptAsideAndTheBackupIsUsed) {
    logs.Expect("is damaged");
    {
        AttributeFile file(Main());
        ASSERT_TRUE(file.Save(Small(1)));
        ASSERT_TRUE(file.Save(Small(2)));
    }
    // A folder where the file should be: it opens, but reading it fails.
    fs::remove(Main());
    // The name must be free for create_directory, hence the removal first. Only the backup still
    // holds a store then.
    fs::create_directory(Main());
    const StoreLoadResult r = AttributeFile(Main()).Load();
    EXPECT_EQ(r.status, StoreLoadStatus::RecoveredFromBackup);
    EXPECT_TRUE(AttrDicEquals(r.dic, Small(1)));
    ASSERT_EQ(Quarantined().size(), 1u);
    EXPECT_TRUE(fs::is_directory(Quarantined()[0]));
    EXPECT_EQ(AttributeFile(Main()).Load().status, StoreLoadStatus::Loaded);
}

TEST_F(SaveFileTest, ADamagedFileWithoutBackupGivesAnEmptyStoreAndIsKeptAside) {
    logs.Expect("is damaged");
    ASSERT_TRUE(AtomicFile::Write(Main(), "definitely not a save file"));
    const StoreLoadResult r = AttributeFile(Main()).Load();
    EXPECT_EQ(r.status, StoreLoadStatus::RecoveredEmpty);
    EXPECT_TRUE(r.dic.empty());
    // The main path is left free, so the next load finds a missing file and starts as a new store.
    EXPECT_FALSE(fs::exists(Main()));
    ASSERT_EQ(Quarantined().size(), 1u);
    EXPECT_EQ(r.quarantinedPath, Quarantined()[0].string());
    EXPECT_TRUE(logs.Contains("is damaged"));
}

TEST_F(SaveFileTest, ADamagedFileNeverReplacesTheBackup) {
    logs.Expect("is damaged");
    AttributeFile file(Main());
    ASSERT_TRUE(file.Save(Small(1)));
    ASSERT_TRUE(file.Save(Small(2)));
    ASSERT_TRUE(AtomicFile::Write(Main(), "junk"));
    // A writer that did not load first must not rotate the junk into the backup.
    AttributeFile other(Main());
    // Save has to check the file it is about to replace: the junk must not become the backup,
    // which stays at generation 1. Generation 2 is already gone with the overwrite.
    ASSERT_TRUE(other.Save(Small(3)));
    EXPECT_TRUE(AttrDicEquals(*AttributeFile::DecodeFile(*AtomicFile::Read(other.BackupPath())), Small(1)));
}

TEST_F(SaveFileTest, ConfigSystemReturnsNothingForANewStoreAndReusesItsFilePerPath) {
    EXPECT_EQ(ConfigSystem::url(), dir.DataPath() + "config");
    EXPECT_EQ(ConfigSystem::DeserializeObject(), nullptr);
    ConfigData data;
    data.attrDic = Small(4);
    const std::string serverPath = dir.DataPath() + "serverConfig";
    ASSERT_TRUE(ConfigSystem::SerializeObject(serverPath, data));
    auto back = ConfigSystem::DeserializeObject(serverPath);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(AttrDicEquals(back->attrDic, Small(4)));
    EXPECT_EQ(ConfigSystem::LastLoadStatus(serverPath), StoreLoadStatus::Loaded);
    EXPECT_FALSE(fs::exists(ConfigSystem::url()));
}

TEST_F(SaveFileTest, FieldsAndValueKindsOfANewerGameAreSkipped) {
    // Hand-made payload as a later version could write it:
    //   key 7 -> a value of an unknown kind (field 16), key 1 -> int32 3,
    //   and an unknown top-level field 99.
    const std::string payload(
        "\x0A\x07\x08\x07\x12\x03\x80\x01\x05"
        "\x0A\x06\x08\x01\x12\x02\x10\x06"
        "\x98\x06\x01",
        20);
    // Framing the payload makes the envelope valid, so only the unknown entries are being tested.
    // One of them comes before key 1, so skipping it must not end the decoding.
    const auto dic = AttributeFile::DecodeFile(SaveEnvelope::Frame(payload));
    ASSERT_TRUE(dic.has_value());
    // Key 7 is left out entirely rather than stored with an empty value.
    ASSERT_EQ(dic->size(), 1u);
    EXPECT_EQ(std::get<int32_t>(dic->at(1)), 3);
    EXPECT_TRUE(logs.Contains("attribute 7 has a value kind this version does not know"));
}

// The committed file was written by the first save format. It must keep
// loading, with the same content, whatever fields are added later.
// Regenerate only for a deliberate format break: TUMBLA_WRITE_GOLDEN=1.
TEST_F(SaveFileTest, TheGoldenFileOfTheFirstFormatLoads) {
    const std::string golden = std::string(TUMBLA_GOLDEN_DIR) + "/config-v1.bin";
    // With the variable set, the test reads back what it has just written; only a run without it
    // checks the committed file.
    if (std::getenv("TUMBLA_WRITE_GOLDEN")) {
        ASSERT_TRUE(AtomicFile::Write(golden, AttributeFile::EncodeFile(test::EveryKindStore())));
    }
    const auto bytes = AtomicFile::Read(golden);
    ASSERT_TRUE(bytes.has_value()) << golden;
    std::string why;
    const auto dic = AttributeFile::DecodeFile(*bytes, &why);
    ASSERT_TRUE(dic.has_value()) << why;
    // Changing a value in EveryKindStore() makes this comparison fail against the committed bytes.
    EXPECT_TRUE(AttrDicEquals(*dic, test::EveryKindStore()));
}

}  // namespace
}  // namespace tumbla

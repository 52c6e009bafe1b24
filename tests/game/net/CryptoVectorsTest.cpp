// Vectors computed once with the openssl command line (key and vector from
// the default settings) and pinned here:
//   printf '%s' "$plain" | openssl enc -aes-128-cbc -K <hex key> -iv <hex iv> -base64 -A
//   printf '%s' "$text" | openssl md5 / openssl sha1

#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "game/net/AESUtil.h"
#include "game/net/CashServerHelper.h"
#include "game/net/HashUtil.h"

namespace tumbla::test {
namespace {


class CryptoVectors : public BackendTest {};

TEST_F(CryptoVectors, AesMatchesOpensslForEmptyShortExactBlockAndQuotedText) {
    struct Case {
        const char* plain;
        const char* base64;
    } const cases[] = {
        {"{}", "KxLihGKfptD2ShJqIhit9g=="},
        {R"({"chips":200})", "BiHq7h7qq4NaLlyJklc6qQ=="},
        // A whole block of plain text gets a whole block of padding.
        {"exactly16bytes!!", "JEfDxi7tYHT4poz8SU3uXym6oIQxIaER6qHU/WdyFe4="},
        {R"({"progress":"a'; DROP TABLE x;--"})",
         "yX9ydWLg/EBvuq7dHj5vVU0BY6vo1taLOtXCiC132fdKXczA2uBU6/Pzbri4eQlo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AESUtil::Encrypt(c.plain), c.base64) << c.plain;
        EXPECT_EQ(AESUtil::Decrypt(c.base64).value_or("<none>"), c.plain);
    }
}

TEST_F(CryptoVectors, DecryptRefusesTextThatIsNotOurs) {
    EXPECT_FALSE(AESUtil::Decrypt("not base64!"));
    EXPECT_FALSE(AESUtil::Decrypt("KxLihGKfptD2ShJq"));  // not a whole block
    // Valid Base64 of a block under another key: the padding check fails
    // (or, rarely, gives other bytes; never the original).
    EXPECT_NE(AESUtil::Decrypt("AAAAAAAAAAAAAAAAAAAAAA==").value_or(""), "{}");
}

TEST_F(CryptoVectors, AKeyOfTheWrongLengthGivesNoCipherAndNamesTheKeysOnly) {
    logs.Expect("crypto.aesKey and crypto.aesIv must be");
    Log::logVeskStack = true;
    SetSetting("crypto.aesKey", "short-key");
    EXPECT_EQ(AESUtil::Encrypt("{}"), "");
    EXPECT_FALSE(AESUtil::Decrypt("KxLihGKfptD2ShJqIhit9g=="));
    for (const auto& line : logs.Lines()) EXPECT_EQ(line.find("short-key"), std::string::npos) << line;
}

TEST_F(CryptoVectors, HashesAreUpperCaseHex) {
    EXPECT_EQ(HashUtil::GetMD5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(HashUtil::GetMD5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(HashUtil::GetSHA1Hash("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(HashUtil::GetSHA1Hash("h\xC3\xA9llo"), "35B5EA45C5E41F78B46A937CC74D41DFEA920890");
}

TEST_F(CryptoVectors, SignatureIsLowerMd5OfDataKeyUserIdAndTimestamp) {
    // md5("BiHq7h7qq4NaLlyJklc6qQ==" + "TumblaSign01" + "0" + "1700000000")
    const auto form = CashServerHelper::Sign(nlohmann::ordered_json{{"chips", 200}}, 0, 1'700'000'000);
    EXPECT_EQ(form.json, R"({"chips":200})");
    EXPECT_EQ(form.data, "BiHq7h7qq4NaLlyJklc6qQ==");
    EXPECT_EQ(form.timestamp, "1700000000");
    EXPECT_EQ(form.signature, "ace59c6fcd7d1bc39a5fd3b41db86bef");
    const HttpFields expected = {{"data", form.data}, {"signature", form.signature}, {"timestamp", "1700000000"}};
    EXPECT_EQ(form.Fields(), expected);
    // Nothing to send is sent as an empty object.
    EXPECT_EQ(CashServerHelper::Sign(nullptr, 0, 1).json, "{}");
}

}  // namespace
}  // namespace tumbla::test

/*
 * Checks the crypto helpers against fixed answers and against malformed input. AesCbc objects come
 * from Create, which yields an empty optional for a key or vector of the wrong length, so the
 * tests assert the optional before using it. Known ciphertexts pin the output byte for byte, so a
 * change that merely round-trips still fails. The Crypto tests cover digests, a request signature
 * built from them, Base64, random values and string comparison. No state passes from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/crypto/AesCbc.h"
#include "engine/crypto/Crypto.h"

namespace tumbla {
namespace {

// Key and vector of the development settings; the expected texts were made
// once with `openssl enc -aes-128-cbc -K <hex> -iv <hex> -base64 -A`.
constexpr const char* kKey = "TumblaDevKey0001";
constexpr const char* kIv = "TumblaDevIv00001";

struct AesVector {
    const char* plain;
    const char* base64;
};

TEST(AesCbc, EncryptsAndDecryptsTheOpensslVectors) {
    // The plain texts cover both sides of a block edge: 7 bytes fill one padded block (24 Base64
    // characters), while 16 bytes need a second block just for padding (44 characters). The last
    // literal is split before the e because a hex escape would take that letter as another digit.
    const AesVector vectors[] = {
        {"{\"a\":1}", "4k+k41iSBOKrMHgawQgfcg=="},
        {"{\"chips\":200}", "BiHq7h7qq4NaLlyJklc6qQ=="},
        {"", "VraUepuDGYNZyfzLglyEag=="},  // a full padding block
        {"0123456789abcdef", "FdABUhO3YAaVgFvLB58hm3yuM76X4zxLBXIPXg4UJdI="},
        {"Gr\xC3\xBC\xC3\x9F" "e {\"x\":\"\xC3\xBC\"}", "nRW+S8x4vsxwHy02uBzMUt9mKR0LHi9oCLWPBkoSIqk="},
    };
    auto aes = AesCbc::Create(kKey, kIv);
    ASSERT_TRUE(aes.has_value());
    for (const auto& v : vectors) {
        // One object encrypts the whole table, yet each expected text starts from the same vector,
        // so no chaining state may carry over between calls.
        EXPECT_EQ(aes->EncryptToBase64(v.plain), v.base64) << v.plain;
        auto plain = aes->DecryptFromBase64(v.base64);
        ASSERT_TRUE(plain.has_value()) << v.base64;
        EXPECT_EQ(*plain, v.plain);
    }
}

TEST(AesCbc, RefusesBadKeysAndBadCipherText) {
    EXPECT_FALSE(AesCbc::Create("short", kIv).has_value());
    // Seventeen bytes, one more than an AES block: too long is refused just like too short.
    EXPECT_FALSE(AesCbc::Create(kKey, "0123456789abcdefX").has_value());

    auto aes = AesCbc::Create(kKey, kIv);
    ASSERT_TRUE(aes.has_value());
    const char* bad[] = {
        "",                          // nothing
        "not base64!",               // not Base64
        "4k+k41iSBOKrMHgawQgf",      // not whole blocks
        "AAAAAAAAAAAAAAAAAAAAAA==",  // a block whose padding is wrong
    };
    for (const char* text : bad) EXPECT_FALSE(aes->DecryptFromBase64(text).has_value()) << text;

    auto other = AesCbc::Create("AnotherKey000001", kIv);
    ASSERT_TRUE(other.has_value());
    auto wrong = other->DecryptFromBase64("4k+k41iSBOKrMHgawQgfcg==");
    // CBC has no integrity check, so a wrong key may by chance leave valid padding. Either a
    // refusal or different text is therefore accepted.
    EXPECT_TRUE(!wrong.has_value() || *wrong != "{\"a\":1}");
}

TEST(AesCbc, MovedFromObjectNoLongerEncrypts) {
    auto aes = AesCbc::Create(kKey, kIv);
    ASSERT_TRUE(aes.has_value());
    AesCbc moved = std::move(*aes);
    EXPECT_EQ(moved.EncryptToBase64("{\"a\":1}"), "4k+k41iSBOKrMHgawQgfcg==");
    // The optional still holds a value after the move, so this call reaches the emptied object,
    // which must answer with an empty string.
    EXPECT_EQ(aes->EncryptToBase64("{\"a\":1}"), "");  // NOLINT(bugprone-use-after-move)
}

TEST(Crypto, HashesAreUpperCaseHexOfTheKnownDigests) {
    EXPECT_EQ(Crypto::Md5UpperHex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Crypto::Md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Crypto::Sha1UpperHex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(Crypto::Sha1UpperHex("").size(), 40u);
}

TEST(Crypto, RequestSignatureMatchesOpenssl) {
    // data + signing constant + user id + timestamp, MD5, lower case.
    const std::string signature =
        Crypto::AsciiLower(Crypto::Md5UpperHex(std::string("4k+k41iSBOKrMHgawQgfcg==") + "TumblaSign01" + "0" +
                                               "1700000000"));
    // The four parts are joined without separators, so their order and exact spelling decide the
    // digest.
    EXPECT_EQ(signature, "51992b0f41498ae393b344e296a2abf1");
}

TEST(Crypto, Base64RoundTripsAndRejectsMalformedText) {
    // Lengths 0 to 4 reach every padding form. The last sample needs its explicit length because
    // it begins with a NUL byte.
    const std::string samples[] = {"", "f", "fo", "foo", "foob", std::string("\0\xFF\x10", 3)};
    for (const auto& s : samples) {
        auto back = Crypto::Base64Decode(Crypto::Base64Encode(s));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, s);
    }
    EXPECT_EQ(Crypto::Base64Encode("foob"), "Zm9vYg==");
    // Covers wrong lengths, padding in the middle, whitespace, padding alone and data after
    // padding.
    const char* bad[] = {"Zm9", "Zm9vYg=", "Zm=vYg==", "Zm9v\nYg==", "Zm9v Yg=", "====", "Zg=a"};
    for (const char* text : bad) EXPECT_FALSE(Crypto::Base64Decode(text).has_value()) << text;
}

TEST(Crypto, RandomValuesStayInRangeAndDiffer) {
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        auto v = Crypto::RandomBelow(1000000);
        ASSERT_TRUE(v.has_value());
        EXPECT_LT(*v, 1000000u);
        seen.insert(*v);
    }
    // Among 200 draws from a million values about 0.02 repeated pairs are expected, so allowing
    // nine repeats keeps chance failures negligible.
    EXPECT_GT(seen.size(), 190u);
    EXPECT_FALSE(Crypto::RandomBelow(0).has_value());
    auto hex = Crypto::RandomHex(16);
    ASSERT_TRUE(hex.has_value());
    // Sixteen is a count of bytes, and each byte gives two hex digits.
    EXPECT_EQ(hex->size(), 32u);
    EXPECT_NE(*hex, *Crypto::RandomHex(16));
}

TEST(Crypto, ConstantTimeEqualsComparesWholeStrings) {
    EXPECT_TRUE(Crypto::ConstantTimeEquals("token", "token"));
    EXPECT_TRUE(Crypto::ConstantTimeEquals("", ""));
    EXPECT_FALSE(Crypto::ConstantTimeEquals("token", "tokeN"));
    EXPECT_FALSE(Crypto::ConstantTimeEquals("token", "token2"));
    EXPECT_FALSE(Crypto::ConstantTimeEquals("", "x"));
}

}  // namespace
}  // namespace tumbla

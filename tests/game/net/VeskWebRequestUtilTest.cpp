/*
 * Exercises VeskWebRequestUtil over real local HTTP: plain text, parsed records, and pictures with
 * their cache. Each completion stores its arguments in an optional, and the test pumps frames
 * until that is filled. Downloads complete in a later frame, while a cached picture or an empty
 * picture address is answered inside the call, so callers have to cope with both.
 */
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "engine/image/ImageCodec.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/net/ServerRecords.h"

namespace tumbla::test {
namespace {

class VeskWebRequestUtilTest : public BackendTest {
protected:
    CaptureServer server;
};

TEST_F(VeskWebRequestUtilTest, GetHandsBackTheBodyOfA200AndNothingOtherwise) {
    logs.Expect("Response Error: ");
    struct Case {
        int status;
        const char* body;
        bool ok;
        const char* text;
    } const cases[] = {{200, "hello", true, "hello"}, {200, "", false, ""}, {404, "missing", false, ""}};
    for (const auto& c : cases) {
        server.Answer(c.status, c.body);
        std::optional<std::pair<bool, std::string>> got;
        VeskWebRequestUtil::Get(server.BaseUrl() + "/config/ad.json",
                                [&](bool ok, const std::string& text) { got.emplace(ok, text); });
        EXPECT_FALSE(got) << "a completion never runs inside the call";
        ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, c.ok) << c.status << " " << c.body;
        EXPECT_EQ(got->second, c.text);
    }
}

TEST_F(VeskWebRequestUtilTest, GetOfARecordParsesTheBodyOrAnswersTheDefault) {
    logs.Expect("not the expected record");
    server.Answer(200, R"({"country":"JP"})");
    std::optional<std::pair<bool, CountryResult>> got;
    VeskWebRequestUtil::Get<CountryResult>(server.BaseUrl() + "/c",
                                           [&](bool ok, const CountryResult& r) { got.emplace(ok, r); });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->first);
    EXPECT_EQ(got->second.country, "JP");

    // The JSON is cut off after the colon. The request itself succeeds with 200, yet the
    // completion gets false and a default record whose country is empty.
    server.Answer(200, R"({"country":)");
    got.reset();
    VeskWebRequestUtil::Get<CountryResult>(server.BaseUrl() + "/c",
                                           [&](bool ok, const CountryResult& r) { got.emplace(ok, r); });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->first);
    EXPECT_EQ(got->second.country, "");
}

TEST_F(VeskWebRequestUtilTest, AnImageIsDownloadedOnceAndThenAnsweredFromTheCache) {
    Image picture;
    picture.width = 2;
    picture.height = 1;
    // Two opaque pixels, red then green. With four bytes per pixel, 2 x 1 pixels need exactly
    // these 8 bytes.
    picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    server.Answer(200, ImageCodec::EncodePng(picture));
    const std::string url = server.BaseUrl() + "/avatar/7.png";

    std::optional<std::pair<bool, ImagePtr>> first;
    VeskWebRequestUtil::GetImage(url, [&](bool ok, ImagePtr image) { first.emplace(ok, image); });
    ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
    // These are ASSERTs because the width check below dereferences the pointer.
    ASSERT_TRUE(first->first);
    ASSERT_TRUE(first->second);
    EXPECT_EQ(first->second->width, 2);

    std::optional<std::pair<bool, ImagePtr>> second;
    VeskWebRequestUtil::GetImage(url, [&](bool ok, ImagePtr image) { second.emplace(ok, image); });
    // No frame is pumped between the call and this check, so the answer can only have come from
    // inside GetImage.
    ASSERT_TRUE(second.has_value()) << "a cached picture answers at once";
    EXPECT_TRUE(second->first);
    // This compares pointers: both callers share one decoded image, so a change made through one
    // would show in the other.
    EXPECT_EQ(second->second, first->second);
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(VeskWebRequestUtilTest, AnEmptyImageUrlFailsAtOnceAndAFailedDownloadIsNotCached) {
    logs.Expect("Response Error: ");
    std::optional<bool> empty;
    VeskWebRequestUtil::GetImage("", [&](bool ok, ImagePtr image) {
        empty = ok;
        EXPECT_FALSE(image);
    });
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(*empty);

    std::optional<bool> refused;
    // The request goes to a local port where no server is expected to listen, so the download
    // fails without leaving the machine.
    VeskWebRequestUtil::GetImage("http://127.0.0.1:1/none.png", [&](bool ok, ImagePtr) { refused = ok; });
    ASSERT_TRUE(PumpUntil([&] { return refused.has_value(); }));
    EXPECT_FALSE(*refused);
    // A failed download must leave no entry, or later calls for that address would be answered
    // from the cache. The cache is static, so the check also relies on no picture being left from
    // an earlier test.
    EXPECT_TRUE(VeskWebRequestUtil::textureDic().empty());
}

}  // namespace
}  // namespace tumbla::test

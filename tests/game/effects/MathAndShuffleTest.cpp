/*
 * Checks the shuffle and maths helpers of the effects code against results worked out by hand. The
 * shuffle tests seed a generator, shuffle short lists of consecutive numbers and compare the
 * outcome with the sorted list, with another run or with expected frequencies. Both generators are
 * reached through static calls and keep their state between tests, so the fixture resets the two
 * after each shuffle test. The remaining tests need no fixture: they build a small world or pass
 * in a function, then compare points, integrals and ray hits with known values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/AppHost.h"
#include "game/effects/TNMathUtil.h"
#include "game/effects/TNShuffle.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {
std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// How often each ordering of {0, 1, 2} comes out of `shuffle` in 6000 runs.
template <class F>
std::map<std::vector<int>, int> PermutationCounts(F shuffle) {
    // The ordering itself is the key, so one that never comes up is missing from the map rather
    // than present with a count of 0.
    std::map<std::vector<int>, int> counts;
    for (int run = 0; run < 6000; ++run) {
        // Starts from the sorted list in each run, so that a run's ordering depends on its own
        // draws and not on the ordering before it.
        std::vector<int> v = Iota(3);
        shuffle(v);
        ++counts[v];
    }
    return counts;
}

// A straight line through the origin, offering the Evaluate call that IntegrateCurve works with.
// Its integral from 0 to T is slope * T * T / 2, which the trapezoid rule hits exactly for any
// number of steps.
struct Line {
    float slope = 0.0f;
    float Evaluate(float t) const { return slope * t; }
};
}  // namespace

class TNShuffleTest : public ::testing::Test {
protected:
    void TearDown() override {
        TNShuffle::ResetForTests();
        EngineRandom::ResetForTests();
    }
};

TEST_F(TNShuffleTest, ShuffleIsAPermutationForEverySize) {
    TNShuffle::Seed(7);
    for (int n : {0, 1, 2, 3, 7, 100}) {
        std::vector<int> v = Iota(n);
        TNShuffle::Shuffle(v);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // Equal to the start list once sorted means that no element was lost or duplicated; sizes
        // 0 and 1 cover the lists with nothing to swap.
        EXPECT_EQ(sorted, Iota(n)) << "size " << n;
    }
}

TEST_F(TNShuffleTest, SameSeedGivesTheSameOrderAndAnotherSeedAnotherOrder) {
    auto shuffled = [](int seed) {
        TNShuffle::Seed(seed);
        std::vector<int> v = Iota(20);
        TNShuffle::Shuffle(v);
        return v;
    };
    // The lambda seeds again on each call, so the calls do not depend on how often or in what
    // order they run.
    EXPECT_EQ(shuffled(42), shuffled(42));
    EXPECT_NE(shuffled(42), shuffled(43));
    EXPECT_NE(shuffled(42), Iota(20));
}

TEST_F(TNShuffleTest, ArraysShorterThanTwoStayAndDrawNothing) {
    auto afterShortShuffles = [](bool shuffleShortOnes) {
        TNShuffle::Seed(9);
        if (shuffleShortOnes) {
            std::array<int, 1> one{5};
            std::vector<int> none;
            TNShuffle::Shuffle(one);
            TNShuffle::Shuffle(none);
            EXPECT_EQ(one[0], 5);
        }
        std::vector<int> v = Iota(10);
        TNShuffle::Shuffle(v);
        return v;
    };
    // The generator did not advance, so the next shuffle is what it would have been.
    EXPECT_EQ(afterShortShuffles(true), afterShortShuffles(false));
}

TEST_F(TNShuffleTest, EveryOrderingIsEquallyLikely) {
    // Swapping with any position (not only i..end) gives orderings 889 or 1111
    // times in 6000 instead of 1000 each; the tolerance is about 2 standard deviations.
    TNShuffle::Seed(123);
    auto own = PermutationCounts([](std::vector<int>& v) { TNShuffle::Shuffle(v); });
    // The second shuffle is measured after seeding EngineRandom instead of TNShuffle. With both
    // seeds fixed the counts repeat on each run, so the narrow tolerance does not make the test
    // flicker.
    EngineRandom::InitState(123);
    auto shared = PermutationCounts([](std::vector<int>& v) { TNMathUtil::Shuffle(v); });
    for (const auto* counts : {&own, &shared}) {
        // The loop below visits only orderings that occurred; this check is what notices one that
        // never did.
        ASSERT_EQ(counts->size(), 6u);
        for (const auto& [order, count] : *counts) EXPECT_NEAR(count, 1000, 60);
    }
}

TEST_F(TNShuffleTest, OwnGeneratorLeavesTheSharedRandomAlone) {
    EngineRandom::InitState(5);
    // Takes the reference value first, then rewinds with the same seed. One draw from the shared
    // generator during the shuffle would shift the next Range result.
    const int expected = EngineRandom::Range(0, 1000000);
    EngineRandom::InitState(5);
    std::vector<int> v = Iota(50);
    TNShuffle::Shuffle(v);
    EXPECT_EQ(EngineRandom::Range(0, 1000000), expected);
}

TEST(TNMathUtil, PointInOrientedBoxUsesTheBoxSpaceAndStrictBounds) {
    TestHost host;
    GameObject& boxObj = host.GetWorld().CreateObject("Box");
    boxObj.transform.SetPosition({10.0f, 0.0f, 0.0f});
    boxObj.transform.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    boxObj.transform.SetLocalScale({2.0f, 1.0f, 1.0f});
    // Box space: x and y in (-0.5, 0.5), z in (1, 3); world x = 10 + local z.
    const BoxVolume volume{{0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 2.0f}};
    // In the rows without a remark, 12.9 is local z = 2.9, just short of the face at 3, and y =
    // 0.6 is past the half height of 0.5.
    struct Case {
        glm::vec3 point;
        bool inside;
    } cases[] = {
        {{12.0f, 0.0f, 0.0f}, true},    // local z = 2 (the centre): +90 about y maps local z to world x
        {{10.0f, 0.0f, 0.0f}, false},   // the transform's origin lies outside the offset box
        {{13.0f, 0.0f, 0.0f}, false},   // local z = 3: on the face, strict bound
        {{12.9f, 0.0f, 0.0f}, true},
        {{12.0f, 0.0f, -0.9f}, true},   // local x = 0.45: the x scale of 2 halves it
        {{12.0f, 0.0f, -1.1f}, false},  // local x = 0.55
        {{12.0f, 0.6f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TNMathUtil::IsPointInOABB(c.point, boxObj.transform, volume), c.inside)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST(TNMathUtil, TrapezoidIntegrationAndItsEdges) {
    test::LogCapture log;
    auto square = [](float x) { return x * x; };
    // One step is exact for a straight line: (1 + 7) / 2 * 3 = 12.
    EXPECT_FLOAT_EQ(TNMathUtil::Integrate([](float x) { return 2.0f * x + 1.0f; }, 0.0f, 3.0f, 1), 12.0f);
    // With 100 steps the trapezoid error for x * x is about 1.7e-5, inside the tolerance.
    EXPECT_NEAR(TNMathUtil::Integrate(square, 0.0f, 1.0f, 100), 1.0f / 3.0f, 1e-4);
    // Swapped bounds give a negative step, so the result changes sign.
    EXPECT_NEAR(TNMathUtil::Integrate(square, 1.0f, 0.0f, 100), -1.0f / 3.0f, 1e-4);
    EXPECT_FLOAT_EQ(TNMathUtil::Integrate(square, 2.0f, 2.0f, 10), 0.0f);
    // Zero steps must give 0 and a log message instead of a division by zero.
    EXPECT_FLOAT_EQ(TNMathUtil::Integrate(square, 0.0f, 1.0f, 0), 0.0f);
    EXPECT_TRUE(log.Contains("at least one step"));
    // Slope 4 up to 2: 4 * 2 * 2 / 2 = 8.
    EXPECT_FLOAT_EQ(TNMathUtil::IntegrateCurve(Line{4.0f}, 0.0f, 2.0f, 3), 8.0f);
}

TEST(TNMathUtil, RayMeetsTheHorizontalPlaneOnlyInFront) {
    TestHost host;
    GameObject& table = host.GetWorld().CreateObject("Table");
    table.transform.SetPosition({5.0f, -30.0f, 7.0f});
    // The ray falls 40 units, from y = 10 to y = -30, and moves as far in z as it falls: z = 2 +
    // 40 = 42. x stays 1, which shows that only the height of the table counts, not its x of 5 or
    // z of 7.
    const Ray down{{1.0f, 10.0f, 2.0f}, glm::normalize(glm::vec3(0.0f, -1.0f, 1.0f))};
    auto hit = TNMathUtil::GetPointInPlane(down, table.transform);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 1.0f, 1e-4);
    EXPECT_NEAR(hit->y, -30.0f, 1e-4);
    EXPECT_NEAR(hit->z, 42.0f, 1e-4);
    EXPECT_FALSE(TNMathUtil::GetPointInPlane(Ray{{0, 10, 0}, {0, 0, 1}}, table.transform));  // parallel
    EXPECT_FALSE(TNMathUtil::GetPointInPlane(Ray{{0, 10, 0}, {0, 1, 0}}, table.transform));  // away

    Camera cam;
    cam.position = {0.0f, 20.0f, 0.0f};
    // The camera looks at a point that lies on the table's plane, so the ray through the middle of
    // the viewport must land on that point.
    cam.rotation = camera::LookRotation(cam.position, {0.0f, -30.0f, 50.0f});
    const glm::vec2 viewport{540.0f, 960.0f};
    auto centre = TNMathUtil::GetPointInPlane(cam, viewport, viewport * 0.5f, table.transform);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 0.0f, 1e-2);
    EXPECT_NEAR(centre->z, 50.0f, 1e-2);
}

}  // namespace tumbla

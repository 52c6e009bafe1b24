/*
 * Tests two random sources: a seeded object with its own sequence, and an engine-wide generator
 * whose state is shared through static calls. Both have to repeat a sequence for the same seed and
 * stay within their bounds.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/Random.h"

namespace tumbla {

TEST(SeededRandom, SameSeedGivesTheSameSequence) {
    SeededRandom a(42);
    SeededRandom b(42);
    SeededRandom c(43);
    std::vector<int> va, vb, vc;
    for (int i = 0; i < 50; ++i) {
        va.push_back(a.Next(0, 1000));
        vb.push_back(b.Next(0, 1000));
        vc.push_back(c.Next(0, 1000));
    }
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);
}

TEST(SeededRandom, ValuesStayInTheirRanges) {
    SeededRandom r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is exclusive, so the possible values are -3 to 3, seven in all.
        const int v = r.Next(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
        const double d = r.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        ASSERT_GE(r.Next(), 0);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value reachable
    // An empty or reversed range returns its lower argument.
    EXPECT_EQ(r.Next(5, 5), 5);
    EXPECT_EQ(r.Next(5, 1), 5);
    EXPECT_EQ(r.Next(0), 0);
    EXPECT_EQ(r.Next(1), 0);
    // This range spans 4,294,967,295 values, more than an int can hold, so a width computed in int
    // would overflow.
    const int wide = r.Next(-2147483647 - 1, 2147483647);
    EXPECT_LT(wide, 2147483647);
}

TEST(EngineRandom, InitStateReplaysAndRangesFollowEngineRules) {
    EngineRandom::InitState(1234);
    std::vector<float> first;
    for (int i = 0; i < 20; ++i) first.push_back(EngineRandom::Range(0.0f, 1.0f));
    EngineRandom::InitState(1234);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(EngineRandom::Range(0.0f, 1.0f), first[static_cast<std::size_t>(i)]);

    std::set<int> ints;
    for (int i = 0; i < 1000; ++i) {
        const int v = EngineRandom::Range(1, 4);  // max exclusive
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        ints.insert(v);
        const float f = EngineRandom::Range(2.0f, -2.0f);  // bounds in either order, inclusive
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_EQ(ints.size(), 3u);
    EXPECT_EQ(EngineRandom::Range(3, 3), 3);
    // The state outlives this test, so it is reset to keep the seed from reaching later ones.
    EngineRandom::ResetForTests();
}

}  // namespace tumbla

#include "engine/base/random.h"
#include <gtest/gtest.h>
#include <climits>
#include <set>

using engine::Random;

TEST(Random, MatchesThePcg32ReferenceOutput) {
    // pcg32-demo's first outputs for seed 42, stream 54.
    Random& r = Random::instance();
    r.seed(42, 54);
    const uint32_t want[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t w : want) EXPECT_EQ(r.next(), w);
}

TEST(Random, SameSeedSameRun) {
    Random& r = engine::rng();
    r.seed(7);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(r.range(0, 1000));
    r.seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r.range(0, 1000), first[static_cast<size_t>(i)]);
    r.seed(8);
    int same = 0;
    for (int i = 0; i < 50; ++i) same += r.range(0, 1000) == first[static_cast<size_t>(i)];
    // Two unrelated runs agree at one position with a chance of 1 in 1001, so a stray match is
    // allowed for.
    EXPECT_LT(same, 5);
}

TEST(Random, RangeIsInclusiveAndStaysInBounds) {
    Random& r = engine::rng();
    r.seed(1);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        int v = r.range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.range(3, 3), 3);
    // Reversed bounds give back the first argument.
    EXPECT_EQ(r.range(5, 1), 5);
    for (int i = 0; i < 100; ++i) {
        // This span has 2^32 values, one more than a uint32_t can hold, so a width computed as max
        // - min + 1 would wrap to 0.
        int v = r.range(INT_MIN, INT_MAX);   // the whole span must not overflow
        (void)v;
        float u = r.uniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        float w = r.uniform(2.0f, 4.0f);
        ASSERT_GE(w, 2.0f);
        ASSERT_LT(w, 4.0f);
    }
}

// The promotion fuzz target's seed corpus, run through both readings.
#include "fuzz/promotion_run.h"
#include "promo_server_fixture.h"
#include <gtest/gtest.h>

TEST(PromotionCorpus, EverySeedReadsSafely) {
    const std::filesystem::path dir = std::filesystem::path(HOTEL_SOURCE_DIR) / "fuzz/corpus/promotion";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++seeds;
        EXPECT_TRUE(fuzz::promotionReadingsSane(readFile(entry.path().string()))) << entry.path().filename();
    }
    EXPECT_GT(seeds, 0);
}

// Every fuzz seed, run through the inbound entry in the normal build.
#include "support/harness.h"
#include "fuzz/envelope_run.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

struct EnvelopeCorpus : EngineTest {};

TEST_F(EnvelopeCorpus, EverySeedIsHarmless) {
    std::vector<fs::path> seeds;
    for (const char* dir : {HOTEL_SOURCE_DIR "/fuzz/corpus/envelope", HOTEL_BINARY_DIR "/fuzz-corpus"})
        for (const auto& e : fs::directory_iterator(dir)) seeds.push_back(e.path());
    // Directory iteration has no set order; sorting makes runs repeatable.
    std::sort(seeds.begin(), seeds.end());
    // Without a minimum, empty folders would let the loop pass having tested nothing.
    ASSERT_GE(seeds.size(), 16u);
    testing::internal::CaptureStderr();
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Director and bridge are reset before each seed, so a failure belongs to the seed named
        // in the message and not to what an earlier one left behind.
        engine::Director::resetForTests();
        host::resetForTests();
        fuzz::EnvelopeRun r;
        r.run(text.str());
        EXPECT_TRUE(r.sane()) << seed.filename() << ": " << r.sent.size() << " sent, " << r.calls << " calls";
    }
    testing::internal::GetCapturedStderr();
    host::resetForTests();
}

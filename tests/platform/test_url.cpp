#include "support/harness.h"
#include "trace_events.h"
#include "engine/platform/url.h"

struct UrlTest : EngineTest {
    void TearDown() override {
        // The test's handler holds a reference to a vector local to the test body, so it must not
        // stay installed afterwards.
        engine::setUrlHandler(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(UrlTest, EveryUrlIsRecordedOnlyWebAddressesLeave) {
    std::vector<std::string> handed;
    engine::setUrlHandler([&](const std::string& u) { handed.push_back(u); });
    const std::string urls[] = {
        "market://details?id=net.vizuvuduvizudovare.Marivelle",
        "https://quellon.example/privacy-policy.html",
        "HTTP://Example.com/a",
        "http://x.example/a b",          // a space could split an argument list
        "http://x.example/\n--flag",
        "file:///etc/passwd",
        "-http://x",
    };
    for (const auto& u : urls) EXPECT_TRUE(engine::openURL(u));
    EXPECT_FALSE(engine::openURL(""));
    EXPECT_EQ(handed, (std::vector<std::string>{urls[1], urls[2]}));
    auto ev = traceEvents("url");
    // Seven addresses plus the empty string, which is recorded although the call returns false.
    ASSERT_EQ(ev.size(), 8u);
    EXPECT_EQ(field(ev[0], "url"), "\"market://details?id=net.vizuvuduvizudovare.Marivelle\"");
    EXPECT_EQ(logLines()[0], "open url market://details?id=net.vizuvuduvizudovare.Marivelle");
}

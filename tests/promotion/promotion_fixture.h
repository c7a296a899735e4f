// Promotion tests: a fresh Promotion and HTTP client per test, the splash's
// promotion resets in the settings store, and a real server whose folder the
// test fills. The free helpers serve the exit dialog's tests too.
#pragma once
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "engine/base/trace.h"
#include "game/promotion/Promotion.h"
#include "game/shell/Keys.h"
#include "game/frontend/Splash.h"
#include "promo_server_fixture.h"
#include "support/harness.h"
#include <map>
#include <memory>

// Each launch starts the promotion state the way the splash leaves it.
inline void splashResets() { Splash::resetPromotion(); }

// Steps until the network is idle (bounded).
inline void settle(float maxSeconds = 10) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && engine::Director::instance().servicesBusy(); ++i)
        networkFrame();
    networkFrame();
}

// Every setting the downloader may write, as text.
inline std::map<std::string, std::string> promotionSettings() {
    auto& s = engine::Settings::instance();
    std::map<std::string, std::string> m;
    for (const char* k : {key::rulesMetaResponce, key::rulesExitMetaResponce, key::exitImagePath, key::adImagePath,
                          key::newImagePath})
        m[k] = s.getString(k, "<unset>");
    for (const char* k : {key::downloadAdImageComplete, key::downloadExitImageComplete,
                          key::downloadThumbImageComplete, key::laodingImages})
        m[k] = s.has(k) ? (s.getBool(k) ? "true" : "false") : "<unset>";
    for (const char* k : {key::useCase, key::load, key::show})
        m[k] = s.has(k) ? std::to_string(s.getInt(k)) : "<unset>";
    return m;
}

// Trace lines of event `ev` mentioning `needle`.
inline int traced(const std::string& ev, const std::string& needle) {
    int n = 0;
    for (const auto& l : engine::Trace::instance().lines())
        n += l.find("\"" + ev + "\"") != std::string::npos && l.find(needle) != std::string::npos;
    return n;
}

struct PromotionTest : EngineTest {
    std::string root;
    std::unique_ptr<TestServer> server = std::make_unique<TestServer>();

    static constexpr const char* kExitFile = "vizuvuduvizudovare_extra/universal/back_exit.xml";
    static constexpr const char* kStartFile = "vizuvuduvizudovare_extra/universal/start_universal_landscape.txt";

    void SetUp() override {
        EngineTest::SetUp();
        root = tempDir + "www/";
        std::filesystem::create_directories(root);
        server->start(root);
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        Promotion::setServerBase(server->base());
        engine::HttpClient::getInstance()->setTimeoutForRead(2);
        splashResets();
    }
    void TearDown() override {
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        server.reset();
        EngineTest::TearDown();
    }

    void serve(const std::string& rel, const std::string& bytes) { writeFile(root, rel, bytes); }
};

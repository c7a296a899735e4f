// Scene pictures decoded side by side before a scene is built: each declared
// list is exactly what its scene loads, and the pool changes nothing anyone
// sees: the demo's trace is the same byte for byte without workers, with
// several, and with several squeezed onto one core.
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/texture.h"
#include "engine/base/workers.h"
#include "game/app/GameRunner.h"
#include "game/app/SceneList.h"
#include "game/shell/Route.h"
#include "game/shell/ScenePictures.h"
#include "host/bridge.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ScenePictures : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::resetForTests();
        host::resetForTests();
        engine::Files::instance().setSearchPaths({});
        base = fs::path(HOTEL_BINARY_DIR) / ("scene-pictures-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override {
        engine::workers::setThreads(threads);
        engine::Director::resetForTests();
        host::resetForTests();
        fs::remove_all(base);
    }
    shell::RunOptions options() const {
        shell::RunOptions o;
        o.promoServer = "http://127.0.0.1:1";
        o.writable = (base / "w").string();
        return o;
    }
    fs::path base;
    const int threads = engine::workers::threads();
};

TEST_F(ScenePictures, EachListIsWhatItsSceneLoads) {
    app::addScenes();   // each scene brings its lists
    ASSERT_FALSE(shell::scenesWithPictures().empty());
    for (std::string_view name : shell::scenesWithPictures()) {
        SCOPED_TRACE(std::string(name));
        shell::RunOptions o = options();
        o.trace = "none";
        o.start = name;
        {
            auto& cache = engine::TextureCache::instance();
            cache.resetStats();
            shell::GameRunner runner(o);
            std::string error;
            ASSERT_TRUE(runner.launch(error)) << error;
            runner.frame();   // the end of the frame lets go of what nobody took
            engine::TextureCache::Stats s = cache.stats();
            std::string missing;
            for (const std::string& p : s.decoded) missing += " \"" + p + "\",";
            EXPECT_TRUE(s.decoded.empty()) << "not in the list, decoded while building:" << missing;
            EXPECT_EQ(s.unclaimed, 0u) << "listed but not loaded while building and entering";
            EXPECT_EQ(s.preloaded, shell::scenePictures(name).size());
        }
        engine::Director::resetForTests();
        host::resetForTests();
    }
}

std::string demoTrace(const fs::path& base, const shell::RunOptions& o) {
    std::ifstream in(fs::path(HOTEL_SOURCE_DIR) / "apps/driver/demo.script");
    std::stringstream script;
    // Captures go under the test's folder (the same one every run, so the trace matches).
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("capture out/", 0) == 0) line = "capture " + (base / "shots").string() + line.substr(11);
        script << line << '\n';
    }
    engine::Director::resetForTests();
    host::resetForTests();
    engine::Audio::instance().reset();   // effect ids count from 1 again
    fs::remove_all(o.writable);
    {
        shell::GameRunner runner(o);
        std::string error;
        if (!runner.launch(error)) return "launch: " + error;
        runner.runScript(script);
        runner.finish();
    }
    std::ifstream t(o.trace, std::ios::binary);
    return {std::istreambuf_iterator<char>(t), {}};
}

// Over the whole demo the main thread decodes only what the child chose (a
// decoration's full picture) and the saved photo: every other picture was
// decoded ahead. Every picture listed for later is one of the app's own.
TEST_F(ScenePictures, WhatScenesLoadInPlayIsDecodedAhead) {
    shell::RunOptions o = options();
    o.trace = (base / "trace.jsonl").string();
    engine::TextureCache::instance().resetStats();
    ASSERT_EQ(demoTrace(base, o).find("launch:"), std::string::npos);
    for (std::string_view name : shell::scenesWithPicturesInPlay()) {
        EXPECT_TRUE(route::has(name)) << name;   // registered by the run
        for (const std::string& p : shell::scenePicturesInPlay(name))
            EXPECT_TRUE(fs::is_regular_file(engine::Files::instance().resourceRoot() + p)) << name << ": " << p;
    }
    std::string unexpected;
    for (const std::string& p : engine::TextureCache::instance().stats().decoded) {
        const std::string file = fs::path(p).filename().string();
        const bool chosen = p.rfind("Dress/", 0) == 0 && file[0] != 't';
        if (!chosen && file != "GalleryImageName.png") unexpected += " " + p;
    }
    EXPECT_EQ(unexpected, "") << "decoded on the main thread in play";
}

// Whose pictures each scene decodes ahead while it plays.
TEST(LoadAhead, TheScenesThatMostOftenFollow) {
    using V = std::vector<std::string_view>;
    auto ahead = [](std::string_view s) {
        auto span = route::likelyNext(s);
        return V(span.begin(), span.end());
    };
    EXPECT_EQ(ahead(route::kPolicy), (V{route::kSplash, route::kMainMenu}));
    EXPECT_EQ(ahead(route::kSplash), (V{route::kMainMenu, route::kHub}));
    EXPECT_EQ(ahead(route::kMainMenu), (V{route::kHub}));
    EXPECT_EQ(ahead(route::kHub), (V{route::kReception}));
    EXPECT_EQ(ahead(route::kSwimmingPool), (V{route::kDecoration}));
    EXPECT_EQ(ahead(route::kDecoration), (V{route::kPhoto}));
    EXPECT_EQ(ahead(route::kPhoto), (V{route::kMainMenu}));
    EXPECT_EQ(ahead("NoSuchScene"), V{});
}

TEST_F(ScenePictures, TheDemoTraceIsTheSameWithAndWithoutWorkers) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) { CPU_SET(c, &one); break; }

    // The first run registers the engine's lasting services (the capture
    // queue) in this process: a warm-up, so every compared run starts alike.
    // Drawing every frame, captures encode while the frame goes on.
    struct Run { const char* name; int threads; bool oneCore; bool compared; bool render = false; };
    const Run runs[] = {{"warm-up", 0, false, false}, {"no workers", 0, false, true}, {"3 workers", 3, false, true},
                        {"3 workers on one core", 3, true, true}, {"drawn, no workers", 0, false, true, true},
                        {"drawn, 3 workers on one core", 3, true, true, true}};
    std::string first[2];
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        // Workers take the affinity of the thread that starts them.
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), r.oneCore ? &one : &all), 0);
        engine::workers::setThreads(r.threads);
        shell::RunOptions o = options();
        o.trace = (base / "trace.jsonl").string();
        o.render = r.render;
        std::string trace = demoTrace(base, o);
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), &all), 0);
        ASSERT_NE(trace.find("\"name\":\"GamePlaySceneSelect\""), std::string::npos);
        ASSERT_NE(trace.find("\"ev\":\"capture\""), std::string::npos);
        if (!r.compared) continue;
        if (first[r.render].empty()) first[r.render] = trace;
        else EXPECT_TRUE(trace == first[r.render]) << "the trace differs";
    }
}

} // namespace

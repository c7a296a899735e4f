// The renderer redraws only what changed; over the whole demo every frame it
// draws (every fifth under the sanitizers) is the same, pixel for pixel, as a
// full redraw of the same moment.
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/renderer.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kEvery = 5;
#else
constexpr long kEvery = 1;
#endif

struct Compare {
    bool active = true;
    engine::Renderer* tracked = nullptr;
    std::unique_ptr<engine::Renderer> full;
    long frames = 0, compared = 0, differing = 0, firstDiffering = -1;
    double redrawn = 0;
};

TEST(RenderDamage, EveryDemoFrameMatchesAFullRedraw) {
    engine::Director::resetForTests();
    host::resetForTests();
    engine::Audio::instance().reset();
    engine::Files::instance().setSearchPaths({});
    const fs::path base = fs::path(HOTEL_BINARY_DIR) / ("render-damage-" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::ifstream in(fs::path(HOTEL_SOURCE_DIR) / "apps/driver/demo.script");
    std::stringstream script;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("capture ", 0) != 0) script << line << '\n';   // --render draws every frame anyway

    shell::RunOptions o;
    o.trace = "none";
    o.render = true;
    o.promoServer = "http://127.0.0.1:1";
    o.writable = (base / "w").string();
    auto cmp = std::make_shared<Compare>();
    {
        shell::GameRunner runner(o);
        std::string error;
        ASSERT_TRUE(runner.launch(error)) << error;
        cmp->tracked = runner.renderer();
        ASSERT_NE(cmp->tracked, nullptr);
        ASSERT_FALSE(cmp->tracked->redrawAll());
        cmp->full = std::make_unique<engine::Renderer>(cmp->tracked->width(), cmp->tracked->height());
        cmp->full->setRedrawAll(true);
        // Hooks stay for the program's life: this one does nothing after the test.
        engine::Director::instance().addPostRenderHook([c = cmp] {
            if (!c->active) return;
            ++c->frames;
            // Every frame is drawn with damage tracking; the sanitizer build
            // checks every fifth against a full redraw (a full one is slow there).
            if (c->frames % kEvery != 0) return;
            engine::Director::instance().drawFrame(*c->full);
            ++c->compared;
            c->redrawn += double(c->tracked->redrawnPixels()) / (double(c->tracked->width()) * c->tracked->height());
            const size_t bytes = size_t(c->tracked->width()) * c->tracked->height() * 4;
            if (std::memcmp(c->tracked->pixels(), c->full->pixels(), bytes) != 0) {
                if (c->firstDiffering < 0) c->firstDiffering = c->frames;
                ++c->differing;
            }
        });
        runner.runScript(script);
        runner.finish();
        cmp->active = false;
    }
    EXPECT_GT(cmp->compared, 3000);
    EXPECT_EQ(cmp->differing, 0) << "first at frame " << cmp->firstDiffering;
    // And it is worth having: on average well under half the screen is drawn again.
    EXPECT_LT(cmp->redrawn / double(cmp->compared), 0.5);
    engine::Director::resetForTests();
    host::resetForTests();
    fs::remove_all(base);
}

} // namespace

// The renderer redraws only what changed; over the whole demo every frame it
// draws (every fifth under the sanitizers) is the same, pixel for pixel, as
// the moment drawn whole, straight from the tree, by another renderer that
// keeps no last frame. The redraw-all switch is held to the same picture and
// to redrawing every pixel.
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
    std::unique_ptr<engine::Renderer> whole, full;   // drawn from the tree at once; the redraw-all switch
    long frames = 0, compared = 0, differing = 0, firstDiffering = -1, switchChecked = 0, switchWrong = 0;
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
        cmp->whole = std::make_unique<engine::Renderer>(cmp->tracked->width(), cmp->tracked->height());
        cmp->full = std::make_unique<engine::Renderer>(cmp->tracked->width(), cmp->tracked->height());
        cmp->full->setRedrawAll(true);
        // Hooks stay for the program's life: this one does nothing after the test.
        engine::Director::instance().addPostRenderHook([c = cmp] {
            if (!c->active) return;
            ++c->frames;
            // Every frame is drawn with damage tracking; the sanitizer build
            // checks every fifth against a full redraw (a full one is slow there).
            if (c->frames % kEvery != 0) return;
            const int w = c->tracked->width(), h = c->tracked->height();
            auto& d = engine::Director::instance();
            c->whole->clear({0, 0, 0, 255});
            c->whole->renderScene(d.sceneToDraw(), d.designToPixels(engine::Size(float(w), float(h))));
            if (const float black = d.fadeBlackAlpha(); black >= 0)
                c->whole->fillRect(engine::Size(float(w), float(h)), engine::Affine::identity(), {0, 0, 0, 255}, black);
            ++c->compared;
            c->redrawn += double(c->tracked->redrawnPixels()) / (double(w) * h);
            const size_t bytes = size_t(w) * h * 4;
            if (std::memcmp(c->tracked->pixels(), c->whole->pixels(), bytes) != 0) {
                if (c->firstDiffering < 0) c->firstDiffering = c->frames;
                ++c->differing;
            }
            // The switch, now and then: a frame some way on from its last one, drawn whole all the same.
            if (c->compared % 40 == 0) {
                d.drawFrame(*c->full);
                ++c->switchChecked;
                c->switchWrong += c->full->redrawnPixels() != size_t(w) * h ||
                                  std::memcmp(c->full->pixels(), c->whole->pixels(), bytes) != 0;
            }
        });
        runner.runScript(script);
        runner.finish();
        cmp->active = false;
    }
    EXPECT_GT(cmp->compared, 3000);
    EXPECT_EQ(cmp->differing, 0) << "first at frame " << cmp->firstDiffering;
    EXPECT_GT(cmp->switchChecked, 70);
    EXPECT_EQ(cmp->switchWrong, 0);
    // And it is worth having: on average well under half the screen is drawn again.
    EXPECT_LT(cmp->redrawn / double(cmp->compared), 0.5);
    engine::Director::resetForTests();
    host::resetForTests();
    fs::remove_all(base);
}

} // namespace

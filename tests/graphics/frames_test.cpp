#include "gfx_fixture.h"
#include "engine/media/animate.h"
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

struct FramesTest : GfxTest {
    void TearDown() override {
        SpriteFrameCache::instance().removeSpriteFrames();
        TextureCache::instance().removeAllTextures();
        GfxTest::TearDown();
    }
    void writeText(const std::string& rel, const std::string& text) {
        // The relative path may hold a subdirectory such as sheets/, which ofstream would not
        // create by itself.
        std::filesystem::create_directories(std::filesystem::path(tempDir + rel).parent_path());
        std::ofstream(tempDir + rel) << text;
    }
    static std::string plist(const std::string& frames, const std::string& texture) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
               "<key>frames</key><dict>" + frames + "</dict>\n"
               "<key>metadata</key><dict><key>textureFileName</key><string>" + texture + "</string></dict>\n"
               "</dict></plist>\n";
    }
    // The rectangle goes in as raw text, so a test can pass other spacing or a malformed value.
    static std::string frame(const std::string& name, const std::string& rect) {
        return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string></dict>";
    }
};

// The run of frames a sprite shows, tick by tick, as (frame, ticks shown).
std::vector<std::pair<int, int>> runs(const std::vector<int>& shown) {
    std::vector<std::pair<int, int>> out;
    for (int f : shown) {
        // A change of frame opens a run at zero and the next line counts the tick, so 2, 2, 1
        // gives (2, 2), (1, 1).
        if (out.empty() || out.back().first != f) out.emplace_back(f, 0);
        ++out.back().second;
    }
    return out;
}

TEST_F(FramesTest, FlipBookPlaysFramesInOrderOnTheClockAndKeepsTheLast) {
    const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    std::vector<Texture*> textures;
    for (int i = 0; i < 3; ++i) {
        char name[32];   // not "f" + to_string(i): gcc 12 warns falsely (-Wrestrict) on that at -O2
        std::snprintf(name, sizeof name, "f%d.png", i);
        std::string path = writePng(name, 4, 4, [&](int, int) { return colours[i]; });
        // The pointers are kept because the test tells frames apart by texture identity: the
        // animation loads the same paths later and must get these same textures.
        textures.push_back(TextureCache::instance().addImage(path));
    }
    // Three frames, 0.1 s each, reversed, twice: either repeated by an action or by the animation's own loops.
    for (bool ownLoops : {false, true}) {
        SCOPED_TRACE(ownLoops ? "animation loops" : "repeat action");
        Director::resetForTests();
        Animation* a = Animation::create();
        for (int i = 2; i >= 0; --i) a->addSpriteFrameWithFile(tempDir + "f" + std::to_string(i) + ".png");
        a->setDelayPerUnit(0.1f);
        a->setLoops(ownLoops ? 2 : 1);
        Scene* s = Scene::create();
        Sprite* sprite = Sprite::create();
        s->addChild(sprite);
        Director::instance().runWithScene(s);
        // Either way the three frames play twice: the animation's loops are 2 when it runs alone
        // and 1 when the action repeats it.
        sprite->runAction(ownLoops ? act::animate(a) : act::repeat(act::animate(a), 2));

        std::vector<int> shown;
        // Six runs of 6 ticks take 36 ticks; the other 12 show that the last frame stays.
        for (int tick = 0; tick < 48; ++tick) {
            frames(1);
            auto it = std::find(textures.begin(), textures.end(), sprite->getTexture());
            // A texture that is not one of the three becomes -1, which adds a run and fails the
            // count below.
            shown.push_back(it == textures.end() ? -1 : int(it - textures.begin()));
        }
        auto r = runs(shown);
        ASSERT_EQ(r.size(), 6u);
        const int order[] = {2, 1, 0, 2, 1, 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r[size_t(i)].first, order[i]) << i;
        // The first run depends on when the action starts and the last goes on to the end of the
        // loop, so just the four between them are timed.
        for (int i = 1; i < 5; ++i) EXPECT_EQ(r[size_t(i)].second, 6) << "frame " << i << " lasts 0.1 s";
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "done after 0.6 s";
        EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    }
}

TEST_F(FramesTest, FrameListNamesRectanglesOnTheSheetBesideIt) {
    writeText("sheets/count.plist", plist(frame("c0.png", "{{0,0},{40,52}}") + frame("c1.png", "{{40, 0}, {40, 52}}"), "count.png"));
    writePng("sheets/count.png", 80, 52, [](int x, int) { return x < 40 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255}; });
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(tempDir + "sheets/count.plist"));

    Sprite* s = Sprite::createWithSpriteFrameName("c1.png");
    EXPECT_EQ(s->getTextureRect(), Rect(40, 0, 40, 52));
    EXPECT_EQ(s->getContentSize(), Size(40, 52));
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->path(), tempDir + "sheets/count.png");

    Renderer r(960, 640);
    Scene* scene = Scene::create();
    s->setPosition(480, 320);
    scene->addChild(s);
    r.renderScene(scene, Director::instance().designToPixels(r.pixelSize()));
    EXPECT_TRUE(near(at(r, 461, 320), {0, 255, 0, 255}, 0)) << "the left edge of the cell";
    EXPECT_TRUE(near(at(r, 459, 320), {0, 0, 0, 0}, 0));
}

TEST_F(FramesTest, BadFrameListsAddNothingAndLogOnce) {
    writePng("sheet.png", 8, 8, [](int, int) { return Color4B{}; });
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"missing.plist", ""},
        {"notxml.plist", "<plist><dict><key>frames"},
        {"noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"badrect.plist", plist(frame("ok.png", "{{0,0},{4,4}}") + frame("bad.png", "{{0,0},{4}}"), "sheet.png")},
        {"notexture.plist", plist(frame("ok.png", "{{0,0},{4,4}}"), "gone.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace::instance().clearLines();
        if (!c.text.empty()) writeText(c.name, c.text);
        EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile(tempDir + c.name));
        EXPECT_EQ(logLines().size(), 1u);
        // In badrect.plist the entry ok.png is well formed, yet it must not be added, because a
        // list with one bad entry is refused whole.
        EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("ok.png"), nullptr);
    }
    Trace::instance().clearLines();
    Sprite* none = Sprite::createWithSpriteFrameName("ok.png");
    EXPECT_EQ(none->getContentSize(), Size(0, 0));
    EXPECT_EQ(logLines().size(), 1u);
}

} // namespace

#include "gfx_fixture.h"
#include "support/golden.h"
#include "engine/media/sprite.h"
#include <cstring>
#include <filesystem>

using namespace engine;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

struct RenderTest : GfxTest {
    Renderer r{960, 640};

    // 100 x 100: top-left red, top-right green, bottom-left black, bottom-right white.
    static Texture* quadrants() {
        std::vector<uint8_t> px(100 * 100 * 4);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                Color4B c = y < 50 ? (x < 50 ? kRed : kGreen) : (x < 50 ? kBlack : kWhite);
                std::memcpy(&px[size_t(y * 100 + x) * 4], &c, 4);
            }
        return Texture::createFromPixels(100, 100, std::move(px));
    }
    static Sprite* sprite(Texture* t, float x, float y) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(x, y);
        return s;
    }
    Scene* sceneOn(Color4B bg) {
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(bg));
        return s;
    }
    // Design point (origin bottom-left) -> pixel (origin top-left) of a 960 x 640 exact-fit window.
    Color4B design(float x, float y) const { return at(r, int(x), int(640 - y)); }
    void render(Scene* s) { r.renderScene(s, Director::instance().designToPixels(r.pixelSize())); }
};

TEST_F(RenderTest, RotatedSkewedHalfTransparentSprites) {
    Scene* s = sceneOn(kBlue);
    Sprite* turned = sprite(quadrants(), 600, 320);
    turned->setRotation(90);   // clockwise: the picture's top ends up on the right
    turned->setOpacity(128);
    Sprite* skewed = sprite(quadrants(), 200, 320);
    skewed->setSkewX(45);      // x shifts by the height: the top leans right
    s->addChild(turned);
    s->addChild(skewed);
    render(s);

    struct Probe { float x, y; Color4B want; const char* what; };
    // To check a probe, take its offset from the centre and undo the transform. (625, 345) is 25
    // right and 25 up of the turned sprite; turned back it is 25 left and 25 up, the red quarter.
    // At opacity 128 that gives red 128 and leaves 127 of the blue. (290, 365) is 90 right and 45
    // up of the skewed sprite; the skew moved it right by 45, so it came from 45 right, the green
    // quarter.
    const Probe probes[] = {
        {625, 345, {128, 0, 127, 255}, "red quarter, half over blue, top right"},
        {625, 295, {0, 128, 127, 255}, "green quarter, bottom right"},
        {575, 345, {0, 0, 127, 255}, "black quarter, top left"},
        {575, 295, {128, 128, 255, 255}, "white quarter, bottom left"},
        {655, 320, kBlue, "beside the turned sprite"},
        {180, 275, kWhite, "skewed: bottom row, right half"},
        {220, 275, kBlue, "skewed: right of the bottom row"},
        {290, 365, kGreen, "skewed: top row, moved right"},
        {190, 365, kBlue, "skewed: left of the top row"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(design(p.x, p.y), p.want)) << p.what;
    EXPECT_TRUE(golden::matches("render-rotated-skewed", r.width(), r.height(), r.pixels()));
}

// Eight pixels at a time and four draw the same frame: every way a span is
// sampled (along a row, stepped, turned), every source (plain, faded,
// tinted), both blends, odd span lengths for the tails.
TEST_F(RenderTest, WideAndNarrowSpansDrawTheSamePixels) {
    if (!Renderer::wideSpansAvailable()) GTEST_SKIP() << "no AVX2 on this processor";
    std::vector<uint8_t> px(37 * 29 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Alpha varies from pixel to pixel, and no colour channel exceeds it, as premultiplied
        // pixels require: i % 5 is at most 4 and i % 3 at most 2, so the factors never pass 1.
        uint8_t a = uint8_t(i * 7 % 256);
        px[i] = uint8_t(a * (i % 5) / 4), px[i + 1] = uint8_t(a * (i % 3) / 2), px[i + 2] = uint8_t(a / 3), px[i + 3] = a;
    }
    Texture* mixed = Texture::createFromPixels(37, 29, std::move(px));
    Scene* s = sceneOn({30, 60, 90, 255});
    for (int i = 0; i < 60; ++i) {
        // Multiplying by i and taking the remainder spreads the sprites over the window the same
        // way in each run. The different divisors below mix rotation, scale, opacity, tint and
        // blend in many combinations.
        Sprite* sp = sprite(i % 3 ? mixed : quadrants(), float(17 + i * 53 % 930), float(11 + i * 37 % 620));
        if (i % 4 == 1) sp->setRotation(float(i * 29 % 360));
        if (i % 5 == 2) sp->setScale(0.7f + float(i % 7) * 0.35f, 1.3f);
        if (i % 6 == 3) sp->setOpacity(uint8_t(40 + i * 3));
        if (i % 7 == 4) sp->setColor({200, uint8_t(i * 4), 90});
        if (i % 2) sp->setBlendMode(BlendMode::Additive);
        s->addChild(sp);
    }
    Renderer::setWideSpans(false);
    render(s);
    // Copied because the second render draws into the same buffer.
    const std::vector<uint8_t> narrow(r.pixels(), r.pixels() + size_t(r.width()) * r.height() * 4);
    Renderer::setWideSpans(true);
    // Wipes the first frame, so pixels left over from it cannot make the comparison pass.
    r.clear({0, 0, 0, 255});
    render(s);
    EXPECT_TRUE(std::equal(narrow.begin(), narrow.end(), r.pixels()));
}

TEST_F(RenderTest, AdditiveBlendingAddsAndSaturates) {
    Scene* s = sceneOn({100, 50, 0, 255});
    struct Case { float x; Color4B tex; uint8_t opacity; Color4B want; };
    // Each expected value is background plus source, where the source is weighted by opacity and
    // alpha: 100 + 100 is 200, 100 + 200 stops at 255, and at opacity 128 the source counts 100 *
    // 128 / 255, about 50, which gives 150.
    const Case cases[] = {
        {100, {100, 100, 100, 255}, 255, {200, 150, 100, 255}},
        {300, {200, 220, 255, 255}, 255, {255, 255, 255, 255}},
        {500, {100, 100, 100, 255}, 128, {150, 100, 50, 255}},
        {700, {100, 100, 100, 128}, 255, {150, 100, 50, 255}},   // the picture's own alpha weighs in too
    };
    for (const Case& c : cases) {
        Sprite* p = sprite(solid(40, 40, c.tex), c.x, 320);
        p->setBlendMode(BlendMode::Additive);
        p->setOpacity(c.opacity);
        s->addChild(p);
    }
    render(s);
    for (const Case& c : cases) EXPECT_TRUE(near(design(c.x, 320), c.want)) << "at x " << c.x;
    EXPECT_TRUE(golden::matches("render-additive", r.width(), r.height(), r.pixels()));
}

TEST_F(RenderTest, LocalThenGlobalOrderAndInvisibleSubtrees) {
    Scene* s = sceneOn(kBlack);
    // A 60 x 60 child at (30, 30) covers its 60 x 60 parent exactly, so the colour at the centre
    // tells which of the two was drawn last.
    auto pair = [&](float x, int childZ) {
        Sprite* parent = sprite(solid(60, 60, kRed), x, 320);
        Sprite* child = sprite(solid(60, 60, kGreen), 30, 30);
        parent->addChild(child, childZ);
        s->addChild(parent);
        return std::make_pair(parent, child);
    };
    auto [behindParent, behind] = pair(100, -1);
    auto [frontParent, front] = pair(300, 1);
    Sprite* lifted = sprite(solid(60, 60, kWhite), 500, 320);
    // Both sprites at x 500 are siblings with the same local z. Without the global z the blue one,
    // added later, would cover the white one.
    lifted->setGlobalZOrder(1);
    s->addChild(lifted);
    Sprite* later = sprite(solid(60, 60, kBlue), 500, 320);
    s->addChild(later);
    auto [hidden, hiddenChild] = pair(700, 1);
    hidden->setVisible(false);
    render(s);

    EXPECT_TRUE(near(design(100, 320), kRed)) << "negative z draws before the parent";
    EXPECT_TRUE(near(design(300, 320), kGreen));
    EXPECT_TRUE(near(design(500, 320), kWhite)) << "global z wins over the order of the tree";
    EXPECT_TRUE(near(design(700, 320), kBlack)) << "an invisible node hides its subtree";
    EXPECT_LT(behind->getDrawOrder(), behindParent->getDrawOrder());
    EXPECT_GT(front->getDrawOrder(), frontParent->getDrawOrder());
    EXPECT_GT(lifted->getDrawOrder(), later->getDrawOrder());
    // A node that was not drawn reports draw order 0.
    EXPECT_EQ(hiddenChild->getDrawOrder(), 0u);
    EXPECT_TRUE(golden::matches("render-order", r.width(), r.height(), r.pixels()));
}

TEST_F(RenderTest, ParentOpacityReachesChildrenOnlyWhenCascading) {
    for (bool cascade : {false, true}) {
        SCOPED_TRACE(cascade);
        Scene* s = sceneOn(kBlack);
        Node* group = Node::create();
        group->setOpacity(128);
        group->setCascadeOpacityEnabled(cascade);
        Sprite* inner = sprite(solid(40, 40, kWhite), 480, 320);
        inner->setOpacity(128);
        group->addChild(inner);
        s->addChild(group);
        render(s);
        // White at opacity 128 over black gives 128. With cascading the group's 128 multiplies in
        // as well: 128 * 128 / 255 is about 64.
        uint8_t v = cascade ? 64 : 128;
        EXPECT_TRUE(near(design(480, 320), {v, v, v, 255}));
    }
}

TEST_F(RenderTest, FadeGoesThroughBlackHalfway) {
    Director& d = Director::instance();
    // Needed for the stepped frames to be drawn into r, where the pixels are read.
    d.setRenderer(&r);
    d.runWithScene(sceneOn(kWhite));
    frames(1);
    EXPECT_TRUE(near(at(r, 10, 10), kWhite));
    d.replaceSceneWithFade(sceneOn(kRed), 1.0f);
    struct Stop { float at; Color4B want; };
    // The one second fade spends its first half darkening the old scene and its second half
    // brightening the new one, so a quarter of the way through the brightness is half.
    const Stop stops[] = {
        {0.25f, {128, 128, 128, 255}},   // the old scene, half dark
        {0.50f, kBlack},
        {0.75f, {128, 0, 0, 255}},       // the new scene, half dark
        {1.10f, kRed},
    };
    float now = 0;
    for (const Stop& s : stops) {
        // The stops are times since the start of the fade, while step takes a duration, so it gets
        // the difference: 0.25 s three times, then 0.35 s.
        step(s.at - now);
        now = s.at;
        EXPECT_TRUE(near(at(r, 480, 320), s.want, 6)) << "at " << s.at << " s";
    }
}

TEST_F(RenderTest, TextureRectShowsOneCellOfThePicture) {
    // 400 x 400 in four 200 x 200 cells, given from the top-left corner.
    const Color4B cells[] = {kRed, kGreen, kBlue, kWhite};
    // Cells are numbered row by row from the top: x 250, y 30 gives 0 * 2 + 1, the green one.
    std::string path = writePng("cells.png", 400, 400, [&](int x, int y) { return cells[(y / 200) * 2 + x / 200]; });
    const Rect rects[] = {{0, 0, 200, 200}, {200, 0, 200, 200}, {0, 200, 200, 200}, {200, 200, 200, 200}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Scene* s = sceneOn(kBlack);
        Sprite* icon = Sprite::create(path);
        icon->setTextureRect(rects[i]);
        icon->setPosition(480, 320);
        s->addChild(icon);
        EXPECT_EQ(icon->getContentSize(), Size(200, 200));
        render(s);
        // Centre and all four corners: no neighbouring cell bleeds in.
        for (auto [x, y] : {std::pair{480, 320}, {381, 221}, {579, 221}, {381, 419}, {579, 419}})
            EXPECT_TRUE(near(design(float(x), float(y)), cells[i], 0)) << x << "," << y;
        // The cell covers x 380 to 580, so 375 must show the background; a sprite still drawing
        // the whole 400 pixel picture would reach it.
        EXPECT_TRUE(near(design(375, 320), kBlack, 0));
    }
    TextureCache::instance().removeAllTextures();
}

TEST_F(RenderTest, FlippedSpriteMirrorsThePicture) {
    Scene* s = sceneOn(kBlue);
    Sprite* f = sprite(quadrants(), 480, 320);
    f->setFlippedX(true);
    s->addChild(f);
    render(s);
    // 25 left and 25 up of the centre used to be red; mirrored, the green top right quarter is
    // there.
    EXPECT_TRUE(near(design(455, 345), kGreen));
    EXPECT_TRUE(near(design(505, 295), kBlack));
    EXPECT_TRUE(golden::matches("render-flipped", r.width(), r.height(), r.pixels()));
}

// --- capture -------------------------------------------------------------------------

struct CaptureTest : RenderTest {
    struct Result { int calls = 0; bool ok = false; std::string path; };
    // The callback writes to the local result by reference, so it has to run within the two frames
    // stepped here. The count of calls lets the tests require exactly one.
    Result capture(const std::string& name) {
        Result res;
        captureScreen(name, [&res](bool ok, const std::string& path) { ++res.calls; res.ok = ok; res.path = path; });
        EXPECT_EQ(res.calls, 0) << "the callback waits for a frame";
        frames(2);
        return res;
    }
    // The turned, faded sprite gives the capture blended pixels and slanted edges. The opaque
    // background keeps the whole frame opaque, so the PNG can be compared exactly: premultiplying
    // on decode changes nothing.
    Scene* busyScene() {
        Scene* s = sceneOn({10, 20, 30, 255});
        Sprite* q = sprite(quadrants(), 300, 200);
        q->setRotation(30);
        q->setOpacity(200);
        s->addChild(q);
        return s;
    }
};

TEST_F(CaptureTest, WritesTheFramebufferAsPng) {
    for (bool attached : {true, false}) {
        SCOPED_TRACE(attached ? "renderer attached" : "headless");
        Director::resetForTests();
        Trace::instance().clearLines();
        if (attached) Director::instance().setRenderer(&r);
        Director::instance().runWithScene(busyScene());
        Result res = capture("shot.png");
        EXPECT_EQ(res.calls, 1);
        EXPECT_TRUE(res.ok);
        EXPECT_EQ(res.path, tempDir + "shot.png");

        if (!attached) Director::instance().drawFrame(r);   // what the headless capture drew
        auto bytes = Files::instance().readBytes(res.path);
        ASSERT_TRUE(bytes);
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        ASSERT_TRUE(decodePng(bytes->data(), bytes->size(), w, h, px, "shot"));
        ASSERT_EQ(w, 960);
        ASSERT_EQ(h, 640);
        EXPECT_TRUE(std::equal(px.begin(), px.end(), r.pixels()));

        auto ev = traceEvents("capture");
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(field(ev[0], "path"), jsonQuote(res.path));
        EXPECT_EQ(field(ev[0], "ok"), "true");
        for (auto& f : std::filesystem::directory_iterator(tempDir))
            EXPECT_EQ(f.path().filename().string().find("shot.png."), std::string::npos) << "temporary left: " << f.path();
    }
}

TEST_F(CaptureTest, UnwritableTargetReportsFailure) {
    Director::instance().runWithScene(busyScene());
    // The directory does not exist and the capture is not expected to create it. The callback must
    // still come once, with ok false, and the trace has to record the failure.
    Result res = capture("no/such/dir/shot.png");
    EXPECT_EQ(res.calls, 1);
    EXPECT_FALSE(res.ok);
    EXPECT_FALSE(Files::fileExists(res.path));
    auto ev = traceEvents("capture");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(field(ev[0], "ok"), "false");
}

} // namespace

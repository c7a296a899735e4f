#include "widgets_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/progress.h"
#include "engine/media/renderer.h"
#include "engine/media/scrollview.h"

using namespace engine;

namespace {

// The hub's strip: a full-screen window onto a 3602-point container.
struct ScrollTest : WidgetTest {
    ScrollView* strip = nullptr;
    void SetUp() override {
        WidgetTest::SetUp();
        strip = ScrollView::create({960, 640});
        ASSERT_NE(strip, nullptr);
        // The offset runs from 0 at the left end to 960 - 3602 = -2642 at the right end.
        strip->setInnerContainerSize({3602, 640});
        scene->addChild(strip);
        frames(1);
    }
};

TEST_F(ScrollTest, TimedScrollsDecelerateAndLandOnTheEnds) {
    // A quick trip to the right end gives the slow scroll below the full 2642 points to cover.
    strip->scrollToRight(0.1f);
    step(0.1f);
    EXPECT_FLOAT_EQ(strip->getScrollX(), 960 - 3602);

    strip->scrollToLeft(5.0f);
    step(1.0f);
    float early = strip->getScrollX() - (960 - 3602);
    step(1.0f);
    float second = strip->getScrollX() - (960 - 3602) - early;
    EXPECT_GT(early, second) << "slows down";
    // A linear scroll would have covered 2642 * 2 / 5 = 1056.8 points by now.
    EXPECT_GT(early + second, 2642 * 0.4f) << "ease-out: ahead of a linear scroll at 2 of 5 s";
    step(3.0f);
    EXPECT_FLOAT_EQ(strip->getScrollX(), 0) << "exactly at the left end when the time is up";
    step(1.0f);
    EXPECT_FLOAT_EQ(strip->getScrollX(), 0);

    strip->scrollToRight(5.0f);
    step(1.0f);
    strip->stopAllActions();
    float held = strip->getScrollX();
    step(1.0f);
    EXPECT_FLOAT_EQ(strip->getScrollX(), held) << "stopping the view's actions halts the scroll";
}

TEST_F(ScrollTest, FingerDragsWithinBoundsAndButtonsOnTheStripStillGetTaps) {
    int taps = 0;
    auto* room = MenuItemImage::create(png("b.png", 100, 100, {255, 255, 0, 255}), "", [&](Ref*) { ++taps; });
    // Container coordinates: the button starts beyond the 960-point window and comes into view
    // only when the strip scrolls.
    room->setPosition(1100, 300);
    auto* rooms = Menu::create({room});
    strip->addContent(rooms);
    frames(1);

    began({500, 300});
    // The offset follows the finger's x alone, 300 - 500 = -200; the 10 points of vertical
    // movement have no effect.
    moved({300, 310});
    EXPECT_FLOAT_EQ(strip->getScrollX(), -200);
    moved({200, 310});
    ended({200, 310});
    EXPECT_FLOAT_EQ(strip->getScrollX(), -300);
    began({100, 300});
    // 800 points to the right from -300 would give 500, so the offset is held at 0.
    moved({900, 300});
    ended({900, 300});
    EXPECT_FLOAT_EQ(strip->getScrollX(), 0) << "not past the left end";

    strip->jumpToRight();
    EXPECT_FLOAT_EQ(strip->getScrollX(), 960 - 3602);
    strip->setScrollX(-1000);                       // room now at x = 100 on screen
    began({100, 300});
    ended({100, 300});
    EXPECT_EQ(taps, 1);
    EXPECT_FLOAT_EQ(strip->getScrollX(), -1000) << "the tap did not drag";
}

struct ProgressTest : WidgetTest {};

TEST_F(ProgressTest, FillsFromTheLeftAndAnimatesItsPercentage) {
    auto* bar = ProgressBar::create(Sprite::create(png("bar.png", 20, 4, {0, 0, 255, 255})));
    ASSERT_NE(bar, nullptr);
    // The midpoint is the edge that stays fixed and the change rate picks the axis that grows:
    // here the width, from the left.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});

    Renderer r(20, 4);
    auto blueColumns = [&] {
        int n = 0;
        // Samples the blue byte along row 2; above 128 counts as filled.
        for (int x = 0; x < 20; ++x) n += r.pixels()[(size_t(2) * 20 + x) * 4 + 2] > 128;
        return n;
    };
    // The bar is 20 pixels wide, so 25 percent fills 5 columns. 140 and -5 must act like 100 and
    // 0.
    const std::pair<float, int> fills[] = {{0, 0}, {25, 5}, {50, 10}, {100, 20}, {140, 20}, {-5, 0}};
    for (auto [percent, columns] : fills) {
        bar->setPercentage(percent);
        r.clear({0, 0, 0, 255});
        r.renderScene(bar, Affine{1, 0, 0, -1, 0, 4});
        EXPECT_EQ(blueColumns(), columns) << percent;
        // The count alone would also accept a bar that fills from the right.
        if (columns) { EXPECT_GT(r.pixels()[(size_t(2) * 20) * 4 + 2], 128) << "starts at the left edge"; }
    }

    scene->addChild(bar);
    bar->runAction(act::progressFromTo(2.0f, 0, 100));
    step(1.0f);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
    step(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
}

} // namespace

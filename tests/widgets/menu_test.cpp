#include "widgets_fixture.h"
#include "engine/media/menu.h"

using namespace engine;

namespace {

// A menu with one 40 x 20 item centred at (100, 100), and a listener behind
// everything that sees whatever touches the menu lets through.
struct MenuTest : WidgetTest {
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    std::vector<Ref*> senders;
    int passedThrough = 0;

    void SetUp() override {
        WidgetTest::SetUp();
        item = MenuItemImage::create(png("n.png", 40, 20, {255, 0, 0, 255}), png("s.png", 40, 20, {0, 0, 255, 255}),
                                     [this](Ref* s) { senders.push_back(s); });
        ASSERT_NE(item, nullptr);
        item->setPosition(100, 100);
        menu = Menu::create({item});
        scene->addChild(menu);
        auto* behind = TouchListener::create();
        // Returning false leaves the touch unclaimed, so each touch is counted once, at its start,
        // and its end adds nothing.
        behind->onTouchBegan = [this](Touch*, Event*) { ++passedThrough; return false; };
        input().addEventListenerWithFixedPriority(behind, 1);
        frames(1);
    }
};

TEST_F(MenuTest, BuildsFromImagesWithMenuDefaults) {
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Half of 40 x 20: the image is centred inside its item.
    EXPECT_EQ(item->getNormalImage()->getPosition(), Vec2(20, 10));
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));   // a layer: placed by its corner
    EXPECT_EQ(menu->getContentSize(), Director::instance().getVisibleSize());
    // With an ordinary node, a centre anchor at (0, 0) would put the box at (-480, -320).
    EXPECT_EQ(menu->getBoundingBox(), Rect(0, 0, 960, 640));
}

TEST_F(MenuTest, TapOnItemSelectsWhileHeldAndCallsBackOnceWithSender) {
    // The item covers 80..120 by 90..110, so this point is off centre but inside.
    began({110, 105});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(senders.empty());
    ended({110, 105});
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_EQ(passedThrough, 0) << "a claimed touch is swallowed";
}

TEST_F(MenuTest, DisabledOrHiddenDoesNotClaim) {
    struct Case { const char* what; std::function<void()> setup; };
    const Case cases[] = {
        {"disabled item", [&] { item->setEnabled(false); }},
        {"disabled menu", [&] { menu->setEnabled(false); }},
        {"hidden item", [&] { item->setVisible(false); }},
        {"hidden menu", [&] { menu->setVisible(false); }},
        {"off the item", [] {}},
    };
    for (const Case& c : cases) {
        // All four switches go back on so that each case turns off just one. senders is not
        // cleared, since it must stay empty throughout.
        item->setEnabled(true), item->setVisible(true), menu->setEnabled(true), menu->setVisible(true);
        passedThrough = 0;
        c.setup();
        Vec2 at = std::string(c.what) == "off the item" ? Vec2{200, 100} : Vec2{100, 100};
        began(at);
        EXPECT_FALSE(item->isSelected()) << c.what;
        ended(at);
        EXPECT_TRUE(senders.empty()) << c.what;
        EXPECT_EQ(passedThrough, 1) << c.what << ": the touch goes on to others";
    }
}

TEST_F(MenuTest, EndingOffTheItemOrCancellingGivesNoCallback) {
    began({100, 100});
    // The menu claimed the touch when it began, so it keeps receiving moves even outside the item.
    moved({200, 200});
    EXPECT_FALSE(item->isSelected()) << "moving off unselects";
    moved({105, 95});
    EXPECT_TRUE(item->isSelected()) << "moving back re-selects";
    // No move precedes this, so the item is still selected when the touch ends; the end point
    // itself must be tested against the item.
    ended({300, 100});
    EXPECT_FALSE(item->isSelected());

    began({100, 100});
    // Cancelled right on the item, where an ordinary end would have fired the callback.
    cancelled({100, 100});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(senders.empty());
}

TEST_F(MenuTest, DisablingWhileHeldOrRemovingInCallbackIsSafe) {
    began({100, 100});
    menu->setEnabled(false);
    ended({100, 100});
    EXPECT_TRUE(senders.empty()) << "a menu disabled under the finger does not fire";

    menu->setEnabled(true);
    // The callback takes the menu out of the scene while the menu is still handling the touch. The
    // sender is recorded first, and nothing after the tap uses menu or item again.
    item->setCallback([this](Ref* s) { senders.push_back(s); menu->removeFromParent(); });
    began({100, 100});
    ended({100, 100});
    frames(2);
    EXPECT_EQ(senders.size(), 1u);
    began({100, 100});
    ended({100, 100});
    EXPECT_EQ(senders.size(), 1u) << "a removed menu takes no touches";
}

} // namespace

// The coin bucket: the total and level in the settings, the coin flight and
// its sound, and the score popup's digits.
#include "activity_fixture.h"
#include "engine/platform/audio.h"
#include "engine/media/label.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/activities/Coins.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/shell/Keys.h"
#include <climits>

using engine::Vec2;

class CoinsTest : public ActivityTest {
protected:
    Coins* coins = nullptr;
    void make() {
        engine::Scene* scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        coins = Coins::createCoins();
        ASSERT_NE(coins, nullptr);
        scene->addChild(coins);
    }
    static const engine::RecordingAudio& audio() {
        return *static_cast<engine::RecordingAudio*>(engine::Audio::instance().backend());
    }
    static bool playing(unsigned id) {
        for (const auto& e : audio().effects())
            if (e.id == id) return true;
        return false;
    }
};

TEST_F(CoinsTest, StartsFromTheSavedTotalAndShowsTwentyOnAFreshInstall) {
    make();
    EXPECT_EQ(coins->totalCoins, 20);
    EXPECT_EQ(coins->totalLabel->getString(), "20");
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 20);
    EXPECT_EQ(coins->level, 1);
}

TEST_F(CoinsTest, StoresTotalsNeverNegativeAndNeverPastTheIntRange) {
    make();
    struct Case { int start, add, total; } cases[] = {
        {50, -20, 30}, {10, -25, 0}, {INT_MAX - 5, 10, INT_MAX},
    };
    for (const Case& c : cases) {
        coins->setTotalCoins(c.start);
        coins->updateCoins(c.add);
        EXPECT_EQ(coins->totalCoins, c.total) << c.start << " + " << c.add;
        EXPECT_EQ(settings().getInt(key::totalCoins, -1), c.total);
        EXPECT_EQ(coins->totalLabel->getString(), std::to_string(c.total));
    }
    coins->setTotalCoins(-7);
    EXPECT_EQ(settings().getInt(key::totalCoins, -1), 0);
}

TEST_F(CoinsTest, AnAwardShowsOnTheLabelAtOnceWhileTheCoinFlies) {
    make();
    coins->updateCoins(10);
    EXPECT_EQ(coins->totalLabel->getString(), "30");
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
    // The coin lands in the basket after its fade in and its flight.
    engine::Node* coin = coins->getChildren().back();
    step(1.6f);
    EXPECT_NEAR(coin->getPosition().x, coins->basket->getPosition().x, 0.5);
    EXPECT_NEAR(coin->getPosition().y, coins->basket->getPosition().y, 0.5);
    EXPECT_EQ(coin->getOpacity(), 255);
    step(0.3f);
    EXPECT_EQ(coin->getOpacity(), 0);
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

TEST_F(CoinsTest, TwoQuickAwardsFlyTwoCoinsEachStoppingOnlyItsOwnSound) {
    make();
    const size_t children = coins->getChildrenCount();
    coins->updateCoins(10);
    step(0.5f);
    coins->updateCoins(10);
    EXPECT_EQ(coins->getChildrenCount(), children + 2);
    EXPECT_EQ(coins->totalLabel->getString(), "40");

    auto sounds = heard();
    ASSERT_EQ(sounds.size(), 2u);
    const unsigned first = sounds[0].id, second = sounds[1].id;
    EXPECT_EQ(sounds[0].path, "coins/sounds/coins.mp3");
    EXPECT_NE(first, second);

    runUntil(1.9 + kFrameSlack);   // 0.1 fade in + 1.5 flight + 0.3 fade out
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(second));
    runUntil(2.4 + kFrameSlack);
    EXPECT_FALSE(playing(second));
}

namespace {
struct Shown {
    int total;
    std::vector<std::pair<int, int>> digits;   // (place, digit) shown
    bool shifted;
};
// The figures of the score popup: digit places at (W/2 - 51, H/2 - 65),
// (W/2, H/2 - 65), (W/2 + 50, H/2 - 65) of the popup; two digits 30 points right.
constexpr float kShift = 30;
Vec2 homeOf(const Coins* c, int place) {
    const engine::Size ps = c->popup->getContentSize();
    const float dx[3] = {-51, 0, 50};
    return {ps.width / 2 + dx[place], ps.height / 2 - 65};
}
} // namespace

TEST_F(CoinsTest, ScorePopupShowsTheDigitsCentredAndPutsThemBack) {
    make();
    const Shown cases[] = {
        {30, {{0, 3}, {1, 0}}, true},             // two digits sit 30 points right
        {123, {{0, 1}, {1, 2}, {2, 3}}, false},   // three places, unshifted
        {7, {{1, 7}}, false},                     // one digit, in the middle place
        {4560, {{0, 9}, {1, 9}, {2, 9}}, false},  // more than three places can show
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.total);
        coins->setTotalCoins(c.total);
        const double shownAt = now();
        coins->showScore();
        step(0.4f);
        EXPECT_EQ(coins->popup->getOpacity(), 255);
        EXPECT_FLOAT_EQ(coins->popup->getScale(), 1.0f);
        int visible = 0;
        for (int place = 0; place < 3; ++place)
            for (int d = 0; d < 10; ++d) {
                engine::Sprite* s = coins->scoreDigits[place][d];
                bool want = std::find(c.digits.begin(), c.digits.end(), std::make_pair(place, d)) != c.digits.end();
                visible += s->getOpacity() > 0;
                if (!want) continue;
                EXPECT_EQ(s->getOpacity(), 255) << place << "/" << d;
                Vec2 home = homeOf(coins, place);
                EXPECT_FLOAT_EQ(s->getPositionX(), home.x + (c.shifted ? kShift : 0));
                EXPECT_FLOAT_EQ(s->getPositionY(), home.y);
            }
        EXPECT_EQ(visible, static_cast<int>(c.digits.size()));

        // Fades out after 3.5 s; the shifted digits go home 0.3 s later.
        runUntil(shownAt + 0.4 + 3.5 + 0.3 + kFrameSlack);
        EXPECT_EQ(coins->popup->getOpacity(), 0);
        EXPECT_FLOAT_EQ(coins->popup->getScale(), 0.9f);
        runUntil(now() + 0.1);
        for (int place = 0; place < 3; ++place)
            for (engine::Sprite* s : coins->scoreDigits[place]) {
                EXPECT_EQ(s->getOpacity(), 0);
                EXPECT_EQ(s->getPosition(), homeOf(coins, place));
            }
    }
}

TEST_F(CoinsTest, AScorePopupShownAgainWhileUpDoesNotStackTheShift) {
    make();
    coins->setTotalCoins(30);
    coins->showScore();
    step(1);
    coins->showScore();
    EXPECT_FLOAT_EQ(coins->scoreDigits[0][3]->getPositionX(), homeOf(coins, 0).x + kShift);
    step(5);
    EXPECT_EQ(coins->scoreDigits[0][3]->getPosition(), homeOf(coins, 0));
}

TEST_F(CoinsTest, EveryActivitySceneLeavesTheLevelAtOne) {
    for (int stored : {-3, 0, 1, 7}) {
        SCOPED_TRACE(stored);
        TearDown();
        SetUp();
        settings().setInt(key::currentLevel, stored);
        make();
        EXPECT_EQ(coins->level, std::max(stored, 0) + 1);
        for (engine::Scene* (*factory)() : {&GamePlayScenePassport::createScene, &GamePlaySceneRoomOutClean::createScene}) {
            settings().setInt(key::currentLevel, stored);
            auto* scene = enter<ActivityScene>(factory);
            EXPECT_EQ(settings().getInt(key::currentLevel, -1), 1);
            EXPECT_EQ(scene->coins->level, 1);
        }
    }
}

// The frame scales the bucket layer by 0.85 about its centre (480, 320), the
// layer still placed by its corner at (0, 0). Worked out by hand: the bucket
// at (420, 60) is 60 left of and 260 below the centre, so it shows 51 left and
// 221 below it, at (429, 99); the coin starts at the layer's centre, which
// stays the screen's centre, and lands on the bucket.
TEST_F(CoinsTest, AScaledBucketShrinksTowardItsCentreAndTheCoinStartsThere) {
    make();
    coins->setScale(0.85f);
    coins->setBucketPosition({420, 60});
    const engine::Vec2 bucket = coins->convertToWorldSpace(coins->basket->getPosition());
    EXPECT_NEAR(bucket.x, 429, 1e-3);
    EXPECT_NEAR(bucket.y, 99, 1e-3);

    coins->updateCoins(10);
    engine::Node* coin = coins->getChildren().back();
    engine::Vec2 at = coins->convertToWorldSpace(coin->getPosition());
    EXPECT_NEAR(at.x, 480, 1e-3);
    EXPECT_NEAR(at.y, 320, 1e-3);
    step(1.6f);
    at = coins->convertToWorldSpace(coin->getPosition());
    EXPECT_NEAR(at.x, 429, 0.5);
    EXPECT_NEAR(at.y, 99, 0.5);
}

// A button builds the next scene while this one still runs, and this one is
// let go only at the end of the fade: by then the next scene's bucket has put
// its digit sheet in the caches, and that must stay.
TEST_F(CoinsTest, TheNextScenesPicturesSurviveThisScenesTeardown) {
    make();
    coins->updateCoins(10);   // this scene's coin sheet, its flight under way
    engine::Scene* next = engine::Scene::create();
    Coins* nextCoins = Coins::createCoins();
    next->addChild(nextCoins);
    engine::Director::instance().replaceSceneWithFade(next, 0.5f);
    step(2.0f);   // the old scene is gone, its flight would have ended
    ASSERT_FALSE(engine::Director::instance().isInTransition());

    auto& frames = engine::SpriteFrameCache::instance();
    auto& textures = engine::TextureCache::instance();
    EXPECT_NE(textures.getTextureForKey("coins/text/countPlist.png"), nullptr);
    ASSERT_NE(frames.getSpriteFrameByName("c3.png"), nullptr);
    EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("c3.png")->getContentSize(),
              nextCoins->scoreDigits[0][3]->getContentSize());
    // What only the old scene asked for left the caches with it...
    EXPECT_EQ(frames.getSpriteFrameByName("0.png"), nullptr);
    EXPECT_EQ(textures.getTextureForKey("coins/coins/coinPlist.png"), nullptr);
    // ...and comes back with the next award.
    nextCoins->updateCoins(10);
    EXPECT_NE(frames.getSpriteFrameByName("0.png"), nullptr);
    EXPECT_GT(nextCoins->getChildren().back()->getContentSize().width, 0);
}

// The activity frame: when the guests' idle chatter starts in each kind of
// scene, hit tests in a squashed layer, and the helpers the later activities
// build their stages from.
#include "activity_fixture.h"
#include "engine/particle.h"
#include "engine/sprite.h"
#include "game/activities/ActivityScene.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/shell/Keys.h"

using engine::Vec2;

namespace {
const ActivityFrame kBench{
    .back = nullptr, .next = nullptr,
    .backButton = {80, 60}, .nextButton = {880, 60}, .bucket = {420, 60}, .handStart = {150, 440},
    .startVoice = "sounds/outside-cleaning/speaking/start.mp3", .background = "roomOutsideClean/bg.png",
    .coinsZ = 0, .expressionsAtCreation = false, .claimsTouches = true,
};

// A scene with one tool slot and one dirty patch, to work the helpers on.
class Bench : public ActivityScene {
public:
    HOTEL_SCENE(Bench)
    Bench() : ActivityScene(kBench) {}
    engine::Sprite* patch = nullptr;
    using ActivityScene::isClean;
    using ActivityScene::replaceSlot;
    using ActivityScene::rub;
    using ActivityScene::toolSlots;
protected:
    void buildProps() override {
        patch = addSprite("roomOutsideClean/paint.png", {138, 266});
        toolSlots.push_back(addSprite("washRoom/button/0.png", {84, 470.5f}, 3));
    }
    void start() override {}
};

std::vector<double> chatterTimes(const char* who) {
    std::vector<double> out;
    for (const Heard& h : ActivityTest::heard())
        if (h.path.find(std::string("expressions-sound/") + who + "/") != std::string::npos) out.push_back(h.t);
    return out;
}
} // namespace

class Frame : public ActivityTest {};

TEST_F(Frame, ChatterStartsAtCreationInTheReceptionAndAtEntryElsewhere) {
    struct Case {
        const char* what;
        engine::Scene* (*factory)();
        double entry;   // the entry transition ends
        bool fromCreation;
    } cases[] = {
        {"reception", &GamePlayScenePassport::createScene, 0.5, true},
        {"room outside", &GamePlaySceneRoomOutClean::createScene, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        engine::Director::instance().runWithScene(engine::Scene::create());
        engine::Director::instance().replaceSceneWithFade(c.factory(), 0.5f);
        runUntil(41);
        const double s = c.fromCreation ? 0 : c.entry;
        const auto girl = chatterTimes("girl"), boy = chatterTimes("boy");
        ASSERT_EQ(girl.size(), 3u);
        ASSERT_EQ(boy.size(), 2u);
        for (size_t k = 0; k < girl.size(); ++k) EXPECT_NEAR(girl[k], s + 10 + 15.0 * k, kFrameSlack);
        for (size_t k = 0; k < boy.size(); ++k) EXPECT_NEAR(boy[k], s + 15 + 15.0 * k, kFrameSlack);
    }
}

TEST_F(Frame, HitTestsUseLayerPointsInASquashedLayer) {
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 64);   // a tenth of the 640 px screen
    auto* scene = enter<GamePlayScenePassport>(&GamePlayScenePassport::createScene);
    runUntil(6.2 + kFrameSlack);          // the overlay has gone and refitted the layer
    ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f);
    tap({627, 195 * 0.9f});               // where the boy's passport shows on screen
    EXPECT_NEAR(scene->touchSparkle->getPosition().y, 195, 0.01);
    EXPECT_FALSE(scene->boyPassportTask);
    EXPECT_EQ(heard().back().path, "sounds/selection.mp3");
}

TEST_F(Frame, RubbingLowersATouchedTargetToTwentyAndCleanMeansBelowThirty) {
    auto* bench = enter<Bench>(&Bench::createScene);
    engine::Sprite* tool = bench->toolSlots[0];
    bench->hand->setVisible(true);

    tool->setPosition(600, 600);   // nowhere near
    EXPECT_FALSE(bench->rub(tool, bench->patch));
    EXPECT_EQ(bench->patch->getOpacity(), 255);
    EXPECT_TRUE(bench->hand->isVisible());

    tool->setPosition(bench->patch->getPosition());
    int rubs = 0;
    while (!Bench::isClean(bench->patch) && rubs < 1000) rubs += bench->rub(tool, bench->patch);
    EXPECT_EQ(rubs, 226);          // 255 down to 29
    EXPECT_FALSE(bench->hand->isVisible());
    for (int i = 0; i < 20; ++i) bench->rub(tool, bench->patch);
    EXPECT_EQ(bench->patch->getOpacity(), 20);
    engine::Sprite edge;
    edge.setOpacity(30);
    EXPECT_FALSE(Bench::isClean(&edge));
}

TEST_F(Frame, ReplacingASlotRemovesTheOldSpriteAndKeepsTheNewOne) {
    auto* bench = enter<Bench>(&Bench::createScene);
    engine::WeakRef<engine::Sprite> old(bench->toolSlots[0]);
    engine::Sprite* held = bench->replaceSlot(0, "washRoom/cleaner.png", {84, 470.5f}, 4);
    frames(1);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(bench->toolSlots[0], held);
    EXPECT_EQ(held->getParent(), bench);
    EXPECT_EQ(held->getLocalZOrder(), 4);
    EXPECT_EQ(held->getPosition(), Vec2(84, 470.5f));
}

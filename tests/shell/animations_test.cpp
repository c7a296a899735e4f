// The shared motions and the audio wrapper, observed on the virtual clock.
#include "engine/core/action.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/shell/Keys.h"
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"
#include "shell_fixture.h"

namespace {
class Stage : public loadAd {
public:
    HOTEL_SCENE(Stage, "Stage")
};
} // namespace

// Puts a Stage into a running scene with one sprite at (100, 100), the start position the expected
// values build on. The raw pointers stay usable because the scene tree holds both objects.
class Motions : public ShellTest {
protected:
    Stage* stage = nullptr;
    engine::Sprite* node = nullptr;
    void SetUp() override {
        ShellTest::SetUp();
        engine::Scene* scene = Stage::createScene();
        engine::Director::instance().runWithScene(scene);
        // The cast is unchecked: it relies on the layer being the scene's first child.
        stage = static_cast<Stage*>(scene->getChildren().at(0));
        node = engine::Sprite::create();
        node->setPosition(100, 100);
        stage->addChild(node);
    }
};

TEST_F(Motions, ScaleUpDownPausesPeaksAndReturnsEachCycle) {
    stage->scaleUpDown(node, 0.3f, 1.1f, 1.0f);
    for (int cycle = 0; cycle < 3; ++cycle) {
        // One cycle lasts 1.2 s. The third starts at 2.4, so it is sampled at 2.55, 3.0 and 3.6;
        // three rounds would show a drift that builds up.
        double t0 = cycle * 1.2;
        runUntil(t0 + 0.15);
        EXPECT_NEAR(node->getScale(), 1.0f, 1e-3) << "pause, cycle " << cycle;
        runUntil(t0 + 0.6);
        EXPECT_NEAR(node->getScale(), 1.1f, 0.01f) << "peak, cycle " << cycle;
        runUntil(t0 + 1.2);
        EXPECT_NEAR(node->getScale(), 1.0f, 0.01f) << "end, cycle " << cycle;
    }
}

TEST_F(Motions, ShakeNodeComesBackEachCycleAndTwoCallsStack) {
    stage->shakeNode(node, 10, 0, 0.5f);
    // The second call must add to the first, not replace it: half a second in, both are fully out,
    // 100 + 10 + 10 = 120.
    stage->shakeNode(node, 10, 0, 0.5f);
    runUntil(0.5);
    EXPECT_NEAR(node->getPositionX(), 120, 0.5f);
    // Each shake takes 0.5 s out and 0.5 s back, so whole seconds find the sprite at its start.
    for (double t : {1.0, 2.0, 3.0}) {
        runUntil(t);
        EXPECT_NEAR(node->getPositionX(), 100, 0.5f) << t;
        EXPECT_NEAR(node->getPositionY(), 100, 1e-3) << t;
    }
}

TEST_F(Motions, EyeBlinkShowsTheOverlayClosedThenOpensForFiveSeconds) {
    // The sprite stands for the closed-eye overlay: opacity 255 means the eye is shut, 0 that it
    // is open.
    node->setOpacity(255);
    stage->eyeBlink(node, 0.3f);
    runUntil(0.3);
    EXPECT_EQ(node->getOpacity(), 255);   // closed for the first t + 0.05
    runUntil(0.45);
    EXPECT_EQ(node->getOpacity(), 0);
    // Just before the next blink at 5.4 s; together with 5.5 this brackets the moment of closing.
    runUntil(5.3);
    EXPECT_EQ(node->getOpacity(), 0);
    runUntil(5.5);
    EXPECT_EQ(node->getOpacity(), 255);   // the next blink starts 5.4 s in
}

TEST_F(Motions, IMoverFollowsTheTargetByQuadrant) {
    // The pupil sits at world (400, 300) inside a moved parent.
    engine::Node* head = engine::Node::create();
    // The parent's offset makes local and world positions differ: (300, 250) + (100, 50) = (400,
    // 300).
    head->setPosition(100, 50);
    stage->addChild(head);
    engine::Node* eye = engine::Node::create();
    head->addChild(eye);
    const engine::Vec2 rest{300, 250};
    struct Case { engine::Vec2 target; engine::Vec2 expect; };
    // Each axis moves by radius x distance / a fixed span. For the target (500, 400) both
    // distances are 100, so x gains 500 / 560 = 0.893 and y gains 500 / 340 = 1.471.
    const Case cases[] = {
        {{500, 400}, {300 + 5 * 100 / 560.f, 250 + 5 * 100 / 340.f}},   // 1: up right
        {{300, 400}, {300 - 5 * 100 / 560.f, 250 + 5 * 100 / 340.f}},   // 2: up left
        {{300, 200}, {300 - 5 * 100 / 560.f, 250 - 5 * 100 / 340.f}},   // 3: down left
        {{500, 200}, {300 + 5 * 100 / 560.f, 250 - 5 * 100 / 340.f}},   // 4: down right
        {{700, 300}, {400, 300}},                                        // level: the world position
        {{400, 10}, {400, 300}},                                         // straight below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y);
        eye->setPosition(rest);
        // A move already running would carry the pupil on afterwards, so iMover has to stop it;
        // the action count below checks that.
        eye->runAction(engine::act::moveBy(10, {50, 0}));
        stage->iMover(5, eye, rest, c.target);
        EXPECT_NEAR(eye->getPositionX(), c.expect.x, 1e-3);
        EXPECT_NEAR(eye->getPositionY(), c.expect.y, 1e-3);
        EXPECT_EQ(eye->getNumberOfRunningActions(), 0u);
    }
    // It logs the pupil's world position as printf's "%f" prints it.
    for (engine::Vec2 at : {engine::Vec2{0.1f, 123.456789f}, engine::Vec2{-2.5e-7f, 1e9f}, engine::Vec2{-0.0f, 7.0000005f}}) {
        eye->setPosition(at);
        // Worked out before the call, because the log shows where the pupil was, not where it is
        // sent.
        const engine::Vec2 w = head->convertToWorldSpace(at);
        char want[128];
        std::snprintf(want, sizeof want, "eye position  = %f,%f", double(w.x), double(w.y));
        // The line must be absent first, otherwise an earlier one could satisfy the check after
        // the call.
        EXPECT_FALSE(logged(want)) << want;
        stage->iMover(5, eye, rest, {500, 400});
        EXPECT_TRUE(logged(want)) << want;
    }
}

TEST_F(Motions, PlayAnimationShowsEachFrameInTurnAndKeepsTheLast) {
    // Three one-pixel frames with distinct colours, as real PNG files.
    std::string prefix = tempDir + "blink";
    for (int i = 0; i < 3; ++i) {
        // The red values 0, 80 and 160 identify the frames: dividing by 80 gives back the index.
        uint8_t px[4] = {uint8_t(80 * i), 0, 0, 255};
        ASSERT_TRUE(engine::encodePng(prefix + std::to_string(i) + ".png", 1, 1, px));
    }
    auto frameShown = [&] { return node->getTexture() ? int(node->getTexture()->pixels()[0] / 80) : -1; };
    stage->playAnimation(node, 3, prefix, 0.1f, 2, true);
    // Frames run from the highest index down to 0, and the whole sequence plays twice.
    const int expected[] = {2, 1, 0, 2, 1, 0};
    for (int k = 0; k < 6; ++k) {
        // Samples the middle of each 0.1 s frame, away from the moment of change.
        runUntil(0.05 + 0.1 * k);
        EXPECT_EQ(frameShown(), expected[k]) << "at " << 0.05 + 0.1 * k;
    }
    // Two rounds of three frames end at 0.6 s; after that the last frame stays and no action is
    // left.
    runUntil(0.7);
    EXPECT_EQ(frameShown(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Motions, ChangeTextureTakesTheImageSize) {
    // Unequal sides, so swapped width and height would be noticed.
    uint8_t px[2 * 3 * 4] = {};
    std::string path = tempDir + "wide.png";
    ASSERT_TRUE(engine::encodePng(path, 2, 3, px));
    stage->changeTexture(node, path);
    EXPECT_EQ(node->getContentSize(), engine::Size(2, 3));
    stage->changeTexture(node, tempDir + "missing.png");   // an empty sprite, no crash
    EXPECT_EQ(node->getContentSize(), engine::Size(0, 0));
}

TEST_F(Motions, TouchGateDefaultsOpenAndPersists) {
    EXPECT_TRUE(stage->isSceneTouchEnable());
    stage->disableSceneTouch();
    // The default passed is true, so false can only come from a stored value.
    EXPECT_FALSE(settings().getBool(key::touchState, true));
    stage->enableSceneTouch();
    EXPECT_TRUE(stage->isSceneTouchEnable());
}

class Sound : public ShellTest {};

TEST_F(Sound, MuteSwitchesAreReadAtEveryCall) {
    Music music;
    auto& audio = engine::Audio::instance();
    // A nonzero result is the id of an effect that started; 0 means none did.
    EXPECT_NE(music.playEffect("sounds/selection.mp3", false), 0u);

    settings().setBool(key::isSoundMute, true);
    EXPECT_EQ(music.playEffect("sounds/selection.mp3", false), 0u);
    engine::Trace::instance().clearLines();
    music.stopAllEffect();
    music.stopEffect(1);
    const auto& lines = engine::Trace::instance().lines();
    // Muting blocks new effects only; stopping must still work for those already playing.
    ASSERT_EQ(lines.size(), 2u);   // both still reach the audio engine
    EXPECT_NE(lines[0].find("effects_stop_all"), std::string::npos);
    EXPECT_NE(lines[1].find("effect_stop"), std::string::npos);

    audio.setBackgroundMusicVolume(0.5f);
    settings().setBool(key::isMuteOnOff, true);
    engine::Trace::instance().clearLines();
    music.playbackGroundMusic("sounds/bg.mp3");
    // Ignored while the music is muted, so the 0.5 set above has to remain.
    music.setbackGroundMusicVolume(1.0f);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    // The single line is the log message, so neither muted call reached the audio engine.
    ASSERT_EQ(engine::Trace::instance().lines().size(), 1u);
    EXPECT_TRUE(logged("playing bg sound"));

    settings().setBool(key::isMuteOnOff, false);
    engine::Trace::instance().clearLines();
    music.playbackGroundMusic("sounds/bg.mp3");
    EXPECT_EQ(audio.currentMusic(), "sounds/bg.mp3");
    int logs = 0;
    for (const auto& l : engine::Trace::instance().lines()) logs += l.find("playing bg sound") != std::string::npos;
    // The same request logs its message twice when unmuted, against once when muted.
    EXPECT_EQ(logs, 2);
}

TEST_F(Sound, EachSceneSetsTheMusicVolumeFromKSound) {
    auto& audio = engine::Audio::instance();
    // Starts loud, so the 0 below must come from creating the scene.
    audio.setBackgroundMusicVolume(1.0f);
    // The scene is never run: creating it is enough to set the volume.
    engine::RefPtr<engine::Scene> quiet(Stage::createScene());
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.0f);   // never written: false
    settings().setBool(key::KSound, true);
    engine::RefPtr<engine::Scene> loud(Stage::createScene());
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
}

TEST_F(Sound, ToggleAllSoundKeepsBothSwitchesAndBringsBackTheMusicLastAskedFor) {
    Music music;
    auto& audio = engine::Audio::instance();
    settings().setBool(key::KSound, true);
    music.playbackGroundMusic("sounds/bg.mp3");
    // Started before the toggle, so the empty list below shows that muting also stops what is
    // playing.
    music.playEffect("sounds/selection.mp3", true);

    // The return value is the new state: true means everything is now muted.
    EXPECT_TRUE(Music::toggleAllSound());
    // The defaults here and after the second toggle are the opposite of what is expected, so a
    // switch that was never written fails the check.
    EXPECT_TRUE(settings().getBool(key::isMuteOnOff, false));
    EXPECT_TRUE(settings().getBool(key::isSoundMute, false));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Valid only because the tests run on the recording backend.
    EXPECT_TRUE(static_cast<engine::RecordingAudio*>(audio.backend())->effects().empty());
    EXPECT_EQ(music.playEffect("sounds/selection.mp3", false), 0u);
    music.playbackGroundMusic("sounds/welcome.mp3");   // a scene asks while muted: nothing yet
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    EXPECT_FALSE(Music::toggleAllSound());
    EXPECT_FALSE(settings().getBool(key::isMuteOnOff, true));
    EXPECT_FALSE(settings().getBool(key::isSoundMute, true));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The request made while muted was remembered: unmuting starts that track, not the one that
    // was playing before.
    EXPECT_EQ(audio.currentMusic(), "sounds/welcome.mp3");
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_NE(music.playEffect("sounds/selection.mp3", false), 0u);
}

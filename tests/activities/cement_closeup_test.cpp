// The shared repair close-up in its other setting (the pool wall's): cement
// already in the bowl at the opening, the stage-done cue as each pour ends,
// a looping stir, and the scene's own steps at the spread and the close.
#include "engine/media/sprite.h"
#include "game/activities/CementCloseUp.h"
#include "game/shell/SceneFactory.h"
#include "stage_play.h"

using engine::Vec2;

namespace {
const ActivityFrame kWall{
    .name = "WallBench",
    .backButton = {80, 570}, .nextButton = {800, 570}, .bucket = {320, 590}, .handStart = {160, 120},
    .startVoice = "sounds/pool-cleaning/speaking/start.mp3", .background = "washRoom/bg.png",
    .coinsZ = 0, .expressionsAtCreation = false, .claimsTouches = true,
};

class WallBench : public ActivityScene {
public:
    HOTEL_SCENE(WallBench, "WallBench")
    WallBench() : ActivityScene(kWall) {}
    CementCloseUp closeUp;
    engine::Sprite* opener = nullptr;
    engine::Sprite* brokenWall = nullptr;
    int closes = 0;

protected:
    void buildProps() override {
        opener = addSprite("washRoom/button/2.png", {904.5f, 329.5f}, 3);
        brokenWall = addSprite("washRoom/floorCrack.png", {159, 82}, 1);
        // The two callbacks capture the bench by pointer. The close-up is a member of that same
        // bench, so both go away together.
        closeUp.build(*this, {
            .pourSound = "sounds/pool-cleaning/pouring-liquid.mp3",
            .mixSound = "sounds/dining-cleaning/rub-table.mp3",
            .mixLoops = true,
            .spreadSound = "sounds/dining-cleaning/rub-table.mp3",
            .cementShowsAtOpen = true,
            .cueWhenPoured = true,
            .spreading = [this] { brokenWall->setVisible(false); },
            .closed =
                [this] {
                    // Counted rather than flagged, so the test would notice a close-up that
                    // reports its closing twice.
                    ++closes;
                    stageDone();
                },
        });
    }
    std::vector<Stage> stages() override {
        std::vector<Stage> list{{.name = "wallTool", .target = node(opener), .steps = [this] { return closeUp.openSteps(); }}};
        // The opener has to stay in front: its steps open the set in which the other stages are
        // played.
        for (Stage& s : closeUp.stages()) list.push_back(std::move(s));
        return list;
    }
};
} // namespace

class CementCloseUpTest : public StagePlayTest {
protected:
    WallBench* bench = nullptr;
    void SetUp() override {
        StagePlayTest::SetUp();
        bench = enter<WallBench>(&WallBench::createScene);
    }
    // An effect `path` started at `at` (within a frame and a half), looping or not.
    static bool heardAt(const std::string& path, double at, bool loop) {
        // The text search skips other events before the costlier JSON parse. A missing "loop"
        // field counts as not looping.
        bool found = false;
        for (const auto& line : engine::Trace::instance().lines()) {
            if (line.find("\"ev\":\"effect\"") == std::string::npos) continue;
            json_t* root = json_loads(line.c_str(), 0, nullptr);
            found |= path == json_string_value(json_object_get(root, "path")) &&
                     std::abs(json_number_value(json_object_get(root, "t")) - at) <= kFrameSlack &&
                     json_is_true(json_object_get(root, "loop")) == loop;
            // The string compared above belongs to root, so root may be released only after the
            // comparison.
            json_decref(root);
        }
        return found;
    }
    static std::vector<double> cues() {
        std::vector<double> out;
        for (const Heard& h : heard())
            if (h.path == "sounds/completion.mp3") out.push_back(h.t);
        return out;
    }
};

TEST_F(CementCloseUpTest, WallSettingShowsTheCementAtOnceCuesAsEachPourEndsAndRunsTheScenesOwnSteps) {
    CementCloseUp& c = bench->closeUp;
    // The close-up holds no filled-crack sprite in this setting; the scene hides its own
    // brokenWall at the spread instead.
    EXPECT_EQ(c.filledCrack, nullptr);
    const double opened = start(bench, "wallTool");
    ASSERT_GE(opened, 0);
    runUntil(opened + 0.25 + kFrameSlack);
    EXPECT_FLOAT_EQ(c.bowlCement->getScale(), 1) << "visible as the set opens";

    const double cement = start(bench, "cementBox");
    const double water = start(bench, "bucket");
    // A pour lasts 5 s with its cue at 4.5 s: a box tapped at 10 s cues at 14.5 s and lets the
    // bucket start at 15 s. The 1e-9 absorbs rounding in the subtraction.
    EXPECT_NEAR(water - cement, 5, kFrameSlack + 1e-9) << "the bucket still waits for the box to be back";
    // The count is asserted, not just expected, because the next check indexes the list.
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_NEAR(cues()[0], cement + 4.5, kFrameSlack);
    const double mix = start(bench, "trowelMix");
    ASSERT_EQ(cues().size(), 2u);
    EXPECT_NEAR(cues()[1], water + 4.5, kFrameSlack);
    EXPECT_FLOAT_EQ(c.bowlCement->getScale(), 1);

    const double spread = start(bench, "trowelSpread");
    EXPECT_FALSE(bench->brokenWall->isVisible()) << "the scene's own step at the spread tap";
    // Stir and spread share one sound file, so the loop flag is what tells the two apart.
    EXPECT_TRUE(heardAt("sounds/dining-cleaning/rub-table.mp3", spread, false));
    runUntil(spread + 4.75 + kFrameSlack);
    EXPECT_EQ(bench->closes, 1);
    ASSERT_EQ(cues().size(), 3u);
    EXPECT_NEAR(cues()[2], spread + 4.75, kFrameSlack);
    // The closing is reported at 4.75 s; the props get another 0.25 s to shrink to nothing.
    runUntil(now() + 0.25 + kFrameSlack);
    for (engine::Sprite* n : {c.closeUpBack, c.closeUpFloor, c.openCrack, c.table, c.cementBox, c.bucket, c.bowl, c.trowel,
                              c.bowlCement})
        EXPECT_FLOAT_EQ(n->getScale(), 0);
    EXPECT_NEAR(c.trowel->getRotation(), 0, 1e-3);
    // The trace keeps past events, so sounds from earlier stages can still be checked after the
    // close.
    EXPECT_TRUE(heardAt("sounds/pool-cleaning/pouring-liquid.mp3", cement + 0.5, true));
    EXPECT_TRUE(heardAt("sounds/pool-cleaning/pouring-liquid.mp3", water + 0.5, true));
    EXPECT_TRUE(heardAt("sounds/dining-cleaning/rub-table.mp3", mix + 0.75, true)) << "the stir loops";
    EXPECT_EQ(c.trowel->getPosition(), CementCloseUp::kTrowelHome);
}

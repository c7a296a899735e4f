#include "widgets_fixture.h"
#include "engine/media/label.h"
#include "engine/media/layout.h"
#include "engine/media/sprite.h"

using namespace engine;

namespace {

// A dialog: root > "text" (a sprite) > "yes" (a plain node), "no" (text).
// "text" flies in and fades over frames 0..30; "yes" blinks off at 20;
// "spin" (40..43) turns "no" a quarter each frame.
const char* kDialog = R"({
  "format": "hotel-layout 1",
  "root": { "name": "root", "type": "node", "size": [960, 640],
    "children": [
      { "name": "text", "type": "sprite", "image": "panel.png", "position": [480, 320], "z": 3, "tag": 7,
        "children": [
          { "name": "yes", "type": "node", "size": [50, 40], "position": [10, 20], "anchor": [0.5, 0.5] },
          { "name": "no", "type": "text", "text": "No", "font": "coins/fonts/ARLRDBD_0.TTF",
            "fontSize": 20, "color": [255, 0, 0], "position": [90, 20], "opacity": 128, "visible": false, "rotation": 15 }
        ] },
      { "name": "back", "type": "node", "z": -1 }
    ] },
  "timeline": {
    "duration": 60,
    "animations": [ { "name": "in", "start": 0, "end": 30 }, { "name": "spin", "start": 40, "end": 43 } ],
    "tracks": [
      { "node": "text", "property": "position", "keys": [ [30, 480, 320], [0, 480, -300] ] },
      { "node": "text", "property": "scale", "keys": [ [0, 0, 0], [30, 1, 2] ] },
      { "node": "text", "property": "opacity", "keys": [ [0, 0], [30, 255] ] },
      { "node": "text/yes", "property": "visible", "keys": [ [0, 1], [20, 0] ] },
      { "node": "text/no", "property": "rotation", "keys": [ [40, 0], [43, 270] ] }
    ] }
})";

struct LayoutTest : WidgetTest {
    std::string path;
    void SetUp() override {
        WidgetTest::SetUp();
        // The layout names this image without a directory, so it has to be written beside the
        // layout file. Its 100 x 60 pixels are also the size that "text" is expected to take.
        png("panel.png", 100, 60, {0, 128, 0, 255});
        path = file("dialog.csb", kDialog);
    }
    // The tree in the scene with its timeline running on the root.
    std::pair<Node*, Timeline*> load() {
        Node* root = Layout::createNode(path);
        Timeline* t = Layout::createTimeline(path);
        // gtest's ASSERT_ macros need a function returning void, so failures are recorded with
        // EXPECT_ and a null pair is returned. Callers test t before using either pointer.
        EXPECT_NE(root, nullptr);
        EXPECT_NE(t, nullptr);
        if (!root || !t) return {nullptr, nullptr};
        scene->addChild(root);
        root->runAction(t);
        return {root, t};
    }
};

// The app's own layouts are read once; another root reads them afresh.
TEST_F(LayoutTest, TheAppsOwnLayoutsAreReadOnce) {
    // The root is a setting of the shared Files instance, and other tests find the game's font
    // through it, so the old value is put back at the end.
    const std::string kept = Files::instance().resourceRoot();
    Files::instance().setResourceRoot(tempDir);
    // A bare name is looked up through the resource root, unlike the absolute path used by the
    // other tests.
    ASSERT_NE(Layout::createNode("dialog.csb"), nullptr);
    // The file on disk can no longer be parsed, so the results below can come only from what the
    // first read kept. That includes the timeline, which had not been asked for before: one read
    // serves both.
    file("dialog.csb", "{ not json");
    Node* again = Layout::createNode("dialog.csb");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(Layout::find(again, "text/no"), nullptr);
    EXPECT_NE(Layout::createTimeline("dialog.csb"), nullptr);
    // Setting the root again, even to the same directory, drops what was kept, so the broken file
    // is now read and gives null.
    Files::instance().setResourceRoot(tempDir);
    EXPECT_EQ(Layout::createNode("dialog.csb"), nullptr);
    Files::instance().setResourceRoot(kept);
}

TEST_F(LayoutTest, BuildsTheNamedTree) {
    Node* root = Layout::createNode(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getContentSize(), Size(960, 640));
    // The file gives no anchor for the root or for "text": a plain node falls back to its corner,
    // a sprite to its centre.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));

    auto* text = dynamic_cast<Sprite*>(Layout::find(root, "text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getContentSize(), Size(100, 60)) << "beside the layout file";
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(text->getTag(), 7);
    EXPECT_EQ(text->getLocalZOrder(), 3);
    EXPECT_EQ(root->getChildren().front()->getName(), "back") << "z -1 sorts first";

    Node* yes = Layout::find(root, "text/yes");
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->getPosition(), Vec2(10, 20));
    EXPECT_EQ(yes->getContentSize(), Size(50, 40));
    EXPECT_EQ(yes->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // "no" is loaded with visible false and is still found, so lookup does not skip hidden nodes.
    auto* no = dynamic_cast<Label*>(Layout::find(root, "text/no"));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->getString(), "No");
    EXPECT_GT(no->getContentSize().width, 0) << "the game's font, through the resource root";
    EXPECT_EQ(no->getOpacity(), 128);
    EXPECT_FALSE(no->isVisible());
    EXPECT_FLOAT_EQ(no->getRotation(), 15);

    // An empty path names the root itself, which is how a track can address it.
    EXPECT_EQ(Layout::find(root, ""), root);
    EXPECT_EQ(Layout::find(root, "text/maybe"), nullptr);
    EXPECT_EQ(Layout::find(root, "yes"), nullptr) << "paths start at the root";
}

TEST_F(LayoutTest, PosesEveryTrackAtAFrame) {
    auto [root, t] = load();
    ASSERT_NE(t, nullptr);
    // The end comes from the file's duration of 60, not from the last key, which is at frame 43.
    EXPECT_EQ(t->getEndFrame(), 60);
    EXPECT_TRUE(t->hasAnimation("spin"));
    Node* text = Layout::find(root, "text");
    Node* yes = Layout::find(root, "text/yes");
    struct Pose { int frame; Vec2 pos; float sx, sy; int opacity; bool yesVisible; };
    // Values run linearly between keys: at frame 20 of 30, y is -300 + 620 * 2/3 = 113.333 and
    // opacity 255 * 2/3 = 170. Visibility steps instead, switching off exactly at its key on frame
    // 20. The position keys are listed as 30 and then 0 in the file, so these numbers also need
    // the keys put in frame order.
    const Pose poses[] = {
        {0, {480, -300}, 0, 0, 0, true},
        {15, {480, 10}, 0.5f, 1, 128, true},       // 127.5 rounds up
        {20, {480, 113.333f}, 0.6667f, 1.3333f, 170, false},
        {30, {480, 320}, 1, 2, 255, false},
        {50, {480, 320}, 1, 2, 255, false},        // after the last key: held
    };
    for (const Pose& p : poses) {
        // The pose has to reach the nodes within this call, as no frame is run before the checks.
        t->gotoFrameAndPause(p.frame);
        EXPECT_EQ(t->getCurrentFrame(), p.frame);
        EXPECT_NEAR(text->getPositionY(), p.pos.y, 1e-3) << p.frame;
        EXPECT_NEAR(text->getScaleX(), p.sx, 1e-3) << p.frame;
        EXPECT_NEAR(text->getScaleY(), p.sy, 1e-3) << p.frame;
        EXPECT_EQ(text->getOpacity(), p.opacity) << p.frame;
        EXPECT_EQ(yes->isVisible(), p.yesVisible) << p.frame;
    }
    step(1.0f);
    EXPECT_EQ(t->getCurrentFrame(), 50) << "paused stays put";
}

TEST_F(LayoutTest, PlaysOnceHoldingTheLastFrameOrLoops) {
    auto [root, t] = load();
    ASSERT_NE(t, nullptr);
    Node* no = Layout::find(root, "text/no");
    int ends = 0;
    // Set once and kept across both play() calls, so ends counts the two ranges together.
    t->setLastFrameCallback([&] { ++ends; });

    t->play("in", false);
    EXPECT_EQ(t->getCurrentFrame(), 0);
    frames(12);
    EXPECT_EQ(t->getCurrentFrame(), 12) << "one frame per 1/60 s";
    // 12 + 18 frames reach the end of "in" at 30. Playing stops there, and the 30 further frames
    // must neither move the timeline nor call back again.
    frames(18);
    EXPECT_EQ(t->getCurrentFrame(), 30);
    EXPECT_FALSE(t->isPlaying());
    frames(30);
    EXPECT_EQ(t->getCurrentFrame(), 30);
    EXPECT_EQ(Layout::find(root, "text")->getPositionY(), 320);
    EXPECT_EQ(ends, 1);

    // play() stands on frame 40 at once, so the first tick shows 41. The wrap from 43 to 40 takes
    // one tick of its own, which makes a loop four ticks long.
    t->play("spin", true);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) { frames(1); seen.push_back(t->getCurrentFrame()); }
    EXPECT_EQ(seen, (std::vector<int>{41, 42, 43, 40, 41, 42, 43, 40, 41}));
    // The ninth tick lands on frame 41, one third of the way from 0 to 270 degrees.
    EXPECT_FLOAT_EQ(no->getRotation(), 90);
    EXPECT_TRUE(t->isPlaying());
    // One end from "in" and two from "spin", which reaches 43 twice in nine ticks.
    EXPECT_EQ(ends, 3);
}

TEST_F(LayoutTest, PoseSetBeforeRunningAppliesWhenItStarts) {
    Node* root = Layout::createNode(path);
    Timeline* t = Layout::createTimeline(path);
    ASSERT_TRUE(root && t);
    // The timeline has no node to pose yet, so the chosen frame has to be remembered until it
    // runs.
    t->gotoFrameAndPause(0);
    scene->addChild(root);
    root->runAction(t);
    frames(1);
    // The file sets neither scale nor opacity on "text" itself, so zeros here can come only from
    // the keys at frame 0.
    EXPECT_EQ(Layout::find(root, "text")->getScale(), 0);
    EXPECT_EQ(Layout::find(root, "text")->getOpacity(), 0);
}

TEST_F(LayoutTest, BadFilesGiveNullAndOneLogLine) {
    // The last two cases have a valid root and a fault in the timeline, yet createNode must refuse
    // them too: a file is accepted or rejected as a whole. A missing "format" is not an error in
    // itself, as the partial layout in the next test loads without one.
    const std::pair<const char*, const char*> cases[] = {
        {"not JSON", "{\"root\": "},
        {"no root", R"({"format": "hotel-layout 1"})"},
        {"other format", R"({"format": "sketchboard 3", "root": {"type": "node"}})"},
        {"unknown type", R"({"root": {"type": "button"}})"},
        {"bad position", R"({"root": {"type": "node", "position": [1]}})"},
        {"bad child", R"({"root": {"type": "node", "children": [{"type": "node", "z": "top"}]}})"},
        {"key without value", R"({"root": {"type": "node"}, "timeline": {"tracks": [{"node": "", "property": "scale", "keys": [[0, 1]]}]}})"},
        {"backwards animation", R"({"root": {"type": "node"}, "timeline": {"animations": [{"name": "a", "start": 9, "end": 2}]}})"},
    };
    for (auto [what, text] : cases) {
        std::string p = file("bad.csb", text);
        // Cleared for each case, so the count below belongs to that one createNode call;
        // createTimeline runs after the count is taken.
        Trace::instance().clearLines();
        EXPECT_EQ(Layout::createNode(p), nullptr) << what;
        EXPECT_EQ(logLines(), 1u) << what;
        EXPECT_EQ(Layout::createTimeline(p), nullptr) << what;
    }
    Trace::instance().clearLines();
    EXPECT_EQ(Layout::createNode("missing.csb"), nullptr);
    EXPECT_EQ(logLines(), 1u);
}

TEST_F(LayoutTest, TracksOfMissingNodesAreSkippedWithOneLogLine) {
    // Two of the three tracks cannot be used: "gone" is not in the tree, and "skew" is not a
    // supported property. Together they may log one line, and the remaining track must still work.
    // Reassigning path makes load() use this file.
    path = file("partial.csb", R"({"root": {"type": "node", "children": [{"name": "a", "type": "node"}]},
      "timeline": {"tracks": [
        {"node": "gone", "property": "position", "keys": [[0, 1, 1]]},
        {"node": "a", "property": "skew", "keys": [[0, 5]]},
        {"node": "a", "property": "position", "keys": [[0, 7, 8]]}]}})");
    auto [root, t] = load();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(logLines(), 1u);
    EXPECT_EQ(t->tracks_.size(), 1u);
    t->gotoFrameAndPause(0);
    EXPECT_EQ(Layout::find(root, "a")->getPosition(), Vec2(7, 8));
}

} // namespace

// The decoration on the virtual clock: the start voices, the thumbnail panel
// and its pages, each choice placed over or instead of the earlier ones, the
// four ways out (each the only one once pressed), and the camera, with a
// capture that fails and one that outlives the scene.
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/texture.h"
#include "game/activities/GamePlaySceneDress.h"
#include "game/activities/GamePlaySceneSnapShot.h"
#include "engine/platform/files.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include <cstring>
#include <filesystem>

using engine::Vec2;
using Scene = GamePlaySceneDress;

namespace {
struct Category {
    const char* folder;
    Vec2 button;
    const char* voice;
    Vec2 picture;
};
// By tag - 1.
const Category kCategories[4] = {
    {"Dress/wall/", {55.5f, 443.5f}, "sounds/dressup/speaking/1.mp3", {480, 320}},
    {"Dress/floor/", {58, 347.5f}, "sounds/dressup/speaking/2.mp3", {480, 88}},
    {"Dress/blankit/", {60, 244}, "sounds/dressup/speaking/3.mp3", {379.5f, 150}},
    {"Dress/pilow/", {58.5f, 145}, "sounds/dressup/speaking/4.mp3", {535.5f, 203.5f}},
};
constexpr int kWall = 1, kFloor = 2, kBlanket = 3;

const Vec2 kHome{170, 540}, kRefresh{280, 540}, kCamera{540, 540}, kBack{170, 50};
const Vec2 kPanelHome{840, 320};
constexpr double kMenuLive = 6.2;   // the loading overlay holds the menu until then
const char* const kSelection = "sounds/selection.mp3";

std::string texturePath(const engine::Sprite* s) { return s->getTexture() ? s->getTexture()->path() : ""; }
bool endsWith(const std::string& s, const std::string& tail) { return s.size() >= tail.size() && s.ends_with(tail); }
} // namespace

class Decoration : public ActivityTest {
protected:
    Scene* scene = nullptr;

    void SetUp() override {
        ActivityTest::SetUp();
        scene = enter<Scene>(&Scene::createScene);
    }

    // A tap where the child sees `p` of the scene (squashed under a known banner).
    void press(Vec2 p) const { tap(scene->convertToWorldSpace(p)); }

    void menuLive() { runUntil(std::max(now(), kMenuLive + kFrameSlack)); }

    // The panel's top edge in the scene once it has slid in, and its page's thumbnail rows.
    float panelTop() const { return kPanelHome.y + scene->gridPanel->getContentSize().height / 2; }
    Vec2 thumbnail(int row) const { return {kPanelHome.x, panelTop() - 98 - row * 138.0f}; }
    Vec2 downArrow() const { return {kPanelHome.x, kPanelHome.y - scene->gridPanel->getContentSize().height / 2}; }
    Vec2 upArrow() const { return {kPanelHome.x, panelTop()}; }

    void openCategory(int tag) {
        press(kCategories[tag - 1].button);
        runUntil(now() + 0.5 + kFrameSlack);
    }
    // Design n (1..12) of an open panel: pages down to it and taps it.
    void choose(int n) {
        for (int page = 0; page < (n - 1) / 3; ++page) press(downArrow());
        press(thumbnail((n - 1) % 3));
    }

    // The names shown on the open page, top to bottom.
    std::vector<std::string> page() const {
        std::vector<std::string> out;
        for (engine::Node* row : scene->listLayer->getChildren()) {
            auto* item = static_cast<engine::MenuItemImage*>(row->getChildren().at(0));
            out.push_back(texturePath(item->getNormalImage()));
        }
        return out;
    }
    int pictures(const char* folder) const {
        int n = 0;
        for (engine::Node* c : scene->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            const std::string path = s ? texturePath(s) : "";
            const size_t at = path.find(folder);
            n += at != std::string::npos && path[at + std::strlen(folder)] != 't';   // not a thumbnail
        }
        return n;
    }
};

TEST_F(Decoration, BothStartVoicesAndDesignOneOfEachCategory) {
    runUntil(0.3);
    ASSERT_GE(heard().size(), 2u);
    EXPECT_EQ(heard()[0].path, "sounds/dressUp/speaking/star.mp3");   // the entry has finished
    EXPECT_EQ(heard()[1].path, "sounds/dressup/speaking/start.mp3");
    EXPECT_NEAR(heard()[1].t, 0.25, kFrameSlack);
    engine::Sprite* defaults[] = {scene->wallSprite, scene->floorSprite, scene->blanketSprite, scene->pillowSprite};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCategories[i].folder);
        EXPECT_TRUE(endsWith(texturePath(defaults[i]), std::string(kCategories[i].folder) + "1.png"));
        EXPECT_EQ(defaults[i]->getPosition(), kCategories[i].picture);
        EXPECT_EQ(defaults[i]->getTag(), 0);
    }
    EXPECT_FALSE(scene->photoFrame->isVisible());
    EXPECT_EQ(scene->gridPanel, nullptr);
    // The guests chatter on the layer: a girl 10 s in, a boy 5 s later.
    runUntil(15.1);
    int chatter = 0;
    for (const Heard& h : heard()) chatter += h.path.find("expressions-sound") != std::string::npos;
    EXPECT_EQ(chatter, 2);
}

TEST_F(Decoration, EachCategoryPagesThroughItsTwelveThumbnails) {
    menuLive();
    for (int tag = 1; tag <= 4; ++tag) {
        const Category& k = kCategories[tag - 1];
        SCOPED_TRACE(k.folder);
        const size_t before = heard().size();
        press(k.button);
        EXPECT_EQ(heard().at(before).path, k.voice);
        EXPECT_EQ(scene->selectedCategory, tag);
        EXPECT_EQ(scene->gridPanel->getPosition(), Vec2(1480, 320)) << "starts outside the right edge";
        runUntil(now() + 0.5 + kFrameSlack);
        EXPECT_EQ(scene->gridPanel->getPosition(), kPanelHome);
        for (int first = 0; first < 12; first += 3) {
            SCOPED_TRACE(first);
            EXPECT_EQ(scene->firstVisible, first);
            EXPECT_EQ(scene->upMenu->isVisible(), first > 0);
            EXPECT_EQ(scene->downMenu->isVisible(), first < 9);
            const auto names = page();
            ASSERT_EQ(names.size(), 3u);
            for (int row = 0; row < 3; ++row)
                EXPECT_TRUE(endsWith(names[row], k.folder + ("t" + std::to_string(first + row + 1)) + ".png")) << names[row];
            if (first < 9) press(downArrow());
        }
        press(downArrow());   // hidden on the last page: nothing moves
        EXPECT_EQ(scene->firstVisible, 9);
        press(upArrow());
        EXPECT_EQ(scene->firstVisible, 6);
        EXPECT_TRUE(scene->downMenu->isVisible());
    }
}

TEST_F(Decoration, ACategoryPressedAgainRebuildsThePanelAtPageZero) {
    menuLive();
    openCategory(kWall);
    press(downArrow());
    engine::WeakRef<engine::Sprite> old(scene->gridPanel);
    press(kCategories[kWall - 1].button);   // the old panel goes at once
    frames(1);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(scene->firstVisible, 0);
    EXPECT_FALSE(scene->upMenu->isVisible());
    EXPECT_LT(scene->gridPanel->getPositionX(), 1480);
    EXPECT_GT(scene->gridPanel->getPositionX(), kPanelHome.x) << "slides in again";
    openCategory(kFloor);
    EXPECT_TRUE(endsWith(page().front(), "Dress/floor/t1.png"));
}

TEST_F(Decoration, ChoicesGoOverTheDefaultsExceptTheFloorWhichReplacesIt) {
    menuLive();
    struct Case {
        int category;
        int design;
        int shown;   // pictures of the category in the scene afterwards
    } cases[] = {
        {kBlanket, 5, 2},   // over the default blanket
        {kBlanket, 11, 2},  // replaces the first choice, the default stays
        {kFloor, 4, 1},     // replaces the default floor
        {kFloor, 12, 1},    // replaces the first choice (the default is long gone)
        {kFloor, 2, 1},
        {kWall, 7, 2},
    };
    for (const Case& c : cases) {
        const Category& k = kCategories[c.category - 1];
        SCOPED_TRACE(std::string(k.folder) + std::to_string(c.design));
        openCategory(c.category);
        const size_t before = heard().size();
        choose(c.design);
        EXPECT_EQ(scene->gridPanel, nullptr);
        ASSERT_EQ(heard().size(), before + 1);
        EXPECT_EQ(heard().back().path, "sounds/completion.mp3");
        EXPECT_TRUE(scene->starBurst->isActive());
        engine::Sprite* chosen = scene->getChildByTag(c.category) ? static_cast<engine::Sprite*>(scene->getChildByTag(c.category)) : nullptr;
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(endsWith(texturePath(chosen), k.folder + std::to_string(c.design) + ".png"));
        EXPECT_EQ(chosen->getPosition(), k.picture);
        EXPECT_EQ(pictures(k.folder), c.shown);
    }
    EXPECT_TRUE(endsWith(texturePath(scene->floorSprite), "Dress/floor/2.png"));
    frames(2);   // a freed floor would surface under the sanitizer here, at the latest
}

namespace {
struct LeaveCase {
    const char* what;
    Vec2 first, second;       // pressed in this order, at once
    const char* arrives;      // the only scene entered
    double wait, fade;        // from the first press to the switch, and its fade
    int selections;           // selection sounds heard from the press on
};
} // namespace

TEST_F(Decoration, TheFirstOfTheFourLeavingButtonsIsTheOnlyOne) {
    const LeaveCase cases[] = {
        {"home twice", kHome, kHome, route::kMainMenu, 0.25, 0.5, 2},
        {"home then camera", kHome, kCamera, route::kMainMenu, 0.25, 0.5, 2},
        {"refresh then home", kRefresh, kHome, route::kHub, 0.25, 0.8, 1},
        {"camera then refresh", kCamera, kRefresh, route::kPhoto, 0.034, 0.8, 0},
        {"back then refresh", kBack, kRefresh, route::kSwimmingPool, 0.25, 0.8, 1},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        menuLive();
        // Leaving just before the girl's first voice (10 s in): it must not play in the fade.
        runUntil(9.6);
        engine::WeakRef<Scene> old(scene);
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        const size_t before = heard().size();
        const double pressed = now();
        press(c.first);
        press(c.second);
        runUntil(pressed + c.wait + c.fade + 1);
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1);
        EXPECT_EQ(entered(c.arrives), 1u);
        EXPECT_TRUE(old.expired());
        // The new scene still hears touches and keys.
        EXPECT_GT(engine::Director::instance().getEventDispatcher().listenerCount(), 0u);
        int selections = 0;
        for (const Heard& h : heardAfter(before)) {
            EXPECT_EQ(h.path.find("expressions-sound"), std::string::npos) << h.path << " at " << h.t;
            EXPECT_EQ(h.path.find("dressup/speaking"), std::string::npos) << h.path << " at " << h.t;
            if (h.t < pressed + c.wait + c.fade && h.path == kSelection) ++selections;
        }
        EXPECT_EQ(selections, c.selections);
    }
}

TEST_F(Decoration, HomeSwitchesAfterAQuarterSecondWithAHalfSecondFade) {
    menuLive();
    const double pressed = now();
    press(kHome);
    EXPECT_EQ(heard().back().path, kSelection);
    EXPECT_EQ(countEvents("\"name\":\"MainMenu\""), 0u);
    const double switched = firstTime([] { return engine::Director::instance().isInTransition(); }, pressed + 1);
    EXPECT_NEAR(switched, pressed + 0.25, kFrameSlack);
    EXPECT_FALSE(scene->homeButton->isEnabled());
    const double faded = firstTime([] { return !engine::Director::instance().isInTransition(); }, switched + 2);
    EXPECT_NEAR(faded - switched, 0.5, kFrameSlack);
}

class DecorationCamera : public Decoration {
protected:
    std::filesystem::path photo() const { return std::filesystem::path(tempDir) / "GalleryImageName.png"; }

    void expectControls(bool shown) {
        for (engine::MenuItemImage* b : {scene->cameraButton, scene->refreshButton, scene->homeButton, scene->previousButton})
            EXPECT_EQ(b->isVisible(), shown);
        for (engine::MenuItemImage* b : scene->categoryButtons) EXPECT_EQ(b->isVisible(), shown);
        EXPECT_EQ(scene->photoFrame->isVisible(), !shown);
        EXPECT_EQ(scene->cameraButton->isEnabled(), shown);
        EXPECT_EQ(scene->previousButton->isEnabled(), shown);
    }
};

TEST_F(DecorationCamera, CapturesTheWholeRoomUnsquashedThenShowsThePhoto) {
    // A known banner squashes the scene; the photo must not be.
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 100);
    scene->setSceneScale(scene);
    ASSERT_LT(scene->getScaleY(), 1);
    menuLive();
    openCategory(kWall);
    press(kCamera);
    EXPECT_EQ(heard().back().path, "sounds/Camera.mp3");
    expectControls(false);
    EXPECT_FALSE(scene->gridPanel->isVisible());
    EXPECT_FALSE(scene->starBurst->isVisible());
    EXPECT_EQ(scene->getScaleY(), 1);
    frames(1);
    EXPECT_EQ(countEvents("\"ev\":\"capture\""), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(photo()));
    EXPECT_TRUE(engine::Director::instance().isInTransition());
    EXPECT_LT(scene->getScaleY(), 1) << "fitted to the banner again";
    EXPECT_EQ(countEvents("\"name\":\"GamePlaySceneSnapShot\""), 1u);
}

// The photo scene shows the frame the capture took as it is, the same pixels
// the file gives, without reading and decoding the file again.
TEST_F(DecorationCamera, ThePhotoSceneShowsTheCaptureWithoutDecodingItAgain) {
    menuLive();
    engine::TextureCache::instance().resetStats();
    press(kCamera);
    frames(1);
    ASSERT_EQ(countEvents("\"name\":\"GamePlaySceneSnapShot\""), 1u);
    for (const std::string& p : engine::TextureCache::instance().stats().decoded)
        EXPECT_EQ(p.find("GalleryImageName"), std::string::npos) << p;
    GamePlaySceneSnapShot* shown = nullptr;
    for (engine::Node* n : engine::Director::instance().getRunningScene()->getChildren())
        if (auto* s = dynamic_cast<GamePlaySceneSnapShot*>(n)) shown = s;
    ASSERT_TRUE(shown && shown->photoSprite && shown->photoSprite->getTexture());
    const engine::Texture* t = shown->photoSprite->getTexture();
    auto bytes = engine::Files::readFile(photo().string());
    ASSERT_TRUE(bytes);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), w, h, px, "photo"));
    ASSERT_EQ(t->width(), w);
    ASSERT_EQ(t->height(), h);
    EXPECT_EQ(std::memcmp(t->pixels(), px.data(), px.size()), 0);
}

TEST_F(DecorationCamera, AFailedCaptureBringsTheControlsBackForAnotherTry) {
    // A directory where the photo goes: the capture cannot be renamed into place.
    std::filesystem::create_directory(photo());
    menuLive();
    openCategory(kBlanket);
    press(kCamera);
    frames(2);
    EXPECT_NE(countEvents("\"ok\":false"), 0u);
    expectControls(true);
    EXPECT_TRUE(scene->gridPanel->isVisible());
    EXPECT_TRUE(scene->starBurst->isVisible());
    EXPECT_FALSE(engine::Director::instance().isInTransition());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(photo()), {}), 0) << "no stray temporary file";
    // Everything answers again: a choice, then the camera once the way is clear.
    choose(3);
    EXPECT_TRUE(endsWith(texturePath(scene->blanketSprite), "Dress/blankit/3.png"));
    std::filesystem::remove(photo());
    press(kCamera);
    frames(2);
    EXPECT_TRUE(std::filesystem::is_regular_file(photo()));
    EXPECT_EQ(countEvents("\"name\":\"GamePlaySceneSnapShot\""), 1u);
}

TEST_F(DecorationCamera, ACaptureFinishingAfterTheSceneIsGoneTouchesNothing) {
    menuLive();
    press(kCamera);
    engine::WeakRef<Scene> old(scene);
    // Another scene takes over before the capture is written (released at the frame's end).
    engine::Director::instance().replaceScene(route::make(route::kHub));
    frames(3);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(countEvents("\"ev\":\"capture\""), 1u);
    EXPECT_EQ(countEvents("\"name\":\"GamePlaySceneSnapShot\""), 0u);
}

#include "game/activities/GamePlaySceneDress.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/capture.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/activities/Expressions.h"
#include "game/promotion/exitMenu.h"
#include "game/shell/Route.h"
#include <cstdio>

using namespace engine;

namespace {
constexpr float kWait = 0.25f;       // a leaving button's sound, then the switch
constexpr float kHomeFade = 0.5f;
constexpr float kFade = 0.8f;        // refresh, back, camera
constexpr float kRowStep = 98;       // a thumbnail's distance below the one above, before the gap
constexpr float kRowGap = 40;
const char* const kSelection = "sounds/selection.mp3";

// One row of the category table. button, plate and sparkle belong to the control on the left,
// while picture and z say where a chosen design goes in the room.
struct Category {
    const char* folder;
    Vec2 button, plate;
    const char* voice;
    Vec2 sparkle, picture;
    int z;
};
// By tag - 1: wall, floor, blanket, pillow.
const Category kCategory[GamePlaySceneDress::kCategories] = {
    {"Dress/wall", {55.5f, 443.5f}, {55.5f, 446.5f}, "sounds/dressup/speaking/1.mp3", {55.5f, 443.5f}, {480, 320}, 0},
    {"Dress/floor", {58, 347.5f}, {54, 350.5f}, "sounds/dressup/speaking/2.mp3", {55.5f, 348.5f}, {480, 88}, 1},
    {"Dress/blankit", {60, 244}, {58, 242.5f}, "sounds/dressup/speaking/3.mp3", {55.5f, 243.5f}, {379.5f, 150}, 2},
    {"Dress/pilow", {58.5f, 145}, {58, 140.5f}, "sounds/dressup/speaking/4.mp3", {55.5f, 143.5f}, {535.5f, 203.5f}, 3},
};
constexpr int kFloor = 2;

// category counts from 1. An empty prefix names the full design and "t" its thumbnail: (3, "t", 5)
// gives "Dress/blankit/t5.png". The folder spelling has to match the assets.
std::string designFile(int category, const char* prefix, int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s%d.png", kCategory[category - 1].folder, prefix, n);
    return name;
}

// The pointer handed back is for reference; the sprite lives as a child of its parent, so a stored
// copy must be cleared or replaced when the sprite is removed.
Sprite* addSprite(Node* parent, const char* image, Vec2 pos, int z) {
    Sprite* s = Sprite::create(image);
    s->setPosition(pos);
    parent->addChild(s, z);
    return s;
}

// The same image serves the normal and the pressed state, so a press does not change the picture.
MenuItemImage* button(const char* image, Vec2 pos, MenuItem::Callback cb) {
    MenuItemImage* b = MenuItemImage::create(image, image, std::move(cb));
    b->setPosition(pos);
    return b;
}
} // namespace

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneDress::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kExitDialog, kAdLoading, {
            "particles/spark.png", "black.png", "Dress/bg.png", "roomOutsideClean/boy/boy.png",
            "roomOutsideClean/boy/eyeWhite.png", "roomOutsideClean/boy/lenz.png",
            "roomOutsideClean/boy/lips/0.png", "roomOutsideClean/girl/girl.png",
            "roomOutsideClean/girl/whitePart.png", "roomOutsideClean/girl/lenz.png",
            "roomOutsideClean/girl/lips/0.png", "eyeBlinks/room out side/eye-close-boy.png",
            "eyeBlinks/room out side/eye-close-girl.png", "back.png", "Dress/wall/1.png", "Dress/floor/1.png",
            "Dress/blankit/1.png", "Dress/pilow/1.png", "Dress/deco.png", "Dress/frame.png", "star.png",
            "Dress/home.png", "Dress/refresh.png", "Dress/camera.png", "Dress/back.png", "Dress/Button/0.png",
            "Dress/Button/1.png", "Dress/Button/2.png", "Dress/Button/3.png"}}),
        .inPlay = join({{"Dress/grid/grid.png", "Dress/grid/up_btn.png", "Dress/grid/down-btn.png"},
            thumbnails("Dress/wall/t%d.png"), thumbnails("Dress/floor/t%d.png"),
            thumbnails("Dress/blankit/t%d.png"), thumbnails("Dress/pilow/t%d.png")}),
    };
    return lists;
}

bool GamePlaySceneDress::init() {
    if (!loadAd::init()) return false;
    setSceneScale(this);
    // The outgoing scene still holds its art: only what nothing uses goes.
    TextureCache::instance().removeUnusedTextures();

    categorySparkle = ParticleSystem::create("particles/littleExp.plist");
    categorySparkle->setPosition(480, 320);
    addChild(categorySparkle, 8);
    // Kept as a silent child from the start; loadLeftScrollView moves it to the chosen category
    // and restarts it.
    categorySparkle->stopSystem();

    addTopBand();
    exitDialog = exitMenu::attachTo(this);
    itemNames.clear();

    scheduleOnce([this](float) { playEffect("sounds/dressup/speaking/start.mp3", false); }, "startVoice", 0.25f);

    addSprite(this, "Dress/bg.png", {480, 320}, 0);

    // The eye whites and lenses are siblings of the bodies at z 2, so they lie behind the girl at
    // 3 and the boy at 4. Moving a body would therefore leave its eyes behind, while the lips and
    // lids, being children, would follow.
    boy = addSprite(this, "roomOutsideClean/boy/boy.png", {676, 286.5f}, 4);
    addSprite(this, "roomOutsideClean/boy/eyeWhite.png", {674.5f, 483}, 2);
    addSprite(this, "roomOutsideClean/boy/lenz.png", {673.5f, 481.5f}, 2);
    addSprite(boy, "roomOutsideClean/boy/lips/0.png", {105.5f, 448}, 4);
    girl = addSprite(this, "roomOutsideClean/girl/girl.png", {857.5f, 273.5f}, 3);
    addSprite(this, "roomOutsideClean/girl/whitePart.png", {877.5f, 411.5f}, 2);
    addSprite(this, "roomOutsideClean/girl/lenz.png", {876, 409}, 2);
    addSprite(girl, "roomOutsideClean/girl/lips/0.png", {110, 372}, 3);
    eyeBlink(addSprite(boy, "eyeBlinks/room out side/eye-close-boy.png", {107.5f, 484.5f}, 4), 0.3f);
    eyeBlink(addSprite(girl, "eyeBlinks/room out side/eye-close-girl.png", {108.7f, 415.3f}, 4), 0.5f);

    // z 6 puts the plates just under the buttons, whose menu is at 7.
    for (int i = 0; i < kCategories; ++i) categoryPlates[i] = addSprite(this, "back.png", kCategory[i].plate, 6);

    // Design 1 of each category, tag 0: no choice removes it but the floor's.
    for (int c = 1; c <= kCategories; ++c) {
        const Category& k = kCategory[c - 1];
        Sprite* s = addSprite(this, designFile(c, "", 1).c_str(), k.picture, k.z);
        // Choices are tagged 1 to 4, so a search for an earlier choice passes over tag 0.
        s->setTag(0);
        // categorySprite returns a reference, so this assignment sets wallSprite, floorSprite,
        // blanketSprite or pillowSprite.
        categorySprite(c) = s;
    }

    addSprite(this, "Dress/deco.png", {480, 220}, 4);
    // z 102 puts the frame over the room and the menu at 7. It stays hidden until
    // showControls(false) swaps it for the controls.
    photoFrame = addSprite(this, "Dress/frame.png", {480, 320}, 102);
    photoFrame->setVisible(false);

    starBurst = ParticleSystem::createExplosion(400);
    ParticleConfig& burst = starBurst->config();
    burst.speed = 150, burst.speedVar = 245;
    burst.tangentialAccel = -460;
    burst.life = 0.5f, burst.lifeVar = 0.5f;
    burst.startSize = 40, burst.startSizeVar = 20, burst.endSize = 10, burst.endSizeVar = 10;
    // Channels above 1 as designed: the burst is drawn clamped.
    burst.startColor = {105, 0, 255, 0.5f};
    burst.startColorVar = {100, 105, 0, 1};
    burst.endColorVar = {105, 0, 255, 0.5f};
    burst.additive = true;
    starBurst->setTexture(TextureCache::instance().addImage("star.png"));
    starBurst->setPosition(480, 320);
    addChild(starBurst, 10);
    // Stopped at once so that nothing bursts on entry; each choice restarts the same system.
    starBurst->stopSystem();

    homeButton = button("Dress/home.png", {170, 540}, [this](Ref*) { againButtonTapped(); });
    refreshButton = button("Dress/refresh.png", {280, 540}, [this](Ref*) { backButtonTapped(); });
    cameraButton = button("Dress/camera.png", {540, 540}, [this](Ref*) { forwardButtonTapped(); });
    previousButton = button("Dress/back.png", {170, 50}, [this](Ref*) { previousButtonTapped(); });
    std::vector<MenuItem*> items;
    for (int i = 0; i < kCategories; ++i) {
        const std::string image = "Dress/Button/" + std::to_string(i) + ".png";
        categoryButtons[i] = button(image.c_str(), kCategory[i].button, [this](Ref* s) { loadLeftScrollView(s); });
        // The tag is how loadLeftScrollView learns the category. It counts from 1 while the image
        // files count from 0: the wall button shows 0.png and has tag 1.
        categoryButtons[i]->setTag(i + 1);
        items.push_back(categoryButtons[i]);
    }
    for (MenuItem* b : {previousButton, cameraButton, homeButton, refreshButton}) items.push_back(b);
    dressMenu = Menu::createWithArray(items);
    // With the menu at the origin, the button positions are scene coordinates.
    dressMenu->setPosition(0, 0);
    addChild(dressMenu, 7);

    loadInterAd(this, dressMenu);
    schedule([this](float dt) { animateButtons(dt); }, "animateButtons", 1.0f, 10000, 0.3f);
    return true;
}

void GamePlaySceneDress::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/dressUp/speaking/star.mp3", false);
    // Runs on the scene itself, so stopAllActions on the scene also silences the chatter; the ways
    // out depend on that.
    runAction(expressionLoop(this));
}

// Returns the member itself, not a copy, so callers can replace or clear it. Any number outside 1
// to 3 ends at the pillow, so the range has to be checked beforehand.
Sprite*& GamePlaySceneDress::categorySprite(int category) {
    switch (category) {
    case 1: return wallSprite;
    case 2: return floorSprite;
    case 3: return blanketSprite;
    default: return pillowSprite;
    }
}

// One pulse lasts 0.3 + 0.3 + 0.3 = 0.9 s and so ends before the next call a second later. Scaling
// by 1.12 and then by 1/1.12 returns to the starting size; overlapping pulses or unmatched factors
// would let the buttons grow.
void GamePlaySceneDress::animateButtons(float) {
    for (MenuItemImage* b : categoryButtons)
        b->runAction(act::sequence({act::delay(0.3f), act::scaleBy(0.3f, 1.12f), act::scaleBy(0.3f, 1 / 1.12f)}));
}

// --- the thumbnail panel -------------------------------------------------------------

void GamePlaySceneDress::loadLeftScrollView(Ref* sender) {
    const int c = static_cast<Node*>(sender)->getTag();
    // Keeps the c - 1 lookups below inside the four-row table.
    if (c < 1 || c > kCategories) return;
    visibleCount = 3;
    firstVisible = 0;
    // Another category may be picked while a panel is open. The old list and arrows go with their
    // panel, and loadLeftMenusList sets fresh pointers to them.
    if (gridPanel) {
        gridPanel->removeFromParentAndCleanup(true);
        gridPanel = nullptr;
    }
    itemNames.clear();
    playEffect(kCategory[c - 1].voice, false);
    selectedCategory = c;
    categorySparkle->setPosition(kCategory[c - 1].sparkle);
    categorySparkle->resetSystem();
    // Index 0 holds design 1, which is why a thumbnail's tag is one less than its design number.
    // The names must be ready before loadLeftMenusList, which builds the first page at once.
    for (int n = 1; n <= kDesigns; ++n) itemNames.push_back(designFile(c, "t", n));
    loadLeftMenusList();
    // The panel is created off to the right at x 1480 and slides 640 to the left.
    gridPanel->runAction(act::moveTo(0.5f, {840, 320}));
}

void GamePlaySceneDress::loadLeftMenusList() {
    gridPanel = addSprite(this, "Dress/grid/grid.png", {1480, 320}, 110);
    // An empty list to begin with, because updateLeftMenusList starts by removing the current one.
    // It also reads upMenu's position, so it is called last.
    listLayer = Layer::create();
    gridPanel->addChild(listLayer);
    const Size panel = gridPanel->getContentSize();
    upMenu = Menu::create({button("Dress/grid/up_btn.png", {0, 0}, [this](Ref* s) { upperArrowButtonTapped(s); })});
    upMenu->setPosition(panel.width / 2, panel.height);
    gridPanel->addChild(upMenu);
    downMenu = Menu::create({button("Dress/grid/down-btn.png", {0, 0}, [this](Ref* s) { lowerArrowButtonTapped(s); })});
    downMenu->setPosition(panel.width / 2, 0);
    gridPanel->addChild(downMenu);
    upMenu->setVisible(false);
    updateLeftMenusList();
}

void GamePlaySceneDress::updateLeftMenusList() {
    // Each page is a new layer. The arrows hang on the panel and not on this layer, so the button
    // whose callback is running survives the rebuild.
    listLayer->removeFromParentAndCleanup(true);
    listLayer = Layer::create();
    gridPanel->addChild(listLayer);
    const float x = upMenu->getPositionX();
    // Rows are measured down from the panel's top edge: 98 below it, then every 98 + 40 = 138, so
    // at 98, 236 and 374.
    float y = upMenu->getPositionY() - kRowStep;
    for (int i = 0; firstVisible + i < static_cast<int>(itemNames.size()) && i < visibleCount; ++i) {
        const std::string& name = itemNames[static_cast<size_t>(firstVisible + i)];
        MenuItemImage* thumb = button(name.c_str(), {0, 0}, [this](Ref* s) { leftMenuListButtonTapped(s); });
        // The tag is the index in the whole list, not on the page: with firstVisible at 3 the rows
        // get 3, 4 and 5, for designs 4 to 6.
        thumb->setTag(firstVisible + i);
        Menu* row = Menu::create({thumb});
        row->setPosition(x, y);
        listLayer->addChild(row);
        y -= kRowStep + kRowGap;
    }
}

void GamePlaySceneDress::upperArrowButtonTapped(Ref*) {
    // firstVisible moves in steps of 3 from 0, so going back lands exactly on 0, where this arrow
    // hides. It is hidden on the first page, which keeps the index from going below 0.
    firstVisible -= visibleCount;
    downMenu->setVisible(true);
    updateLeftMenusList();
    if (firstVisible == 0) upMenu->setVisible(false);
}

void GamePlaySceneDress::lowerArrowButtonTapped(Ref*) {
    firstVisible += visibleCount;
    upMenu->setVisible(true);
    updateLeftMenusList();
    // With twelve names the pages start at 0, 3, 6 and 9; at 9, 9 + 3 reaches 12 and the arrow
    // goes.
    if (firstVisible + visibleCount >= static_cast<int>(itemNames.size())) downMenu->setVisible(false);
}

void GamePlaySceneDress::leftMenuListButtonTapped(Ref* sender) {
    const int c = selectedCategory;
    if (c < 1 || c > kCategories) return;
    // Read before the panel is removed, since the sender is a thumbnail inside it.
    const int n = static_cast<Node*>(sender)->getTag() + 1;
    gridPanel->removeFromParentAndCleanup(true);
    // Null tells the other methods that no panel is open. listLayer, upMenu and downMenu belonged
    // to it and must not be used until the next one is built.
    gridPanel = nullptr;
    // The earlier choice in this category; the defaults (tag 0) are never found here.
    Sprite*& current = categorySprite(c);
    // The category buttons carry the same tags 1 to 4, but they are children of dressMenu, not of
    // the scene.
    if (Node* earlier = getChildByTag(c)) {
        // Cleared first so that the floor step below does not remove the same sprite a second
        // time.
        if (earlier == current) current = nullptr;
        earlier->removeFromParentAndCleanup(true);
    }
    playEffect("sounds/completion.mp3", false);
    starBurst->resetSystem();
    // The floor replaces the default too; a later floor choice finds it gone
    // already (the earlier choice was removed by its tag just now).
    if (c == kFloor && current) current->removeFromParentAndCleanup(true);
    const Category& k = kCategory[c - 1];
    // A new choice shares its z with the default of its category and is added later, so it covers
    // the wall, blanket or pillow default that stays in the room.
    current = addSprite(this, designFile(c, "", n).c_str(), k.picture, k.z);
    current->setTag(c);
}

// --- leaving ----------------------------------------------------------------------------

bool GamePlaySceneDress::beginLeaving() {
    if (leaving) return false;
    leaving = true;
    return true;
}

void GamePlaySceneDress::againButtonTapped() {
    if (!beginLeaving()) return;
    playEffect(kSelection, false);
    runAction(act::sequence({act::delay(kWait), act::callWhileAlive(this, [](GamePlaySceneDress* s) {
        // Its stops end the expression loop, which would speak on through the fade.
        s->leave({.to = route::kMainMenu, .fade = kHomeFade, .pressed = s->homeButton});
    })}));
}

void GamePlaySceneDress::backButtonTapped() {
    if (!beginLeaving()) return;
    playEffect(kSelection, false);
    runAction(act::sequence({act::delay(kWait), act::callWhileAlive(this, [](GamePlaySceneDress* s) {
        s->leave({.to = route::kHub, .fade = kFade, .selectionSound = false});
    })}));
}

void GamePlaySceneDress::previousButtonTapped() {
    // Checked at the tap; the sound and the stops of the layer go then, the effects at the switch.
    const Leaving how{.to = route::previous(route::kDecoration), .fade = kFade, .from = route::kDecoration,
                      .via = "back", .stopActions = false, .selectionSound = false};
    if (!leads(how) || !beginLeaving()) return;
    playEffect(kSelection, false);
    stopAllActions();
    Director::instance().getEventDispatcher().removeAllEventListeners();
    previousButton->setEnabled(false);
    cameraButton->setEnabled(false);
    runAction(act::sequence({act::delay(kWait), act::callWhileAlive(this, [how](GamePlaySceneDress* s) { s->leave(how); })}));
}

// The controls and the photo frame are opposites, so one flag sets both. The panel is included
// when open, so it returns with the rest after a failed photo.
void GamePlaySceneDress::showControls(bool shown) {
    starBurst->setVisible(shown);
    for (MenuItemImage* b : {cameraButton, refreshButton, homeButton, previousButton}) b->setVisible(shown);
    for (MenuItemImage* b : categoryButtons) b->setVisible(shown);
    if (gridPanel) gridPanel->setVisible(shown);
    photoFrame->setVisible(!shown);
}

void GamePlaySceneDress::forwardButtonTapped() {
    if (!route::has(route::kPhoto)) {
        log("%s: the camera leads to %s, not built yet", route::kDecoration, route::kPhoto);
        return;
    }
    if (!beginLeaving()) return;
    playEffect("sounds/Camera.mp3", false);
    starBurst->stopAllActions();
    // Has to precede the capture, so that the picture shows the frame and not the buttons.
    showControls(false);
    // The capture shows the whole design area, not the banner's squash.
    setScaleY(1.0f);
    // The result may arrive after the scene has gone, so the callback holds a weak reference and
    // does not keep the scene alive.
    captureScreen(kPhotoFile, [self = WeakRef<GamePlaySceneDress>(this)](bool ok, const std::string& path) {
        // Gone, or off the stage already: the picture has nowhere to lead.
        if (GamePlaySceneDress* s = self.lock(); s && s->isRunning()) s->onScreenShot(ok, path);
    });
    cameraButton->setEnabled(false);
    previousButton->setEnabled(false);
}

void GamePlaySceneDress::onScreenShot(bool succeeded, const std::string& path) {
    setSceneScale(this);
    if (!succeeded) {
        // Left as the camera left it, every control would be gone for good.
        log("%s: the photo could not be written to %s", route::kDecoration, path.c_str());
        showControls(true);
        cameraButton->setEnabled(true);
        previousButton->setEnabled(true);
        leaving = false;
        return;
    }
    leave({.to = route::kPhoto, .fade = kFade, .stopEffects = false, .selectionSound = false});
}

#include "game/activities/GamePlaySceneSnapShot.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/platform/files.h"
#include "engine/media/menu.h"
#include "engine/media/capture.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/activities/Coins.h"
#include "game/promotion/exitMenu.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"

using namespace engine;

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneSnapShot::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kExitDialog, kCoins, {
            "Dress/home.png", "Dress/save.png", "black.png"}}),
    };
    return lists;
}

bool GamePlaySceneSnapShot::init() {
    if (!loadAd::init()) return false;

    coins = Coins::createCoins();
    if (coins) {
        addChild(coins, 6);
        coins->setLevel(1);
        coins->setBucketPosition({-654, 560});
    }

    auto handler = [this](Ref* sender) { eventHandler(sender); };
    homeButton = MenuItemImage::create("Dress/home.png", "Dress/home.png", handler);
    homeButton->setPosition(84, 220);
    saveButton = MenuItemImage::create("Dress/save.png", "Dress/save.png", handler);
    saveButton->setPosition(84, 80);
    for (MenuItemImage* b : {homeButton, saveButton}) scaleUpDown(b, 0.3f, 1.1f, 1.0f);
    snapMenu = Menu::create({homeButton, saveButton});
    snapMenu->setPosition(0, 0);
    addChild(snapMenu, 5);

    // A picture of an earlier visit may still sit unused in the cache under the same name.
    TextureCache::instance().removeUnusedTextures();
    // Absolute: a relative writable directory (a driver option) would be looked up among the assets.
    const std::string picture = platform::store().absolute(Files::instance().writablePath() + kPhotoFile);
    photoSprite = Sprite::create(picture);
    photoSprite->setAnchorPoint({0, 0});
    photoSprite->setPosition(0, 0);
    const Size px = Director::instance().getWinSizeInPixels();
    const Size size = photoSprite->getContentSize();
    if (size.width > 0 && size.height > 0) photoSprite->setScale(px.width / size.width, px.height / size.height);
    addChild(photoSprite, 0);

    TextureCache::instance().removeUnusedTextures();
    if (coins) coins->showScore();
    addTopBand();
    exitDialog = exitMenu::attachTo(this);
    return true;
}

void GamePlaySceneSnapShot::eventHandler(Ref* sender) {
    if (sender == homeButton) {
        leave({.to = route::kMainMenu, .stopActions = false, .pressed = homeButton, .hush = false});
        return;
    }
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    if (sender != saveButton) return;
    saveButton->setEnabled(false);
    snapMenu->setVisible(false);
    playEffect("sounds/camera.mp3", false);
    // The exit dialog fits this scene to the banner; the photo is the whole design area.
    fittedScaleY = getScaleY();
    setScaleY(1.0f);
    captureScreen(kPhotoFile, [self = WeakRef<GamePlaySceneSnapShot>(this)](bool ok, const std::string& path) {
        if (GamePlaySceneSnapShot* s = self.lock(); s && s->isRunning()) s->onScreenShot(ok, path);
    });
}

void GamePlaySceneSnapShot::onScreenShot(bool succeeded, const std::string& path) {
    setScaleY(fittedScaleY);
    // Hidden for good, home would be out of reach: the child may try again.
    snapMenu->setVisible(true);
    if (!succeeded) {
        log("%s: the photo could not be written to %s", route::kPhoto, path.c_str());
        saveButton->setEnabled(true);
        return;
    }
    // The capture is complete on disk (written under a temporary name, then renamed).
    host::send(msg::savePhoto);
}

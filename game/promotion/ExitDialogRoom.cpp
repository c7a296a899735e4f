#include "game/promotion/ExitDialogRoom.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/promotion/exitMenu.h"

bool ExitDialogRoom::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAllTextures();
    engine::Sprite* bg = engine::Sprite::create("roomInsideClean/bg.png");
    bg->setPosition(480, 320);
    addChild(bg, 0);
    exitMenu::attachTo(this);
    return true;
}

// The photo: the picture the decoration captured, full screen, with the coin
// total; home goes back to the main menu, save captures the screen once more
// without the buttons and asks the host to put it into the gallery
// ("savePhoto"). Input through its menu only.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"
#include <string>

namespace engine { class MenuItemImage; }
class Coins;
class exitMenu;

class GamePlaySceneSnapShot : public loadAd {
public:
    HOTEL_SCENE(GamePlaySceneSnapShot, route::kPhoto)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    static constexpr const char* kPhotoFile = "GalleryImageName.png";

    bool init() override;
    void eventHandler(engine::Ref* sender);
    void onScreenShot(bool succeeded, const std::string& path);

    // --- state (tests read it) -------------------------------------------------
    Coins* coins = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* saveButton = nullptr;
    engine::Menu* snapMenu = nullptr;
    engine::Sprite* photoSprite = nullptr;
    exitMenu* exitDialog = nullptr;

private:
    float fittedScaleY = 1;   // the banner fit, put back after the capture
};

// The room decoration: four categories (wall, floor, blanket, pillow) of
// twelve designs each, picked from a thumbnail panel that slides in from the
// right and pages three at a time; each choice is placed at once with a star
// burst. The camera hides the controls, frames the room and captures it for
// the photo scene. Not an activity: no coins, popup, hand or touch listener;
// all input comes through menus.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"
#include <array>
#include <string>
#include <vector>

namespace engine { class MenuItemImage; class ParticleSystem; }
class exitMenu;

class GamePlaySceneDress : public loadAd {
public:
    HOTEL_SCENE(GamePlaySceneDress, route::kDecoration)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    static constexpr int kCategories = 4;
    static constexpr int kDesigns = 12;
    static constexpr const char* kPhotoFile = "GalleryImageName.png";

    bool init() override;
    void onEnterTransitionDidFinish() override;   // second start voice, expression loop

    void loadLeftScrollView(engine::Ref* sender);
    void loadLeftMenusList();
    void updateLeftMenusList();
    void upperArrowButtonTapped(engine::Ref* sender);
    void lowerArrowButtonTapped(engine::Ref* sender);
    void leftMenuListButtonTapped(engine::Ref* sender);
    void animateButtons(float dt);
    // Named as designed: again is home, back is refresh, previous is back, forward is the camera.
    void againButtonTapped();
    void backButtonTapped();
    void previousButtonTapped();
    void forwardButtonTapped();
    void onScreenShot(bool succeeded, const std::string& path);

    // --- state (tests read it) -------------------------------------------------
    engine::Sprite* boy = nullptr;
    engine::Sprite* girl = nullptr;
    engine::Sprite* wallSprite = nullptr;
    engine::Sprite* floorSprite = nullptr;
    engine::Sprite* blanketSprite = nullptr;
    engine::Sprite* pillowSprite = nullptr;
    std::array<engine::MenuItemImage*, kCategories> categoryButtons{};
    std::array<engine::Sprite*, kCategories> categoryPlates{};
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* refreshButton = nullptr;
    engine::MenuItemImage* cameraButton = nullptr;
    engine::MenuItemImage* previousButton = nullptr;
    engine::Menu* dressMenu = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::ParticleSystem* starBurst = nullptr;
    engine::ParticleSystem* categorySparkle = nullptr;
    exitMenu* exitDialog = nullptr;
    int selectedCategory = 0;                  // 1 wall, 2 floor, 3 blanket, 4 pillow
    std::vector<std::string> itemNames;        // the open category's thumbnails
    int visibleCount = 3;
    int firstVisible = 0;
    engine::Sprite* gridPanel = nullptr;
    engine::Layer* listLayer = nullptr;
    engine::Menu* upMenu = nullptr;
    engine::Menu* downMenu = nullptr;
    // One of home, refresh, back or camera was pressed: the others are dead.
    bool leaving = false;

private:
    engine::Sprite*& categorySprite(int category);
    // The common start of the four ways out; false when one is already under way.
    bool beginLeaving();
    void showControls(bool shown);
};

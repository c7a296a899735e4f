// The room selection hub: a 3602-point wide picture of the hotel grounds on a
// horizontal scroll view, with trees, a cloud, flower bursts and seven
// floating room buttons. A room press marks the room; next opens it, back
// returns to the main menu. Pans from the right end to the reception on entry.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"
#include <array>

namespace engine { class MenuItemImage; class ParticleSystem; class ScrollView; }
class exitMenu;

class GamePlaySceneSelect : public loadAd {
public:
    HOTEL_SCENE(GamePlaySceneSelect, route::kHub)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    static constexpr float kStripWidth = 3602;
    static constexpr int kRooms = 7;
    // The scene class each room button opens, by index.

    bool init() override;
    void onEnterTransitionDidFinish() override;   // the opening pan
    void eventHandler(engine::Ref* sender);

    engine::MenuItemImage* backButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::Menu* buttonMenu = nullptr;
    engine::ScrollView* roomStrip = nullptr;
    std::array<engine::MenuItemImage*, kRooms> roomButtons{};
    std::array<engine::Sprite*, 4> trees{};
    std::array<engine::ParticleSystem*, 3> flowerBursts{};
    engine::Sprite* cloud = nullptr;
    engine::ParticleSystem* roomSparkle = nullptr;
    int selectedRoom = 0;
    bool goShaking = false;
    exitMenu* exitDialog = nullptr;

private:
    void chooseRoom(int index);
    void openRoom();
    // The common start of both ways out: no second press, no touches during the fade.
};

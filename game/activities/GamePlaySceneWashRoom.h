// The washroom: the magnifier into the basket, the broken glass picked up and
// emptied, the germs sprayed, the brush brought to the floor crack, which
// opens the repair close-up (cement, water, trowel), the patch painted and the
// floor mopped. A tool bar of three slots on the left.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/activities/CementCloseUp.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneWashRoom : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneWashRoom, route::kWashRoom)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlaySceneWashRoom();

    // --- props (tests read them) ----------------------------------------------
    std::vector<engine::Sprite*> dirtSpots;
    engine::Sprite* floorStain = nullptr;   // the crack, then the cement patch
    engine::Sprite* flourStain = nullptr;
    engine::Sprite* insect1 = nullptr;
    engine::Sprite* insect2 = nullptr;
    engine::Sprite* wiper = nullptr;
    engine::Sprite* magnifier = nullptr;
    engine::Sprite* brokenGlass = nullptr;
    engine::Sprite* basketBack = nullptr;
    engine::Sprite* magnifierInBasket = nullptr;
    engine::Sprite* glassInBasket = nullptr;
    engine::Sprite* basketFront = nullptr;
    CementCloseUp closeUp;
    engine::ParticleSystem* sprayDrops = nullptr;
    engine::ParticleSystem* wiperParticles = nullptr;
    using ActivityScene::toolSlotBacks;
    using ActivityScene::toolSlots;

    static constexpr engine::Vec2 kSlot[3] = {{84, 470.5f}, {81, 326.5f}, {84, 181}};
    static constexpr engine::Vec2 kMagnifierHome{444, 254.5f};
    static constexpr engine::Vec2 kWiperHome{433.5f, 443.5f};

protected:
    void buildProps() override;
    std::vector<Stage> stages() override;

private:
    Stage magnifierDrop();
    Stage cleaner();
    Stage dustbin();
    Stage spray();
    Stage crackBrush();
    Stage paint();
    Stage wipe();
    // A tool picked from slot i: lifting the finger puts the slot's button back, pulsing.
    std::function<void()> slotBack(int i, bool hidesHand);
};

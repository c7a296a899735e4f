// Room inside: the child drags four dust piles into the dustbin in any order,
// scrubs three floor stains with the cleaning machine, sews up the torn pillow
// in a close-up and straightens the bed sheet. No guests here.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneRoomInClean : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneRoomInClean, route::kRoomInside)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlaySceneRoomInClean();

    // --- props (tests read them) ----------------------------------------------
    engine::Sprite* dustbin = nullptr;
    engine::Sprite* floorStains[3] = {};
    engine::Sprite* bedSheet = nullptr;
    engine::Sprite* tornPillow = nullptr;
    engine::Sprite* pillowBackdrop = nullptr;
    engine::Sprite* pillowCloseUp = nullptr;
    engine::Sprite* needleButton = nullptr;
    engine::Sprite* pillowTear = nullptr;
    engine::Sprite* stitches = nullptr;
    engine::Sprite* needle = nullptr;
    engine::Sprite* dustPiles[4] = {};
    engine::Sprite* cleaningMachine = nullptr;
    engine::ParticleSystem* machineParticles = nullptr;

    static const engine::Vec2 kPileHome[4];      // where each pile goes back when let go
    static const engine::Vec2 kMachineHome;

protected:
    void buildProps() override;
    std::vector<Stage> stages() override;

private:
    Stage floor();
    Stage pillow();
    Stage sewing();
    Stage sheet();
    Stage pile(int n);
    engine::IntervalAction* stitchingSteps();
};

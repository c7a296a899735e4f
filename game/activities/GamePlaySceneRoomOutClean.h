// Room outside: the child sweeps two spiders off the wall, repaints two worn
// patches on the door, waters the plant and opens the door with the key in a
// lock close-up. The sweeper and the brush are dragged, the rest is tapped;
// both guests' eyes follow the finger.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneRoomOutClean : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneRoomOutClean, route::kRoomOutside)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlaySceneRoomOutClean();

    // --- props (tests read them) ----------------------------------------------
    engine::Sprite* door = nullptr;
    engine::Sprite* paintPatch1 = nullptr;
    engine::Sprite* paintPatch2 = nullptr;
    engine::Sprite* boyLens = nullptr;
    engine::Sprite* girlLens = nullptr;
    engine::Sprite* spider1 = nullptr;
    engine::Sprite* spider2 = nullptr;
    engine::Sprite* brushStand = nullptr;
    engine::Sprite* brush = nullptr;
    engine::Sprite* tree = nullptr;
    engine::Sprite* shower = nullptr;
    engine::Sprite* sweeper = nullptr;
    engine::Sprite* keyButton = nullptr;
    engine::Sprite* lockBackdrop = nullptr;
    engine::Sprite* lockButton = nullptr;
    engine::Sprite* lockLatch = nullptr;
    engine::Sprite* lock = nullptr;
    engine::Sprite* keyFrames[3] = {};
    engine::ParticleSystem* waterSpray = nullptr;
    engine::ParticleSystem* rubParticles = nullptr;
    engine::ParticleSystem* paintParticles = nullptr;

    static const engine::Vec2 kSweeperHome;
    static const engine::Vec2 kBrushHome;
    static const engine::Vec2 kShowerHome;

protected:
    void buildProps() override;
    std::vector<Stage> stages() override;

private:
    Stage sweeping();
    Stage painting();
    Stage watering();
    Stage keyButtonTap();
    Stage unlocking();
    engine::IntervalAction* wateringSteps();
    engine::IntervalAction* unlockingSteps();
};

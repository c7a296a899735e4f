// The six activities on the frame, with what a test needs to play each through.
#pragma once
#include "engine/core/node.h"
#include "engine/media/sprite.h"
#include "game/activities/GamePlaySceneDiningClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/activities/GamePlaySceneRoomInClean.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlaySceneSwimmingPool.h"
#include "game/activities/GamePlaySceneWashRoom.h"
#include <string>
#include <vector>

struct Activity {
    const char* name;
    engine::Scene* (*make)();
    // Drop and rub stages whose pick stops the tool's motions (a tap stops its target's, always).
    std::vector<std::string> picksStop;
    engine::Node* (*dropOnto)(ActivityScene*) = nullptr;   // for drop stages that name no drop node
};

inline const Activity kActivities[] = {
    {"reception", &GamePlayScenePassport::createScene, {}},
    {"room outside", &GamePlaySceneRoomOutClean::createScene, {"spiders", "door"}},
    {"room inside", &GamePlaySceneRoomInClean::createScene, {"floor"},
     [](ActivityScene* s) -> engine::Node* { return static_cast<GamePlaySceneRoomInClean*>(s)->dustbin; }},
    {"washroom", &GamePlaySceneWashRoom::createScene, {"magnifier"}},
    {"dining hall", &GamePlaySceneDiningClean::createScene, {}},
    {"pool", &GamePlaySceneSwimmingPool::createScene, {"wallTool"},
     [](ActivityScene* s) -> engine::Node* { return static_cast<GamePlaySceneSwimmingPool*>(s)->spilledWater; }},
};

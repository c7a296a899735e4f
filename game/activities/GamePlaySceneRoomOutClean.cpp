#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/shell/Route.h"

namespace {
const ActivityFrame kRoomOutside{
    .name = route::kRoomOutside,
    .backButton = {80, 60},
    .nextButton = {880, 60},
    .bucket = {420, 60},
    .handStart = {150, 440},
    .startVoice = "sounds/outside-cleaning/speaking/start.mp3",
    .background = "roomOutsideClean/bg.png",
    .coinsZ = 0,
    .expressionsAtCreation = false,
    .claimsTouches = true,
};
} // namespace

GamePlaySceneRoomOutClean::GamePlaySceneRoomOutClean() : ActivityScene(kRoomOutside) {}

std::vector<Stage> GamePlaySceneRoomOutClean::stages() { return {}; }

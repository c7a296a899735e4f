#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/shell/SceneList.h"

namespace {
engine::Scene* openRoomInside() { return shell::makeScene("GamePlaySceneRoomInClean"); }

const ActivityFrame kRoomOutside{
    .back = &GamePlayScenePassport::createScene,
    .next = &openRoomInside,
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

void GamePlaySceneRoomOutClean::start() {
    playEffect(frame.startVoice, false);
    startExpressionLoop();
}

// Room outside: the frame with its buttons, bucket and background. Its props
// and stages are still to come.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneRoomOutClean : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneRoomOutClean)
    GamePlaySceneRoomOutClean();

protected:
    std::vector<Stage> stages() override;
};

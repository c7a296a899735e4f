#include "game/app/SceneList.h"
#include "game/activities/GamePlaySceneDiningClean.h"
#include "game/activities/GamePlaySceneDress.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/activities/GamePlaySceneRoomInClean.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlaySceneSnapShot.h"
#include "game/activities/GamePlaySceneSwimmingPool.h"
#include "game/activities/GamePlaySceneWashRoom.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/Policy.h"
#include "game/frontend/Splash.h"
#include "game/promotion/ExitDialogRoom.h"
#include "game/shell/Route.h"

namespace app {

namespace {
template <class Scene>
void add() { route::add(Scene::kRoute, &Scene::createScene, &shell::picturesOf<Scene>); }
} // namespace

// One line per scene class.
void addScenes() {
    add<Policy>();
    add<Splash>();
    add<MainMenu>();
    add<GamePlaySceneSelect>();
    add<GamePlayScenePassport>();
    add<GamePlaySceneRoomOutClean>();
    add<GamePlaySceneRoomInClean>();
    add<GamePlaySceneWashRoom>();
    add<GamePlaySceneDiningClean>();
    add<GamePlaySceneSwimmingPool>();
    add<GamePlaySceneDress>();
    add<GamePlaySceneSnapShot>();
    add<ExitDialogRoom>();
}

} // namespace app

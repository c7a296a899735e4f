/*
 * Fills the route table with thirteen pairs of a scene name and the function that builds the
 * scene, so code that changes scene asks route for a name and needs no scene class of its own.
 * Only function addresses are handed over; no scene is built here. It has to run before a scene is
 * asked for by name, and the hub's openRoom also asks route::has before it leaves.
 */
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

// One line per scene class.
void addScenes() {
    route::add(route::kPolicy, &Policy::createScene);
    route::add(route::kSplash, &Splash::createScene);
    route::add(route::kMainMenu, &MainMenu::createScene);
    route::add(route::kHub, &GamePlaySceneSelect::createScene);
    route::add(route::kReception, &GamePlayScenePassport::createScene);
    route::add(route::kRoomOutside, &GamePlaySceneRoomOutClean::createScene);
    route::add(route::kRoomInside, &GamePlaySceneRoomInClean::createScene);
    route::add(route::kWashRoom, &GamePlaySceneWashRoom::createScene);
    route::add(route::kDiningHall, &GamePlaySceneDiningClean::createScene);
    route::add(route::kSwimmingPool, &GamePlaySceneSwimmingPool::createScene);
    route::add(route::kDecoration, &GamePlaySceneDress::createScene);
    route::add(route::kPhoto, &GamePlaySceneSnapShot::createScene);
    // This name is a plain literal, not a route constant, so a caller must spell it exactly.
    route::add("ExitDialogRoom", &ExitDialogRoom::createScene);
}

} // namespace app

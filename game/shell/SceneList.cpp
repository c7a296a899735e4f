#include "game/shell/SceneList.h"
#include "game/frontend/Policy.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/Splash.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/promotion/ExitDialogRoom.h"

namespace {
struct Entry {
    const char* name;
    engine::Scene* (*make)();
};

// One line per scene class.
const Entry kScenes[] = {
    {"Policy", &Policy::createScene},
    {"Splash", &Splash::createScene},
    {"MainMenu", &MainMenu::createScene},
    {"GamePlaySceneSelect", &GamePlaySceneSelect::createScene},
    {"GamePlayScenePassport", &GamePlayScenePassport::createScene},
    {"GamePlaySceneRoomOutClean", &GamePlaySceneRoomOutClean::createScene},
    {"ExitDialogRoom", &ExitDialogRoom::createScene},
};
} // namespace

namespace shell {

engine::Scene* makeScene(const std::string& className) {
    for (const Entry& e : kScenes)
        if (className == e.name) return e.make();
    return nullptr;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const Entry& e : kScenes) names.emplace_back(e.name);
    return names;
}

} // namespace shell

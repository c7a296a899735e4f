/*
 * Finds a scene class by name in a fixed table and builds it through its createScene. The table
 * stands apart from Route's registry, so nothing has to be registered before a lookup.
 */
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

const Entry* find(const std::string& className) {
    // Compares the text, case included, entry by entry. An unknown name ends in null, which
    // makeScene passes on as a null scene and hasScene as false.
    for (const Entry& e : kScenes)
        if (className == e.name) return &e;
    return nullptr;
}
} // namespace

namespace shell {

engine::Scene* makeScene(const std::string& className) {
    const Entry* e = find(className);
    return e ? e->make() : nullptr;
}

bool hasScene(const std::string& className) { return find(className) != nullptr; }

} // namespace shell

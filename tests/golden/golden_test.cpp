// Key moments of every scene there is, drawn and compared with their golden
// frames: where things are and how they look (positions, speeds, eases,
// rotations), which no other test sees. A moment is a start scene and a
// script; a "capture NAME" line in it is compared with the frame NAME.
// Frames are drawn at 480 x 320 to keep the references small.
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/platform/http.h"
#include "engine/media/renderer.h"
#include "game/promotion/Promotion.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include "support/golden.h"
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace {

struct Moment {
    const char* start;
    std::string script;
};

// A scene's own committed scripts, played one after the other; the pictures
// they take for docs/ become golden frames.
std::string sceneScript(std::initializer_list<const char*> files) {
    std::string out, line;
    for (const char* file : files) {
        std::ifstream in(std::string(HOTEL_SOURCE_DIR) + "/tests/activities/scripts/" + file);
        while (std::getline(in, line)) {
            if (line.rfind("capture docs/", 0) == 0) line = "capture " + line.substr(13, line.size() - 17);
            out += line + "\n";
        }
    }
    return out;
}

void play(const Moment& m) {
    engine::Director::resetForTests();
    host::resetForTests();
    Promotion::resetForTests();
    engine::HttpClient::destroyInstance();
    engine::Files::instance().setSearchPaths({});
    shell::RunOptions o;
    o.start = m.start;
    o.screen = {480, 320};
    o.trace = "none";
    o.render = true;
    o.promoServer = "http://127.0.0.1:1";   // no promotions: the plain layouts
    shell::GameRunner runner(o);
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    std::istringstream lines(m.script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("capture ", 0) == 0) {
            const std::string name = line.substr(8);
            engine::Renderer* r = runner.renderer();
            ASSERT_NE(r, nullptr);
            engine::Director::instance().drawFrame(*r);
            EXPECT_TRUE(golden::matches(name, r->width(), r->height(), r->pixels()));
            continue;
        }
        EXPECT_TRUE(runner.runLine(line)) << line;
    }
    runner.finish();
    engine::Director::resetForTests();
    Promotion::resetForTests();
    engine::HttpClient::destroyInstance();
}

} // namespace

TEST(Golden, KeyMomentsOfEveryScene) {
    const Moment moments[] = {
        {"Splash", "wait 1\ncapture splash\n"},
        {"MainMenu", "wait 0.5\ncapture main-menu\nwait 2\ncapture main-menu-privacy\n"},
        {"GamePlaySceneSelect", "wait 1.2\ncapture hub\nkey back\nwait 1\ncapture hub-exit-dialog\n"
                                "key back\nwait 6\ncapture hub-panned\n"},
        {"GamePlayScenePassport", "wait 3\ncapture reception-overlay\n"},
        // A third of the way through the stamp's eased move: speed and curve show.
        {"GamePlayScenePassport", "wait 6.3\ntap 627 195\nwait 0.5\ntap 72 412\nwait 0.95\ncapture reception-stamp-moving\n"},
        {"GamePlayScenePassport", sceneScript({"reception.script"})},
        {"GamePlaySceneRoomOutClean", sceneScript({"room-outside.script"})},
        {"GamePlaySceneRoomInClean", sceneScript({"room-inside.script"})},
        {"GamePlaySceneWashRoom", sceneScript({"washroom.script"})},
        {"GamePlaySceneDiningClean", sceneScript({"dining.script"})},
        {"GamePlaySceneSwimmingPool", sceneScript({"pool.script"})},
        // The camera's capture is the photo the photo scene shows.
        {"GamePlaySceneDress", sceneScript({"dress.script", "snapshot.script"})},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.start);
        play(m);
    }
}

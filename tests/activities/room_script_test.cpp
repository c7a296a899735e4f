// The committed room scripts, run by the real headless driver in a scratch
// directory: each plays its room to the level-complete popup, takes its
// pictures, and every stage is heard at its time after the touch that opened
// it, read back from the trace.
#include "driver_script.h"
#include <cmath>
#include <sstream>

#ifdef HOTEL_DRIVER
namespace {
namespace fs = std::filesystem;

// When each touch of a script begins: waits run whole frames, a tap lasts one
// frame, a drag of N moves N + 1.
std::vector<double> touchTimes(const fs::path& script) {
    std::vector<double> out;
    long long frame = 0;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        double a[5] = {};
        for (double& v : a) words >> v;
        if (cmd == "wait") frame += std::llround(a[0] * 60);
        if (cmd == "tap" || cmd == "drag" || cmd == "down") out.push_back(double(frame) / 60);
        if (cmd == "tap") frame += 1;
        if (cmd == "drag") frame += std::llround(a[4]) + 1;
    }
    return out;
}

struct Cue {
    int touch;        // the script's touch it follows, from 0
    double after;     // seconds after that touch; < 0: at some time before the next touch
    const char* path;
};

struct RoomScript {
    const char* scene;
    const char* script;
    std::vector<const char*> pictures;
    std::vector<Cue> cues;   // in the order heard, the guests' chatter left out
};

const char* const kSelection = "sounds/selection.mp3";
const char* const kCompletion = "sounds/completion.mp3";
const char* const kPopup = "sounds/apply-on-completion-popup.mp3";
const char* const kCoins = "coins/sounds/coins.mp3";
constexpr double kAny = -1;

const std::vector<RoomScript>& rooms() {
    static const std::vector<RoomScript> r = {
        {"GamePlaySceneRoomOutClean", "room-outside.script",
         {"room-outside-start.png", "room-outside-lock.png", "room-outside-complete.png"},
         {
             // Two sweeps (touches 0, 1), four brush strokes (2 to 5), then the taps.
             {0, 0, "sounds/outside-cleaning/speaking/spiders-clean.mp3"},
             {1, 0, "sounds/outside-cleaning/speaking/spiders-clean.mp3"},
             {1, kAny, kCompletion},
             {2, 0, "sounds/outside-cleaning/speaking/door-colour.mp3"},
             {3, 0, "sounds/outside-cleaning/speaking/door-colour.mp3"},
             {4, 0, "sounds/outside-cleaning/speaking/door-colour.mp3"},
             {5, 0, "sounds/outside-cleaning/speaking/door-colour.mp3"},
             {5, kAny, kCompletion},
             {6, 0, "sounds/outside-cleaning/speaking/watering-plants-start.mp3"},
             {6, 0.75, "sounds/outside-cleaning/watering-plants.mp3"},
             {6, 4, "sounds/outside-cleaning/speaking/drag-key-to-door.mp3"},
             {7, 0, kSelection},
             {8, 0, "sounds/outside-cleaning/speaking/move-key.mp3"},
             {8, 1, "sounds/outside-cleaning/door-unlock.mp3"},
             {8, 3.25, "sounds/outside-cleaning/speaking/when-door-open.mp3"},
             {8, 4.75, "sounds/outside-cleaning/speaking/at-last.mp3"},
             {8, 6.15, kPopup},
             {8, 8.15, kCoins},
         }},
        {"GamePlaySceneRoomInClean", "room-inside.script",
         {"room-inside-start.png", "room-inside-pillow.png", "room-inside-complete.png"},
         {
             // Four piles (touches 0 to 3), the machine picked up (4) and scrubbing (5), then the taps.
             {0, 0, kSelection}, {0, 0, "sounds/room-cleaning/speaking/move-in-dustbin.mp3"},
             {0, kAny, "sounds/room-cleaning/in-dustbin.mp3"},
             {1, 0, kSelection}, {1, 0, "sounds/room-cleaning/speaking/move-in-dustbin.mp3"},
             {1, kAny, "sounds/room-cleaning/in-dustbin.mp3"},
             {2, 0, kSelection}, {2, 0, "sounds/room-cleaning/speaking/move-in-dustbin.mp3"},
             {2, kAny, "sounds/room-cleaning/in-dustbin.mp3"},
             {3, 0, kSelection}, {3, 0, "sounds/room-cleaning/speaking/move-in-dustbin.mp3"},
             {3, kAny, "sounds/room-cleaning/in-dustbin.mp3"},
             {3, kAny, kCompletion},
             {4, 0, kSelection}, {4, 0, "sounds/room-cleaning/speaking/floor-clean.mp3"},
             {5, kAny, kCompletion},
             {6, 0, kSelection}, {6, 0, "sounds/room-cleaning/speaking/stitch-pillow.mp3"},
             {7, 0, kSelection}, {7, 0, "sounds/room-cleaning/needle-with-thread.mp3"},
             {7, 5, kCompletion},
             {7, 5.25, "sounds/room-cleaning/speaking/move-bed-sheet.mp3"},
             {8, 0, kSelection},
             {8, 1, kCompletion},
             {8, 2, "sounds/room-cleaning/speaking/at-last.mp3"},
             {8, 2.4, kPopup},
             {8, 4.4, kCoins},
         }},
    };
    return r;
}

// Rubbing sounds that repeat every so many moves, checked by the scene tests.
bool isMoveSound(const std::string& p) {
    return p == "sounds/outside-cleaning/spider-clean.mp3" || p == "sounds/outside-cleaning/paint-brush.mp3" ||
           p == "sounds/room-cleaning/cleaner-sound.mp3";
}
} // namespace

TEST(RoomScripts, PlayToTheLevelCompletePopupWithEveryStageOnTime) {
    for (const RoomScript& room : rooms()) {
        SCOPED_TRACE(room.script);
        DriverScript run;
        run.play(room.scene, room.script);
        for (const char* png : room.pictures) EXPECT_GT(run.picture(png), 1000u) << png;

        std::vector<TraceEvent> heard;
        std::vector<double> coinsAt;
        for (const TraceEvent& e : run.events()) {
            if (e.ev == "effect" && e.what.find("expressions-sound") == std::string::npos && !isMoveSound(e.what))
                heard.push_back(e);
            if (e.ev == "setting" && e.what == "totalCoins" && e.value == 30) coinsAt.push_back(e.t);
            EXPECT_FALSE(e.ev == "capture" && !e.ok) << e.what;
        }

        const fs::path script = fs::path(HOTEL_SOURCE_DIR) / "tests/activities/scripts" / room.script;
        const std::vector<double> touches = touchTimes(script);
        ASSERT_FALSE(heard.empty());
        ASSERT_EQ(heard.front().what, std::string("sounds/") + (room.scene == std::string("GamePlaySceneRoomOutClean")
                                                                   ? "outside-cleaning"
                                                                   : "room-cleaning") + "/speaking/start.mp3");
        EXPECT_EQ(heard.front().t, 0);
        heard.erase(heard.begin());
        ASSERT_EQ(heard.size(), room.cues.size());
        for (size_t k = 0; k < heard.size(); ++k) {
            const Cue& c = room.cues[k];
            SCOPED_TRACE(c.path);
            EXPECT_EQ(heard[k].what, c.path);
            const double from = touches.at(static_cast<size_t>(c.touch));
            if (c.after == kAny) {
                const double until = static_cast<size_t>(c.touch) + 1 < touches.size() ? touches[c.touch + 1] : 1e9;
                EXPECT_GE(heard[k].t, from);
                EXPECT_LT(heard[k].t, until);
            } else {
                EXPECT_NEAR(heard[k].t, from + c.after, 1.5 / 60);
            }
        }
        // The 10 coins, when the coins are heard.
        ASSERT_EQ(coinsAt.size(), 1u);
        EXPECT_NEAR(coinsAt[0], heard.back().t, 1e-9);
    }
}
#endif

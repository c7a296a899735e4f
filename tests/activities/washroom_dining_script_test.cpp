// The committed washroom and dining hall scripts, run by the real headless
// driver in a scratch directory: each plays from its start to the popup and
// its 10 coins, every stage's voice and sounds land at their virtual times,
// and the pictures for docs/ come out.
#include "driver_script.h"
#include <algorithm>
#include <cmath>

#ifdef HOTEL_DRIVER
namespace {
struct Event {
    double t;
    std::string what;   // an effect's path, or "stop" for all effects stopped
};
struct Cue {
    double after;       // seconds after the stage's first cue
    std::string what;
};
struct StageCues {
    const char* stage;
    std::vector<Cue> cues;
};
struct Script {
    const char* file;
    const char* scene;
    std::vector<const char*> pictures;
    std::vector<StageCues> stages;
    const char* then;   // a trace line the end of the script shows
};

constexpr double f(int frames) { return frames / 60.0; }
constexpr double kSlack = 1.5 / 60;

const char* const kSel = "sounds/selection.mp3";
const char* const kDone = "sounds/completion.mp3";
const char* const kStop = "stop";
const char* const kPopup = "sounds/apply-on-completion-popup.mp3";
const char* const kCoins = "coins/sounds/coins.mp3";

std::string wash(const char* s) { return std::string("sounds/washroom-cleaning/") + s + ".mp3"; }
std::string dine(const char* s) { return std::string("sounds/dining-cleaning/") + s + ".mp3"; }

const std::vector<Script>& scripts() {
    const std::string brush = wash("paint-brush"), pour = wash("pouring-liquid"), dinePaint = dine("paint-brush");
    static const std::vector<Script> s = {
        {"washroom.script",
         "GamePlaySceneWashRoom",
         {"washroom-start.png", "washroom-closeup.png", "washroom-complete.png"},
         {
             {"magnifier", {{0, kSel}, {0, wash("speaking/move-in-dustbin")}, {0, wash("in-dustbin")}, {0, kDone}}},
             {"cleaner", {{0, kSel}, {0, wash("speaking/pick-broken-pieces")}, {0, wash("brush with picker")}}},
             {"dustbin", {{0, kSel}, {0.95, wash("in-dustbin")}, {1.45, kDone}}},
             {"spray",
              {{0, kSel}, {0, wash("speaking/dirty-gerems-spray")}, {0, wash("spray-bottle")}, {10.5, kStop},
               {10.5, kDone}}},
             {"crack brush", {{0, kSel}}},
             {"cement", {{0, kSel}, {0.5, pour}, {4.5, kStop}, {5, kDone}}},
             {"water", {{0, kSel}, {0.5, pour}, {4.5, kStop}, {5, kDone}}},
             {"mix", {{0, kSel}, {0.75, brush}, {2.25, kStop}}},
             {"spread", {{0, kSel}, {0, brush}, {4.75, kStop}}},
             // Picked up by a tap, then rubbed from the next frame: the sound at rubs 30 and 210, clean at 226.
             {"paint",
              {{0, kSel}, {0, wash("speaking/colour-it")}, {f(1 + 30), brush}, {f(1 + 210), brush}, {f(1 + 226), kStop},
               {f(1 + 226), kDone}, {f(1 + 226), wash("speaking/tiles-fine")}}},
             {"wiper", {{0, kSel}, {4.5, kDone}, {5.5, wash("speaking/at-last")}, {5.9, kPopup}, {7.9, kCoins}}},
         },
         R"("ev":"scene","name":"GamePlaySceneDiningClean")"},
        {"dining.script",
         "GamePlaySceneDiningClean",
         {"dining-start.png", "dining-closeup.png", "dining-complete.png"},
         {
             // Picked up by a tap (its lift stops the voice), then three drags of 230 moves: the last spot is clean
             // at the 226th move of the third.
             {"sponge",
              {{0, kSel}, {0, dine("speaking/clean-table")}, {f(1), kStop}, {f(1 + 40), dine("rub-table")},
               {f(1 + 2 * 231 + 226), kStop}, {f(1 + 2 * 231 + 226), kDone}}},
             {"spiders",
              {{0, kSel}, {0, dine("speaking/spiders")}, {f(1), kStop}, {f(1 + 40), dine("cleaner-sound")},
               {f(1 + 231 + 226), kStop}, {f(1 + 231 + 226), kDone}}},
             {"hammer", {{0, kSel}, {0, dine("speaking/hammer")}, {0, dine("Hammer Sounds")}, {2, kDone}}},
             {"hammer strikes", {{0, kSel}, {0, dine("Hammer Sounds")}, {1.75, kDone}}},
             // The counter stood at 456 after the spiders: the first sound at the 24th move.
             {"wall",
              {{0, kSel}, {0, dine("speaking/colour-wall")}, {f(1), kStop}, {f(1 + 24), dinePaint},
               {f(1 + 226), kStop}, {f(1 + 226), kDone}}},
             {"picture", {{0, kSel}}},
             {"colouring",
              {{0, kSel}, {0, dine("speaking/colours")}, {f(1), kStop}, {f(1 + 40), dinePaint}, {f(1 + 226), kStop},
               {f(1 + 226), kDone}, {f(1 + 226) + 1, dine("speaking/at-last")}, {f(1 + 226) + 1.4, kPopup},
               {f(1 + 226) + 3.4, kCoins}}},
         },
         R"("key":"totalCoins","type":"int","value":30)"},
    };
    return s;
}

// The effects heard, and "stop" where all effects were stopped.
std::vector<Event> effectsOf(const DriverScript& run) {
    std::vector<Event> out;
    for (const TraceEvent& e : run.events()) {
        if (e.ev == "effect") out.push_back({e.t, e.what});
        if (e.ev == "effects_stop_all") out.push_back({e.t, kStop});
    }
    return out;
}
} // namespace

TEST(WashRoomAndDiningScripts, PlayToThePopupWithEveryStagesSoundsOnTimeAndTakeTheirPictures) {
    for (const Script& sc : scripts()) {
        SCOPED_TRACE(sc.file);
        DriverScript run;
        run.play(sc.scene, sc.file);
        for (const char* png : sc.pictures) EXPECT_GT(run.picture(png), 1000u) << png;
        EXPECT_TRUE(run.traced(R"("key":"totalCoins","type":"int","value":30)"));
        EXPECT_TRUE(run.traced(sc.then)) << sc.then;
        EXPECT_FALSE(run.traced(R"("ok":false)"));

        // Each stage begins with its first cue after the previous stage's cues; the rest follow at their offsets.
        const std::vector<Event> got = effectsOf(run);
        size_t cursor = 0;
        for (const StageCues& st : sc.stages) {
            SCOPED_TRACE(st.stage);
            size_t anchor = cursor;
            while (anchor < got.size() && got[anchor].what != st.cues.front().what) ++anchor;
            ASSERT_LT(anchor, got.size()) << "never began";
            const double t0 = got[anchor].t;
            size_t last = anchor;
            for (const Cue& c : st.cues) {
                size_t k = anchor;
                while (k < got.size() && !(got[k].what == c.what && std::abs(got[k].t - (t0 + c.after)) <= kSlack)) ++k;
                EXPECT_LT(k, got.size()) << c.what << " at +" << c.after;
                if (k < got.size()) last = std::max(last, k);
            }
            cursor = last + 1;
        }
    }
}
#endif

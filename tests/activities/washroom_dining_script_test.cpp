// The committed washroom and dining hall scripts, run by the real headless
// driver in a scratch directory: each plays from its start to the popup and
// its 10 coins, every stage's voice and sounds land at their virtual times,
// and the pictures for docs/ come out.
#include <gtest/gtest.h>
#include <jansson.h>
#include <cmath>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef HOTEL_DRIVER
namespace {
namespace fs = std::filesystem;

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

std::vector<Event> effectsOf(const std::string& trace) {
    std::vector<Event> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const bool stop = line.find(R"("ev":"effects_stop_all")") != std::string::npos;
        if (!stop && line.find(R"("ev":"effect")") == std::string::npos) continue;
        json_t* root = json_loads(line.c_str(), 0, nullptr);
        out.push_back({json_number_value(json_object_get(root, "t")),
                       stop ? kStop : json_string_value(json_object_get(root, "path"))});
        json_decref(root);
    }
    return out;
}
} // namespace

TEST(WashRoomAndDiningScripts, PlayToThePopupWithEveryStagesSoundsOnTimeAndTakeTheirPictures) {
    for (const Script& sc : scripts()) {
        SCOPED_TRACE(sc.file);
        char tmpl[] = "/tmp/hotel-rooms-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const fs::path dir = tmpl;
        fs::create_directory(dir / "docs");
        const std::string cmd = "cd " + dir.string() + " && " + HOTEL_DRIVER + " --start " + sc.scene + " --script " +
                                HOTEL_SOURCE_DIR + "/tests/activities/scripts/" + sc.file +
                                " --trace trace.jsonl 2>/dev/null >/dev/null";
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), 0) << "a script line was not understood";
        for (const char* png : sc.pictures) EXPECT_GT(fs::file_size(dir / "docs" / png), 1000u) << png;

        std::ifstream in(dir / "trace.jsonl");
        const std::string trace{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(trace.find(R"("key":"totalCoins","type":"int","value":30)"), std::string::npos);
        EXPECT_NE(trace.find(sc.then), std::string::npos) << sc.then;
        EXPECT_EQ(trace.find(R"("ok":false)"), std::string::npos);

        // Each stage begins with its first cue after the previous stage's cues; the rest follow at their offsets.
        const std::vector<Event> got = effectsOf(trace);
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
        fs::remove_all(dir);
    }
}
#endif

// The shell harness plus what the activity tests need: the game's search
// paths, taps in design points, and what the child heard, read back from the
// trace with its virtual times.
#pragma once
#include "engine/core/event.h"
#include "engine/platform/http.h"
#include "game/activities/ActivityScene.h"
#include "game/promotion/Promotion.h"
#include "game/shell/Keys.h"
#include "shell/shell_fixture.h"
#include <jansson.h>
#include <optional>
#include <string>
#include <vector>

struct Heard {
    double t;
    std::string path;
    unsigned id;
};

// A scene's stage as the test expects it: its name, how long its steps run
// from the pass to the next stage's opening, and its gate where the test names it.
struct StageRow {
    const char* name;
    float lasts;
    std::optional<Gate> gate = std::nullopt;
};

// An effect heard `after` seconds after a gesture.
struct Cue {
    double after;
    const char* path;
};

class ActivityTest : public ShellTest {
public:
    // Every effect started since the test began, in order.
    static std::vector<Heard> heard() {
        std::vector<Heard> out;
        for (const auto& line : engine::Trace::instance().lines()) {
            if (line.find("\"ev\":\"effect\"") == std::string::npos) continue;
            json_t* root = json_loads(line.c_str(), 0, nullptr);
            out.push_back({json_number_value(json_object_get(root, "t")),
                           json_string_value(json_object_get(root, "path")),
                           static_cast<unsigned>(json_integer_value(json_object_get(root, "id")))});
            json_decref(root);
        }
        return out;
    }

protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::Files::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds"});
        Promotion::resetForTests();
    }
    void TearDown() override {
        engine::Director::resetForTests();
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        engine::Files::instance().setSearchPaths({});
        ShellTest::TearDown();
    }

    // Runs `factory`'s scene without a transition; answers its layer.
    template <class Layer>
    static Layer* enter(engine::Scene* (*factory)()) {
        engine::Scene* scene = factory();
        engine::Director::instance().runWithScene(scene);
        return static_cast<Layer*>(scene->getChildren().at(0));
    }

    static void touch(void (engine::EventDispatcher::*phase)(int, engine::Vec2), engine::Vec2 design) {
        auto& d = engine::Director::instance();
        (d.getEventDispatcher().*phase)(0, d.getView()->engineToView(design));
    }
    static void tap(engine::Vec2 design) {
        touch(&engine::EventDispatcher::touchBegan, design);
        touch(&engine::EventDispatcher::touchEnded, design);
    }

    // Down at `from`, `moves` moves along the straight line to `to`, up there; all within this frame.
    static void drag(engine::Vec2 from, engine::Vec2 to, int moves) {
        touch(&engine::EventDispatcher::touchBegan, from);
        for (int k = 1; k <= moves; ++k)
            touch(&engine::EventDispatcher::touchMoved, from + (to - from) * (float(k) / float(moves)));
        touch(&engine::EventDispatcher::touchEnded, to);
    }
    // Picks the tool up at `pick`, `moves` moves 2 points to and fro about `at`, up there; all within this frame.
    static void rubWith(engine::Vec2 pick, engine::Vec2 at, int moves) {
        touch(&engine::EventDispatcher::touchBegan, pick);
        for (int k = 0; k < moves; ++k) touch(&engine::EventDispatcher::touchMoved, at + engine::Vec2(float(k % 2) * 2, 0));
        touch(&engine::EventDispatcher::touchEnded, at);
    }

    static double now() { return engine::Director::instance().getTotalTime(); }

    // Effects after the first `skip`, leaving out the guests' idle chatter.
    static std::vector<Heard> heardAfter(size_t skip) {
        std::vector<Heard> all = heard(), out;
        for (size_t i = skip; i < all.size(); ++i)
            if (all[i].path.find("expressions-sound") == std::string::npos) out.push_back(all[i]);
        return out;
    }
    // How often `path` stands in `hs`.
    static size_t count(const std::vector<Heard>& hs, const std::string& path) {
        size_t n = 0;
        for (const Heard& h : hs) n += h.path == path;
        return n;
    }
    // What was heard after the first `before` effects, but the chatter: `cues`, each at `from` plus its offset.
    static void expectHeard(size_t before, double from, const std::vector<Cue>& cues) {
        const auto got = heardAfter(before);
        ASSERT_EQ(got.size(), cues.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].path, cues[k].path);
            EXPECT_NEAR(got[k].t, from + cues[k].after, kFrameSlack) << got[k].path;
        }
    }
    // A gesture at `from` whose steps run `lasts`: `opens` (when named) opens then, else that time passes;
    // and the effects after the first `before` are `cues`.
    static void expectStep(const ActivityScene* scene, const char* opens, double from, double lasts, size_t before,
                           const std::vector<Cue>& cues) {
        if (opens) {
            EXPECT_NEAR(firstTime([&] { return scene->isOpen(opens); }, from + lasts + 1), from + lasts, kFrameSlack)
                << opens;
        } else {
            runUntil(from + lasts + kFrameSlack);
        }
        expectHeard(before, from, cues);
    }
    // The scene's stage list is `rows`, in play order.
    static void expectStageList(const ActivityScene* scene, const std::vector<StageRow>& rows) {
        ASSERT_EQ(scene->stageList().size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_STREQ(scene->stageList()[i].name, rows[i].name);
            if (rows[i].gate) {
                EXPECT_EQ(scene->stageList()[i].gate, *rows[i].gate);
            }
            EXPECT_NEAR(scene->stepsDuration(rows[i].name), rows[i].lasts, 1e-4);
        }
    }
    static bool anyStageOpen(const ActivityScene* scene) {
        for (const Stage& s : scene->stageList())
            if (scene->isOpen(s.name)) return true;
        return false;
    }
    static size_t countEvents(const std::string& needle) {
        size_t n = 0;
        for (const auto& line : engine::Trace::instance().lines()) n += line.find(needle) != std::string::npos;
        return n;
    }

    // How often the trace shows `scene` entered.
    static size_t entered(const std::string& scene) {
        return countEvents("\"ev\":\"scene\",\"name\":\"" + scene + "\"");
    }
    // The fade running now, stepped to its end: its length (-1 when none runs or it never ends).
    static double fadeLength(double limit = 3) {
        auto& d = engine::Director::instance();
        if (!d.isInTransition()) return -1;
        const double from = now();
        const double to = firstTime([&d] { return !d.isInTransition(); }, from + limit);
        return to < 0 ? -1 : to - from;
    }

    // First virtual time, stepping frames up to `limit`, at which `cond` holds; -1 if never.
    template <class F>
    static double firstTime(F cond, double limit) {
        auto& d = engine::Director::instance();
        while (!cond() && d.getTotalTime() < limit) d.tick(engine::kFrameStep);
        return cond() ? d.getTotalTime() : -1;
    }
};

// Scene S entered at once (no transition), with the launch's stored total of 20 coins.
template <class S>
class SceneTest : public ActivityTest {
protected:
    S* scene = nullptr;

    void SetUp() override {
        ActivityTest::SetUp();
        settings().setInt(key::totalCoins, 20);
        scene = enter<S>(&S::createScene);
    }
};

// The monkey: seeded random play from a plain launch, relaunching after "yes",
// and the invariants every launch's trace must keep, whatever scenes exist.
//
// It names no scene: it taps what the running scene shows (menu items and
// sprites, found by walking the tree), random points, drags between shown
// things, presses the back key (at least every 20 virtual s), goes to the
// background and back, and answers as the host would (or with rubbish).
// Following hints (Mode::Hints), it also does, often, what an activity's open
// stage asks as a child who follows the hint would: a tap on the pulsing
// target, the tool carried to its drop target (or where the hand shows), the
// tool rubbed over each stain until it is clean; and it presses back less
// often (every 90 s), so that scenes get finished and their coins paid.
//
// Invariants, checked per launch on the trace:
//   - every line is a JSON object with a number "t" (never decreasing) and "ev";
//     ("receive" lines are the monkey's own input and do not break a silence);
//   - "exit" comes exactly once and is the last event;
//   - "totalCoins" never decreases, and grows only by 10, once per completion
//     popup (its sound, kPopupSound) seen before it, or at the press that
//     leaves a scene whose popup had started but not yet paid (written in the
//     same frame, right before that press's sound);
//   - no more coin awards in a launch than activities the monkey saw finished
//     (every stage done);
//   - a scene change follows one press (its sound, kPressSounds, since the
//     last change), except the timed ones out of the launch scenes;
//   - no 30 virtual s pass without an event while the monkey plays on;
//   - a touch that begins while an exit prompt is open changes no scene (the
//     prompt is modal), and after "yes" nothing happens.
// The sanitizer build adds: no crash, no leak, no undefined behaviour.
#pragma once
#include "apps/promo_server/promo_files.h"
#include "engine/core/director.h"
#include "engine/platform/download.h"
#include "engine/core/event.h"
#include "engine/platform/files.h"
#include "engine/platform/http.h"
#include "engine/media/menu.h"
#include "engine/core/node.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/base/trace.h"
#include "game/activities/ActivityScene.h"
#include "game/promotion/Promotion.h"
#include "game/promotion/exitMenu.h"
#include "game/promotion/mainAd.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <jansson.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace monkey {

inline constexpr const char* kPopupSound = "sounds/apply-on-completion-popup.mp3";
inline constexpr const char* kPressSound = "sounds/selection.mp3";
// What a press that changes the scene sounds like: the selection sound, or the
// decoration's camera, whose capture leads to the photo.
inline const std::set<std::string> kPressSounds = {kPressSound, "sounds/Camera.mp3"};
// Scenes that hand over on their own timer, not on a press.
inline const std::set<std::string> kTimedScenes = {"Policy", "Splash"};
inline constexpr double kMaxSilence = 30;
inline constexpr double kBackEvery = 20;
inline constexpr double kBackEveryFollowingHints = 90;

enum class Mode { Random, Hints };

struct Figures {
    int launches = 0;
    double virtualSeconds = 0;
    std::set<std::string> scenes;
    int finished = 0;                  // activities seen with every stage done
    int awards = 0;                    // coins paid for a finished activity (at its popup, or leaving it)
    std::vector<std::string> faults;   // one line each: seed, launch, what
};

// One launch's trace against the invariants; faults are appended.
inline void checkLaunch(const std::vector<std::string>& lines, const std::string& where, Figures& fig) {
    auto fault = [&](const std::string& what) { fig.faults.push_back(where + ": " + what); };
    double prevT = 0, lastT = 0;   // the last event's time, the last answer's
    int exits = 0;
    bool exitSeen = false;
    long coins = -1;
    int popups = 0;
    bool pressed = false;
    double leavePay = -1;   // an award with no popup sound: the leaving press must follow in this frame
    std::string scene, lastLog;
    for (size_t i = 0; i < lines.size(); ++i) {
        json_error_t err;
        json_t* j = json_loads(lines[i].c_str(), 0, &err);
        const std::string at = "line " + std::to_string(i + 1) + " " + lines[i].substr(0, 160);
        json_t* t = json_object_get(j, "t");
        const char* ev = json_string_value(json_object_get(j, "ev"));
        if (!json_is_object(j) || !json_is_number(t) || !ev) {
            fault("malformed: " + at);
            json_decref(j);
            continue;
        }
        const double now = json_number_value(t);
        if (now + 1e-9 < prevT) fault("time runs back: " + at);
        prevT = now;
        // What the host sends in is the monkey's input, not the game's answer.
        const bool input = std::string(ev) == "receive";
        if (!input && now - lastT > kMaxSilence)
            fault("silent for " + std::to_string(now - lastT) + " s in " + scene + " (last log: \"" + lastLog + "\") before " + at);
        if (!input) lastT = now;
        if (exitSeen) fault("event after exit: " + at);
        const std::string e = ev;
        if (leavePay >= 0) {
            const char* path = json_string_value(json_object_get(j, "path"));
            const bool press = e == "effect" && path && std::string(path) == kPressSound && now <= leavePay + 1e-9;
            if (press) ++fig.awards;
            else fault("coins grow without a completion popup before " + at);
            leavePay = -1;
        }
        if (e == "log") {
            const char* line = json_string_value(json_object_get(j, "line"));
            lastLog = line ? line : "";
        } else if (e == "exit") {
            ++exits;
            exitSeen = true;
        } else if (e == "effect") {
            const char* path = json_string_value(json_object_get(j, "path"));
            if (path && std::string(path) == kPopupSound) ++popups;
            if (path && kPressSounds.count(path)) pressed = true;
        } else if (e == "scene") {
            const char* name = json_string_value(json_object_get(j, "name"));
            std::string next = name ? name : "";
            if (!scene.empty() && !kTimedScenes.count(scene) && !pressed)
                fault("scene change without a press: " + scene + " -> " + next + " at " + at);
            fig.scenes.insert(next);
            scene = next;
            pressed = false;
        } else if (e == "setting") {
            const char* key = json_string_value(json_object_get(j, "key"));
            json_t* v = json_object_get(j, "value");
            if (key && std::string(key) == "totalCoins" && json_is_integer(v)) {
                long n = static_cast<long>(json_integer_value(v));
                // The launch defaults write the first total of a launch.
                if (coins >= 0 && n < coins) fault("coins decrease " + std::to_string(coins) + " -> " + std::to_string(n) + " at " + at);
                if (coins >= 0 && n > coins) {
                    if (n - coins != 10) fault("coins grow by " + std::to_string(n - coins) + " at " + at);
                    else if (popups == 0) leavePay = now;
                    else {
                        --popups;
                        ++fig.awards;
                    }
                }
                coins = n;
            }
        }
        json_decref(j);
    }
    if (leavePay >= 0) fault("coins grow without a completion popup at the end");
    if (exits != 1) fault("\"exit\" " + std::to_string(exits) + " times");
    else if (!exitSeen) fault("no exit");
}

// Centres (design points) of what the running scene shows: menu items, and
// sprites (those that move or pulse, as a task's target does, in `moving`).
inline void shownTargets(engine::Node* n, std::vector<engine::Vec2>& items, std::vector<engine::Vec2>& sprites,
                         std::vector<engine::Vec2>& moving) {
    if (!n || !n->isVisible()) return;
    for (engine::Node* c : n->getChildren()) shownTargets(c, items, sprites, moving);
    engine::Node* parent = n->getParent();
    bool item = dynamic_cast<engine::MenuItem*>(n) != nullptr;
    if (!parent || (!item && !dynamic_cast<engine::Sprite*>(n))) return;
    engine::Rect box = n->getBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) return;
    engine::Vec2 c = parent->convertToWorldSpace({box.midX(), box.midY()});
    if (c.x < 0 || c.x > 960 || c.y < 0 || c.y > 640) return;
    (item ? items : sprites).push_back(c);
    if (!item && n->getNumberOfRunningActions() > 0) moving.push_back(c);
}

// The open exit prompt's layout root in the running scene, or null.
inline engine::Node* openPrompt(engine::Node* n) {
    if (!n) return nullptr;
    if (auto* d = dynamic_cast<exitMenu*>(n); d && d->isOpen) return d->layoutRoot;
    if (auto* p = dynamic_cast<mainAd*>(n); p && p->exitOpen) return p->exitPrompt.layoutRoot;
    for (engine::Node* c : n->getChildren())
        if (engine::Node* r = openPrompt(c)) return r;
    return nullptr;
}

// A fresh process, as far as the game can tell (the writable folder stays).
inline void freshProcess() {
    engine::Director::resetForTests();
    host::resetForTests();
    Promotion::resetForTests();
    engine::HttpClient::destroyInstance();
    engine::Files::instance().setSearchPaths({});
}

// A small promotion server on 127.0.0.1 serving a folder (the sample promo/).
class Server {
public:
    explicit Server(const std::string& root) {
        port_ = promo_server::bindLoopback(server_, 0);
        promo_server::mount(server_, root, base());
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~Server() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// The running activity (the scene's layer), or null.
inline ActivityScene* runningActivity() {
    engine::Node* scene = engine::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* c : scene->getChildren())
        if (auto* a = dynamic_cast<ActivityScene*>(c)) return a;
    return nullptr;
}

// A node's centre in design points, or nothing when it is not there to touch.
inline std::optional<engine::Vec2> centreOf(engine::Node* n) {
    if (!n || !n->getParent() || !n->isVisible()) return std::nullopt;
    const engine::Rect box = n->getBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) return std::nullopt;
    return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
}

class Monkey {
public:
    Monkey(uint64_t seed, std::string writable, std::string server, Mode mode = Mode::Random)
        : seed_(seed), rng_(seed * 0x9E3779B97F4A7C15ull + 1), writable_(std::move(writable)), server_(std::move(server)),
          mode_(mode) {}

    // Plays launch after launch until `virtualSeconds` have passed in all.
    void play(double virtualSeconds, double perLaunch, Figures& fig) {
        double played = 0;
        while (played < virtualSeconds) {
            played += oneLaunch(std::min(perLaunch, virtualSeconds - played), fig);
            ++fig.launches;
        }
        fig.virtualSeconds += played;
    }

private:
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    double oneLaunch(double budget, Figures& fig) {
        freshProcess();
        auto& trace = engine::Trace::instance();
        trace.setRecording(true);
        trace.clearLines();
        shell::RunOptions o;
        o.writable = writable_;
        o.seed = seed_ * 1000 + static_cast<uint64_t>(fig.launches);
        o.promoServer = server_;
        o.trace = "none";
        double played = 0;
        {
            shell::GameRunner runner(o);
            std::string error;
            if (!runner.launch(error)) {
                fig.faults.push_back("seed " + std::to_string(seed_) + ": launch failed: " + error);
                return budget;
            }
            auto& d = engine::Director::instance();
            const double t0 = d.getTotalTime();
            double lastBack = t0;
            const double backEvery = mode_ == Mode::Hints ? kBackEveryFollowingHints : kBackEvery;
            while (!runner.ended() && d.getTotalTime() - t0 < budget) {
                if (d.getTotalTime() - lastBack > backEvery) {
                    runner.key(pickBackKey());
                    lastBack = d.getTotalTime();
                    runner.advance(uniform(0.1, 0.8));
                    continue;
                }
                act(runner, lastBack);
                noteFinished();
            }
            played = d.getTotalTime() - t0;
            runner.finish();
        }
        std::ostringstream where;
        where << "seed " << seed_ << " launch " << fig.launches;
        const size_t faultsBefore = fig.faults.size();
        const int awardsBefore = fig.awards;
        checkLaunch(trace.lines(), where.str(), fig);
        // Each finished activity pays once at most (a launch may end before it does).
        if (fig.awards - awardsBefore > finished_)
            fig.faults.push_back(where.str() + ": " + std::to_string(fig.awards - awardsBefore) + " coin awards for " +
                                 std::to_string(finished_) + " finished activities");
        fig.finished += std::exchange(finished_, 0);
        for (const auto& f : std::exchange(modalFaults_, {})) fig.faults.push_back(where.str() + ": " + f);
        // A faulty launch's trace, for a look (HOTEL_MONKEY_DUMP=DIR).
        const char* dump = std::getenv("HOTEL_MONKEY_DUMP");
        if (dump && *dump && fig.faults.size() > faultsBefore) {
            std::ofstream out(std::string(dump) + "/seed" + std::to_string(seed_) + "-launch" +
                              std::to_string(fig.launches) + ".jsonl");
            for (const auto& l : trace.lines()) out << l << "\n";
        }
        trace.clearLines();
        trace.setRecording(false);
        freshProcess();
        return std::max(played, 1.0);
    }

    engine::KeyCode pickBackKey() {
        static const engine::KeyCode keys[] = {engine::KeyCode::Back, engine::KeyCode::Escape, engine::KeyCode::Backspace};
        return keys[pick(3)];
    }

    engine::Vec2 target() {
        std::vector<engine::Vec2> items, sprites, moving;
        engine::Node* scene = engine::Director::instance().getRunningScene();
        engine::Node* prompt = openPrompt(scene);
        // An open prompt gets half the taps: its buttons, "yes" among them.
        shownTargets(prompt && pick(2) ? prompt : scene, items, sprites, moving);
        // What pulses is what a task wants: it gets a share of its own.
        if (!moving.empty() && pick(3) == 0) return moving[pick(static_cast<int>(moving.size()))];
        if (!items.empty() && (sprites.empty() || pick(3) > 0)) return items[pick(static_cast<int>(items.size()))];
        if (!sprites.empty()) return sprites[pick(static_cast<int>(sprites.size()))];
        return randomPoint();
    }
    engine::Vec2 randomPoint() { return {float(uniform(0, 960)), float(uniform(0, 640))}; }

    // Counts the running activity once when every one of its stages is done.
    void noteFinished() {
        ActivityScene* a = runningActivity();
        if (!a || a == counted_.lock()) return;
        for (const Stage& s : a->stageList())
            if (!a->isDone(s.name)) return;
        counted_ = a;
        ++finished_;
    }

    // Does what one open stage of the running activity asks, as its hint
    // shows it; false when there is none (or its target is not there).
    bool followHint(shell::GameRunner& runner) {
        using shell::TouchPhase;
        ActivityScene* a = runningActivity();
        if (!a || openPrompt(engine::Director::instance().getRunningScene())) return false;
        std::vector<const Stage*> open;
        for (const Stage& s : a->stageList())
            if (a->isOpen(s.name)) open.push_back(&s);
        if (open.empty()) return false;
        const Stage& s = *open[pick(static_cast<int>(open.size()))];
        const std::string name = s.name;
        auto tool = centreOf(s.target ? s.target() : nullptr);
        if (!tool) return false;
        auto stillOpen = [&] { return !runner.ended() && runningActivity() == a && a->isOpen(name); };
        // Moves on the spot at `at` (2 points to and fro), one frame apart, while the stage is open.
        auto scrub = [&](engine::Vec2 at, int moves, engine::Node* stain = nullptr) {
            for (int k = 0; k < moves && stillOpen() && (!stain || stain->getOpacity() >= 30); ++k) {
                runner.frame();
                if (stillOpen()) runner.touch(TouchPhase::Move, at + engine::Vec2(float(k % 2) * 2, 0));
            }
        };
        if (s.gate == Gate::Tap) {
            runner.touch(TouchPhase::Down, *tool);
            runner.frame();
            runner.touch(TouchPhase::Up, *tool);
            return true;
        }
        runner.touch(TouchPhase::Down, *tool);
        runner.frame();
        if (s.gate == Gate::Drop) {
            // The drop target, else where the hand points once the tool is picked up.
            auto to = centreOf(s.onto ? s.onto() : nullptr);
            if (!to && a->hand && a->hand->isVisible()) to = a->hand->getParent()->convertToWorldSpace(a->hand->getPosition());
            if (!to) to = randomPoint();
            const int n = 4 + pick(12);
            for (int i = 1; i <= n && stillOpen(); ++i) {
                runner.touch(TouchPhase::Move, *tool + (*to - *tool) * (float(i) / float(n)));
                if (i < n) runner.frame();
            }
            scrub(*to, 300);
            runner.touch(TouchPhase::Up, *to);
            return true;
        }
        for (const NodeRef& t : s.rub.targets) {
            auto at = centreOf(t());
            if (at && stillOpen()) runner.touch(TouchPhase::Move, *at);
            if (at) scrub(*at, 300, t());
        }
        runner.frame();
        runner.touch(TouchPhase::Up, *tool);
        return true;
    }

    void act(shell::GameRunner& runner, double& lastBack) {
        using shell::TouchPhase;
        auto& d = engine::Director::instance();
        // Mostly the hint; while an activity's steps run (no stage open), mostly patience.
        if (mode_ == Mode::Hints && runningActivity() && pick(100) < 85) {
            followHint(runner);
            runner.advance(uniform(0, 0.8));
            return;
        }
        const int roll = pick(100);
        if (roll < 45) {                      // a tap on something shown
            engine::Vec2 p = target();
            const bool modal = openPrompt(d.getRunningScene()) != nullptr;
            const size_t before = engine::Trace::instance().lines().size();
            runner.touch(TouchPhase::Down, p);
            runner.frame();
            runner.touch(pick(10) ? TouchPhase::Up : TouchPhase::Cancel, p);
            if (modal) {
                const auto& lines = engine::Trace::instance().lines();
                for (size_t i = before; i < lines.size(); ++i)
                    if (lines[i].find("\"ev\":\"scene\"") != std::string::npos)
                        modalFaults_.push_back("a tap on an open exit prompt changed the scene: " + lines[i]);
            }
        } else if (roll < 55) {               // a tap anywhere
            engine::Vec2 p = randomPoint();
            runner.touch(TouchPhase::Down, p);
            runner.frame();
            runner.touch(TouchPhase::Up, p);
        } else if (roll < 67) {               // a drag between shown things
            engine::Vec2 a = target(), b = pick(2) ? target() : randomPoint();
            int n = 2 + pick(30);
            runner.touch(TouchPhase::Down, a);
            for (int i = 1; i <= n && !runner.ended(); ++i) {
                runner.frame();
                runner.touch(TouchPhase::Move, a + (b - a) * (float(i) / float(n)));
            }
            runner.frame();
            runner.touch(TouchPhase::Up, b);
        } else if (roll < 72) {
            runner.key(pickBackKey());
            lastBack = d.getTotalTime();
        } else if (roll < 74) {
            runner.background();
            runner.frame();   // no time passes in the background
            runner.foreground();
        } else if (roll < 80) {
            static const char* answers[] = {
                R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})",
                R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"-7"}})",
                R"({"calling_method_name":"onCloseReturn"})",
                R"({"calling_method_name":"returnFromAD"})",
                R"({"calling_method_name":"onCloseReturn","calling_method_params":[1]})",
                R"(not json at all)",
            };
            host::receive(answers[pick(6)]);
        }
        runner.advance(roll < 80 ? uniform(0, 0.6) : uniform(0.2, 4));
    }

    uint64_t seed_;
    std::mt19937_64 rng_;
    std::string writable_;
    std::string server_;
    Mode mode_;
    std::vector<std::string> modalFaults_;
    engine::WeakRef<ActivityScene> counted_;   // the last activity counted as finished
    int finished_ = 0;                         // in this launch
};

} // namespace monkey

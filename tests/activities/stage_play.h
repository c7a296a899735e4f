// Plays an activity's own stage list the way a child does: a tap on a Tap
// stage's target, a drag of a Drop stage's tool onto its drop target, and for
// a Rub stage the tool picked up and rubbed over each target until it is
// clean. So a test can bring a scene to any stage without restating the
// stages before it.
#pragma once
#include "activity_fixture.h"
#include "engine/core/node.h"
#include "game/activities/ActivityScene.h"
#include <functional>
#include <string_view>

class StagePlayTest : public ActivityTest {
protected:
    using Phase = void (engine::EventDispatcher::*)(int, engine::Vec2);
    static constexpr Phase kDown = &engine::EventDispatcher::touchBegan;
    static constexpr Phase kMove = &engine::EventDispatcher::touchMoved;
    static constexpr Phase kUp = &engine::EventDispatcher::touchEnded;

    static engine::Vec2 centre(const engine::Node* n) {
        const engine::Rect b = n->getBoundingBox();
        return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    }
    // A drag as a finger makes it: down, `moves` moves one frame apart on the straight line, up at the end.
    void dragOverFrames(engine::Vec2 from, engine::Vec2 to, int moves) {
        touch(kDown, from);
        for (int k = 1; k <= moves; ++k) {
            frames(1);
            touch(kMove, from + (to - from) * (float(k) / float(moves)));
        }
        frames(1);
        touch(kUp, to);
    }
    // `moves` moves on the spot (2 points to and fro), one frame apart; the finger stays down.
    void scrub(engine::Vec2 at, int moves) {
        for (int k = 0; k < moves; ++k) {
            frames(1);
            touch(kMove, at + engine::Vec2(float(k % 2) * 2, 0));
        }
    }

    // A target scaled to nothing is not there to touch.
    static bool touchable(const Stage& s) {
        const engine::Rect b = s.target()->getBoundingBox();
        return b.size.width > 0 && b.size.height > 0;
    }
    // Where a drop stage without a drop node is dragged to; the scene's test says.
    std::function<engine::Vec2(const Stage&)> dropAt;

    // Passes an open stage as a child would; answers the virtual time of the pass (-1: it stayed open).
    double pass(const ActivityScene* scene, const Stage& s) {
        double at = -1;
        auto phase = [&](Phase p, engine::Vec2 point) {
            touch(p, point);
            if (at < 0 && !scene->isOpen(s.name)) at = now();
        };
        firstTime([&] { return touchable(s); }, now() + 5);   // it may still grow out of nothing
        engine::Node* tool = s.target();
        switch (s.gate) {
        case Gate::Tap: phase(kDown, centre(tool)); phase(kUp, centre(tool)); break;
        case Gate::Drop: {
            phase(kDown, centre(tool));
            frames(1);
            const engine::Vec2 to = s.onto ? centre(s.onto()) : dropAt(s);   // the pick may show where
            phase(kMove, to);
            // A drop test of the scene's own (a wipe) may want the tool moved about there.
            for (int k = 0; k < 400 && at < 0; ++k) {
                frames(1);
                phase(kMove, to + engine::Vec2(float(k % 2) * 2, 0));
            }
            frames(1);
            phase(kUp, to);
            break;
        }
        case Gate::Rub:
            phase(kDown, centre(tool));
            for (const NodeRef& t : s.rub.targets)
                for (int k = 0; k < 400 && at < 0 && t()->getOpacity() >= 30; ++k) {
                    frames(1);
                    phase(kMove, centre(t()) + engine::Vec2(float(k % 2) * 2, 0));
                }
            frames(1);
            phase(kUp, centre(s.rub.targets.back()()));
            break;
        }
        return at;
    }

    // Plays every stage before `name` that is not done yet and waits until `name` opens; false if it never does.
    bool playTo(const ActivityScene* scene, std::string_view name, double patience = 20) {
        for (const Stage& s : scene->stageList()) {
            auto ready = [&] { return scene->isOpen(s.name) || scene->isDone(s.name); };
            if (firstTime(ready, now() + patience) < 0) return false;
            if (name == s.name) return scene->isOpen(s.name);
            if (!scene->isDone(s.name)) pass(scene, s);
        }
        return false;
    }
    // A fresh director running `make`'s scene, with the launch's stored total of 20 coins.
    ActivityScene* enterAfresh(engine::Scene* (*make)()) {
        engine::Director::resetForTests();
        setScreen(960, 640);
        settings().setInt(key::totalCoins, 20);
        return enter<ActivityScene>(make);
    }
    // Every stage in list order once it opens: visit(stage, time it opened) passes it, or
    // answers false to have it passed as a child would. False if a stage never opened.
    template <class F>
    bool playEach(const ActivityScene* scene, F visit, double patience = 30) {
        for (const Stage& s : scene->stageList()) {
            const double opened = firstTime([&] { return scene->isOpen(s.name) || scene->isDone(s.name); }, now() + patience);
            if (opened < 0) { ADD_FAILURE() << s.name << " never opened"; return false; }
            if (!scene->isDone(s.name) && !visit(s, opened)) pass(scene, s);
        }
        return true;
    }

    // Plays to `name` and passes it; answers the virtual time of the pass.
    double start(const ActivityScene* scene, std::string_view name) {
        return playTo(scene, name) ? pass(scene, *scene->findStage(name)) : -1;
    }
};

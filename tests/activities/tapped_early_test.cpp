// A button or prop touched while it still grows or pulses stops its motions:
// it must end where they would have brought it, not frozen part-grown. Every
// place a touch stops a target's motions, in one table: each activity played
// twice, its targets touched the first frame they can be (early) and at the
// top of a pulse (late); the target drawn alone right after the touch must be
// the same picture both times.
#include "stage_play.h"
#include "engine/base/ref.h"
#include "engine/media/renderer.h"
#include "game/activities/GamePlaySceneDiningClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/activities/GamePlaySceneRoomInClean.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlaySceneSwimmingPool.h"
#include "game/activities/GamePlaySceneWashRoom.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

struct Activity {
    const char* name;
    engine::Scene* (*make)();
    // Drop and rub stages whose pick stops the tool's motions; every tap stage is in already.
    std::vector<std::string> picks;
    engine::Node* (*dropOnto)(ActivityScene*) = nullptr;   // for drop stages that name no drop node
};

const Activity kActivities[] = {
    {"reception", &GamePlayScenePassport::createScene, {}},
    {"room outside", &GamePlaySceneRoomOutClean::createScene, {"spiders", "door"}},
    {"room inside", &GamePlaySceneRoomInClean::createScene, {"floor"},
     [](ActivityScene* s) -> engine::Node* { return static_cast<GamePlaySceneRoomInClean*>(s)->dustbin; }},
    {"washroom", &GamePlaySceneWashRoom::createScene, {"magnifier"}},
    {"dining hall", &GamePlaySceneDiningClean::createScene, {}},
    {"pool", &GamePlaySceneSwimmingPool::createScene, {"wallTool"},
     [](ActivityScene* s) -> engine::Node* { return static_cast<GamePlaySceneSwimmingPool*>(s)->spilledWater; }},
};

// A pulse round is 1.2 s, at its widest half way: late is on the top of the second one.
constexpr double kLate = 1.8;
constexpr int kW = 480, kH = 320;

struct Picture {
    std::vector<uint8_t> px;
    engine::Rect box;
};

} // namespace

class TappedEarly : public StagePlayTest {
protected:
    // The target alone, where it stands, shown and opaque (a hit may hide or fade it at once).
    static std::vector<uint8_t> drawAlone(engine::Node* n, const engine::Affine& parentWorld) {
        engine::Renderer r(kW, kH);
        r.clear({0, 0, 0, 255});
        const bool shown = n->isVisible();
        const uint8_t opacity = n->getOpacity();
        const float turned = n->getRotation();
        n->setVisible(true);
        n->setOpacity(255);
        // To a hundredth of a degree, the turns taken off: a spin's rounding, which point sampling would show.
        n->setRotation(std::fmod(std::round(turned * 100) / 100, 360.0f));
        r.renderScene(n, r.designToPixels() * parentWorld);
        n->setVisible(shown);
        n->setOpacity(opacity);
        n->setRotation(turned);
        return {r.pixels(), r.pixels() + size_t(kW) * kH * 4};
    }

    // Plays the activity through, touching each place's target early or late; its picture by stage.
    std::map<std::string, Picture> play(const Activity& a, bool late) {
        std::map<std::string, Picture> out;
        engine::Director::resetForTests();
        setScreen(960, 640);
        settings().setInt(key::totalCoins, 20);
        auto* scene = enter<ActivityScene>(a.make);
        dropAt = [&](const Stage&) { return centre(a.dropOnto(scene)); };
        for (const Stage& s : scene->stageList()) {
            auto ready = [&] { return scene->isOpen(s.name) || scene->isDone(s.name); };
            const double opened = firstTime(ready, now() + 30);
            EXPECT_GE(opened, 0) << a.name << ": " << s.name << " never opened";
            if (opened < 0 || scene->isDone(s.name)) continue;
            const bool place = s.gate == Gate::Tap || std::count(a.picks.begin(), a.picks.end(), s.name);
            if (!place) {
                pass(scene, s);
                continue;
            }
            if (late) runUntil(opened + kLate);
            // Touchable: a box that is not empty.
            firstTime([&] { const engine::Rect b = s.target()->getBoundingBox(); return b.size.width > 0 && b.size.height > 0; },
                      now() + 5);
            engine::RefPtr<engine::Node> target(s.target());
            const engine::Affine parentWorld = target->getParent()->getNodeToWorldTransform();
            const engine::Vec2 at = centre(target.get());
            touch(kDown, at);
            out[s.name] = {drawAlone(target.get(), parentWorld), target->getBoundingBox()};
            touch(kUp, at);
            if (s.gate != Gate::Tap) pass(scene, s);
        }
        return out;
    }
};

TEST_F(TappedEarly, EveryTouchedTargetEndsAsItWouldHaveComeToRest) {
    for (const Activity& a : kActivities) {
        SCOPED_TRACE(a.name);
        const auto early = play(a, false), late = play(a, true);
        ASSERT_EQ(early.size(), late.size());
        EXPECT_GE(early.size(), 2u);
        for (const auto& [stage, picture] : early) {
            const Picture& ref = late.at(stage);
            size_t differ = 0;
            for (size_t i = 0; i < ref.px.size(); ++i) differ += picture.px[i] != ref.px[i];
            EXPECT_EQ(differ, 0u) << stage << ": touched early " << picture.box.size.width << " x "
                                  << picture.box.size.height << ", late " << ref.box.size.width << " x "
                                  << ref.box.size.height;
        }
    }
}

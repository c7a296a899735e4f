// A button or prop touched while it still grows or pulses stops its motions:
// it must end where they would have brought it, not frozen part-grown. Every
// place a touch stops a target's motions, in one table: each activity played
// twice, its targets touched the first frame they can be (early) and at the
// top of a pulse (late); the target drawn alone right after the touch must be
// the same picture both times.
#include "activity_list.h"
#include "stage_play.h"
#include "engine/base/ref.h"
#include "engine/media/renderer.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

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
        r.renderScene(n, engine::Director::instance().designToPixels(engine::Size(kW, kH)) * parentWorld);
        n->setVisible(shown);
        n->setOpacity(opacity);
        n->setRotation(turned);
        return {r.pixels(), r.pixels() + size_t(kW) * kH * 4};
    }

    // Plays the activity through, touching each place's target early or late; its picture by stage.
    std::map<std::string, Picture> play(const Activity& a, bool late) {
        std::map<std::string, Picture> out;
        auto* scene = enterAfresh(a.make);
        dropAt = [&](const Stage&) { return centre(a.dropOnto(scene)); };
        playEach(scene, [&](const Stage& s, double opened) {
            if (s.gate != Gate::Tap && !std::count(a.picksStop.begin(), a.picksStop.end(), s.name)) return false;
            if (late) runUntil(opened + kLate);
            firstTime([&] { return touchable(s); }, now() + 5);
            engine::RefPtr<engine::Node> target(s.target());
            const engine::Affine parentWorld = target->getParent()->getNodeToWorldTransform();
            const engine::Vec2 at = centre(target.get());
            touch(kDown, at);
            out[s.name] = {drawAlone(target.get(), parentWorld), target->getBoundingBox()};
            touch(kUp, at);
            return s.gate == Gate::Tap;   // a tool is then played on as a child would
        });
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

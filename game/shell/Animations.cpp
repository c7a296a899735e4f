#include "game/shell/Animations.h"
#include "engine/core/action.h"
#include "engine/media/animate.h"
#include "engine/core/director.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/shell/Keys.h"
#include "engine/base/chars.h"
#include <cstdio>

namespace {
constexpr float kDesignW = 960, kDesignH = 640;

// range * d / (edge - w): the pupil's offset towards `d`; 0 on the edge itself,
// where the divisor vanishes.
// printf's "%f" (the same digits: both round exactly), without its slow
// exact-arithmetic path: every move of a drag logs two of these per eye.
struct Fixed6 {
    char text[400];
    explicit Fixed6(double v) {
        *engine::fixedChars(text, text + sizeof text - 1, v, 6) = '\0';
    }
};

// With range 10, an eye at x 480 and a target at 720 give 10 * 240 / (960 - 480) = 5. A target on
// the edge itself gives the full range.
float pupilOffset(float range, float d, float w, float edge) {
    float span = edge - w;
    return span == 0 ? 0 : range * d / span;
}
} // namespace

Animations::Animations() {
    // Read once: soundOn does not follow later changes of the setting by itself. With nothing
    // stored yet the music volume starts at 0.
    soundOn = engine::Settings::instance().getBool(key::KSound, false);
    audio.setbackGroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

Animations::~Animations() = default;

void Animations::scaleUpDown(engine::Node* node, float t, float s1, float s2) {
    using namespace engine;
    // One cycle lasts 4t: with t = 0.5 a pulse takes 2 seconds. The easing below is laid over the
    // whole cycle, waits included, not over each scaling step.
    auto* cycle = act::sequence({act::delay(t), act::scaleTo(t, s1), act::delay(t), act::scaleTo(t, s2)});
    // One pulse per node: pulsing again restarts it instead of adding a second.
    node->stopActionByTag(kPulseTag);
    Action* pulse = act::repeatForever(act::ease(Ease::BounceInOut, cycle));
    // The tag belongs on the outermost action, since that is the one the node holds and
    // stopActionByTag looks for.
    pulse->setTag(kPulseTag);
    node->runAction(pulse);
}

void Animations::shakeNode(engine::Node* node, float dx, float dy, float t) {
    using namespace engine;
    // The two relative moves cancel out, so the node does not drift however long it runs. Stopping
    // it in mid-swing leaves the node displaced.
    node->runAction(act::repeatForever(act::sequence({act::moveBy(t, {dx, dy}), act::moveBy(t, {-dx, -dy})})));
}

void Animations::shakeNodeEase(engine::Node* node, float dx, float dy, float t) {
    using namespace engine;
    // Eased as one piece, there and back together: slow at both ends of the cycle and fastest
    // around the turning point.
    auto* cycle = act::sequence({act::moveBy(t, {dx, dy}), act::moveBy(t, {-dx, -dy})});
    node->runAction(act::repeatForever(act::ease(Ease::ExponentialInOut, cycle)));
}

void Animations::eyeBlink(engine::Node* overlay, float t) {
    using namespace engine;
    // The overlay shows for t seconds and is then hidden for 5, with 0.05 s fades: t = 0.2 repeats
    // every 5.3 s.
    overlay->runAction(act::repeatForever(
        act::sequence({act::fadeIn(0.05f), act::delay(t), act::fadeOut(0.05f), act::delay(5.0f)})));
}

void Animations::iMover(float range, engine::Node* eye, engine::Vec2 rest, engine::Vec2 target) {
    // An action still moving the eye would overwrite the position set below. This also ends a
    // pulse or shake running on it.
    eye->stopAllActions();
    engine::Node* parent = eye->getParent();
    engine::Vec2 w = parent ? parent->convertToWorldSpace(eye->getPosition()) : eye->getPosition();
    engine::log("eye position  = %s,%s", Fixed6(w.x).text, Fixed6(w.y).text);
    int quadrant = 0;
    // The comparisons are strict, so a target level with the eye on either axis leaves 0. Which of
    // 1 to 4 it is matters only to the log; the signed differences give the direction.
    if (w.x < target.x && w.y < target.y) quadrant = 1;
    else if (w.x > target.x && w.y < target.y) quadrant = 2;
    else if (w.x > target.x && w.y > target.y) quadrant = 3;
    else if (w.x < target.x && w.y > target.y) quadrant = 4;
    engine::Vec2 p = w;
    if (quadrant != 0)
        p = {rest.x + pupilOffset(range, target.x - w.x, w.x, kDesignW),
             rest.y + pupilOffset(range, target.y - w.y, w.y, kDesignH)};
    eye->setPosition(p);
    engine::log("%d", quadrant);
}

void Animations::changeTexture(engine::Sprite* sprite, const std::string& path) {
    engine::Texture* tex = engine::TextureCache::instance().addImage(path);
    // An image that cannot be loaded becomes an empty texture, so the size below can still be read
    // and the old picture goes away.
    if (!tex) tex = engine::Texture::createEmpty();
    sprite->setContentSize({static_cast<float>(tex->width()), static_cast<float>(tex->height())});
    sprite->setTexture(tex);
}

void Animations::playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int loops, bool reverse) {
    using namespace engine;
    Animation* anim = Animation::create();
    char name[512];
    for (int k = 0; k < count; ++k) {
        // With count 4 the numbers run 0, 1, 2, 3, or 3, 2, 1, 0 in reverse.
        std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), reverse ? count - 1 - k : k);
        anim->addSpriteFrameWithFile(name);
    }
    anim->setDelayPerUnit(delay);
    // The animation itself plays once; the repeat action around it does the counting, so the two
    // counts do not multiply.
    anim->setLoops(1);
    // A negative count is the largest repeat count there is: the flip-book never ends.
    if (loops < 0) node->runAction(act::repeatForever(act::animate(anim)));
    else node->runAction(act::repeat(act::animate(anim), loops));
}

// The flag lives in the settings, not in this object, so a disable made by one scene holds in the
// next until someone enables touch again.
void Animations::enableSceneTouch() { engine::Settings::instance().setBool(key::touchState, true); }

void Animations::disableSceneTouch() { engine::Settings::instance().setBool(key::touchState, false); }

// Touch counts as enabled until the flag is first written.
bool Animations::isSceneTouchEnable() { return engine::Settings::instance().getBool(key::touchState, true); }

void Animations::runScene(engine::Scene* scene) { engine::Director::instance().replaceSceneWithFade(scene, 0.4f); }

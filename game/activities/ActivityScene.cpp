#include "game/activities/ActivityScene.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/layout.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/activities/Coins.h"
#include "game/activities/Expressions.h"
#include "game/promotion/exitMenu.h"
#include "game/shell/Route.h"
#include <algorithm>
#include <string>

using namespace engine;

namespace {
constexpr float kLeaveFade = 0.5f;
constexpr int kPopupTag = 0x1E7E1;
} // namespace

ActivityScene::~ActivityScene() = default;

bool ActivityScene::init() {
    if (!loadAd::init()) return false;
    TextureCache::instance().removeAllTextures();
    setSceneScale(this);

    auto* touch = TouchListener::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch* t, Event*) { return onBegan(t); };
    touch->onTouchMoved = [this](Touch* t, Event*) { onMoved(t); };
    touch->onTouchEnded = [this](Touch* t, Event*) { onEnded(t); };
    // A cancelled touch ends like a lifted one, so the lenses go home and the held tool is let go
    // in the usual way.
    touch->onTouchCancelled = touch->onTouchEnded;
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, this);

    completionBurst = ParticleSystem::create("particles/explosion.plist");
    completionBurst->setPosition(580, 220);
    addChild(completionBurst, activityZ::kPopup);
    // Both particle systems are built idle; onBegan, stageDone and the popup set them off with
    // resetSystem.
    completionBurst->stopSystem();
    touchSparkle = ParticleSystem::create("particles/littleExp.plist");
    touchSparkle->setPosition(480, 320);
    addChild(touchSparkle, activityZ::kPopup);
    touchSparkle->stopSystem();

    auto onPress = [this](Ref* sender) { eventHandler(sender); };
    backButton = MenuItemImage::create("back_btn.png", "back_btn.png", onPress);
    backButton->setPosition(frame.backButton);
    nextButton = MenuItemImage::create("next_btn.png", "next_btn.png", onPress);
    nextButton->setPosition(frame.nextButton);
    buttonMenu = Menu::create({backButton, nextButton});
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu, activityZ::kButtons);
    loadInterAd(this, buttonMenu);

    buildUnderBackground();
    background = Sprite::create(frame.background);
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background, activityZ::kScenery);

    coins = Coins::createCoins();
    // Coins may be absent, so later uses test the pointer too.
    if (coins) {
        addChild(coins, frame.coinsZ);
        coins->setLevel(1);
        coins->setScale(kCoinLayerScale);
        coins->setBucketPosition(frame.bucket);
    }

    levelUpNode = Layout::createNode("levelUp.csb");
    if (!levelUpNode) levelUpNode = Node::create();   // missing file: the popup is just empty
    levelUpNode->setPosition(480, 300);
    levelUpNode->setAnchorPoint({0.5f, 0.5f});
    // Stays at scale 0 until runCompletionPopup grows it.
    levelUpNode->setScale(0);
    addChild(levelUpNode, activityZ::kPopup);
    levelUpTimeline = Layout::createTimeline("levelUp.csb");
    if (levelUpTimeline) {
        levelUpNode->runAction(levelUpTimeline);
        levelUpTimeline->gotoFrameAndPause(0);
    }

    buildProps();
    stages_ = stages();
    // With all stages Waiting, a touch during the entering transition finds no open gate.
    state_.assign(stages_.size(), StageState::Waiting);

    hand = addSprite("hand-XS.png", frame.handStart, activityZ::kHand);
    hand->setVisible(false);
    shakeNode(hand, 0, 4, 0.3f);

    if (frame.expressionsAtCreation) startExpressionLoop();

    addTopBand();

    exitDialog = exitMenu::attachTo(this);
    return true;
}

void ActivityScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    start();
}

Vec2 ActivityScene::toLayer(Touch* t) const {
    return convertToNodeSpace(Director::instance().convertToGL(t->getLocationInView()));
}

void ActivityScene::start() {
    playEffect(frame.startVoice, false);
    openFirstStages();
    startExpressionLoop();
}

// --- the stage runner ---------------------------------------------------------------

int ActivityScene::indexOf(std::string_view name) const {
    // The first match wins, so names should be unique. An unknown name gives -1, on which isOpen,
    // isDone and isHeld answer false and stepsDuration 0.
    for (size_t i = 0; i < stages_.size(); ++i)
        if (name == stages_[i].name) return static_cast<int>(i);
    return -1;
}

const Stage* ActivityScene::findStage(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &stages_[static_cast<size_t>(i)];
}

bool ActivityScene::isOpen(std::string_view name) const {
    const int i = indexOf(name);
    return i >= 0 && state_[static_cast<size_t>(i)] == StageState::Open;
}

bool ActivityScene::isDone(std::string_view name) const {
    const int i = indexOf(name);
    return i >= 0 && state_[static_cast<size_t>(i)] == StageState::Done;
}

// Without the held_ >= 0 test an unknown name (-1) would equal "nothing held" (-1).
bool ActivityScene::isHeld(std::string_view name) const { return held_ >= 0 && held_ == indexOf(name); }

// Builds a sequence just to measure it; pass builds another to run. Whatever else steps() does
// therefore happens on this call too.
float ActivityScene::stepsDuration(std::string_view name) const {
    const Stage* s = findStage(name);
    return s && s->steps ? s->steps()->getDuration() : 0;
}

void ActivityScene::openFirstStages() {
    for (size_t i = 0; i < stages_.size(); ++i) {
        const auto& after = stages_[i].after;
        // An empty `after` means "after the stage before", which at the start holds for index 0
        // alone; later stages open here when their list names kAtStart.
        const bool atStart = after.empty() ? i == 0 : std::find(after.begin(), after.end(), Stage::kAtStart) != after.end();
        if (atStart && state_[i] == StageState::Waiting) open(i);
    }
}

void ActivityScene::open(size_t i) {
    const Stage& s = stages_[i];
    // Set before the callbacks, so that onOpen already finds this stage open.
    state_[i] = StageState::Open;
    if (s.voice) playEffect(s.voice, false);
    for (const NodeRef& n : s.pulse) pulse(n());
    if (s.onOpen) s.onOpen();
}

// The gate is passed: the hit at once, then the steps; the stages waiting for this one open when they end.
// The target's own motions end first where they would have come to rest: tapped while
// it grows or pulses, it would otherwise stay frozen part-grown.
void ActivityScene::pass(size_t i) {
    const Stage& s = stages_[i];
    state_[i] = StageState::Running;
    if (held_ == static_cast<int>(i)) held_ = -1;
    if (Node* n = s.target ? s.target() : nullptr) n->settleAllActions();
    if (s.hit) s.hit();
    if (s.steps) runAction(act::sequence({s.steps(), then([this, i] { finish(i); })}));
    else finish(i);
}

bool ActivityScene::readyToOpen(size_t i) const {
    if (state_[i] != StageState::Waiting) return false;
    const auto& after = stages_[i].after;
    // With an empty list, stage 3 waits for stage 2 to be Done; stage 0 is left to
    // openFirstStages.
    if (after.empty()) return i > 0 && state_[i - 1] == StageState::Done;
    return std::all_of(after.begin(), after.end(), [this](const std::string& n) {
        return n == Stage::kAtStart || isDone(n);
    });
}

void ActivityScene::finish(size_t i) {
    state_[i] = StageState::Done;
    // The whole list is searched, since one finished stage may release several, and they need not
    // follow it directly.
    for (size_t j = 0; j < stages_.size(); ++j)
        if (readyToOpen(j)) open(j);
    // A Running stage still counts as unfinished, so with stages side by side the popup waits for
    // the last steps to end.
    if (std::all_of(state_.begin(), state_.end(), [](StageState st) { return st == StageState::Done; }))
        runCompletionPopup();
}

bool ActivityScene::onBegan(Touch* t) {
    const Vec2 p = toLayer(t);
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
    for (const Lens& l : lenses_) iMover(2, l.node, l.home, p);
    touchBegan(p);
    // In list order, each stage as it stands now: a tap may open a later stage that the same touch then hits.
    for (size_t i = 0; i < stages_.size(); ++i) {
        if (state_[i] != StageState::Open) continue;
        const Stage& s = stages_[i];
        if (!hit(s.target(), p)) continue;
        if (s.gate == Gate::Tap) {
            pass(i);
        } else {
            // Where open tools overlap, the later one in the list ends up held.
            held_ = static_cast<int>(i);   // one finger: picking up a tool drops any other
            if (s.picked) s.picked();
        }
    }
    return frame.claimsTouches;
}

void ActivityScene::onMoved(Touch* t) {
    const Vec2 p = toLayer(t);
    for (const Lens& l : lenses_) iMover(2, l.node, l.home, p);
    touchMoved(p);
    // held_ is read after the touchMoved hook, so a change made there already counts for this
    // move.
    if (held_ < 0 || state_[static_cast<size_t>(held_)] != StageState::Open) return;
    const size_t i = static_cast<size_t>(held_);
    const Stage& s = stages_[i];
    Node* tool = s.target();
    // The tool moves before the gates are tested, so that meets compares its new place.
    if (s.follows) tool->setPosition(p);
    if (s.moved) s.moved(p);
    if (s.gate == Gate::Drop) {
        // A given `dropped` replaces the box test, and onto() is then not called. The stage passes
        // during the drag, as soon as the test holds, not when the finger lifts.
        if (s.dropped ? s.dropped(p) : meets(tool, s.onto())) pass(i);
    } else if (s.gate == Gate::Rub) {
        rubMove(s, p);
        // rub takes one unit of opacity per move, so a target at 255 is clean at 29, after 226
        // moves that touch it. An empty target list would pass on the first move.
        if (std::all_of(s.rub.targets.begin(), s.rub.targets.end(), [](const NodeRef& n) { return isClean(n()); }))
            pass(i);
    }
}

void ActivityScene::rubMove(const Stage& s, Vec2 p) {
    const Rub& r = s.rub;
    Node* tool = s.target();
    // With r.underFinger the finger itself must be inside the tool's box, which matters when the
    // tool does not follow it.
    const bool underFinger = !r.underFinger || tool->getBoundingBox().containsPoint(p);
    bool rubbing = false;
    // All targets are looked at before counting, so a move that touches three of them still counts
    // once.
    for (const NodeRef& n : r.targets) rubbing |= underFinger && meets(tool, n());
    if (r.countAll || rubbing) {
        ++moveCount;
        if (r.sound && moveCount % r.every == 0) playEffect(r.sound, false);
    }
    // `every` divides here even for a stage without a sound, so it must not be 0. With 10,
    // particles restart at counts 10, 20 and so on. A move that touches nothing may leave the
    // count at 10, but then the loop below skips the targets.
    const bool burst = moveCount % r.every == 0;
    for (const NodeRef& n : r.targets) {
        // rub fades the target as well as testing it, so it is called once per target and move.
        if (!underFinger || !rub(tool, n())) continue;
        if (r.hidesHand) hand->setVisible(false);
        if (burst && r.particles)
            if (auto* ps = dynamic_cast<ParticleSystem*>(r.particles())) ps->resetSystem();
    }
}

void ActivityScene::onEnded(Touch* t) {
    for (const Lens& l : lenses_) l.node->setPosition(l.home);
    touchEnded(toLayer(t));
    if (held_ < 0) return;
    const Stage& s = stages_[static_cast<size_t>(held_)];
    // Cleared before `released` runs, so isHeld is already false there, unless the stage keeps its
    // tool between touches.
    if (!s.staysHeld) held_ = -1;
    if (s.released) s.released();
}

// --- leaving ----------------------------------------------------------------------------

void ActivityScene::eventHandler(Ref* sender) {
    const bool back = sender == backButton;
    if (!back && sender != nextButton) return;
    const bool left = leave({.to = back ? route::previous(frame.name) : route::next(frame.name),
                             .fade = kLeaveFade,
                             .from = frame.name,
                             .via = back ? "back" : "next",
                             .settle =
                                 [this] {
                                     // The popup's own sequence would award and sound on into the next scene.
                                     levelUpNode->stopActionByTag(kPopupTag);
                                     payUnpaidAward();
                                     if (coins) coins->hush();
                                 },
                             .pressed = back ? backButton : nextButton});
    if (left && !back)
        nextButton->runAction(act::sequence(
            {act::scaleTo(0.2f, 0.9f, 1.1f), act::scaleTo(0.15f, 1.1f, 0.9f), act::scaleTo(0.1f, 1.0f, 1.0f)}));
}

// A finished activity pays even when the child leaves before the popup's award.
void ActivityScene::payUnpaidAward() {
    // Covers the time between the popup's start and its award step: leaving 1 second in pays here,
    // leaving after 3 seconds finds popupPaid_ set and does nothing.
    if (!popupStarted_ || popupPaid_ || !coins) return;
    popupPaid_ = true;
    coins->setTotalCoins(coins->totalCoins + kCoinAward);
}

Sprite* ActivityScene::addSprite(const char* image, Vec2 pos, int z, Node* parent) {
    Sprite* s = Sprite::create(image);
    s->setPosition(pos);
    (parent ? parent : this)->addChild(s, z);
    return s;
}

void ActivityScene::addEyeBlink(Node* guest, const char* image, Vec2 pos, float closedFor) {
    eyeBlink(addSprite(image, pos, activityZ::kEyeOverlay, guest), closedFor);
}

// The lens's position at this moment becomes the home onEnded returns it to, so place the lens
// before calling.
void ActivityScene::addEyeLens(Node* lens) { lenses_.push_back({lens, lens->getPosition()}); }

IntervalAction* ActivityScene::then(std::function<void()> fn) {
    return act::callWhileAlive(this, [fn = std::move(fn)](ActivityScene*) { fn(); });
}

void ActivityScene::runOnLayer(std::initializer_list<IntervalAction*> steps) { runAction(act::sequence(steps)); }

IntervalAction* ActivityScene::during(Node* node, IntervalAction* a) {
    const float d = a->getDuration();
    return act::sequence({then([node, a = RefPtr<IntervalAction>(a)] { node->runAction(a.get()); }), act::delay(d)});
}

void ActivityScene::pulse(Node* target) { scaleUpDown(target, 0.3f, 1.1f, 1.0f); }

void ActivityScene::stageDone() {
    playEffect("sounds/completion.mp3", false);
    completionBurst->resetSystem();
}

void ActivityScene::startExpressionLoop() {
    runAction(expressionLoop(this));
}

void ActivityScene::showHand(Vec2 at) {
    hand->setPosition(at);
    hand->setVisible(true);
}

void ActivityScene::runCompletionPopup() {
    popupStarted_ = true;
    // Counted from the start, the popup is full size at 0.4 seconds, awards at 2.4 and is gone at
    // 2.7.
    Action* popup = act::sequence({
        act::scaleTo(0.4f, 1.0f),
        then([this] {
            playEffect("sounds/apply-on-completion-popup.mp3", false);
            if (levelUpTimeline) levelUpTimeline->play("starAnimation", false);
        }),
        act::delay(2),
        then([this] {
            popupPaid_ = true;
            if (coins) coins->updateCoins(kCoinAward);
            shakeNodeEase(nextButton, 10, 0, 0.5f);
            completionBurst->resetSystem();
        }),
        act::ease(Ease::CubicInOut, act::scaleTo(0.3f, 0)),
    });
    // The tag lets eventHandler stop this sequence alone; the node also runs levelUpTimeline.
    popup->setTag(kPopupTag);
    levelUpNode->runAction(popup);
}

void ActivityScene::scaleSet(std::initializer_list<Node*> set, float scale, float d) {
    for (Node* n : set) n->runAction(act::scaleTo(d, scale));
}

bool ActivityScene::rub(Node* tool, Node* target) {
    if (!meets(tool, target)) return false;
    // The floor of 20 must stay below isClean's limit of 30; at 30 or more, targets would stop
    // short of clean and a Rub stage could not pass.
    if (target->getOpacity() > 20) target->setOpacity(static_cast<uint8_t>(target->getOpacity() - 1));
    return true;
}

bool ActivityScene::isClean(const Node* target) { return target->getOpacity() < 30; }

// `ps` refers to the caller's own pointer, which may be null on the first call and names the new
// system afterwards. `at` is in the tool's space, since the system becomes its child.
void ActivityScene::remakeParticles(ParticleSystem*& ps, Node* tool, const char* file, Vec2 at) {
    if (ps) ps->removeFromParentAndCleanup(true);
    ps = ParticleSystem::create(file);
    ps->setPosition(at);
    tool->addChild(ps, -1);
    ps->stopSystem();
}

// An index outside the bar throws from at().
Sprite* ActivityScene::replaceSlot(int i, const char* image, Vec2 pos, int z) {
    return replaceSprite(toolSlots.at(static_cast<size_t>(i)), image, pos, z);
}

Sprite* ActivityScene::replaceSprite(Sprite*& field, const char* image, Vec2 pos, int z) {
    // The old sprite leaves the tree here, so other bare pointers to it must not be used
    // afterwards.
    if (field) field->removeFromParentAndCleanup(true);
    field = addSprite(image, pos, z);
    return field;
}

// The folder is joined as it stands and must bring its own separator: "bar/" gives "bar/back.png",
// "bar/0.png", "bar/1.png". Call this once per scene: toolSlots grows while toolBarSlots_ is
// replaced, so a second call would put their indexes out of step.
void ActivityScene::addToolBar(const char* folder, std::initializer_list<Vec2> backs, std::initializer_list<Vec2> slots) {
    toolBarFolder_ = folder;
    toolBarSlots_.assign(slots);
    for (Vec2 p : backs) toolSlotBacks.push_back(addSprite((toolBarFolder_ + "back.png").c_str(), p, 1));
    for (size_t i = 0; i < toolBarSlots_.size(); ++i)
        toolSlots.push_back(addSprite((toolBarFolder_ + std::to_string(i) + ".png").c_str(), toolBarSlots_[i], 3));
}

// The slot is looked up at each use, so a stage finds the current sprite even after replaceSlot or
// restoreSlot has changed it.
NodeRef ActivityScene::slot(int i) {
    return [this, i] { return toolSlots.at(static_cast<size_t>(i)); };
}

// Returns slot i to the picture and place addToolBar gave it, whatever has stood there since.
Sprite* ActivityScene::restoreSlot(int i, int z) {
    const size_t at = static_cast<size_t>(i);
    return replaceSlot(i, (toolBarFolder_ + std::to_string(at) + ".png").c_str(), toolBarSlots_.at(at), z);
}

bool ActivityScene::hit(const Node* node, Vec2 p) {
    // A node scaled to nothing is not there to touch, though its empty box "contains" its anchor;
    // a stage's node that a scene has let go of (null) is not there either.
    if (!node) return false;
    const Rect box = node->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

// Compares boxes, not pictures, so transparent corners count as touching too.
bool ActivityScene::meets(const Node* a, const Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }

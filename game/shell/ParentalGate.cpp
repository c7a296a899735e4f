#include "game/shell/ParentalGate.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/layer_color.h"
#include "engine/media/label.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/platform/language.h"
#include "engine/platform/url.h"

using namespace engine;

#ifndef HOTEL_PARENTAL_GATE
// Off unless the build defines it; this is only the starting value, which setEnabled can change at
// run time.
#define HOTEL_PARENTAL_GATE 0
#endif

namespace {

bool gEnabled = HOTEL_PARENTAL_GATE != 0;
// Weak, so this pointer does not keep a gate alive and reads as null once the gate is destroyed.
WeakRef<ParentalGate> gShown;

// Before every scene-graph listener and the dialogs' fixed priority 3.
constexpr int kInputPriority = -1000;
// Above the dialogs' layouts (global z 20) and the overlay.
constexpr float kGlobalZ = 1000;
constexpr const char* kFont = "coins/fonts/ARLRDBD_0.TTF";
// The index is the digit itself. The question uses these words while the buttons show figures.
constexpr const char* kWords[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
// Phone order: 1 .. 9, then 0.
constexpr int kRow[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

// Centred on the 960 by 640 design area: x runs from 160 to 800, y from 130 to 510.
const Rect kPanel{160, 130, 640, 380};
constexpr float kButtonW = 54, kButtonH = 64, kButtonGap = 8, kButtonY = 268;
constexpr float kCloseSize = 48;

// Each node gets its own value, so this has to run after the whole tree is built; a node added
// later would keep its default order.
void setGlobalZ(Node* n) {
    n->setGlobalZOrder(kGlobalZ);
    for (Node* c : n->getChildren()) setGlobalZ(c);
}

Label* text(Node* parent, const std::string& s, float size, Vec2 at, Color4B colour) {
    Label* l = Label::createWithTTF(s, kFont, size);
    l->setTextColor(colour);
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}

LayerColor* box(Node* parent, Color4B colour, Rect r) {
    LayerColor* b = LayerColor::create(colour, r.size.width, r.size.height);
    b->setPosition(r.origin);
    parent->addChild(b, 1);
    return b;
}

// `pattern` with `slot` replaced by `value`.
std::string fill(std::string pattern, const std::string& slot, const std::string& value) {
    if (size_t at = pattern.find(slot); at != std::string::npos) pattern.replace(at, slot.size(), value);
    return pattern;
}

// Shows the answer's own digits for the part already entered. That equals what was tapped, because
// a wrong tap closes the gate.
std::string progress(const std::array<int, ParentalGate::kDigits>& answer, int entered) {
    std::string s;
    for (int i = 0; i < ParentalGate::kDigits; ++i) {
        if (i) s += "  ";
        s += i < entered ? std::to_string(answer[size_t(i)]) : "_";
    }
    return s;
}

} // namespace

void ParentalGate::setEnabled(bool on) { gEnabled = on; }
bool ParentalGate::enabled() { return gEnabled; }
ParentalGate* ParentalGate::current() { return gShown.lock(); }

void ParentalGate::openURL(const std::string& url) {
    if (!gEnabled) {
        engine::openURL(url);
        return;
    }
    // One gate at a time: a second request is dropped, not queued.
    if (current()) {
        log("gate: already asking, %s not opened", url.c_str());
        return;
    }
    Scene* scene = Director::instance().getRunningScene();
    ParentalGate* gate = makeAuto<ParentalGate>();
    // start comes last because it registers the listeners, and onExit, which removes them, runs
    // only for a gate that has entered a scene.
    if (!scene || !gate || !gate->init() || !gate->start(url)) {
        log("gate: no scene to ask on, %s not opened", url.c_str());
        return;
    }
    scene->addChild(gate, 10000);
}

bool ParentalGate::start(const std::string& url) {
    url_ = url;
    // Drawn independently, so a digit can repeat; its button is then tapped once for each
    // occurrence.
    for (int& d : answer_) d = rng().range(0, 9);
    build();

    auto* touches = TouchListener::create();
    touches->setSwallowTouches(true);
    // The dispatcher holds the listener, so the lambda keeps a weak reference and does nothing
    // once the gate is gone.
    touches->onTouchBegan = [ref = WeakRef<ParentalGate>(this)](Touch* t, Event*) {
        if (ParentalGate* g = ref.lock()) g->onTap(t->getLocation());
        return true;   // every touch is the gate's while it is up
    };
    auto* keys = KeyListener::create();
    // Both press and release are stopped here, so listeners further down, such as a scene's own
    // back key handling, do not react while the gate is up.
    keys->onKeyPressed = [](KeyCode, Event* e) { e->stopPropagation(); };
    keys->onKeyReleased = [ref = WeakRef<ParentalGate>(this)](KeyCode k, Event* e) {
        e->stopPropagation();
        ParentalGate* g = ref.lock();
        if (g && (k == KeyCode::Back || k == KeyCode::Backspace)) g->cancel("back");
    };
    auto& events = Director::instance().getEventDispatcher();
    // A touch under way (the one that asked, often) must not finish on a
    // button under the gate.
    events.cancelAllTouches();
    events.addEventListenerWithFixedPriority(touches, kInputPriority);
    events.addEventListenerWithFixedPriority(keys, kInputPriority);
    touches_ = touches;
    keys_ = keys;

    // The timer is an action of the gate itself, so finish stops it along with the rest.
    runAction(act::sequence({act::delay(kTimeLimit), act::callWhileAlive(this, [](ParentalGate* g) { g->cancel("time"); })}));
    gShown = this;
    Trace::instance().record("gate", {TraceField::str("state", "shown"), TraceField::str("url", url_)});
    return true;
}

void ParentalGate::build() {
    box(this, {0, 0, 0, 160}, {0, 0, 960, 640});
    panel_ = box(this, {250, 246, 236, 255}, kPanel);
    const Color4B ink{40, 40, 60, 255};
    Language& lang = Language::instance();
    text(this, lang.words("For grown-ups"), 30, {480, 470}, ink);
    std::string list = lang.words(kWords[answer_[0]]);
    for (int i = 1; i + 1 < kDigits; ++i) list += ", " + lang.words(kWords[answer_[size_t(i)]]);
    const std::string digits = fill(fill(lang.words("{list} and {last}"), "{list}", list), "{last}",
                                    lang.words(kWords[answer_[kDigits - 1]]));
    text(this, fill(lang.words("Tap {digits}"), "{digits}", digits), 28, {480, 405}, ink);

    const float rowW = 10 * kButtonW + 9 * kButtonGap;
    for (int i = 0; i < 10; ++i) {
        const Rect r{480 - rowW / 2 + float(i) * (kButtonW + kButtonGap), kButtonY - kButtonH / 2, kButtonW, kButtonH};
        Node* b = box(this, {70, 120, 200, 255}, r);
        text(b, std::to_string(kRow[i]), 34, {kButtonW / 2, kButtonH / 2}, {255, 255, 255, 255});
        buttons_[size_t(kRow[i])] = b;
    }
    Label* entered = text(this, progress(answer_, 0), 30, {480, 190}, ink);
    entered->setName("entered");

    close_ = box(this, {200, 70, 70, 255},
                 {kPanel.origin.x + kPanel.size.width - kCloseSize - 12, kPanel.origin.y + kPanel.size.height - kCloseSize - 12,
                  kCloseSize, kCloseSize});
    text(close_, "X", 30, {kCloseSize / 2, kCloseSize / 2}, {255, 255, 255, 255});

    // The time left, shrinking to nothing at the limit.
    Node* bar = box(this, {70, 120, 200, 255}, {kPanel.origin.x + 20, kPanel.origin.y + 16, kPanel.size.width - 40, 8});
    bar->runAction(act::scaleTo(kTimeLimit, 0, 1));
    setGlobalZ(this);
}

// Given in world coordinates, the space onTap expects.
Vec2 ParentalGate::buttonCentre(int digit) const {
    const Node* b = buttons_.at(size_t(digit));
    return b->convertToWorldSpace({kButtonW / 2, kButtonH / 2});
}

Vec2 ParentalGate::closeCentre() const { return close_->convertToWorldSpace({kCloseSize / 2, kCloseSize / 2}); }

// The buttons, cross and panel are direct children of the gate, so their bounding boxes are in the
// gate's own space and the tap is converted to it first.
void ParentalGate::onTap(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (close_->getBoundingBox().containsPoint(p)) {
        cancel("close");
        return;
    }
    for (int d = 0; d < 10; ++d) {
        if (!buttons_[size_t(d)]->getBoundingBox().containsPoint(p)) continue;
        if (d != answer_[size_t(entered_)]) {
            cancel("wrong");
            return;
        }
        if (++entered_ == kDigits) {
            // Set before finish, because the removal leads to onExit, which would otherwise record
            // the gate as left unanswered.
            answered_ = true;
            Trace::instance().record("gate", {TraceField::str("state", "passed"), TraceField::str("url", url_)});
            // finish may destroy the gate and url_ with it, so the link is opened from a copy and
            // no member is touched afterwards.
            const std::string url = url_;
            finish();
            engine::openURL(url);
            return;
        }
        if (auto* l = dynamic_cast<Label*>(getChildByName("entered"))) l->setString(progress(answer_, entered_));
        return;
    }
    // Inside the panel a miss is forgiven; outside it the child has wandered off.
    if (!panel_->getBoundingBox().containsPoint(p)) cancel("outside");
}

void ParentalGate::cancel(const char* why) {
    answered_ = true;
    Trace::instance().record("gate", {TraceField::str("state", "cancelled"), TraceField::str("why", why)});
    finish();
}

void ParentalGate::finish() {
    RefPtr<ParentalGate> keep(this);   // removal below may drop the last reference
    stopAllActions();
    removeFromParent();
}

void ParentalGate::onExit() {
    // Gone with its scene (a scene's own timer moved on): nothing was opened.
    // Only noted: the parent is mid-exit and keeps its children as they are.
    if (!answered_) {
        answered_ = true;
        Trace::instance().record("gate", {TraceField::str("state", "cancelled"), TraceField::str("why", "left")});
    }
    auto& events = Director::instance().getEventDispatcher();
    if (touches_) events.removeEventListener(touches_.get());
    if (keys_) events.removeEventListener(keys_.get());
    touches_.reset();
    keys_.reset();
    // Cleared only if it still points here, so a newer gate's entry is not wiped.
    if (gShown.lock() == this) gShown = {};
    Layer::onExit();
}

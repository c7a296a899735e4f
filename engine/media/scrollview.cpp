#include "engine/media/scrollview.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/action_pool.h"

namespace engine {

namespace {
constexpr int kScrollTag = 0x5c011;

class ScrollTo : public IntervalAction, public PooledAction {
public:
    ScrollTo(float d, float x, bool attenuated) : IntervalAction(d), to_(x), attenuated_(attenuated) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        if (auto* v = dynamic_cast<ScrollView*>(t)) from_ = v->getScrollX();
    }
    void update(float t) override {
        auto* v = dynamic_cast<ScrollView*>(target_);
        if (!v) return;
        float e = attenuated_ ? easeValue(Ease::CubicOut, t) : t;
        v->setScrollX(t >= 1 ? to_ : from_ + (to_ - from_) * e);
    }
    Action* clone() const override { return makeAuto<ScrollTo>(duration_, to_, attenuated_); }
private:
    float from_ = 0, to_;
    bool attenuated_;
};
} // namespace

ScrollView* ScrollView::create(Size visible) {
    auto* v = makeAuto<ScrollView>();
    if (!v || !v->init()) return nullptr;
    v->setContentSize(visible);
    v->setInnerContainerSize(visible);
    return v;
}

bool ScrollView::init() {
    if (!Layer::init()) return false;
    container_ = Node::create();
    if (!container_) return false;
    addChild(container_);
    return true;
}

// Never smaller than the window, so the left end is always x = 0.
void ScrollView::setInnerContainerSize(Size s) {
    Size v = getContentSize();
    container_->setContentSize({std::max(s.width, v.width), std::max(s.height, v.height)});
    setScrollX(getScrollX());
}

Size ScrollView::getInnerContainerSize() const { return container_->getContentSize(); }

float ScrollView::minScrollX() const { return std::min(0.0f, getContentSize().width - getInnerContainerSize().width); }

void ScrollView::setScrollX(float x) { container_->setPositionX(std::clamp(x, minScrollX(), 0.0f)); }

float ScrollView::getScrollX() const { return container_->getPositionX(); }

void ScrollView::scrollTo(float x, float seconds, bool attenuated) {
    stopActionByTag(kScrollTag);
    if (seconds <= 0) { setScrollX(x); return; }
    Action* a = runAction(makeAuto<ScrollTo>(seconds, x, attenuated));
    if (a) a->setTag(kScrollTag);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) { scrollTo(0, seconds, attenuated); }
void ScrollView::scrollToRight(float seconds, bool attenuated) { scrollTo(minScrollX(), seconds, attenuated); }
void ScrollView::jumpToLeft() { scrollTo(0, 0, false); }
void ScrollView::jumpToRight() { scrollTo(minScrollX(), 0, false); }

void ScrollView::onEnter() {
    Layer::onEnter();
    if (listener_ && listener_->registered_) return;
    listener_ = TouchListener::create();
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!touchEnabled_ || !isVisibleInTree()) return false;
        Size s = getContentSize();
        if (!Rect{0, 0, s.width, s.height}.containsPoint(convertToNodeSpace(t->getLocation()))) return false;
        stopActionByTag(kScrollTag);   // the finger takes over
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        float dx = convertToNodeSpace(t->getLocation()).x - convertToNodeSpace(t->getPreviousLocation()).x;
        setScrollX(getScrollX() + dx);
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

} // namespace engine

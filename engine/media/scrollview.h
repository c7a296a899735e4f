// A horizontal scroll view: a window of visible size onto an inner container.
// The finger drags the container (the touch is not swallowed, so menus on the
// container still get their taps); timed scrolls go to either end with
// deceleration. The scrolls are actions on the view itself: stopping the
// view's actions halts them. No bounce, no inertia, no clipping: the view is
// meant to fill the screen.
#pragma once
#include "engine/core/node.h"
#include "engine/core/event.h"

namespace engine {

class ScrollView : public Layer {
public:
    static ScrollView* create(Size visible);
    bool init() override;
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return container_; }
    void addContent(Node* child, int z = 0) { container_->addChild(child, z); }
    void setTouchEnabled(bool e) { touchEnabled_ = e; }
    // Scrolls so that the left (right) edge of the container shows, over `seconds`, easing out.
    void scrollToLeft(float seconds, bool attenuated = true);
    void scrollToRight(float seconds, bool attenuated = true);
    void jumpToLeft();
    void jumpToRight();
    float getScrollX() const;      // container x position (0 at left end, negative further right)
    void onEnter() override;
    void setScrollX(float x);      // clamped to the ends
private:
    float minScrollX() const;
    void scrollTo(float x, float seconds, bool attenuated);
    Node* container_ = nullptr;
    bool touchEnabled_ = true;
    RefPtr<TouchListener> listener_;
};

} // namespace engine

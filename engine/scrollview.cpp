#include "engine/scrollview.h"

namespace engine {

ScrollView* ScrollView::create(Size visible) {
    auto* v = makeAuto<ScrollView>();
    if (v && !v->init()) return nullptr;
    if (v) v->setContentSize(visible);
    return v;
}
bool ScrollView::init() {
    if (!Layer::init()) return false;
    container_ = Node::create();
    addChild(container_);
    return true;
}
void ScrollView::setInnerContainerSize(Size s) { container_->setContentSize(s); }
Size ScrollView::getInnerContainerSize() const { return container_->getContentSize(); }
void ScrollView::scrollToLeft(float, bool) {}
void ScrollView::scrollToRight(float, bool) {}
void ScrollView::jumpToLeft() {}
void ScrollView::jumpToRight() {}
float ScrollView::getScrollX() const { return container_->getPositionX(); }

} // namespace engine

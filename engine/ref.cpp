#include "engine/ref.h"

namespace engine {

Ref::~Ref() {
    if (weak_) weak_->target = nullptr;
}

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

const std::shared_ptr<detail::WeakBlock>& Ref::weakBlock() {
    if (!weak_) {
        weak_ = std::make_shared<detail::WeakBlock>();
        weak_->target = this;
    }
    return weak_;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others;
    // those land in the fresh list and go at the next drain.
    draining_.swap(objects_);
    for (Ref* r : draining_) r->release();
    draining_.clear();
}

} // namespace engine

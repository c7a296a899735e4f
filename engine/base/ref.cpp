#include "engine/base/ref.h"
#include <unordered_map>

namespace engine {

namespace {
using WeakTable = std::unordered_map<const Ref*, std::shared_ptr<detail::WeakBlock>>;
WeakTable& weakTable() {
    static WeakTable* t = new WeakTable;   // never destroyed: objects may die at exit
    return *t;
}
}

Ref::~Ref() {
    if (!watched_) return;
    WeakTable& t = weakTable();
    auto it = t.find(this);
    it->second->target = nullptr;
    t.erase(it);
}

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

const std::shared_ptr<detail::WeakBlock>& Ref::weakBlock() {
    std::shared_ptr<detail::WeakBlock>& block = weakTable()[this];
    if (!block) {
        block = std::make_shared<detail::WeakBlock>();
        block->target = this;
        watched_ = true;
    }
    return block;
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

#include "engine/core/action.h"
#include "engine/core/action_pool.h"
#include "engine/core/node.h"
#include "engine/base/trace.h"
#include <algorithm>

namespace engine {

// --- allocation -----------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define HOTEL_ACTION_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOTEL_ACTION_POOL 0
#endif
#endif
#ifndef HOTEL_ACTION_POOL
#define HOTEL_ACTION_POOL 1
#endif

namespace {
// Free lists per 16-byte size class, carved from 64 KiB slabs that live as
// long as the process. Main thread only, like every engine object.
class BlockPool {
public:
    static constexpr std::size_t kGrain = 16, kLargest = 256, kSlab = 64 * 1024;
    void* take(std::size_t size) {
        if (size > kLargest) return ::operator new(size, std::nothrow);
        const std::size_t c = (size + kGrain - 1) / kGrain;
        if (Free* f = free_[c]) { free_[c] = f->next; return f; }
        const std::size_t bytes = c * kGrain;
        if (left_ < bytes) {
            next_ = static_cast<char*>(::operator new(kSlab, std::nothrow));
            if (!next_) { left_ = 0; return nullptr; }
            left_ = kSlab;
        }
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        return p;
    }
    void give(void* p, std::size_t size) {
        if (!p) return;
        if (size > kLargest) { ::operator delete(p); return; }
        const std::size_t c = (size + kGrain - 1) / kGrain;
        free_[c] = new (p) Free{free_[c]};
    }
private:
    struct Free { Free* next; };
    Free* free_[kLargest / kGrain + 1] = {};
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

BlockPool& pool() {
    static BlockPool* p = new BlockPool;   // never destroyed: actions may die at exit
    return *p;
}
}

void* PooledAction::operator new(std::size_t size) {
    if (void* p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}

void* PooledAction::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if constexpr (HOTEL_ACTION_POOL) return pool().take(size);
    return ::operator new(size, std::nothrow);
}

void PooledAction::operator delete(void* p, std::size_t size) noexcept {
    if constexpr (HOTEL_ACTION_POOL) pool().give(p, size);
    else ::operator delete(p);
}

// --- IntervalAction -----------------------------------------------------

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    started_ = true;
}

float IntervalAction::step(float dt) {
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        float over = elapsed_ - duration_;
        elapsed_ = duration_;
        update(1);
        return over;
    }
    update(elapsed_ > 0 ? elapsed_ / duration_ : 0);
    return 0;
}

namespace {
bool settling = false;
}

bool actionsSettling() { return settling; }

void IntervalAction::settle() {
    if (!target_) return;
    elapsed_ = duration_;
    update(1);
}

// --- ActionManager ------------------------------------------------------

namespace {
struct Entry {
    Action* action;     // null once removed; the hole closes after the frame
    Node* target;       // retained by its record while the action runs
    const char* blocks; // the action's cache lines, fetched ahead of its turn
    uint16_t lines;
    bool paused;
    bool fresh;         // added after beginFrame(): skips this frame's update
    bool endless;       // never done: no need to ask after each step
};

// How far ahead of the step the walk fetches: enough entries to cover a trip
// to memory at the cost of one step each.
constexpr size_t kFetchAhead = 8;
// A shorter list stays in cache from one frame to the next: fetching ahead only costs.
constexpr size_t kFetchFrom = 2048;
constexpr size_t kLine = 64;
// A pooled action's parts were made just before it from the same slab: the
// lines below it and its own hold a usual tree (a recycled part elsewhere is
// only a slower step). A hint: lines outside any allocation cost nothing.
constexpr size_t kLinesBefore = 4, kLinesOwn = 2;

// A hint only: never faults, reads nothing. Written out because GCC 12 at -O2
// drops __builtin_prefetch here as dead code.
inline void prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__aarch64__)
    asm volatile("prfm pldl1keep, %a0" : : "p"(p));
#else
    __builtin_prefetch(p);
#endif
}

void fetchAhead(const Entry& e) {
    for (uint16_t l = 0; l < e.lines; ++l) prefetch(e.blocks + l * kLine);
    if (e.target) prefetch(e.target->transformLine());   // null in a hole
}
struct TargetRec {
    Node* node = nullptr;          // retained while it has actions
    std::vector<Action*> actions;  // in the order they were added
    bool paused = false;
};
}

struct ActionManager::Impl {
    std::vector<Entry> entries;
    std::vector<TargetRec> targets;
    std::vector<uint32_t> freeSlots;
    bool holes = false;
    bool frameOpen = false;

    TargetRec* recordOf(const Node* n) {
        return n && n->actionSlot_ >= 0 ? &targets[n->actionSlot_] : nullptr;
    }

    void remove(Action* a) {
        Entry& e = entries[a->runIndex_];
        const auto slot = static_cast<uint32_t>(e.target->actionSlot_);
        e.action = nullptr;
        e.target = nullptr;
        e.lines = 0;
        holes = true;
        a->runIndex_ = -1;
        TargetRec& rec = targets[slot];
        rec.actions.erase(std::find(rec.actions.begin(), rec.actions.end(), a));
        a->stop();
        a->autorelease();
        if (rec.actions.empty()) {
            rec.node->actionSlot_ = -1;
            rec.node->autorelease();
            rec.node = nullptr;
            freeSlots.push_back(slot);
        }
    }

    void setPaused(const Node* target, bool paused) {
        TargetRec* rec = recordOf(target);
        if (!rec) return;
        rec->paused = paused;
        for (Action* a : rec->actions) entries[a->runIndex_].paused = paused;
    }

    void closeHoles() {
        size_t w = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].action) continue;
            entries[w] = entries[i];
            entries[w].action->runIndex_ = static_cast<int>(w);
            ++w;
        }
        entries.resize(w);
        holes = false;
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    // Torn down with the process: release directly, the pool may be gone.
    for (Entry& e : impl_->entries)
        if (e.action) { e.action->runIndex_ = -1; e.action->stop(); e.action->release(); }
    for (TargetRec& r : impl_->targets)
        if (r.node) { r.node->actionSlot_ = -1; r.node->release(); }
    delete impl_;
}

void ActionManager::beginFrame() { impl_->frameOpen = true; }

void ActionManager::addAction(Action* a, Node* target, bool paused) {
    if (!a || !target) { log("runAction: %s", a ? "no target" : "no action"); return; }
    if (a->runIndex_ >= 0) { log("runAction: the action is already running"); return; }
    Impl& m = *impl_;
    if (target->actionSlot_ < 0) {
        uint32_t slot;
        if (!m.freeSlots.empty()) { slot = m.freeSlots.back(); m.freeSlots.pop_back(); }
        else { slot = static_cast<uint32_t>(m.targets.size()); m.targets.emplace_back(); }
        TargetRec& rec = m.targets[slot];
        rec.node = target;
        rec.paused = paused;
        target->retain();
        target->actionSlot_ = static_cast<int>(slot);
    }
    TargetRec& rec = m.targets[target->actionSlot_];
    a->retain();
    rec.actions.push_back(a);
    a->runIndex_ = static_cast<int>(m.entries.size());
    const auto top = reinterpret_cast<std::uintptr_t>(a) & ~(kLine - 1);
    m.entries.push_back({a, target, reinterpret_cast<const char*>(top - kLinesBefore * kLine),
                         static_cast<uint16_t>(kLinesBefore + kLinesOwn), rec.paused, m.frameOpen, a->getDuration() < 0});
    a->startWithTarget(target);
}

void ActionManager::removeAction(Action* a) {
    if (a && a->runIndex_ >= 0) impl_->remove(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    while (TargetRec* rec = impl_->recordOf(target)) impl_->remove(rec->actions.back());
}

namespace {
void settleEach(const std::vector<RefPtr<Action>>& actions) {
    const bool outer = settling;
    settling = true;
    for (auto& a : actions) a->settle();
    settling = outer;
}
}

void ActionManager::settleAllActionsFromTarget(Node* target) {
    TargetRec* rec = impl_->recordOf(target);
    if (!rec) return;
    settleEach({rec->actions.begin(), rec->actions.end()});
    removeAllActionsFromTarget(target);
}

void ActionManager::settleActionByTag(int tag, Node* target) {
    Action* a = getActionByTag(tag, target);
    if (!a) return;
    settleEach({RefPtr<Action>(a)});
    removeAction(a);
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < impl_->entries.size(); ++i)
        if (Action* a = impl_->entries[i].action) impl_->remove(a);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) impl_->remove(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (TargetRec* rec = impl_->recordOf(target))
        for (Action* a : rec->actions)
            if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetRec* rec = impl_->recordOf(target);
    return rec ? rec->actions.size() : 0;
}

void ActionManager::pauseTarget(Node* target) { impl_->setPaused(target, true); }
void ActionManager::resumeTarget(Node* target) { impl_->setPaused(target, false); }

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    // Actions added by callbacks during this loop land after `n` and start next
    // frame; only those added before it in this frame wait a whole frame more.
    const size_t n = m.entries.size();
    m.frameOpen = false;
    const size_t fetchEnd = n >= kFetchFrom ? n : 0;
    for (size_t i = 0; i < std::min(fetchEnd, kFetchAhead); ++i) fetchAhead(m.entries[i]);
    for (size_t i = 0; i < n; ++i) {
        if (i + kFetchAhead < fetchEnd) fetchAhead(m.entries[i + kFetchAhead]);
        Entry& e = m.entries[i];
        if (e.fresh) { e.fresh = false; continue; }
        if (!e.action || e.paused) continue;
        Action* a = e.action;
        const bool endless = e.endless;
        a->step(dt);
        // The step may have stopped it (or everything) and grown the list.
        if (!endless && a->runIndex_ == static_cast<int>(i) && a->isDone()) m.remove(a);
    }
    if (m.holes) m.closeHoles();
}

} // namespace engine

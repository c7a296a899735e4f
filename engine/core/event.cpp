#include "engine/core/event.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/base/trace.h"
#include <algorithm>
#include <memory>
#include <type_traits>

namespace engine {

TouchListener* TouchListener::create() { return makeAuto<TouchListener>(); }
KeyListener* KeyListener::create() { return makeAuto<KeyListener>(); }

namespace {

enum class Kind { Touch, Key, Other };

struct Registration {
    RefPtr<EventListener> listener;
    WeakRef<Node> node;      // scene-graph listeners only; a destroyed node silences them
    bool sceneGraph;
    Kind kind;
};

template <class L> constexpr Kind kindOf() { return std::is_same_v<L, TouchListener> ? Kind::Touch : Kind::Key; }

// Delivery order, compared as a tuple: group (negative fixed, scene graph,
// positive fixed), then priority or front-most first, then registration order.
struct Rank {
    int group;
    float first;
    int64_t second;
    uint64_t order;
    Registration* reg;
    bool operator<(const Rank& o) const {
        if (group != o.group) return group < o.group;
        if (first != o.first) return first < o.first;
        if (second != o.second) return second < o.second;
        return order < o.order;
    }
};

struct ActiveTouch {
    int id;
    std::unique_ptr<Touch> touch;
    std::vector<RefPtr<TouchListener>> claimers;   // in claim order
};

// Orders nodes as they are drawn: children below zero, the node, the rest.
void numberInDrawOrder(Node* n, uint64_t& next) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(kids[i], next);
    n->setDrawOrder(++next);
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i], next);
}

bool live(const EventListener* l) { return l->registered_ && !l->paused_ && l->isEnabled(); }

// Lists lent to one delivery and given back after it with their capacity, so
// a delivery makes no heap calls once they have grown. A callback may deliver
// again (a nested touch, a key): each delivery under way holds its own list.
template <class T>
class Lists {
public:
    class Lease {
    public:
        explicit Lease(Lists& from) : from_(from), list_(from.take()) {}
        ~Lease() {
            list_.clear();
            --from_.lent_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return list_; }
        std::vector<T>* operator->() { return &list_; }
    private:
        Lists& from_;
        std::vector<T>& list_;
    };
private:
    std::vector<T>& take() {
        if (lent_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
        return *lists_[lent_++];
    }
    std::vector<std::unique_ptr<std::vector<T>>> lists_;   // each list stays where it is
    size_t lent_ = 0;
};

} // namespace

struct EventDispatcher::Impl {
    std::vector<Registration> regs;
    std::vector<ActiveTouch> touches;
    std::vector<ActiveTouch> spareTouches;   // ended ones, kept with their memory for the next
    Lists<RefPtr<TouchListener>> touchLists;
    Lists<RefPtr<KeyListener>> keyLists;
    std::vector<Rank> ranks;
    uint64_t nextOrder = 0;

    void add(EventListener* l, Node* node, int priority) {
        l->node_ = node;
        l->fixedPriority_ = priority;
        l->registered_ = true;
        l->paused_ = node && !node->isRunning();
        l->order_ = ++nextOrder;
        Kind kind = dynamic_cast<TouchListener*>(l) ? Kind::Touch : dynamic_cast<KeyListener*>(l) ? Kind::Key : Kind::Other;
        regs.push_back({RefPtr<EventListener>(l), WeakRef<Node>(node), node != nullptr, kind});
    }

    // Listeners of one kind in delivery order, retained so callbacks may remove any of them.
    template <class L>
    void ordered(std::vector<RefPtr<L>>& out) {
        auto orphan = [](const Registration& r) { return r.sceneGraph && r.node.expired(); };
        if (std::any_of(regs.begin(), regs.end(), orphan)) removeWhere(orphan);
        bool sceneGraph = false;
        for (auto& r : regs) sceneGraph |= r.sceneGraph && r.kind == kindOf<L>();
        if (sceneGraph) {
            Director& d = Director::instance();
            uint64_t next = 0;
            if (Scene* out = d.getOutgoingScene()) numberInDrawOrder(out, next);
            if (Scene* s = d.getRunningScene()) numberInDrawOrder(s, next);
        }
        ranks.clear();
        for (auto& r : regs) {
            if (r.kind != kindOf<L>()) continue;
            const EventListener* l = r.listener.get();
            if (r.sceneGraph)
                ranks.push_back({1, -l->node_->getGlobalZOrder(), -static_cast<int64_t>(l->node_->getDrawOrder()), l->order_, &r});
            else
                ranks.push_back({l->fixedPriority_ < 0 ? 0 : 2, float(l->fixedPriority_), 0, l->order_, &r});
        }
        std::sort(ranks.begin(), ranks.end());
        for (const Rank& k : ranks) out.emplace_back(static_cast<L*>(k.reg->listener.get()));
        ranks.clear();
    }

    // A new record for touch `id`, from the spare ones when there are.
    ActiveTouch& begin(int id) {
        if (spareTouches.empty()) {
            touches.push_back({id, std::make_unique<Touch>(), {}});
        } else {
            touches.push_back(std::move(spareTouches.back()));
            spareTouches.pop_back();
            touches.back().id = id;
            *touches.back().touch = Touch();
        }
        return touches.back();
    }
    void retire(ActiveTouch&& t) {
        t.claimers.clear();
        spareTouches.push_back(std::move(t));
    }
    void retire(size_t at) {
        ActiveTouch t = std::move(touches[at]);
        touches.erase(touches.begin() + std::ptrdiff_t(at));
        retire(std::move(t));
    }

    ActiveTouch* find(int id) {
        for (auto& t : touches)
            if (t.id == id) return &t;
        return nullptr;
    }

    void setPaused(Node* node, bool recursive, bool paused) {
        for (auto& r : regs)
            if (r.listener->node_ == node) r.listener->paused_ = paused;
        if (recursive)
            for (Node* c : node->getChildren()) setPaused(c, true, paused);
    }

    void removeWhere(auto&& pred) {
        auto gone = std::stable_partition(regs.begin(), regs.end(), [&](const Registration& r) { return !pred(r); });
        // Moved out first: dropping the last reference may run a listener's destructor.
        std::vector<Registration> dropped(std::make_move_iterator(gone), std::make_move_iterator(regs.end()));
        regs.erase(gone, regs.end());
        for (auto& r : dropped) r.listener->registered_ = false;
    }

    using TouchCallback = std::function<void(Touch*, Event*)> TouchListener::*;
    using KeyCallback = std::function<void(KeyCode, Event*)> KeyListener::*;

    // Once the main loop has ended nothing may react any more.
    static bool closed() {
        Director& d = Director::instance();
        return d.isInTransition() || d.hasEnded();
    }

    void key(KeyCode k, KeyCallback which) {
        if (closed()) return;
        Event ev;
        Lists<RefPtr<KeyListener>>::Lease list(keyLists);
        ordered<KeyListener>(*list);
        for (auto& l : *list) {
            if (!live(l.get()) || !((*l).*which)) continue;
            ((*l).*which)(k, &ev);
            if (ev.isStopped() || Director::instance().hasEnded()) break;
        }
    }

    // Sends moved/ended/cancelled to the listeners that claimed the touch.
    void follow(int id, Vec2 view, TouchCallback which, bool last) {
        if (closed()) return;
        ActiveTouch* at = find(id);
        if (!at) return;
        at->touch->set(id, view, Director::instance().convertToGL(view));
        // Copies: a callback may end this touch's record (removeAllEventListeners, a nested touch).
        Lists<RefPtr<TouchListener>>::Lease claimers(touchLists);
        claimers->assign(at->claimers.begin(), at->claimers.end());
        ActiveTouch ended;
        Touch* touch = at->touch.get();
        if (last) {
            ended = std::move(*at);
            touches.erase(touches.begin() + (at - touches.data()));
        }
        Event ev;
        for (auto& l : *claimers) {
            if (!live(l.get()) || !((*l).*which)) continue;
            ((*l).*which)(touch, &ev);
            if (ev.isStopped() || Director::instance().hasEnded()) break;
        }
        if (last) retire(std::move(ended));
    }
};

EventDispatcher::EventDispatcher() : impl_(new Impl) {}
EventDispatcher::~EventDispatcher() { delete impl_; }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node) { log("addEventListener: %s", l ? "no node" : "no listener"); return; }
    if (l->registered_) { log("addEventListener: the listener is already registered"); return; }
    impl_->add(l, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l) { log("addEventListener: no listener"); return; }
    if (l->registered_) { log("addEventListener: the listener is already registered"); return; }
    if (priority == 0) { log("addEventListener: fixed priority 0 is reserved for scene-graph listeners"); return; }
    impl_->add(l, nullptr, priority);
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (l && l->registered_) impl_->removeWhere([l](const Registration& r) { return r.listener.get() == l; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    impl_->removeWhere([node](const Registration& r) { return r.sceneGraph && r.listener->node_ == node; });
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeWhere([](const Registration&) { return true; });
    for (auto& t : impl_->touches) t.claimers.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (node) impl_->setPaused(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (node) impl_->setPaused(node, recursive, false);
}

size_t EventDispatcher::listenerCount() const { return impl_->regs.size(); }

void EventDispatcher::touchBegan(int id, Vec2 view) {
    Director& d = Director::instance();
    if (Impl::closed()) return;   // nothing reacts while scenes swap or after the end
    Impl& m = *impl_;
    if (ActiveTouch* old = m.find(id)) m.retire(size_t(old - m.touches.data()));
    Touch* touch = m.begin(id).touch.get();
    touch->set(id, view, d.convertToGL(view));
    Event ev;
    Lists<RefPtr<TouchListener>>::Lease list(m.touchLists);
    m.ordered<TouchListener>(*list);
    for (auto& l : *list) {
        if (!live(l.get()) || !l->onTouchBegan) continue;
        bool claimed = l->onTouchBegan(touch, &ev);
        ActiveTouch* at = m.find(id);
        if (!at || at->touch.get() != touch) return;   // a callback restarted or dropped this touch
        if (claimed && l->registered_) at->claimers.push_back(l);
        if ((claimed && l->isSwallowTouches()) || ev.isStopped() || d.hasEnded()) break;
    }
    ActiveTouch* at = m.find(id);
    if (at && at->claimers.empty()) m.retire(size_t(at - m.touches.data()));
}

void EventDispatcher::touchMoved(int id, Vec2 view) { impl_->follow(id, view, &TouchListener::onTouchMoved, false); }
void EventDispatcher::touchEnded(int id, Vec2 view) { impl_->follow(id, view, &TouchListener::onTouchEnded, true); }
void EventDispatcher::touchCancelled(int id, Vec2 view) { impl_->follow(id, view, &TouchListener::onTouchCancelled, true); }

void EventDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> live;
    for (const ActiveTouch& t : impl_->touches) live.emplace_back(t.id, t.touch->getLocationInView());
    for (auto [id, view] : live) touchCancelled(id, view);
    // In a transition follow() delivers nothing: drop them all the same.
    while (!impl_->touches.empty()) impl_->retire(impl_->touches.size() - 1);
}

void EventDispatcher::keyPressed(KeyCode k) { impl_->key(k, &KeyListener::onKeyPressed); }
void EventDispatcher::keyReleased(KeyCode k) { impl_->key(k, &KeyListener::onKeyReleased); }

} // namespace engine

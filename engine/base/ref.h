// Reference counting for engine objects. A new object starts with one
// reference; factories hand it to the autorelease pool, which drops that
// reference at the end of the frame unless something (a parent node, an
// action runner, a cache) retained it meanwhile.
//
// WeakRef<T> never keeps its target alive: lock() answers null once the
// target is destroyed. Everything that may outlive its target (host-message
// registrations, HTTP answers, downloads, delayed callbacks) holds one.
#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref;

namespace detail {
struct WeakBlock { Ref* target = nullptr; };
}

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();            // deletes the object when the count reaches 0
    Ref* autorelease();        // pool drops one reference at the end of the frame
    int referenceCount() const { return refs_; }

    // Shared with every WeakRef; cleared in the destructor.
    const std::shared_ptr<detail::WeakBlock>& weakBlock();

private:
    int refs_ = 1;
    // A WeakRef was made: its block sits in a table beside the objects, so
    // every Ref stays two words long (a frame walks many thousands of them).
    bool watched_ = false;
};

// Strong, intrusive pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { if (p_) p_->release(); p_ = nullptr; }
private:
    T* p_ = nullptr;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) { if (p) block_ = static_cast<Ref*>(p)->weakBlock(); }
    // The target, or null once it has been destroyed.
    T* lock() const { return block_ && block_->target ? static_cast<T*>(block_->target) : nullptr; }
    bool expired() const { return lock() == nullptr; }
    bool operator==(const WeakRef& o) const { return block_ == o.block_; }
private:
    std::shared_ptr<detail::WeakBlock> block_;
};

// Objects autoreleased during a frame; the director drains it after each frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    void drain();
private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

// Allocates without throwing and hands the new object to the pool; null when
// allocation fails. The pattern every create() follows.
template <class T, class... Args>
T* makeAuto(Args&&... args) {
    T* p = new (std::nothrow) T(std::forward<Args>(args)...);
    if (p) p->autorelease();
    return p;
}

} // namespace engine

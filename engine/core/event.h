// Touch and key events. One dispatcher, owned by the director.
// Touch listeners are one-by-one: onBegan answers whether the touch is
// claimed; moved/ended/cancelled reach only the listeners that claimed it; a
// swallowing listener that claims stops the touch there. Scene-graph
// listeners go front-most node first, then fixed-priority listeners (lower
// value first; negative values before scene-graph ones). Nothing is delivered
// while scenes fade or once the main loop has ended.
#pragma once
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include <functional>
#include <vector>

namespace engine {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }            // engine coordinates, origin bottom-left
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getLocationInView() const { return viewLocation_; }  // window pixels, origin top-left
    // Internal: set by the dispatcher.
    void set(int id, Vec2 view, Vec2 engine) { id_ = id; previous_ = started_ ? location_ : engine; viewLocation_ = view; location_ = engine; if (!started_) { start_ = engine; started_ = true; } }
private:
    int id_ = 0;
    Vec2 location_, previous_, start_, viewLocation_;
    bool started_ = false;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
private:
    bool stopped_ = false;
};

enum class KeyCode : int {
    None = 0,
    Back = 6,        // the device's back key; Escape maps here
    Backspace = 7,
    Escape = 6,
};

class EventListener : public Ref {
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Node* getAssociatedNode() const { return node_; }
    // Internal, for the dispatcher.
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool registered_ = false;
    bool paused_ = false;
    uint64_t order_ = 0;
private:
    bool enabled_ = true;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
private:
    bool swallow_ = false;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    // Listener follows the node: paused while the node is not running, removed with its cleanup.
    void addEventListenerWithSceneGraphPriority(EventListener* l, Node* node);
    // Priority 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* l, int priority);
    void removeEventListener(EventListener* l);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    size_t listenerCount() const;

    // Input, as the platform delivers it: view (window pixel) coordinates.
    void touchBegan(int id, Vec2 view);
    void touchMoved(int id, Vec2 view);
    void touchEnded(int id, Vec2 view);
    void touchCancelled(int id, Vec2 view);
    // Ends every touch in progress as cancelled (its claimers so far get
    // onTouchCancelled); later phases of those touches reach no one. For a
    // panel that takes over the screen mid-touch.
    void cancelAllTouches();
    void keyPressed(KeyCode k);
    void keyReleased(KeyCode k);
private:
    struct Impl;
    Impl* impl_;
};

} // namespace engine

#include "engine/event.h"

namespace engine {

struct EventDispatcher::Impl {};

TouchListener* TouchListener::create() { return makeAuto<TouchListener>(); }
KeyListener* KeyListener::create() { return makeAuto<KeyListener>(); }

EventDispatcher::EventDispatcher() : impl_(new Impl) {}
EventDispatcher::~EventDispatcher() { delete impl_; }
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener*, Node*) {}
void EventDispatcher::addEventListenerWithFixedPriority(EventListener*, int) {}
void EventDispatcher::removeEventListener(EventListener*) {}
void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::removeAllEventListeners() {}
void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}
void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}
size_t EventDispatcher::listenerCount() const { return 0; }
void EventDispatcher::touchBegan(int, Vec2) {}
void EventDispatcher::touchMoved(int, Vec2) {}
void EventDispatcher::touchEnded(int, Vec2) {}
void EventDispatcher::touchCancelled(int, Vec2) {}
void EventDispatcher::keyPressed(KeyCode) {}
void EventDispatcher::keyReleased(KeyCode) {}

} // namespace engine

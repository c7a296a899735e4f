// A stage is one task of an activity, written as a value: what opens it, what
// the child must do (its gate), and what a hit starts. The activity frame runs
// a scene's list of stages: it opens the first at the scene's start, tests the
// open stages' gates in list order on every touch, runs a passed stage's
// steps, opens the stages that waited for it, and after the last one runs the
// completion popup.
//
//   {.name = "boyPassport",
//    .voice = "sounds/reception/speaking/on-pasport-touch.mp3",
//    .pulse = {node(boyPassport)},
//    .target = node(boyPassport),                       // a tap on it passes the gate
//    .hit = [this] { openPassport(boyPassport); },      // at the tap
//    .steps = [this] { return act::delay(0.25f); }},    // then on the layer; the next stage opens after
#pragma once
#include "engine/base/types.h"
#include <functional>
#include <string>
#include <vector>

namespace engine { class Node; class IntervalAction; }

// A node a stage names. A function, because tool slots are replaced while the
// scene runs: the gate always tests the slot's current sprite.
using NodeRef = std::function<engine::Node*()>;

enum class Gate {
    Tap,    // a touch begins on `target`
    Drop,   // the child picks up `target` and drags it until it is dropped
    Rub,    // the child picks up `target` and rubs it over `rub.targets` until all are clean
};

// The rub rule: each counted move lowers the opacity of every target the tool
// meets by 1 while it is above 20; a target is clean below 30 (226 moves from
// opaque). It ties cleaning speed to the touch event rate, as designed.
struct Rub {
    std::vector<NodeRef> targets;   // rubbed in this order
    int every = 40;                 // the move sound, and a particle burst while rubbing, every Nth count
    const char* sound = nullptr;
    bool countAll = true;           // count every move; else only the moves that rub something
    bool underFinger = false;       // rubs only while the tool is under the finger
    bool hidesHand = true;          // the hint hand hides once the tool meets a target
    NodeRef particles;              // restarted on every Nth count while rubbing
};

struct Stage {
    // Opening at the scene's start instead of after another stage.
    static constexpr const char* kAtStart = "";

    const char* name = "";
    // The stages that must all be done before this one opens. Empty: the one
    // before it in the list (the first stage: the scene's start).
    std::vector<std::string> after;

    // --- when it opens ----------------------------------------------------------
    const char* voice = nullptr;
    std::vector<NodeRef> pulse;     // one pulse each: scaleUpDown(node, 0.3, 1.1, 1.0)
    std::function<void()> onOpen;   // anything else the opening does

    // --- the gate -----------------------------------------------------------------
    Gate gate = Gate::Tap;
    NodeRef target;                 // the node tapped, or the tool picked up
    // Drop: the drop test, after the tool followed the finger. Default: the
    // tool's box meets `onto`'s.
    NodeRef onto;
    std::function<bool(engine::Vec2)> dropped;
    Rub rub;
    bool follows = true;            // Drop, Rub: the held tool moves to the finger
    // Lifting the finger keeps the tool held: the next drag, begun anywhere,
    // moves it again. Otherwise the lift lets it go.
    bool staysHeld = false;
    std::function<void()> picked;   // the tool was touched
    std::function<void(engine::Vec2)> moved;   // every move while held, after the tool followed
    std::function<void()> released; // the finger lifted while the tool was held

    // --- what a pass starts -------------------------------------------------------
    std::function<void()> hit;                          // at once
    std::function<engine::IntervalAction*()> steps;     // then, on the scene layer
};

// A fixed node, for the common case.
inline NodeRef node(engine::Node* n) {
    return [n] { return n; };
}

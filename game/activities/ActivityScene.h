// The frame every activity scene is built on: creation in its fixed order,
// back and next buttons, the coin bucket, the level-complete popup, the touch
// sparkle and the success burst, the hint hand, the guests' expression loop,
// the black band and the exit dialog. A scene passes its values as one
// `ActivityFrame` and fills in its props, its start and its touch tests.
//
// The small helpers below are the patterns the activities repeat (pulse,
// stage-done cue, rubbing a target clean, swapping a tool slot, opening and
// closing a close-up set); scenes use them so that each stage reads as one
// timed sequence.
#pragma once
#include "engine/action.h"
#include "engine/ref.h"
#include "game/shell/loadAd.h"
#include <functional>
#include <initializer_list>
#include <vector>

namespace engine { class Timeline; class Touch; class Event; }
class Coins;
class exitMenu;

// Per-scene values of the frame.
struct ActivityFrame {
    engine::Scene* (*back)();        // the neighbours' factories
    engine::Scene* (*next)();
    engine::Vec2 backButton, nextButton;
    engine::Vec2 bucket;             // in the coin layer
    engine::Vec2 handStart;
    const char* startVoice;
    const char* background;
    int coinsZ;
    bool expressionsAtCreation;      // else when the entry has finished
    bool claimsTouches;              // touch began answers "taken" (drags need it)
};

class ActivityScene : public loadAd {
public:
    explicit ActivityScene(const ActivityFrame& frame) : frame(frame) {}
    ~ActivityScene() override;

    bool init() override;                        // the creation sequence
    void onEnterTransitionDidFinish() override;  // runs start()
    void eventHandler(engine::Ref* sender);      // back and next

    // --- frame nodes (tests read them) ------------------------------------------
    engine::MenuItemImage* backButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::Menu* buttonMenu = nullptr;
    exitMenu* exitDialog = nullptr;
    engine::Sprite* background = nullptr;
    Coins* coins = nullptr;
    engine::Node* levelUpNode = nullptr;
    engine::Timeline* levelUpTimeline = nullptr;
    engine::ParticleSystem* completionBurst = nullptr;
    engine::ParticleSystem* touchSparkle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* boy = nullptr;
    engine::Sprite* girl = nullptr;

    const ActivityFrame& frame;

protected:
    // The scene's props, characters and tool bar, after the level-up popup.
    virtual void buildProps() {}
    // When the entry transition has finished.
    virtual void start() = 0;
    // Touch points arrive in layer coordinates, the sparkle already fired.
    virtual void touchBegan(engine::Vec2 p) { (void)p; }
    virtual void touchMoved(engine::Vec2 p) { (void)p; }
    virtual void touchEnded(engine::Vec2 p) { (void)p; }

    // --- building ---------------------------------------------------------------
    // A sprite at `pos` added to `parent` (the layer when null) at `z`.
    engine::Sprite* addSprite(const char* image, engine::Vec2 pos, int z = 0, engine::Node* parent = nullptr);
    // The eye-closed overlay on a guest, blinking every 5 s or so.
    void addEyeBlink(engine::Node* guest, const char* image, engine::Vec2 pos, float closedFor);

    // --- timed steps --------------------------------------------------------------
    // A call step that does nothing once this scene is gone.
    engine::IntervalAction* then(std::function<void()> fn);
    // Runs one sequence on the scene layer (stopped by eventHandler).
    void runOnLayer(std::initializer_list<engine::IntervalAction*> steps);
    // A step that runs `a` on `node` and lasts as long as it does.
    engine::IntervalAction* during(engine::Node* node, engine::IntervalAction* a);

    // --- recurring patterns ---------------------------------------------------------
    void pulse(engine::Node* target);                  // scaleUpDown(target, 0.3, 1.1, 1.0)
    void stageDone();                                  // completion sound and burst
    void startExpressionLoop();
    void runCompletionPopup();                         // 10 coins, next button sways
    // Scales every node of a close-up set to `scale` over `d` (1 opens, 0 closes).
    static void scaleSet(std::initializer_list<engine::Node*> set, float scale, float d);
    // One rubbing event of `tool` over `target`: when they meet, hides the hand
    // and lowers the target's opacity by 1 while it is above 20. True when they met.
    bool rub(engine::Node* tool, engine::Node* target);
    // A rubbed target counts as clean below opacity 30.
    static bool isClean(const engine::Node* target);
    // Replaces tool slot `i` by a new sprite of `image` at `pos`, z.
    engine::Sprite* replaceSlot(int i, const char* image, engine::Vec2 pos, int z);
    // A touch on a node that shows: a non-empty bounding box containing p.
    static bool hit(const engine::Node* node, engine::Vec2 p);
    static bool meets(const engine::Node* a, const engine::Node* b);

    std::vector<engine::Sprite*> toolSlots;
    std::vector<engine::Sprite*> toolSlotBacks;

private:
    engine::Vec2 toLayer(engine::Touch* t) const;
    bool onBegan(engine::Touch* t);
    void leave(engine::MenuItem* pressed, engine::Scene* (*target)());
};

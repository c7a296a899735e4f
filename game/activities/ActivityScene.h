// The frame every activity scene is built on: creation in its fixed order,
// back and next buttons, the coin bucket, the level-complete popup, the touch
// sparkle and the success burst, the hint hand, the guests' expression loop,
// the black band and the exit dialog. A scene passes its values as one
// `ActivityFrame`, adds its props and gives its tasks as a list of stages
// (Stage.h), which the frame runs.
//
// The helpers below are the patterns the stages repeat (pulse, stage-done cue,
// rubbing, swapping a tool slot, opening and closing a close-up set), so that
// each stage's timed steps read as one sequence.
#pragma once
#include "engine/core/action.h"
#include "engine/base/ref.h"
#include "game/activities/Stage.h"
#include "game/shell/loadAd.h"
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine { class Timeline; class Touch; class Event; }
class Coins;
class exitMenu;

// Draw order within an activity scene's layer.
namespace activityZ {
inline constexpr int kScenery = 0;
inline constexpr int kHand = 3;
inline constexpr int kButtons = 4;
inline constexpr int kPopup = 5;         // the level-up popup and both particle effects
inline constexpr int kEyeOverlay = 4;    // on its guest
}

// Per-scene values of the frame; a scene names only what differs from the defaults.
struct ActivityFrame {
    const char* name;                // on the route: back and next lead to its neighbours there
    engine::Vec2 backButton, nextButton;
    engine::Vec2 bucket;             // in the coin layer
    engine::Vec2 handStart;
    const char* startVoice;
    const char* background;
    int coinsZ = 0;
    bool expressionsAtCreation = false;   // else when the entry has finished
    bool claimsTouches = true;            // touch began answers "taken" (drags need it)
};

class ActivityScene : public loadAd {
public:
    explicit ActivityScene(const ActivityFrame& frame) : frame(frame) {}
    ~ActivityScene() override;

    bool init() override;                        // the creation sequence
    void onEnterTransitionDidFinish() override;  // runs start()
    void eventHandler(engine::Ref* sender);      // back and next

    static constexpr int kCoinAward = 10;        // per completed activity
    static constexpr float kCoinLayerScale = 0.85f;

    // --- the stage list (tests read it) -------------------------------------------
    const std::vector<Stage>& stageList() const { return stages_; }
    const Stage* findStage(std::string_view name) const;
    bool isOpen(std::string_view name) const;    // waiting for the child
    bool isDone(std::string_view name) const;    // passed and its steps ended
    bool isHeld(std::string_view name) const;    // its tool is in the child's hand
    // How long a stage's steps run from its pass to the opening of the next.
    float stepsDuration(std::string_view name) const;
    // Move events counted by the rub gates (scenes reset it where their tasks say).
    int moveCount = 0;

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
    // Scenery that lies under the background at the same z (the pool's floor and water).
    virtual void buildUnderBackground() {}
    // The scene's props, characters and tool bar, after the level-up popup.
    virtual void buildProps() {}
    // The scene's tasks in the order their gates are tested; built right after the props.
    virtual std::vector<Stage> stages() = 0;
    // When the entry transition has finished. The cleaning scenes' default:
    // the start voice, the first stage(s), the expression loop.
    virtual void start();
    // Before the stage tests of each touch phase (eye tracking); points are in
    // layer coordinates, the sparkle already fired.
    virtual void touchBegan(engine::Vec2 p) { (void)p; }
    virtual void touchMoved(engine::Vec2 p) { (void)p; }
    virtual void touchEnded(engine::Vec2 p) { (void)p; }

    // Opens the stages that open at the start (the first one unless others say so).
    void openFirstStages();

    // --- building ---------------------------------------------------------------
    // A sprite at `pos` added to `parent` (the layer when null) at `z`.
    engine::Sprite* addSprite(const char* image, engine::Vec2 pos, int z = 0, engine::Node* parent = nullptr);
    // The eye-closed overlay on a guest, blinking every 5 s or so.
    void addEyeBlink(engine::Node* guest, const char* image, engine::Vec2 pos, float closedFor);
    // A guest's eye lens that follows the finger while it is down (iMover with
    // range 2 from where it stands now) and goes home when it lifts.
    void addEyeLens(engine::Node* lens);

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
    void runCompletionPopup();                         // 10 coins, next button sways; after the last stage
    void showHand(engine::Vec2 at);                    // moves the hint hand there and shows it
    // Scales every node of a close-up set to `scale` over `d` (1 opens, 0 closes).
    static void scaleSet(std::initializer_list<engine::Node*> set, float scale, float d);
    // One rubbing event of `tool` over `target`: when they meet, lowers the
    // target's opacity by 1 while it is above 20. True when they met.
    static bool rub(engine::Node* tool, engine::Node* target);
    // A rubbed target counts as clean below opacity 30.
    static bool isClean(const engine::Node* target);
    // Puts a fresh, stopped particle system of `file` on `tool` at `at`, z -1,
    // in place of the one `ps` held (rubbing effects restart from nothing at each pick-up).
    static void remakeParticles(engine::ParticleSystem*& ps, engine::Node* tool, const char* file, engine::Vec2 at);
    // Replaces tool slot `i` by a new sprite of `image` at `pos`, z.
    engine::Sprite* replaceSlot(int i, const char* image, engine::Vec2 pos, int z);
    // The same for a prop held in a field: the old sprite leaves the scene.
    engine::Sprite* replaceSprite(engine::Sprite*& field, const char* image, engine::Vec2 pos, int z);
    // The tool bar: a plate "<folder>back.png" at z 1 at each of `backs`, then
    // the slots "<folder>0.png", "<folder>1.png", ... at z 3 at `slots`.
    void addToolBar(const char* folder, std::initializer_list<engine::Vec2> backs,
                    std::initializer_list<engine::Vec2> slots);
    // Tool slot `i` as a stage target: read when asked, since picking and putting back replace its sprite.
    NodeRef slot(int i);
    // Puts the tool bar's own button back in slot `i`, where the bar placed it, at z.
    engine::Sprite* restoreSlot(int i, int z);
    // A touch on a node that shows: a non-empty bounding box containing p.
    static bool hit(const engine::Node* node, engine::Vec2 p);
    static bool meets(const engine::Node* a, const engine::Node* b);

    std::vector<engine::Sprite*> toolSlots;
    std::vector<engine::Sprite*> toolSlotBacks;

    // Shared close-up sets build their stages from the helpers above.
    friend class CementCloseUp;

private:
    enum class StageState : uint8_t { Waiting, Open, Running, Done };
    engine::Vec2 toLayer(engine::Touch* t) const;
    bool onBegan(engine::Touch* t);
    void onMoved(engine::Touch* t);
    void onEnded(engine::Touch* t);
    int indexOf(std::string_view name) const;
    void open(size_t i);
    void pass(size_t i);
    void finish(size_t i);
    bool readyToOpen(size_t i) const;
    void rubMove(const Stage& s, engine::Vec2 p);
    void payUnpaidAward();

    struct Lens {
        engine::Node* node;
        engine::Vec2 home;
    };
    std::vector<Lens> lenses_;
    std::string toolBarFolder_;
    std::vector<engine::Vec2> toolBarSlots_;
    std::vector<Stage> stages_;
    std::vector<StageState> state_;
    int held_ = -1;               // the stage whose tool the child holds
    bool popupStarted_ = false;
    bool popupPaid_ = false;
};

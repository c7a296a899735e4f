// The director runs one scene at a time and drives each frame:
//   clock -> poll services (network, captures) -> timers -> actions -> fade
//   -> render + post-render hooks -> settings flush -> drain the autorelease pool
// The clock moves first, so everything inside frame n (trace stamps included)
// sees getTotalTime() == n * dt. tick(dt) is the only way time passes: tests
// and the headless driver call it with 1/60 s steps of virtual time; the
// desktop runner calls it from a real clock.
#pragma once
#include "engine/base/ref.h"
#include "engine/base/service.h"
#include "engine/base/types.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;
class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

// Stand-in for the platform's GL view: a named window of a pixel size onto
// which the design resolution is mapped.
class View : public Ref {
public:
    static View* create(const std::string& name, Size framePixels = {960, 640});
    const std::string& getName() const { return name_; }
    void setFrameSize(Size px);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return design_; }
    float getScaleX() const { return scaleX_; }   // pixels per design point
    float getScaleY() const { return scaleY_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels (origin top-left) <-> engine points (origin bottom-left).
    Vec2 viewToEngine(Vec2 px) const;
    Vec2 engineToView(Vec2 pt) const;
    // GL context attributes requested before creation (r, g, b, a, depth, stencil).
    static void setContextAttributes(const int attrs[6]);
    static const int* contextAttributes();
private:
    void recompute();
    std::string name_;
    Size frame_{960, 640};
    Size design_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
};

// What frames are drawn into (the software renderer, media/renderer.h). The
// director hands it what to draw; it reads nothing back from the director.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual Size pixelSize() const = 0;
    // `scene` mapped by `designToPixels`, under the fade's black (0..1; < 0: none).
    virtual void renderFrame(Node* scene, const Affine& designToPixels, float black) = 0;
};

class Director {
public:
    static Director& instance();
    // Drops every scene, listener, action and timer, restores a fresh 960 x 640
    // view "thisGame" and the default settings: a fresh engine for the next test.
    static void resetForTests();

    // --- view -------------------------------------------------------------
    View* getView() const { return view_.get(); }
    void setView(View* v);
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;            // design size
    Size getWinSizeInPixels() const;    // window size in pixels
    float getContentScaleFactor() const { return contentScale_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    // --- scenes -----------------------------------------------------------
    // Scene changes take effect at once. Without a transition the old scene
    // exits (and is released) and the new one enters and finishes its entry.
    // A fade enters the new scene at its start and tells it the entry has
    // finished at its end, when the old scene exits and is released; both
    // scenes run meanwhile, and no touch or key is delivered. Once the old
    // scene is let go, the texture and sprite-frame caches drop what only
    // earlier scenes asked for (generation.h, addCachePurge).
    void runWithScene(Scene* s);
    void replaceScene(Scene* s);                       // no transition
    void replaceSceneWithFade(Scene* s, float duration);  // through black
    Scene* getRunningScene() const;    // during a fade: the incoming scene
    Scene* getOutgoingScene() const;   // the scene leaving while a fade lasts, else null
    bool isInTransition() const;

    // Window pixels (origin top-left) -> design points (origin bottom-left), and back.
    Vec2 convertToGL(Vec2 viewPx) const;
    Vec2 convertToUI(Vec2 point) const;

    // --- the loop ---------------------------------------------------------
    void tick(float dt);          // one frame; does nothing while paused or ended
    double getTotalTime() const;  // virtual seconds since start (clock.h)
    uint64_t getFrameCount() const { return frames_; }
    void pauseAnimation();        // background: no ticks advance scenes
    void resumeAnimation();
    bool isAnimationPaused() const { return animationPaused_; }
    // Ends the main loop; the programs stop ticking and exit with this status.
    void end(int status = 0);
    bool hasEnded() const { return ended_; }
    int exitStatus() const { return exitStatus_; }
    // Called once when end() runs, before anything is torn down (flush settings, ...).
    void addEndHook(std::function<void()> fn);

    // Services polled each frame, and whether any is waiting on the outside world.
    void addService(FrameService* s);
    void removeService(FrameService* s);
    bool servicesBusy() const;
    void waitForServices(int ms);

    // Rendering happens when a renderer is attached (headless runs may leave it off).
    void setRenderer(FrameRenderer* r) { renderer_ = r; }
    FrameRenderer* getRenderer() const { return renderer_; }
    // Called after the attached renderer has drawn a frame (screen capture hooks in here).
    void addPostRenderHook(std::function<void()> fn);
    // Hands `target` what the director shows now: the scene to draw (fade
    // black included) and the view's mapping onto its pixels.
    void drawFrame(FrameRenderer& target) const;
    // Design points -> the pixels of a target of that size (y flipped), as the view maps them.
    Affine designToPixels(Size targetPixels) const;

    // The caches that keep pictures for scenes (texture, sprite frames) hook in
    // here: `olderThan` runs when a scene switch has let go of earlier scenes,
    // with the running scene's generation; `frameEnded` at the end of each frame.
    void addCachePurge(std::function<void(uint64_t generation)> olderThan, std::function<void()> frameEnded = {});

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();

    // Transition fade state for the renderer: the black's opacity 0..1, or <0 when none.
    float fadeBlackAlpha() const;
    // Scene drawn under the black during a fade (old one first half, new one second half).
    Scene* sceneToDraw() const;

private:
    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RefPtr<View> view_;
    float contentScale_ = 1;
    double interval_ = 1.0 / 60;
    bool stats_ = false;
    uint64_t frames_ = 0;
    bool animationPaused_ = false;
    bool ended_ = false;
    int exitStatus_ = 0;
    FrameRenderer* renderer_ = nullptr;
};

constexpr float kFrameStep = 1.0f / 60.0f;

} // namespace engine

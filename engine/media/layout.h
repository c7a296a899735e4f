// Layout files (".csb", our text format, docs/formats.md): a node tree with a
// timeline of keyframes at 60 frames a second and named animations.
// A timeline posed or played before it runs applies its pose when it starts.
// Playing shows frame start + floor(elapsed * 60); a loop runs start..end
// inclusive, then wraps to start.
#pragma once
#include "engine/core/action.h"
#include "engine/core/node.h"
#include <string>
#include <vector>
#include "engine/core/action_pool.h"

namespace engine {

class Timeline : public IntervalAction, public PooledAction {
public:
    struct AnimationInfo { std::string name; int start = 0, end = 0; };
    // Poses the tree at `frame` and holds it there.
    void gotoFrameAndPause(int frame);
    // Plays from `start` to `end`, once or looping, then holds the last frame.
    void gotoFrameAndPlay(int start, int end, bool loop);
    void play(const std::string& animationName, bool loop);
    bool isPlaying() const { return playing_; }
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    int getCurrentFrame() const { return current_; }
    int getEndFrame() const { return lastFrame_; }   // the file's "duration", in frames
    bool hasAnimation(const std::string& name) const;
    const std::vector<AnimationInfo>& animations() const { return anims_; }
    // Runs each time playing reaches the end frame.
    void setLastFrameCallback(std::function<void()> fn) { onLast_ = std::move(fn); }

    // As an action: never finishes by itself; advances the playhead each frame.
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void update(float) override {}
    Action* clone() const override;
    float getDuration() const override { return -1; }

    struct Key { int frame; float v[2]; };
    struct Track { std::string nodePath; std::string property; std::vector<Key> keys; };
    enum class Property { None, Position, Scale, Rotation, Opacity, Visible };
    static Property propertyOf(const std::string& name);
    Timeline() : IntervalAction(0) {}
    std::vector<Track> tracks_;
    std::vector<AnimationInfo> anims_;
    int lastFrame_ = 0;
private:
    void apply(int frame);
    void moveTo(int frame);
    // Per track, resolved when the timeline starts: no name lookups per frame.
    struct Bound { WeakRef<Node> node; Property property; };
    std::vector<Bound> bound_;
    int current_ = 0, from_ = 0, to_ = 0;
    bool loop_ = false, playing_ = false, posed_ = false;
    double acc_ = 0;                      // frames played since start, fractional
    std::function<void()> onLast_;
};

class Layout {
public:
    // The node tree of a layout file (autoreleased); null and one log line when missing or malformed.
    static Node* createNode(const std::string& path);
    // A fresh timeline for that file (autoreleased); null when missing or malformed.
    static Timeline* createTimeline(const std::string& path);
    // Looks a node up by a name path such as "text/yes".
    static Node* find(Node* root, const std::string& namePath);
};

} // namespace engine

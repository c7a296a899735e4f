// The scene tree. A Node owns its children (retained); removing a child with
// cleanup stops its actions, timers and event listeners, recursively.
// Lifecycle, as a scene sees it:
//   onEnter -> onEnterTransitionDidFinish -> ... -> onExitTransitionDidStart -> onExit -> cleanup
// Actions and timers of a node that is not running wait until it enters.
#pragma once
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
public:
    static Node* create();   // autoreleased
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- transform ------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; transformDirty_ = true; }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    void setAnchorPoint(Vec2 a);            // normalised: (0,0) bottom-left .. (1,1) top-right
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }   // the x scale, as a uniform scale
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);        // clockwise, as on screen
    float getRotation() const { return rotation_; }
    void setRotationY(float degrees);       // spin about the vertical axis (orthographic: x squashed by cos)
    float getRotationY() const { return rotationY_; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // --- look -----------------------------------------------------------
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // When on, children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor: what touch handlers ask.
    bool isVisibleInTree() const;

    // --- tree -----------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    void addChild(Node* child, int localZ, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children sorted by local z, then by insertion order (stable).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    // Draw order index (front-most = largest), set by the renderer as it draws;
    // the event dispatcher renumbers the tree before ranking scene-graph listeners.
    uint64_t getDrawOrder() const { return drawOrder_; }

    // --- coordinates ----------------------------------------------------
    Affine getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Rectangle (0,0,contentSize) in the parent's space, transform-aware (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- lifecycle ------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions (through the director's action manager) ---------------------
    Action* runAction(Action* action);
    void stopAllActions();
    // Stops every action, first bringing the node to where they would have
    // left it: a button tapped while it grows ends full size, not frozen
    // part-grown. Endless ones end their current round; their calls are not made.
    void settleAllActions();
    void settleActionByTag(int tag);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers (through the director's scheduler) ------------------------
    using Callback = std::function<void(float dt)>;
    // repeat: extra runs after the first (-1 forever); delay before the first run.
    void schedule(Callback cb, const std::string& key, float interval = 0, int repeat = -1, float delay = 0);
    void scheduleOnce(Callback cb, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses or resumes this node's actions, timers and listeners.
    void pause();
    void resume();

    // --- drawing (software renderer) --------------------------------------
    // Draws this node alone; `world` maps its content to screen pixels,
    // `alpha` is its effective opacity 0..1. Children are visited by the renderer.
    virtual void draw(Renderer& r, const Affine& world, float alpha);

    // Layers and scenes fill the visible area; the renderer and dispatcher need no more.
    virtual bool isLayer() const { return false; }

    // Internal: the renderer assigns draw order while visiting.
    void setDrawOrder(uint64_t o) { drawOrder_ = o; }
    // Internal: where setPosition writes, for the action manager's prefetch.
    const void* transformLine() const { return &position_; }

protected:
    void sortChildrenIfNeeded() const;

    // position_ and transformDirty_ side by side: a moving node touches one cache line.
    Vec2 position_;
    mutable bool transformDirty_ = true;
    Vec2 anchor_{0, 0};
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool visible_ = true;
    bool running_ = false;
    int localZ_ = 0;
    float globalZ_ = 0;
    int tag_ = -1;
    std::string name_;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    uint64_t orderOfArrival_ = 0;
    uint64_t drawOrder_ = 0;
    mutable Affine transform_;
    bool transitionFinished_ = false;
    // Position names the bottom-left corner, not the anchor (layers).
    bool placedByCorner_ = false;

private:
    friend class ActionManager;
    int actionSlot_ = -1;     // this node's record in the action manager, -1 when it runs none
};

// A node that fills the visible area; scene content lives in layers. A layer
// is placed by its bottom-left corner and scaled and rotated about its
// anchor, the centre unless set: (0, 0) squashes it toward the corner.
class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;
    bool isLayer() const override { return true; }
};

// The root of what the director runs. Making one opens a cache generation:
// what is loaded from then on belongs to it (generation.h).
class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
    uint64_t cacheGeneration() const { return cacheGeneration_; }
private:
    uint64_t cacheGeneration_;
};

} // namespace engine

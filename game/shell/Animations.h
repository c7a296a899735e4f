// Second link of the base chain: the small reusable motions (pulse, shake,
// blink, pupils that follow the finger, flip-books), the 0.4 s scene switch
// and the touch gate. Each operation acts only on the node passed in.
#pragma once
#include "engine/core/scene_fwd.h"
#include "game/shell/Music.h"
#include "game/shell/loadBanner.h"
#include <string>

class Animations : public loadBanner {
public:
    Animations();
    ~Animations() override;
    void scaleUpDown(engine::Node* node, float t, float s1, float s2);
    static constexpr int kPulseTag = 0x9015E;
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    void eyeBlink(engine::Node* overlay, float t);
    void iMover(float range, engine::Node* eye, engine::Vec2 rest, engine::Vec2 target);
    void changeTexture(engine::Sprite* sprite, const std::string& path);
    void playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int loops, bool reverse);
    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable();
    void runScene(engine::Scene* scene);
protected:
    Music audio;
    bool soundOn = false;    // "KSound" at construction
};

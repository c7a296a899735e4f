// The repair close-up the washroom floor and the pool wall share: the cement
// box tips into the bowl, the bucket pours water after it, the trowel mixes
// and then spreads the mix over the crack, and the set closes.
//
//   closeUp.build(*this, {.floor = "swinmingPool/wall/floor2.png", ...});
//   {.name = "wallTool", ..., .steps = [this] { return closeUp.openSteps(); }},
//   then the four stages of closeUp.stages(), in that order, in the scene's list.
//
// A scene gives what differs as a definition (art, sounds, where the cues
// fall, its own extra at the spread and at the close); the layout is shared.
// Hold it as a member of the scene: its stages point back into it.
#pragma once
#include "engine/base/types.h"
#include "game/activities/Stage.h"
#include <functional>
#include <vector>

namespace engine { class IntervalAction; class Node; class ParticleSystem; class Sprite; }
class ActivityScene;

struct CementCloseUpDef {
    const char* floor = "washRoom/floor/floor.png";
    const char* crack = "washRoom/floor/crack1.png";
    // Added under the open crack, shown only while the set is open.
    const char* filledCrack = nullptr;
    const char* pourSound = "sounds/washroom-cleaning/pouring-liquid.mp3";   // looping while a pour runs
    const char* mixSound = "sounds/washroom-cleaning/paint-brush.mp3";
    bool mixLoops = false;
    const char* spreadSound = "sounds/washroom-cleaning/paint-brush.mp3";
    bool cementShowsAtOpen = false;   // else the bowl's cement grows while the box pours
    bool cueWhenPoured = false;       // the stage-done cue as a pour ends, else once its tool is back
    int z = 4;                        // the set; a moving cement box, the trowel and the bowl's cement lie above
    std::function<void()> spreading;  // at the spread tap, as the crack starts to fade
    std::function<void()> closed;     // as the set starts closing, the last of the spread's steps
};

class CementCloseUp {
public:
    // Adds the set to the scene's layer in drawing order, every node at scale 0.
    void build(ActivityScene& scene, CementCloseUpDef def);
    // Opens the set: its nodes scale to 1 over 0.25 s; the steps last as long.
    engine::IntervalAction* openSteps();
    // "cementBox", "bucket", "trowelMix", "trowelSpread", in this order; the first
    // waits for the stage before it in the scene's list (the one whose steps open the set).
    std::vector<Stage> stages();

    static constexpr engine::Vec2 kCementBoxHome{162, 170};
    static constexpr engine::Vec2 kBucketHome{339, 154};
    static constexpr engine::Vec2 kTrowelHome{790.5f, 106};
    static constexpr float kPourTime = 4;

    engine::Sprite* closeUpBack = nullptr;
    engine::Sprite* closeUpFloor = nullptr;
    engine::Sprite* filledCrack = nullptr;   // null unless the definition names one
    engine::Sprite* openCrack = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* cementBox = nullptr;
    engine::Sprite* bucket = nullptr;
    engine::Sprite* bowl = nullptr;
    engine::Sprite* bowlCement = nullptr;
    engine::Sprite* trowel = nullptr;
    // Made by the pours.
    engine::Sprite* tippedCementBox = nullptr;
    engine::Sprite* tippedBucket = nullptr;
    engine::ParticleSystem* pourParticles = nullptr;   // the cement's, then the water's

private:
    struct Pour;
    Stage pouring(const Pour& p);
    std::vector<engine::Node*> set(bool withCement) const;

    ActivityScene* scene_ = nullptr;
    CementCloseUpDef def_;
};

#include "game/activities/CementCloseUp.h"
#include "engine/core/action.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/activities/ActivityScene.h"

using namespace engine;

namespace {
constexpr float kOpen = 0.25f;        // the set scales in or out
// With kPourTime these make up a pour: 0.5 + 4 + 0.25 + 0.25 = 5 s. Changing one moves the opening
// of the next stage.
constexpr float kToBowl = 0.5f, kBack = 0.25f, kSettle = 0.25f;
const char* const kSelection = "sounds/selection.mp3";
} // namespace

// One pour: the tool moves over the bowl, is swapped for its tipped picture
// while the particles run, and comes back.
struct CementCloseUp::Pour {
    const char* name;
    Sprite* tool;
    Vec2 home, over;
    int zMoving;
    const char* tippedImage;
    Vec2 tippedAt;
    // Address of the member that receives the tipped sprite, which is made during the pour, after
    // this record was filled in.
    Sprite** tipped;
    const char* particles;
    float inset;        // the spout, in from the tipped picture's right edge
    bool fillsBowl;
};

void CementCloseUp::build(ActivityScene& scene, CementCloseUpDef def) {
    scene_ = &scene;
    def_ = std::move(def);
    const int z = def_.z;
    closeUpBack = scene.addSprite("washRoom/floor/bg.png", {480, 320}, z);
    closeUpFloor = scene.addSprite(def_.floor, {489, 431.5f}, z);
    // Added before the open crack at the same z, so it lies beneath and shows as that one fades.
    // It is not part of set(): it keeps its full scale and is shown and hidden by opacity alone.
    if (def_.filledCrack) {
        filledCrack = scene.addSprite(def_.filledCrack, {473, 448}, z);
        filledCrack->setOpacity(0);
    }
    openCrack = scene.addSprite(def_.crack, {473, 448}, z);
    table = scene.addSprite("washRoom/floor/table.png", {483, 100}, z);
    cementBox = scene.addSprite("washRoom/floor/cementBox.png", kCementBoxHome, z);
    bucket = scene.addSprite("washRoom/floor/balti.png", kBucketHome, z);
    bowl = scene.addSprite("washRoom/floor/bowl.png", {589, 125.5f}, z);
    // With z at 4 the bowl is at 4, the trowel at 5 and the cement at 6, so the trowel dips
    // between the bowl and its contents.
    bowlCement = scene.addSprite("washRoom/floor/cement.png", {592, 146}, z + 2);
    trowel = scene.addSprite("washRoom/floor/krandi2.png", kTrowelHome, z + 1);
    for (Node* n : set(true)) n->setScale(0);
}

// Without the cement, bowlCement stays at scale 0 when the set opens, which leaves the pour
// something to grow.
std::vector<Node*> CementCloseUp::set(bool withCement) const {
    std::vector<Node*> s{closeUpBack, closeUpFloor, openCrack, table, cementBox, bucket, bowl, trowel};
    if (withCement) s.push_back(bowlCement);
    return s;
}

// The scaling runs on the nodes themselves, so the delay of the same length is what makes the
// sequence last until they are open. The filled crack appears after it, because at full scale it
// would show before the floor has grown around it.
IntervalAction* CementCloseUp::openSteps() {
    ActivityScene& sc = *scene_;
    return act::sequence({
        sc.then([this] {
            for (Node* n : set(def_.cementShowsAtOpen)) n->runAction(act::scaleTo(kOpen, 1));
        }),
        act::delay(kOpen),
        sc.then([this] {
            if (filledCrack) filledCrack->setOpacity(255);
        }),
    });
}

// Captures p by value, because the records are temporaries that are gone once stages() returns.
Stage CementCloseUp::pouring(const Pour& p) {
    ActivityScene& sc = *scene_;
    return {
        .name = p.name,
        .pulse = {node(p.tool)},
        .target = node(p.tool),
        .hit =
            [this, &sc, p] {
                sc.playEffect(kSelection, false);
                p.tool->setLocalZOrder(p.zMoving);
                p.tool->stopAllActions();
            },
        // 5 s from the tap to the next stage; the pour runs from 0.5 s to 4.5 s.
        .steps =
            [this, &sc, p] {
                return act::sequence({
                    sc.during(p.tool, act::moveTo(kToBowl, p.over)),
                    sc.then([this, &sc, p] {
                        sc.playEffect(def_.pourSound, true);
                        p.tool->setVisible(false);
                        *p.tipped = sc.addSprite(p.tippedImage, p.tippedAt, def_.z);
                        pourParticles = ParticleSystem::create(p.particles);
                        const Size s = (*p.tipped)->getContentSize();
                        // In the tipped picture's own coordinates: at half its height, 20 in from
                        // the right edge for the bucket, on the edge itself for the box.
                        pourParticles->setPosition(s.width - p.inset, s.height / 2);
                        (*p.tipped)->addChild(pourParticles, 5);
                        if (p.fillsBowl) bowlCement->runAction(act::scaleTo(kPourTime, 1));
                        pourParticles->resetSystem();
                    }),
                    act::delay(kPourTime),
                    sc.then([this, &sc, p] {
                        // Comes before stageDone(), whose completion sound it would otherwise cut
                        // off together with the pouring loop.
                        sc.stopAllEffect();
                        if (def_.cueWhenPoured) sc.stageDone();
                        (*p.tipped)->setVisible(false);
                        p.tool->setVisible(true);
                        p.tool->setLocalZOrder(def_.z);
                        pourParticles->stopSystem();
                    }),
                    sc.during(p.tool, act::moveTo(kBack, p.home)),
                    act::delay(kSettle),
                    sc.then([this, &sc] {
                        // The flag picks one of two cues: at 4.5 s as the pour ends, or here at 5
                        // s with the tool home.
                        if (!def_.cueWhenPoured) sc.stageDone();
                    }),
                });
            },
    };
}

std::vector<Stage> CementCloseUp::stages() {
    ActivityScene& sc = *scene_;
    // The mix adds up as 0.25 + 0.5 + 1.5 = 2.25 s, the spread as 2 + 0.5 + 0.5 + 0.5 + 0.25 + 1 =
    // 4.75 s.
    const float kMix = 1.5f, kStroke = 0.5f;
    Stage mix{
        .name = "trowelMix",
        .pulse = {node(trowel)},
        .target = node(trowel),
        .hit =
            [this, &sc] {
                trowel->stopAllActions();
                sc.playEffect(kSelection, false);
            },
        // 2.25 s: the trowel turns, goes to the bowl and stirs.
        .steps =
            [this, &sc, kMix] {
                return act::sequence({
                    sc.during(trowel, act::rotateBy(0.25f, 90)),
                    sc.during(trowel, act::moveTo(0.5f, {580.5f, 199})),
                    sc.then([this, &sc] {
                        sc.playEffect(def_.mixSound, def_.mixLoops);
                        sc.shakeNode(trowel, 20, 0, 0.25f);
                    }),
                    act::delay(kMix),
                    sc.then([this, &sc] {
                        sc.stopAllEffect();
                        trowel->stopAllActions();   // the stir stops wherever it is
                    }),
                });
            },
    };
    // Expects the trowel as the mix left it, turned by 90. The -90 on the way home is relative and
    // undoes that turn, while the moves are absolute and work from wherever the stir stopped.
    Stage spread{
        .name = "trowelSpread",
        .pulse = {node(trowel)},
        .target = node(trowel),
        .hit =
            [this, &sc] {
                sc.playEffect(kSelection, false);
                trowel->stopAllActions();
                // The 2 s fade matches the four strokes of 0.5 s.
                openCrack->runAction(act::fadeTo(2, 0));
                if (def_.spreading) def_.spreading();
                sc.playEffect(def_.spreadSound, false);
            },
        // 4.75 s: two strokes over the crack, the trowel goes home, the set closes.
        .steps =
            [this, &sc, kStroke] {
                const Vec2 a{327, 394}, b{507, 473.5f};
                return act::sequence({
                    sc.during(trowel, act::sequence({act::moveTo(kStroke, a), act::moveTo(kStroke, b),
                                                     act::moveTo(kStroke, a), act::moveTo(kStroke, b)})),
                    act::delay(0.5f),
                    sc.during(trowel, act::moveTo(0.5f, kTrowelHome)),
                    act::delay(0.5f),
                    sc.during(trowel, act::rotateBy(0.25f, -90)),
                    act::delay(1),
                    sc.then([this] {
                        trowel->stopAllActions();
                        // The cement is included whatever cementShowsAtOpen says, since it has
                        // grown by now. The scaling goes on for 0.25 s after this last step.
                        for (Node* n : set(true)) n->runAction(act::scaleTo(kOpen, 0));
                        if (filledCrack) filledCrack->setOpacity(0);
                        if (def_.closed) def_.closed();
                    }),
                });
            },
    };
    return {
        pouring({"cementBox", cementBox, kCementBoxHome, {474, 277}, def_.z + 1, "washRoom/floor/cementBox90.png",
                 {474, 377}, &tippedCementBox, "particles/cement.plist", 0, true}),
        pouring({"bucket", bucket, kBucketHome, {480, 257.5f}, def_.z, "washRoom/floor/balti90.png", {400, 357.5f},
                 &tippedBucket, "particles/water.plist", 20, false}),
        mix,
        spread,
    };
}

// The swimming pool: the pipe fills the empty pool and the guests jump in,
// the sponge wipes up the water spilled over the edge, the wall is mended in
// the cement close-up, the sunshade and the deck chair in two more, and the
// boy catches the ball three times.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/activities/CementCloseUp.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneSwimmingPool : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneSwimmingPool, route::kSwimmingPool)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlaySceneSwimmingPool();

    // --- props (tests read them) ----------------------------------------------
    engine::Sprite* poolWater = nullptr;
    engine::Sprite* ball = nullptr;
    std::vector<engine::Sprite*> caughtBalls;
    engine::Sprite* tube = nullptr;
    engine::Sprite* brokenWall = nullptr;
    engine::Sprite* spilledWater = nullptr;
    engine::Sprite* pipe = nullptr;
    CementCloseUp wall;                        // the wall close-up
    engine::Sprite* closeUpBack = nullptr;     // the wall's, shared by the sunshade's and the chair's
    engine::Sprite* table = nullptr;           // likewise
    engine::Sprite* brokenUmbrella = nullptr;
    engine::Sprite* umbrellaButtonPlate = nullptr;
    engine::Sprite* umbrellaHammerButton = nullptr;   // removed once tapped
    engine::Sprite* brokenChair = nullptr;
    engine::Sprite* glueButtonPlate = nullptr;
    engine::Sprite* glueButton = nullptr;
    engine::Sprite* chairButtonPlate = nullptr;
    engine::Sprite* chairHammerButton = nullptr;
    engine::Sprite* glue = nullptr;
    engine::Sprite* glueTube = nullptr;
    engine::ParticleSystem* pumpParticles = nullptr;
    engine::Sprite* hammer = nullptr;

    using ActivityScene::toolSlotBacks;
    using ActivityScene::toolSlots;

    static const engine::Vec2 kSlotHome[5];
    static const engine::Vec2 kBallHome;

protected:
    void buildUnderBackground() override;
    void buildProps() override;
    std::vector<Stage> stages() override;

private:
    Stage fill();
    Stage sponge();
    Stage wallTool();
    Stage sunshade();
    Stage sunshadeHammer();
    Stage chair();
    Stage glueing();
    Stage chairHammer();
    Stage throwBall(const char* name, int n);
    void poolFull();
    engine::Sprite* newHammer(engine::Vec2 at);   // hammering sounds until the strikes end
    engine::IntervalAction* hammering(engine::Sprite* broken, const char* mended, std::function<void()> andThen);
    void boyJump();
    void spin(engine::Node* n);

    bool waterWiped_ = false;   // the sponge met the spilled water once it was nearly gone
};

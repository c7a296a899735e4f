// The dining hall: the sponge on three dirt spots, the cleaner on two
// spiders, the hammer on the cracked chair, the wall brush on the stain, then
// the picture on the wall coloured in a close-up. The guests' eyes follow the
// finger. A tool bar of four slots on the right.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/shell/SceneFactory.h"

class GamePlaySceneDiningClean : public ActivityScene {
public:
    HOTEL_SCENE(GamePlaySceneDiningClean, route::kDiningHall)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlaySceneDiningClean();

    // --- props (tests read them) ----------------------------------------------
    engine::Sprite* wallStain = nullptr;
    engine::Sprite* wallPicture = nullptr;
    engine::Sprite* boyLens = nullptr;
    engine::Sprite* girlLens = nullptr;
    engine::Vec2 boyLensHome, girlLensHome;
    engine::Sprite* chair = nullptr;
    engine::Sprite* chairCrack = nullptr;
    std::vector<engine::Sprite*> dirtSpots;
    engine::Sprite* closeUpBack = nullptr;
    engine::Sprite* spider1 = nullptr;
    engine::Sprite* spider2 = nullptr;
    engine::Sprite* colourPicture = nullptr;
    engine::Sprite* greyPicture = nullptr;
    engine::Sprite* pictureFrame = nullptr;
    engine::Sprite* palette = nullptr;
    engine::Sprite* brushButton = nullptr;   // the colouring brush while it is held
    using ActivityScene::toolSlotBacks;
    using ActivityScene::toolSlots;

    static constexpr engine::Vec2 kSlot[4] = {{883.5f, 542.5f}, {886.5f, 409}, {886.5f, 286}, {879, 157}};
    static constexpr engine::Vec2 kBrushButton{558, 56.5f};

protected:
    void buildProps() override;
    std::vector<Stage> stages() override;

private:
    Stage sponge();
    Stage spiders();
    Stage hammer();
    Stage strikes();
    Stage wall();
    Stage picture();
    Stage colouring();
    // Lifting the finger from a tool picked from slot i: quiet, no hand, the button back and pulsing.
    std::function<void()> slotBack(int i, std::function<void()> also = nullptr);
    engine::IntervalAction* twoStrikes();
    void closeUpTo(float scale);
};

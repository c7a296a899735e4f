// The reception: the guests arrive, the child opens and stamps both
// passports, runs the three bags through the checker and hands over the key
// after the room-number popup. Taps only.
#pragma once
#include "game/activities/ActivityScene.h"
#include "game/shell/SceneFactory.h"

class GamePlayScenePassport : public ActivityScene {
public:
    HOTEL_SCENE(GamePlayScenePassport, route::kReception)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    GamePlayScenePassport();

    // --- props (tests read them) ----------------------------------------------
    engine::Sprite* bagChecker = nullptr;
    engine::Sprite* bag1 = nullptr;
    engine::Sprite* bag2 = nullptr;
    engine::Sprite* bag3 = nullptr;
    engine::Sprite* receptionBack = nullptr;
    engine::Sprite* boyPassport = nullptr;
    engine::Sprite* girlPassport = nullptr;
    engine::Sprite* passportPanel = nullptr;
    engine::Sprite* passportPage = nullptr;
    engine::Sprite* stampButton = nullptr;
    engine::Sprite* approvedMark = nullptr;
    engine::Sprite* stamp = nullptr;
    engine::Sprite* roomKey = nullptr;
    engine::Sprite* roomNumberPopup = nullptr;

    static const engine::Vec2 kStampHome;
    static const engine::Vec2 kBagCheckerHome;

protected:
    void buildProps() override;
    std::vector<Stage> stages() override;
    void start() override;

private:
    Stage keyStage();
    Stage passport(const char* name, engine::Sprite* passport, std::function<void()> turnPage);
    Stage stamping(const char* name);
    Stage bagCheck(const char* name, const char* voice, engine::Sprite* bag, engine::Vec2 home);
    engine::IntervalAction* stampSteps();
    void idleSway(engine::Node* node, float before, float after);
};

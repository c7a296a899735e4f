// The room inside's four dust piles in any order: whichever is binned last,
// the floor opens then and not before.
#include "stage_play.h"
#include "engine/media/sprite.h"
#include "game/activities/GamePlaySceneRoomInClean.h"

using engine::Vec2;

class PilesOrder : public StagePlayTest {};

TEST_F(PilesOrder, TheFloorOpensWithTheLastPileWhicheverItIs) {
    for (int last = 0; last < 4; ++last) {
        SCOPED_TRACE(last);
        auto* scene = static_cast<GamePlaySceneRoomInClean*>(enterAfresh(&GamePlaySceneRoomInClean::createScene));
        ASSERT_GE(firstTime([&] { return scene->isOpen("pile0"); }, 10), 0);
        const Vec2 bin = centre(scene->dustbin);
        for (int k = 1; k <= 4; ++k) {
            const int n = (last + k) % 4;
            EXPECT_FALSE(scene->isOpen("floor")) << "before pile " << n;
            drag(centre(scene->dustPiles[size_t(n)]), bin, 10);
            EXPECT_TRUE(scene->isDone(std::string("pile") + char('0' + n)));
            frames(20);
        }
        EXPECT_TRUE(scene->isOpen("floor"));
    }
}

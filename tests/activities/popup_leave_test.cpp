// Leaving a finished activity pays its award once, whenever the child goes:
// before the popup's own award (its last quarter second included), at it,
// or after it. The stored total goes from 20 to 30 and no further.
#include "activity_list.h"
#include "stage_play.h"
#include "engine/media/menu.h"

class PopupLeave : public StagePlayTest {};

TEST_F(PopupLeave, AFinishedActivityPaysOnceWheneverTheChildLeaves) {
    // Seconds from the last stage's end; the popup pays at 2.4.
    for (double leaveAt : {0.05, 1.0, 2.4 - 0.25, 2.4 - 1.0 / 60, 2.4 + 1.0 / 60, 3.5}) {
        SCOPED_TRACE(leaveAt);
        ActivityScene* scene = enterAfresh(&GamePlayScenePassport::createScene);
        ASSERT_TRUE(playEach(scene, [](const Stage&, double) { return false; }));
        const char* last = scene->stageList().back().name;
        const double done = firstTime([&] { return scene->isDone(last); }, now() + 10);
        ASSERT_GE(done, 0);
        runUntil(done + leaveAt);
        const engine::Rect next = scene->nextButton->getBoundingBox();
        tap({next.origin.x + next.size.width / 2, next.origin.y + next.size.height / 2});
        runUntil(now() + 4);
        EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
    }
}

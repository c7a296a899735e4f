// The committed reception script, run by the real headless driver in a
// scratch directory: it plays to the end and its three pictures come out.
#include "driver_script.h"

TEST(ReceptionScript, PlaysToTheLevelCompletePopupAndTakesItsPictures) {
    DriverScript run;
    run.play("GamePlayScenePassport", "reception.script");
    for (const char* png : {"reception-start.png", "reception-passport.png", "reception-complete.png"})
        EXPECT_GT(run.picture(png), 1000u) << png;
    EXPECT_TRUE(run.traced(R"("key":"totalCoins","type":"int","value":30)"));
    EXPECT_FALSE(run.traced(R"("ok":false)"));
}

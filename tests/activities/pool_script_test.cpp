// The committed pool script, run by the real headless driver in a scratch
// directory: it plays from the empty pool to the popup, each stage's sounds
// fall at their virtual times, the popup pays and the four pictures come out.
#include "driver_script.h"
#include <cmath>

#ifdef HOTEL_DRIVER
TEST(PoolScript, PlaysFromTheEmptyPoolToThePopupWithEachStagesSoundsOnTime) {
    DriverScript run;
    run.play("GamePlaySceneSwimmingPool", "pool.script");
    for (const char* png : {"pool-empty.png", "pool-wall.png", "pool-sunshade.png", "pool-complete.png"})
        EXPECT_GT(run.picture(png), 1000u) << png;
    EXPECT_TRUE(run.traced(R"("key":"totalCoins","type":"int","value":30)")) << "10 coins on the 20 at the start";
    EXPECT_FALSE(run.traced(R"("ok":false)"));
    const std::vector<TraceEvent> effects = run.effects();

    // The script's times (a tap lasts one frame, a drag of N moves N + 1)
    // plus each stage's own offsets.
    const struct {
        double t;
        const char* path;
    } cues[] = {
        {0, "sounds/pool-cleaning/speaking/start.mp3"},
        {6.3, "sounds/pool-cleaning/speaking/fill-with-water.mp3"},   // the pipe
        {6.8, "sounds/pool-cleaning/water-fill.mp3"},
        {13.3, "sounds/expressions-sound/girl/3.mp3"},                // full 7 s after the tap
        {13.8, "sounds/expressions-sound/boy/2.mp3"},
        {13.817, "sounds/pool-cleaning/speaking/clean-water.mp3"},    // the sponge picked up
        {26.0, "sounds/selection.mp3"},                               // the wall tool picked up
        {27.517, "sounds/pool-cleaning/pouring-liquid.mp3"},          // cement, 0.5 s after the tap
        {31.517, "sounds/completion.mp3"},
        {32.733, "sounds/pool-cleaning/pouring-liquid.mp3"},          // water
        {36.733, "sounds/completion.mp3"},
        {38.2, "sounds/dining-cleaning/rub-table.mp3"},               // mixing, 0.75 s after the tap
        {39.967, "sounds/dining-cleaning/rub-table.mp3"},             // spreading
        {44.717, "sounds/completion.mp3"},                            // the wall mended 4.75 s later
        {45.5, "sounds/pool-cleaning/Hammer Sounds.mp3"},             // the sunshade
        {48.05, "sounds/pool-cleaning/nail.mp3"},
        {49.833, "sounds/pool-cleaning/water-clean.mp3"},             // the glue
        {54.333, "sounds/completion.mp3"},
        {54.55, "sounds/pool-cleaning/Hammer Sounds.mp3"},            // the chair
        {57.1, "sounds/pool-cleaning/nail.mp3"},
        {58.35, "sounds/pool-cleaning/speaking/playing-with-ball.mp3"},
        {59.567, "sounds/pool-cleaning/ball-movement.mp3"},           // three throws, 1 s each
        {60.067, "sounds/expressions-sound/boy/0.mp3"},
        {61.283, "sounds/pool-cleaning/ball-movement.mp3"},
        {61.783, "sounds/expressions-sound/boy/1.mp3"},
        {63.0, "sounds/pool-cleaning/ball-movement.mp3"},
        {64.0, "sounds/pool-cleaning/speaking/at-last.mp3"},
        {64.4, "sounds/apply-on-completion-popup.mp3"},
        {66.4, "coins/sounds/coins.mp3"},
    };
    for (const auto& c : cues) {
        bool found = false;
        for (const TraceEvent& e : effects) found |= e.what == c.path && std::abs(e.t - c.t) < 1.5 / 60;
        EXPECT_TRUE(found) << c.path << " at " << c.t;
    }
    bool wiped = false;   // during the 700-move drag, which ends at 25.5
    for (const TraceEvent& e : effects) wiped |= e.what == "sounds/completion.mp3" && e.t > 13.9 && e.t < 25.5;
    EXPECT_TRUE(wiped) << "the spilled water is gone before the sponge is let go";
}
#endif

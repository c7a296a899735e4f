// The launch scene: no content, no input. Writes the per-launch settings
// defaults and hands over to the splash 0.4 s after its entry.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

class Policy : public loadAd {
public:
    HOTEL_SCENE(Policy, route::kPolicy)
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // The values every launch starts from, in their fixed order.
    static void writeLaunchDefaults();
};

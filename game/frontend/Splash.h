// Placeholder until the splash scene lands: keeps the launch chain linkable.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

class Splash : public loadAd {
public:
    HOTEL_SCENE(Splash)
    bool init() override;
};

// An activity-like scene for overlay tests and benchmarks: a button menu,
// then the loading overlay over it, at creation.
#pragma once
#include "engine/media/menu.h"
#include "engine/media/progress.h"
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

class Covered : public loadAd {
public:
    HOTEL_SCENE(Covered, "Covered")
    bool init() override {
        if (!loadAd::init()) return false;
        menu = engine::Menu::create();
        addChild(menu, 1);
        loadInterAd(this, menu);
        return true;
    }
    bool overlayShown() const {
        for (engine::Node* c : getChildren())
            if (c->getLocalZOrder() == 9) return true;
        return false;
    }
    engine::ProgressBar* bar() const { return loadingBar; }
    engine::Menu* menu = nullptr;
};

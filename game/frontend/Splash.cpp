#include "game/frontend/Splash.h"

bool Splash::init() { return loadAd::init(); }

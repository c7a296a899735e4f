#pragma once
#include "engine/action.h"
#include "engine/sprite.h"

namespace engine::act {
// Plays a flip-book on a Sprite target; the sprite keeps the last frame.
IntervalAction* animate(Animation* a);
}

#pragma once
#include "engine/core/action.h"
#include "engine/media/sprite.h"

namespace engine::act {
// Plays a flip-book on a Sprite target; the sprite keeps the last frame.
IntervalAction* animate(Animation* a);
}

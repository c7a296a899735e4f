#include "engine/progress.h"

namespace engine {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* p = makeAuto<ProgressBar>();
    if (p) p->sprite_ = sprite;
    return p;
}
void ProgressBar::setPercentage(float p) { percent_ = p; }
void ProgressBar::draw(Renderer&, const Affine&, float) {}

namespace act {
IntervalAction* progressFromTo(float d, float, float) { return delay(d); }
}

} // namespace engine

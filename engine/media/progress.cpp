#include "engine/media/progress.h"
#include "engine/media/renderer.h"
#include "engine/core/action_pool.h"

namespace engine {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* p = makeAuto<ProgressBar>();
    if (!p) return nullptr;
    p->sprite_ = sprite;
    if (sprite) p->setContentSize(sprite->getContentSize());
    return p;
}

void ProgressBar::setPercentage(float p) { percent_ = std::clamp(p, 0.0f, 100.0f); }

// Shown part in unit coordinates (origin bottom-left): `percentage` of the
// change-rate axes, centred on the midpoint, pushed back inside [0,1].
static void shownSpan(float mid, float rate, float alpha, float& lo, float& hi) {
    float half = ((1 - rate) + alpha * rate) * 0.5f;
    lo = mid - half;
    hi = mid + half;
    if (lo < 0) { hi -= lo; lo = 0; }
    if (hi > 1) { lo -= hi - 1; hi = 1; }
    lo = std::max(lo, 0.0f);
}

void ProgressBar::draw(Renderer& r, const Affine& world, float alpha) {
    Texture* tex = sprite_ ? sprite_->getTexture() : nullptr;
    if (!tex || tex->empty() || percent_ <= 0) return;
    float x0, x1, y0, y1, a = percent_ / 100;
    shownSpan(midpoint_.x, rate_.x, a, x0, x1);
    shownSpan(midpoint_.y, rate_.y, a, y0, y1);
    Rect tr = sprite_->getTextureRect();
    Size cs = getContentSize();
    // Texture rows run from the top; unit y from the bottom.
    Rect src{tr.origin.x + x0 * tr.size.width, tr.origin.y + (1 - y1) * tr.size.height,
             (x1 - x0) * tr.size.width, (y1 - y0) * tr.size.height};
    Affine at = world * Affine{1, 0, 0, 1, x0 * cs.width, y0 * cs.height};
    r.drawTexture(*tex, src, {(x1 - x0) * cs.width, (y1 - y0) * cs.height}, at, sprite_->getColor(),
                  alpha * sprite_->getOpacity() / 255.0f, sprite_->getBlendMode());
}

namespace {
class ProgressFromTo : public IntervalAction, public PooledAction {
public:
    ProgressFromTo(float d, float from, float to) : IntervalAction(d), from_(from), to_(to) {}
    void update(float t) override {
        if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
    }
    Action* clone() const override { return makeAuto<ProgressFromTo>(duration_, from_, to_); }
private:
    float from_, to_;
};
} // namespace

namespace act {
IntervalAction* progressFromTo(float d, float fromPercent, float toPercent) {
    return makeAuto<ProgressFromTo>(d, fromPercent, toPercent);
}
} // namespace act

} // namespace engine

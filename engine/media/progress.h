// A horizontal progress bar over a sprite: shows the part of the sprite
// between the midpoint and the percentage, growing in the change-rate direction.
#pragma once
#include "engine/core/action.h"
#include "engine/media/sprite.h"

namespace engine {

class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }
    void draw(Renderer& r, const Affine& world, float alpha) override;
    ProgressBar() { anchor_ = {0.5f, 0.5f}; }
private:
    RefPtr<Sprite> sprite_;
    Vec2 midpoint_{0, 0.5f};
    Vec2 rate_{1, 0};
    float percent_ = 0;
};

namespace act {
IntervalAction* progressFromTo(float d, float fromPercent, float toPercent);
}

} // namespace engine

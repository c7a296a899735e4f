#include "engine/media/layer_color.h"
#include "engine/core/director.h"
#include "engine/media/renderer.h"

namespace engine {

LayerColor* LayerColor::create(Color4B c) {
    Size s = Director::instance().getVisibleSize();
    return create(c, s.width, s.height);
}

LayerColor* LayerColor::create(Color4B c, float w, float h) {
    LayerColor* l = makeAuto<LayerColor>();
    if (!l || !l->init()) return nullptr;
    l->setContentSize({w, h});
    l->setColor({c.r, c.g, c.b});
    l->setOpacity(c.a);
    return l;
}

void LayerColor::draw(Renderer& r, const Affine& world, float alpha) {
    r.fillRect(size_, world, {color_.r, color_.g, color_.b, 255}, alpha);
}

} // namespace engine

// A plain coloured rectangle: a layer filled with its colour at its opacity.
#pragma once
#include "engine/core/node.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B c);   // the visible area
    static LayerColor* create(Color4B c, float w, float h);
    void draw(Renderer& r, const Affine& world, float alpha) override;
};

} // namespace engine

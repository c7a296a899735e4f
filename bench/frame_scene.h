// The anchors' frame as a scene, shared by the benchmarks that draw it: a
// full-screen background, 40 alpha sprites of 150 x 150 (half rotated and
// scaled) and 300 tinted additive sprites standing in for particles.
#pragma once
#include "engine/core/node.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace engine;

constexpr int kW = 960, kH = 640;

uint32_t lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
float unit(uint32_t& s) { return float(lcg(s) >> 8) / float(1 << 24); }

Texture* makeTexture(int w, int h, bool disc, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            unsigned a = 255;
            if (disc) {
                float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                a = r >= 1 ? 0 : r < 0.7f ? 255 : unsigned((1 - r) / 0.3f * 255);
            }
            unsigned r = (x * 255 / w + seed) & 255, g = (y * 255 / h) & 255, b = (seed * 37) & 255;
            p[0] = uint8_t(r * a / 255); p[1] = uint8_t(g * a / 255); p[2] = uint8_t(b * a / 255); p[3] = uint8_t(a);
        }
    return Texture::createFromPixels(w, h, std::move(px));
}

// A particle system draws each particle the way these sprites are drawn.
Scene* frameScene() {
    static Scene* scene = [] {
        uint32_t s = 7;
        Texture* bg = makeTexture(kW, kH, false, 3);
        Texture* disc = makeTexture(150, 150, true, 11);
        Texture* dot = makeTexture(32, 32, true, 5);
        Scene* sc = Scene::create();
        sc->retain();
        auto add = [&](Texture* t, float x, float y) {
            Sprite* sp = Sprite::createWithTexture(t);
            sp->setPosition(x, y);
            sc->addChild(sp);
            return sp;
        };
        add(bg, kW / 2.f, kH / 2.f);
        for (int i = 0; i < 40; ++i) {
            Sprite* sp = add(disc, std::floor(unit(s) * kW), std::floor(unit(s) * kH));
            if (i % 2) {
                sp->setScale(0.8f + unit(s) * 0.5f);
                sp->setRotation(unit(s) * 360);
            }
        }
        for (int i = 0; i < 300; ++i) {
            Sprite* sp = add(dot, unit(s) * kW, unit(s) * kH);
            sp->setScale((16 + unit(s) * 24) / 32);
            sp->setColor({uint8_t(lcg(s) >> 24), uint8_t(lcg(s) >> 24), uint8_t(lcg(s) >> 24)});
            sp->setBlendMode(BlendMode::Additive);
        }
        return sc;
    }();
    return scene;
}

} // namespace

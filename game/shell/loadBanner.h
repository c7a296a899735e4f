// Bottom of every scene's base chain: squashes a scene layer vertically by the
// banner's share of the screen once the host has reported the banner height,
// and asks the host for a banner until then.
#pragma once
#include "engine/node.h"
#include "host/bridge.h"

class loadBanner : public engine::Layer {
public:
    ~loadBanner() override;
    void setSceneScale(engine::Node* layer);
    void loadBannerAd(engine::Node* layer);
    void setScale();
    void returnFromBanner(engine::Node* node, const host::Params* params);

    // Vertical factor for a banner of `bannerPx` over a scene of `sceneHeightPx`.
    // Kept within [kMinFactor, 1]: a bogus report (negative, or as tall as the
    // screen) must not flip the scene or squash it to nothing.
    static float bannerFactor(int bannerPx, int sceneHeightPx);
    static constexpr float kMinFactor = 0.5f;
protected:
    // The black band above the design area (z 20): what a squashed scene
    // leaves at the top stays black.
    void addTopBand();
    engine::Node* bannerTarget = nullptr;   // not owned
};

// Bottom of every scene's base chain: squashes a scene layer vertically by the
// banner's share of the screen once the host has reported the banner height,
// and asks the host for a banner until then.
#pragma once
#include "engine/core/node.h"
#include "host/bridge.h"
#include <string>

class loadBanner : public engine::Layer {
public:
    loadBanner();   // installs the banner height report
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

    // The banner height report: a host message carrying "bundleid" that
    // matched any registration ("returnFromBanner" or the overlay's), whether
    // or not that registration's scene is still alive. Stores the height for
    // the next fitting and sends "hideAd"; nothing is rescaled here.
    static void bannerReport(const std::string& bundleidJson);
    // Makes bannerReport the bridge's report rule; every scene of the base
    // chain does it when it is made, so the rule is in place before any
    // registration exists.
    static void installBannerReport();
protected:
    // The black band above the design area (z 20): what a squashed scene
    // leaves at the top stays black.
    void addTopBand();
    engine::Node* bannerTarget = nullptr;   // not owned
};

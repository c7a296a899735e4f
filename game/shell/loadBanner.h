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
protected:
    engine::Node* bannerTarget = nullptr;   // not owned
};

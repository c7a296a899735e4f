// One envelope through host::receive against the game's three registrations
// on a live layer and its banner height report, and the only outcomes
// allowed: nothing; one handler run, in the next update and on its target; or
// one banner height report, which sends exactly "hideAd" and runs no handler.
// Needs a fresh director, bridge and settings store. Shared by the fuzz target
// and the corpus test.
#pragma once
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/platform/settings.h"
#include "game/shell/loadBanner.h"
#include "host/bridge.h"
#include <string>
#include <vector>

namespace fuzz {

struct EnvelopeRun {
    std::vector<std::string> sent;
    int calls = 0;
    int callsAtOnce = 0;
    bool wrongTarget = false;
    bool heightKnown = false;   // "scaleY" afterwards: only a report may set it

    void run(const std::string& text) {
        auto& d = engine::Director::instance();
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        d.runWithScene(scene);
        d.tick(engine::kFrameStep);
        static const char* const kRegistrations[][2] = {
            {"bannerSel", "returnFromBanner"}, {"AdSelectors", "returnFromAD"}, {"AdSelectors", "onCloseReturn"}};
        for (const auto& r : kRegistrations)
            host::addHandler(r[0], r[1], layer, [this, layer](engine::Node* target, const host::Params*) {
                ++calls;
                wrongTarget |= target != layer;
            });
        loadBanner::installBannerReport();
        host::setOutbound([this](const std::string& out) { sent.push_back(out); });
        engine::Settings::instance().setBool("scaleY", false);
        host::receive(text);
        callsAtOnce = calls;
        d.tick(engine::kFrameStep);
        host::setOutbound(nullptr);
        heightKnown = engine::Settings::instance().getBool("scaleY", false);
    }

    bool sane() const {
        const bool report = sent == std::vector<std::string>{R"({"calling_method_name":"hideAd"})"};
        return callsAtOnce == 0 && !wrongTarget && (sent.empty() || report) && calls <= 1 && !(report && calls) &&
               heightKnown == report;
    }
};

} // namespace fuzz

// A running scene with one layer, the bridge's outbound text collected, and
// recording handlers and "bundleid" reports.
#pragma once
#include "support/harness.h"
#include "engine/core/node.h"
#include "host/bridge.h"
#include <jansson.h>
#include <optional>
#include <string>
#include <vector>

struct BridgeTest : EngineTest {
    struct Call {
        std::string name;
        engine::Node* target;
        std::optional<host::Params> params;
    };
    std::vector<std::string> sent;   // outbound envelopes, in order
    std::vector<Call> calls;         // handler runs, in order
    std::vector<std::string> reports;   // values of "bundleid" reports, as JSON
    engine::Layer* layer = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        host::resetForTests();
        host::setOutbound([this](const std::string& text) { sent.push_back(text); });
        host::setReport("bundleid", [this](const std::string& value) { reports.push_back(value); });
        engine::Scene* scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        engine::Director::instance().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        host::setOutbound(nullptr);
        host::resetForTests();
        EngineTest::TearDown();
    }

    void listen(const std::string& group, const std::string& name, engine::Node* target) {
        host::addHandler(group, name, target, [this, name](engine::Node* t, const host::Params* p) {
            calls.push_back({name, t, p ? std::optional<host::Params>(*p) : std::nullopt});
        });
    }
    // The game's three registrations, all on the layer.
    void listenAll() {
        listen("bannerSel", "returnFromBanner", layer);
        listen("AdSelectors", "returnFromAD", layer);
        listen("AdSelectors", "onCloseReturn", layer);
    }
    // A child of the layer held by the layer alone, so removing it destroys it.
    engine::Node* child() {
        engine::Node* n = engine::Node::create();
        layer->addChild(n);
        frames(1);
        return n;
    }

    // Values of `field` in the trace events named `ev`: strings as they are,
    // anything else as compact JSON.
    std::vector<std::string> traced(const char* ev, const char* field) const {
        std::vector<std::string> out;
        for (const std::string& line : engine::Trace::instance().lines()) {
            json_t* j = json_loads(line.c_str(), JSON_ALLOW_NUL, nullptr);
            if (!j) continue;
            const char* e = json_string_value(json_object_get(j, "ev"));
            json_t* v = json_object_get(j, field);
            if (e && std::string(e) == ev && v) {
                if (json_is_string(v)) {
                    out.emplace_back(json_string_value(v), json_string_length(v));
                } else {
                    char* d = json_dumps(v, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_ENCODE_ANY);
                    out.emplace_back(d);
                    free(d);
                }
            }
            json_decref(j);
        }
        return out;
    }
};

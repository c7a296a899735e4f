// Shared pieces for the widget tests: a running scene, real PNG and text
// fixtures in the test's temporary directory, touches in design points.
#pragma once
#include "support/harness.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/media/texture.h"
#include <algorithm>
#include <fstream>
#include <vector>

struct WidgetTest : EngineTest {
    engine::Scene* scene = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        frames(1);
    }

    // A solid straight-RGBA PNG; returns its absolute path.
    std::string png(const std::string& name, int w, int h, engine::Color4B c) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        std::string path = tempDir + name;
        EXPECT_TRUE(engine::encodePng(path, w, h, px.data()));
        return path;
    }

    std::string file(const std::string& name, const std::string& text) {
        std::string path = tempDir + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static size_t logLines() {
        const auto& l = engine::Trace::instance().lines();
        return size_t(std::count_if(l.begin(), l.end(), [](const std::string& s) {
            return s.find("\"ev\":\"log\"") != std::string::npos;
        }));
    }

    // Touches at design points (the view is 960 x 640 pixels, exact fit).
    static engine::Vec2 view(engine::Vec2 p) { return engine::Director::instance().getView()->engineToView(p); }
    static engine::EventDispatcher& input() { return engine::Director::instance().getEventDispatcher(); }
    static void began(engine::Vec2 p, int id = 1) { input().touchBegan(id, view(p)); }
    static void moved(engine::Vec2 p, int id = 1) { input().touchMoved(id, view(p)); }
    static void ended(engine::Vec2 p, int id = 1) { input().touchEnded(id, view(p)); }
    static void cancelled(engine::Vec2 p, int id = 1) { input().touchCancelled(id, view(p)); }
};

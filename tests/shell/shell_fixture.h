// The engine harness plus: a 960x640 view (or another size), recording audio,
// no host registrations, outbound host messages collected with the virtual
// time they were sent at.
#pragma once
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/base/trace.h"
#include "game/app/SceneList.h"
#include "host/bridge.h"
#include "support/harness.h"
#include <gtest/gtest.h>
#include <jansson.h>
#include <string>
#include <vector>

struct Sent {
    double t;
    std::string name;
    std::string text;
};

class ShellTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sent.clear();
        host::resetForTests();
        app::addScenes();   // scenes find their neighbours by name
        engine::Audio::instance().setBackend(engine::makeRecordingAudio());
        engine::Audio::instance().reset();
        setScreen(960, 640);
        host::setOutbound([this](const std::string& text) {
            json_t* root = json_loads(text.c_str(), 0, nullptr);
            const char* name = json_string_value(json_object_get(root, "calling_method_name"));
            sent.push_back({engine::Director::instance().getTotalTime(), name ? name : "", text});
            json_decref(root);
        });
    }

    void TearDown() override {
        host::setOutbound({});
        host::resetForTests();
        EngineTest::TearDown();
    }

    static void setScreen(float w, float h) {
        auto& d = engine::Director::instance();
        if (!d.getView()) d.setView(engine::View::create("thisGame", {w, h}));
        d.getView()->setFrameSize({w, h});
        d.getView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
    }

    // Runs whole frames until `seconds` of virtual time have passed since start.
    static void runUntil(double seconds) {
        auto& d = engine::Director::instance();
        while (d.getTotalTime() + 1e-6 < seconds) d.tick(engine::kFrameStep);
    }

    // Virtual time of each send of `name`.
    std::vector<double> timesOf(const std::string& name) const {
        std::vector<double> out;
        for (const auto& s : sent)
            if (s.name == name) out.push_back(s.t);
        return out;
    }

    static bool logged(const std::string& line) {
        std::string needle = "\"ev\":\"log\",\"line\":" + engine::jsonQuote(line);
        for (const auto& l : engine::Trace::instance().lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    static engine::Settings& settings() { return engine::Settings::instance(); }

    std::vector<Sent> sent;
};

// One frame of slack for timings checked at frame granularity.
inline constexpr double kFrameSlack = 1.5 / 60;

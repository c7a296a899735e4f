// A fresh engine per test: 960x640 view (or another size), settings in a new
// temporary directory, recording audio, outbound host messages collected with
// the virtual time they were sent at.
#pragma once
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/trace.h"
#include "host/bridge.h"
#include <gtest/gtest.h>
#include <jansson.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Sent {
    double t;
    std::string name;
    std::string text;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        sent.clear();
        engine::Director::resetForTests();
        host::resetForTests();
        engine::Audio::instance().setBackend(engine::makeRecordingAudio());
        engine::Audio::instance().reset();
        char tmpl[] = "/tmp/shell-test-XXXXXX";
        dir = mkdtemp(tmpl);
        engine::Files::instance().setWritablePath(dir);
        engine::Settings::instance().open(dir);
        setScreen(960, 640);
        host::setOutbound([this](const std::string& text) {
            json_t* root = json_loads(text.c_str(), 0, nullptr);
            const char* name = json_string_value(json_object_get(root, "calling_method_name"));
            sent.push_back({engine::Director::instance().getTotalTime(), name ? name : "", text});
            json_decref(root);
        });
        engine::Trace::instance().clearLines();
        engine::Trace::instance().setRecording(true);
    }

    void TearDown() override {
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clearLines();
        host::setOutbound({});
        engine::Director::resetForTests();
        host::resetForTests();
        engine::Settings::instance().close();
        std::filesystem::remove_all(dir);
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

    std::string dir;
    std::vector<Sent> sent;
};

// One frame of slack for timings checked at frame granularity.
inline constexpr double kFrameSlack = 1.5 / 60;

// Test fixture for anything that runs on the engine's virtual clock.
//
//   struct MyTest : EngineTest {};
//   TEST_F(MyTest, Pulses) { node->runAction(...); step(1.2f); EXPECT_...; }
//
// Each test starts with a fresh director (no scene, listeners, actions or
// timers), a fresh temporary writable directory with an empty settings store
// in it, the trace recording in memory, and the random source seeded with 1.
// step(s) advances s virtual seconds in 1/60 s frames (rounded to the nearest
// frame); frames(n) advances n frames. Nothing sleeps.
#pragma once
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/base/random.h"
#include "engine/platform/settings.h"
#include "engine/base/trace.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

struct EngineTest : ::testing::Test {
    std::string tempDir;   // ends with '/'

    void SetUp() override {
        engine::Director::resetForTests();
        char tmpl[] = "/tmp/hotel-test-XXXXXX";
        const char* made = mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        tempDir = std::string(made) + "/";
        engine::Files::instance().setWritablePath(tempDir);
        engine::Settings::instance().open(tempDir);
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clearLines();
        engine::rng().seed(1);
    }

    void TearDown() override {
        engine::Director::resetForTests();
        engine::Settings::instance().close();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clearLines();
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().tick(engine::kFrameStep);
    }
    void step(float seconds) { frames(static_cast<int>(std::lround(seconds / engine::kFrameStep))); }
};

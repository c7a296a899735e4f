// The activity harness (search paths, taps, what was heard, firstTime) plus
// what the front-end tests need: no promotion server unless a test starts
// one, the back key, and virtual times of trace lines.
#pragma once
#include "activities/activity_fixture.h"
#include "promotion/promo_server_fixture.h"

class FrontendTest : public ActivityTest {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        Promotion::setServerBase(TestServer::refusedUrl());
    }

    static void backKey() {
        auto& events = engine::Director::instance().getEventDispatcher();
        events.keyPressed(engine::KeyCode::Back);
        events.keyReleased(engine::KeyCode::Back);
    }

    // Virtual time of every trace line holding all of `needles`.
    static std::vector<double> times(std::initializer_list<std::string> needles) {
        std::vector<double> out;
        for (const auto& line : engine::Trace::instance().lines()) {
            bool all = true;
            for (const auto& n : needles) all = all && line.find(n) != std::string::npos;
            if (all) out.push_back(std::stod(line.substr(5)));
        }
        return out;
    }
    static std::vector<double> urlsOpened(const std::string& url) {
        return times({"\"ev\":\"url\"", "\"url\":" + engine::jsonQuote(url)});
    }
};

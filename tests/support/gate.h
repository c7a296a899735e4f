// The grown-ups' gate in tests: switched for one test (restored after), and
// passed the way a grown-up passes it.
#pragma once
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/base/trace.h"
#include "game/shell/ParentalGate.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct GateSwitch {
    explicit GateSwitch(bool on) : was(ParentalGate::enabled()) { ParentalGate::setEnabled(on); }
    ~GateSwitch() { ParentalGate::setEnabled(was); }
    GateSwitch(const GateSwitch&) = delete;
    GateSwitch& operator=(const GateSwitch&) = delete;
    bool was;
};

// A touch at a design point that begins and ends at once.
inline void gateTap(engine::Vec2 design) {
    auto& d = engine::Director::instance();
    engine::Vec2 view = d.getView()->engineToView(design);
    d.getEventDispatcher().touchBegan(7, view);
    d.getEventDispatcher().touchEnded(7, view);
}

// Taps the digits asked for; true when the gate was up and is gone after.
inline bool passGate() {
    ParentalGate* g = ParentalGate::current();
    if (!g) return false;
    const auto answer = g->answer();
    std::vector<engine::Vec2> at;
    for (int d : answer) at.push_back(g->buttonCentre(d));
    for (engine::Vec2 p : at) gateTap(p);
    return ParentalGate::current() == nullptr;
}

// The addresses the trace shows opened, in order.
inline std::vector<std::string> openedUrls() {
    std::vector<std::string> out;
    for (const auto& l : engine::Trace::instance().lines()) {
        size_t at = l.find("\"ev\":\"url\",\"url\":\"");
        if (at != std::string::npos) out.push_back(l.substr(at + 18, l.find('"', at + 18) - at - 18));
    }
    return out;
}

// A way out was taken: nothing is open yet, the gate asks for exactly `url`,
// and passing it opens that and nothing else.
inline void expectGated(const std::string& url) {
    EXPECT_TRUE(openedUrls().empty());
    ParentalGate* g = ParentalGate::current();
    ASSERT_NE(g, nullptr) << "no gate for " << url;
    EXPECT_EQ(g->url(), url);
    EXPECT_TRUE(passGate());
    EXPECT_EQ(openedUrls(), std::vector<std::string>{url});
}

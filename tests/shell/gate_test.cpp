// The grown-ups' gate over a plain scene that counts the touches and back
// keys reaching it.
#include "engine/platform/files.h"
#include "platform/trace_events.h"
#include "shell_fixture.h"
#include "support/gate.h"
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using engine::Director;
using engine::Vec2;

namespace {

// Tests the question put to grown-ups before an address is opened. ParentalGate::openURL either
// opens the address at once, when the switch is off, or puts up a gate that opens it after the
// right digits are tapped in order. The tests play the user by asking the gate itself for its
// answer and button positions. Results are read from three places: the trace's gate and url
// events, ParentalGate::current(), which is null when no gate is up, and the fixture's counters,
// which show what leaked through to the scene below.
constexpr const char* kUrl = "market://details?id=net.example.app";

// The layer's touch listener follows the scene graph and the key listener has a fixed priority, so
// the gate is tried against both kinds. The counters run on through a test unless it resets them.
struct GateTest : ShellTest {
    int touches = 0, backKeys = 0, ended = 0, cancelled = 0;
    engine::RefPtr<engine::KeyListener> keys;

    void SetUp() override {
        ShellTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        auto* t = engine::TouchListener::create();
        t->onTouchBegan = [this](engine::Touch*, engine::Event*) { ++touches; return true; };
        t->onTouchEnded = [this](engine::Touch*, engine::Event*) { ++ended; };
        t->onTouchCancelled = [this](engine::Touch*, engine::Event*) { ++cancelled; };
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(t, layer);
        keys = engine::KeyListener::create();   // where the exit dialogs listen
        keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++backKeys; };
        Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(keys.get(), 3);
        Director::instance().runWithScene(scene);
        frames(1);
    }

    // Joins the raw JSON of both fields, quotes included, and a field that is not there reads
    // <absent>. A pass is therefore "passed"<absent>, and closing with the back key is
    // "cancelled""back".
    static std::vector<std::string> gateStates() {
        std::vector<std::string> out;
        for (const auto& e : traceEvents("gate")) out.push_back(field(e, "state") + field(e, "why"));
        return out;
    }
    // The addresses keep their JSON quotes, so expected values have to go through jsonQuote.
    static std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (const auto& e : traceEvents("url")) out.push_back(field(e, "url"));
        return out;
    }
    static void backKey() {
        Director::instance().getEventDispatcher().keyPressed(engine::KeyCode::Back);
        Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back);
    }
};

// With the switch off the trace must hold the opened address and no gate event at all, not even a
// "shown".
TEST_F(GateTest, OffOpensAtOnceAndShowsNothing) {
    GateSwitch off(false);
    ParentalGate::openURL(kUrl);
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(urls(), std::vector<std::string>{engine::jsonQuote(kUrl)});
    EXPECT_TRUE(gateStates().empty());
}

TEST_F(GateTest, PassingOpensTheAddressOnceAndOnlyAfterThePass) {
    GateSwitch on(true);
    ParentalGate::openURL(kUrl);
    ParentalGate* g = ParentalGate::current();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->url(), kUrl);
    frames(30);
    gateTap({480, 460});          // inside the panel, on no button: forgiven
    gateTap(g->buttonCentre(g->answer()[0]));
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(touches, 0);        // the scene saw none of it
    ParentalGate::openURL("https://second.example/");   // asked while asking: dropped
    EXPECT_EQ(ParentalGate::current(), g);

    // The rest of the digits (the first is in already).
    const auto answer = g->answer();
    for (size_t i = 1; i < answer.size(); ++i) gateTap(g->buttonCentre(answer[i]));
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(gateStates(), (std::vector<std::string>{"\"shown\"<absent>", "\"passed\"<absent>"}));
    EXPECT_EQ(urls(), std::vector<std::string>{engine::jsonQuote(kUrl)});
    const auto& lines = engine::Trace::instance().lines();
    // Finds the first trace line holding the text, or the end if there is none. The order check
    // below means something only because the two checks above have shown that both events are
    // there.
    auto at = [&](const char* needle) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    };
    EXPECT_LT(at("\"passed\""), at("\"ev\":\"url\""));   // opened after the pass
    frames(1);
    gateTap({100, 100});
    EXPECT_EQ(touches, 1);        // the game has its touches back
}

TEST_F(GateTest, ATouchUnderWayWhenTheGateShowsEndsCancelled) {
    GateSwitch on(true);
    auto& input = Director::instance().getEventDispatcher();
    // The finger has to land before the gate goes up, so the scene's layer already holds this
    // touch, which gives the one counted in touches.
    input.touchBegan(0, {100, 540});
    ParentalGate::openURL(kUrl);      // as a button under the finger would
    input.touchEnded(0, {100, 540});
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(ended, 0);              // no button under the gate goes off
    EXPECT_EQ(cancelled, 1);
    EXPECT_NE(ParentalGate::current(), nullptr);
}

TEST_F(GateTest, EveryOtherEndOpensNothingAndGivesTheGameBack) {
    // Adding 1 modulo 10 gives a digit that is still on the buttons and differs from the right
    // one: 3 becomes 4 and 9 becomes 0. The time case stops 0.1 s short of the limit, where the
    // gate must still be up, and then steps 0.2 s to cross it.
    struct Case { const char* why; std::function<void(GateTest&, ParentalGate*)> act; } cases[] = {
        {"close", [](GateTest&, ParentalGate* g) { gateTap(g->closeCentre()); }},
        {"wrong", [](GateTest&, ParentalGate* g) { gateTap(g->buttonCentre((g->answer()[0] + 1) % 10)); }},
        {"outside", [](GateTest&, ParentalGate*) { gateTap({40, 600}); }},
        {"back", [](GateTest&, ParentalGate*) { backKey(); }},
        {"time", [](GateTest& t, ParentalGate*) {
             t.step(ParentalGate::kTimeLimit - 0.1f);
             EXPECT_NE(ParentalGate::current(), nullptr);
             t.step(0.2f);
         }},
    };
    GateSwitch on(true);
    for (auto& c : cases) {
        SCOPED_TRACE(c.why);
        // One round must not see the last one's events or counts: the closing check of each case
        // leaves backKeys at 1.
        engine::Trace::instance().clearLines();
        touches = backKeys = 0;
        ParentalGate::openURL(kUrl);
        ParentalGate* g = ParentalGate::current();
        ASSERT_NE(g, nullptr);
        c.act(*this, g);
        EXPECT_EQ(ParentalGate::current(), nullptr);
        EXPECT_EQ(gateStates(), (std::vector<std::string>{"\"shown\"<absent>", std::string("\"cancelled\"\"") + c.why + "\""}));
        EXPECT_TRUE(urls().empty());
        EXPECT_EQ(touches + backKeys, 0);   // nothing went through to the game
        frames(1);
        backKey();
        EXPECT_EQ(backKeys, 1);             // the back key is the dialogs' again
    }
}

// Here nobody answers the gate; its scene is replaced under it. It must report "left" and clear
// current(), since a gate still counted as up would cause the next openURL to be dropped.
TEST_F(GateTest, AGateWhoseSceneGoesFirstOpensNothingAndLetsGo) {
    GateSwitch on(true);
    ParentalGate::openURL(kUrl);
    ASSERT_NE(ParentalGate::current(), nullptr);
    Director::instance().replaceScene(engine::Scene::create());   // a scene's own timer moving on
    frames(2);
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(gateStates(), (std::vector<std::string>{"\"shown\"<absent>", "\"cancelled\"\"left\""}));
    EXPECT_TRUE(urls().empty());
    ParentalGate::openURL(kUrl);      // asks anew on the new scene
    EXPECT_NE(ParentalGate::current(), nullptr);
}

TEST_F(GateTest, TenThousandRandomTapsNeverPass) {
    GateSwitch on(true);
    std::mt19937 child(2026);
    std::uniform_real_distribution<float> x(0, 960), y(0, 640);
    int shown = 0;
    for (int i = 0; i < 10000; ++i) {
        if (!ParentalGate::current()) {
            ParentalGate::openURL(kUrl);
            ++shown;
        }
        gateTap({x(child), y(child)});
        frames(1);
    }
    EXPECT_TRUE(urls().empty());
    for (const auto& s : gateStates()) EXPECT_NE(s, "\"passed\"<absent>");
    EXPECT_GT(shown, 1000);   // the gate was mashed open and shut, not left up
}

#ifdef HOTEL_DRIVER
// Launch, splash, main menu, hub, exit dialog open and shut: no way out taken,
// so switching the gate on must change nothing at all.
TEST(GateDriver, WithNoWayOutTakenTheGateChangesNothing) {
    char tmpl[] = "/tmp/hotel-gate-XXXXXX";
    const std::string dir = std::string(mkdtemp(tmpl)) + "/";
    std::ofstream(dir + "play.script") << "wait 7.5\nkey back\nwait 1\ntap 502.5 238\nwait 2\nkey back\nwait 1\ntap 200 200\nkey back\nwait 1\n";
    auto run = [&](const std::string& name, const char* extra) {
        std::string cmd = std::string(HOTEL_DRIVER) + " --seed 3 --promo-server http://127.0.0.1:1 --script " + dir +
                          "play.script --trace " + dir + name + " " + extra + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string off = run("off.jsonl", ""), on = run("on.jsonl", "--parental-gate");
    EXPECT_NE(off.find("GamePlaySceneSelect"), std::string::npos);
    EXPECT_EQ(off.find("\"gate\""), std::string::npos);
    EXPECT_TRUE(off == on);
    std::filesystem::remove_all(dir);
}
#endif

} // namespace

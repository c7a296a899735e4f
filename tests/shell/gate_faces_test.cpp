// The grown-ups' gate as a grown-up meets it: the task read from its text,
// the buttons found by the digits on their faces, the time bar read from the
// drawn frame. Nothing here asks the gate which digit it wants or where.
#include "engine/media/label.h"
#include "engine/media/renderer.h"
#include "platform/trace_events.h"
#include "shell_fixture.h"
#include "support/gate.h"
#include <map>
#include <set>
#include <sstream>

using engine::Director;
using engine::Vec2;

namespace {

const char* const kWords[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

void labelsUnder(engine::Node* n, std::vector<engine::Label*>& out) {
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l);
    for (engine::Node* c : n->getChildren()) labelsUnder(c, out);
}

struct Read {
    std::string task;                 // "Tap seven, two, five and one"
    std::vector<int> digits;          // the digits its words name
    std::map<int, Vec2> faces;        // a button's centre by the digit written on it
};

Read read(ParentalGate* g) {
    std::vector<engine::Label*> labels;
    labelsUnder(g, labels);
    Read r;
    for (engine::Label* l : labels) {
        const std::string& s = l->getString();
        if (s.rfind("Tap ", 0) == 0) r.task = s;
        if (s.size() == 1 && s[0] >= '0' && s[0] <= '9') {
            const engine::Node* button = l->getParent();
            const engine::Rect b = button->getBoundingBox();
            r.faces[s[0] - '0'] = button->getParent()->convertToWorldSpace({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
        }
    }
    std::istringstream words(r.task.substr(r.task.rfind("Tap ", 0) == 0 ? 4 : 0));
    for (std::string w; words >> w;) {
        while (!w.empty() && w.back() == ',') w.pop_back();
        for (int d = 0; d < 10; ++d)
            if (w == kWords[d]) r.digits.push_back(d);
    }
    return r;
}

std::string gateEnd() {
    const auto ev = traceEvents("gate");
    return ev.empty() ? "" : field(ev.back(), "state") + field(ev.back(), "why");
}

struct GateFaces : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        Director::instance().runWithScene(scene);
        frames(1);
    }
};

} // namespace

TEST_F(GateFaces, TheDigitsTheWordsNameOnTheButtonsThatShowThemPassIt) {
    GateSwitch on(true);
    for (int round = 0; round < 3; ++round) {
        ParentalGate::openURL("https://example.org/" + std::to_string(round));
        ParentalGate* g = ParentalGate::current();
        ASSERT_NE(g, nullptr);
        const Read r = read(g);
        ASSERT_EQ(r.digits.size(), 4u) << r.task;
        std::string said = "Tap " + std::string(kWords[r.digits[0]]) + ", " + kWords[r.digits[1]] + ", " + kWords[r.digits[2]] +
                           " and " + kWords[r.digits[3]];
        EXPECT_EQ(r.task, said);
        ASSERT_EQ(r.faces.size(), 10u);   // a button for every digit
        for (int d : r.digits) gateTap(r.faces.at(d));
        EXPECT_EQ(ParentalGate::current(), nullptr);
        EXPECT_EQ(gateEnd(), "\"passed\"<absent>");
    }
    EXPECT_EQ(openedUrls().size(), 3u);
}

TEST_F(GateFaces, EveryDigitIsAskedForInTime) {
    GateSwitch on(true);
    std::set<int> asked;
    for (int round = 0; round < 60; ++round) {
        ParentalGate::openURL("https://example.org/");
        ParentalGate* g = ParentalGate::current();
        ASSERT_NE(g, nullptr);
        for (int d : read(g).digits) asked.insert(d);
        gateTap(g->closeCentre());
    }
    EXPECT_EQ(asked.size(), 10u);
}

TEST_F(GateFaces, TheTimeBarShrinksToNothingOverTheLimit) {
    GateSwitch on(true);
    ParentalGate::openURL("https://example.org/");
    engine::Renderer r(960, 640);
    // The bar runs along the panel's foot, 16 points up: its row of pixels, counted.
    auto barLength = [&] {
        r.clear({0, 0, 0, 255});
        r.renderScene(Director::instance().getRunningScene(), Director::instance().designToPixels({960, 640}));
        const uint8_t* row = r.pixels() + size_t(640 - 150) * 960 * 4;
        int n = 0;
        for (int x = 0; x < 960; ++x) n += row[x * 4] == 70 && row[x * 4 + 1] == 120 && row[x * 4 + 2] == 200;
        return n;
    };
    frames(1);
    const int full = barLength();
    EXPECT_NEAR(full, 600, 2);
    step(ParentalGate::kTimeLimit / 2);
    EXPECT_NEAR(barLength(), full / 2, 4);
    step(ParentalGate::kTimeLimit / 2 - 0.1f);
    EXPECT_LT(barLength(), 8);
    ASSERT_NE(ParentalGate::current(), nullptr);
    step(0.2f);
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(gateEnd(), "\"cancelled\"\"time\"");
}

TEST_F(GateFaces, BothBackKeysCloseIt) {
    GateSwitch on(true);
    for (engine::KeyCode k : {engine::KeyCode::Back, engine::KeyCode::Backspace}) {
        ParentalGate::openURL("https://example.org/");
        ASSERT_NE(ParentalGate::current(), nullptr);
        Director::instance().getEventDispatcher().keyPressed(k);
        Director::instance().getEventDispatcher().keyReleased(k);
        EXPECT_EQ(ParentalGate::current(), nullptr) << int(k);
        EXPECT_EQ(gateEnd(), "\"cancelled\"\"back\"");
    }
    EXPECT_TRUE(openedUrls().empty());
}

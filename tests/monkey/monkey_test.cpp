// Random play through every scene that exists, in the suite: a few seeds, a
// few virtual minutes each. tools/monkey.sh runs the same monkey for as long
// as asked (HOTEL_MONKEY_SECONDS of real time, seeds from HOTEL_MONKEY_SEED).
#include "monkey.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

std::string freshDir(const std::string& name) {
    std::string dir = std::string(HOTEL_BINARY_DIR) + "/" + name + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A folder of this run's own under the build: two long runs at once do not share one.
std::string ownDir(const std::string& name) {
    std::string tmpl = std::string(HOTEL_BINARY_DIR) + "/" + name + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl + "/" : freshDir(name + "-" + std::to_string(getpid()));
}

void report(const monkey::Figures& fig, const std::string& seeds, size_t show = SIZE_MAX) {
    std::cout << "monkey: seeds " << seeds << ", " << fig.virtualSeconds / 60 << " virtual minutes, " << fig.launches
              << " launches, " << fig.finished << " activities finished, " << fig.awards << " coin awards, "
              << fig.scenes.size() << " scenes (";
    for (const auto& s : fig.scenes) std::cout << " " << s;
    std::cout << " ), " << fig.faults.size() << " faults\n";
    // Faults by kind (the text before the first number), the first few in full.
    std::map<std::string, int> kinds;
    for (const auto& f : fig.faults) {
        std::string what = f.substr(f.find(": ") + 2);
        kinds[what.substr(0, what.find_first_of("0123456789{"))]++;
    }
    for (const auto& [kind, n] : kinds) std::cout << "monkey: " << n << " x " << kind << "\n";
    for (size_t i = 0; i < fig.faults.size() && i < show; ++i) ADD_FAILURE() << fig.faults[i];
    if (fig.faults.size() > show) ADD_FAILURE() << fig.faults.size() - show << " more faults";
}

} // namespace

TEST(Monkey, RandomPlayKeepsTheInvariants) {
    monkey::Server server(std::string(HOTEL_SOURCE_DIR) + "/promo");
    monkey::Figures fig;
    const char* budget = std::getenv("HOTEL_MONKEY_SECONDS");
    if (budget && *budget) {
        // The long run: seed after seed until the real-time budget is spent.
        const char* first = std::getenv("HOTEL_MONKEY_SEED");
        uint64_t seed = first && *first ? std::strtoull(first, nullptr, 10) : 1000;
        const uint64_t from = seed;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(budget));
        const std::string dir = ownDir("monkey-long");
        // Odd seeds follow the hints, even ones play at random.
        while (std::chrono::steady_clock::now() < end) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            monkey::Monkey m(seed, dir, server.base(), seed % 2 ? monkey::Mode::Hints : monkey::Mode::Random);
            m.play(600, 240, fig);
            ++seed;
        }
        std::filesystem::remove_all(dir);
        report(fig, std::to_string(from) + ".." + std::to_string(seed - 1), 20);
        return;
    }
    for (uint64_t seed : {1, 2, 3}) {
        monkey::Monkey m(seed, freshDir("monkey-" + std::to_string(seed)), server.base());
        m.play(180, 90, fig);
    }
    report(fig, "1, 2, 3");
    // It must get around: the launch chain, the hub and beyond.
    for (const char* scene : {"Policy", "Splash", "MainMenu", "GamePlaySceneSelect"})
        EXPECT_TRUE(fig.scenes.count(scene)) << scene;
    EXPECT_GT(fig.scenes.size(), 5u);
}

// Following the hints it finishes activities, and every award it earns keeps the rule.
TEST(Monkey, HintFollowingPlayFinishesScenesAndKeepsTheAwardRule) {
    if (std::getenv("HOTEL_MONKEY_SECONDS")) GTEST_SKIP() << "the long run follows hints on odd seeds";
    monkey::Server server(std::string(HOTEL_SOURCE_DIR) + "/promo");
    monkey::Figures fig;
    for (uint64_t seed : {11, 12}) {
        monkey::Monkey m(seed, freshDir("monkey-hints-" + std::to_string(seed)), server.base(), monkey::Mode::Hints);
        m.play(300, 300, fig);
    }
    report(fig, "11, 12 following hints");
    EXPECT_GT(fig.finished, 0);
    EXPECT_GT(fig.awards, 0);
}

// The checker itself, on a real full activity (its one coin award included)
// and on that trace with one breach put in at a time.
TEST(MonkeyInvariants, HoldForAFullReceptionAndCatchEachBreach) {
    monkey::freshProcess();
    auto& trace = engine::Trace::instance();
    trace.setRecording(true);
    trace.clearLines();
    {
        shell::RunOptions o;
        o.start = "GamePlayScenePassport";
        o.trace = "none";
        o.promoServer = "http://127.0.0.1:1";
        shell::GameRunner runner(o);
        std::string error;
        ASSERT_TRUE(runner.launch(error)) << error;
        std::ifstream in(std::string(HOTEL_SOURCE_DIR) + "/tests/activities/scripts/reception.script");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("capture", 0) != 0) runner.runLine(line);
        runner.finish();
    }
    const std::vector<std::string> real = trace.lines();
    trace.clearLines();
    trace.setRecording(false);
    monkey::freshProcess();

    monkey::Figures fig;
    monkey::checkLaunch(real, "reception", fig);
    EXPECT_TRUE(fig.faults.empty()) << fig.faults.front();
    EXPECT_EQ(fig.awards, 1);

    ASSERT_GE(real.size(), 2u);
    const std::string exitLine = real.back();
    const std::string at = "{\"t\":" + exitLine.substr(5, exitLine.find(',') - 5);
    auto with = [&](std::vector<std::string> extra, bool keepExit = true) {
        std::vector<std::string> l(real.begin(), real.end() - 1);
        l.insert(l.end(), extra.begin(), extra.end());
        if (keepExit) l.push_back(exitLine);
        return l;
    };
    auto coins = [&](int v) { return at + R"(,"ev":"setting","key":"totalCoins","type":"int","value":)" + std::to_string(v) + "}"; };
    auto scene = [&](const char* n) { return at + R"(,"ev":"scene","name":")" + n + "\"}"; };
    struct Breach { const char* name; std::vector<std::string> lines; const char* fault; };
    const Breach breaches[] = {
        {"coins without a popup", with({coins(40)}), "without a completion popup"},
        {"coins by 20", with({coins(50)}), "grow by 20"},
        {"coins decrease", with({coins(29)}), "decrease"},
        {"event after exit", with({exitLine, at + R"(,"ev":"effects_stop_all"})"}, false), "after exit"},
        {"no exit", with({}, false), "\"exit\" 0 times"},
        {"malformed", with({"not json"}), "malformed"},
        {"time runs back", with({R"({"t":0.000,"ev":"effects_stop_all"})"}), "time runs back"},
        {"two scenes for one press", with({scene("A"), scene("B")}), "without a press"},
        {"silence", with({R"({"t":99999.000,"ev":"effects_stop_all"})"}), "silent for"},
    };
    for (const Breach& b : breaches) {
        SCOPED_TRACE(b.name);
        monkey::Figures f;
        monkey::checkLaunch(b.lines, "breach", f);
        bool found = false;
        for (const auto& x : f.faults) found |= x.find(b.fault) != std::string::npos;
        EXPECT_TRUE(found) << (f.faults.empty() ? "no fault" : f.faults.front());
    }

    // A finished activity left before its popup paid pays at the leaving press, in that frame.
    const std::string press = at + R"(,"ev":"effect","path":"sounds/selection.mp3","loop":false,"id":999})";
    monkey::Figures paid;
    monkey::checkLaunch(with({coins(40), press}), "leave", paid);
    EXPECT_TRUE(paid.faults.empty()) << paid.faults.front();
    EXPECT_EQ(paid.awards, 2);
}

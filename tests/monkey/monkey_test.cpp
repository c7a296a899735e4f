// Random play through every scene that exists, in the suite: a few seeds, a
// few virtual minutes each. tools/monkey.sh runs the same monkey for as long
// as asked (HOTEL_MONKEY_SECONDS of real time, seeds from HOTEL_MONKEY_SEED).
#include "monkey.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

std::string freshDir(const std::string& name) {
    std::string dir = std::string(HOTEL_BINARY_DIR) + "/" + name + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void report(const monkey::Figures& fig, const std::string& seeds) {
    std::cout << "monkey: seeds " << seeds << ", " << fig.virtualSeconds / 60 << " virtual minutes, " << fig.launches
              << " launches, " << fig.awards << " coin awards, " << fig.scenes.size() << " scenes (";
    for (const auto& s : fig.scenes) std::cout << " " << s;
    std::cout << " ), " << fig.faults.size() << " faults\n";
    for (const auto& f : fig.faults) ADD_FAILURE() << f;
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
        while (std::chrono::steady_clock::now() < end) {
            monkey::Monkey m(seed, freshDir("monkey-long"), server.base());
            m.play(600, 240, fig);
            ++seed;
        }
        report(fig, std::to_string(from) + ".." + std::to_string(seed - 1));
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

// The coin bucket: the player's total on a bar under a basket, a spinning
// coin that flies into the basket when coins are awarded, and a score popup
// with the total. The total lives in "totalCoins", the level in "currentLevel".
// Every file is named relative to "coins/". Its sheets stay in the caches
// until the scene switch purges them (the director, not this layer).
#pragma once
#include "engine/core/node.h"
#include "game/shell/Music.h"
#include <array>
#include <string>

namespace engine { class Sprite; class Label; class ParticleSystem; }

class Coins : public engine::Layer, public Music {
public:
    static Coins* createCoins();   // autoreleased; null when creation fails
    bool init() override;

    void setLevel(int n);
    void setBucketPosition(engine::Vec2 p);
    void setTotalCoins(int n);     // negative: 0
    void updateCoins(int n);       // awards n with the coin flight
    void showScore();

    // The popup has three digit places; larger totals show as this.
    static constexpr int kPlaces = 3, kDigits = 10;
    static constexpr int kMaxShownScore = 999;
    static constexpr float kTwoDigitShift = 30;

    // --- state (tests read it) -------------------------------------------------
    engine::Size visibleSize;
    int totalCoins = 0;
    int level = 0;
    std::string assetFolder;
    std::string soundFolder;
    engine::Sprite* basket = nullptr;
    engine::Sprite* bar = nullptr;
    engine::Label* totalLabel = nullptr;
    engine::Sprite* popup = nullptr;
    engine::Sprite* congratsText = nullptr;
    engine::Sprite* youEarnText = nullptr;
    std::array<std::array<engine::Sprite*, kDigits>, kPlaces> scoreDigits{};   // [place][digit]
    std::array<engine::Vec2, kPlaces> digitHome{};
    engine::ParticleSystem* scoreParticles = nullptr;
    float popupHoldTime = 0;
    float coinFlightTime = 0;

private:
    engine::Sprite* fromFolder(const std::string& file);
};

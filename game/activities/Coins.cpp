#include "game/activities/Coins.h"
#include "engine/core/action.h"
#include "engine/media/animate.h"
#include "engine/core/director.h"
#include "engine/media/label.h"
#include "engine/media/particle.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/shell/Keys.h"
#include "game/shell/SceneFactory.h"
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace engine;

namespace {
constexpr int kReturnTag = 0x5C0E;   // the digits' delayed way home

// Draw order in the layer and on the popup: the basket under the popup and
// the flying coin; on the popup the burst under the texts and digits.
constexpr int kBasketZ = 1, kPopupZ = 2, kCoinZ = 2;
constexpr int kBurstZ = 1, kTextZ = 2;

constexpr float kDigitRowDrop = 65;     // the digit row, below the popup's centre
constexpr float kPopupRestScale = 0.9f; // hidden, and where it shrinks back to
constexpr float kPopupIn = 0.4f, kPopupOut = 0.3f;

constexpr int kCoinFrames = 6;          // "0.png" to "5.png"
constexpr float kCoinFrameTime = 0.05f;

// Frame i of a sheet ("c3.png", "0.png"): a name in the frame cache, not a file.
std::string frameName(const char* prefix, int i) { return prefix + std::to_string(i) + ".png"; }

// a + b without running past INT_MAX (saved totals may be anything).
int addCapped(int a, int b) {
    // The sum is formed in 64 bits: 2147483647 + 1 gives 2147483648, which the clamp brings back
    // to 2147483647.
    long long s = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(s, INT_MIN, INT_MAX));
}
} // namespace

Coins* Coins::createCoins() { return shell::createLayer<Coins>(); }

Sprite* Coins::fromFolder(const std::string& file) { return Sprite::create(assetFolder + file); }

bool Coins::init() {
    if (!Layer::init()) return false;
    visibleSize = Director::instance().getVisibleSize();
    assetFolder = "coins/";
    soundFolder = assetFolder + "sounds/";

    basket = fromFolder("basket/basket.png");
    basket->setPosition(visibleSize.width / 2, visibleSize.height - 100);
    basket->setScale(0.65f);
    addChild(basket, kBasketZ);

    bar = fromFolder("basket/bar.png");
    // A child of the basket, so the bar and its total follow setBucketPosition() and share the
    // 0.65 scale.
    bar->setPosition(basket->getContentSize().width / 2, 0);
    basket->addChild(bar, kBasketZ);

    popup = fromFolder("popup.png");
    popup->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(popup, kPopupZ);
    // Children are placed in the popup's unscaled size, so its rest scale of 0.9 does not enter
    // into their positions.
    const Size ps = popup->getContentSize();
    const float W = ps.width, H = ps.height;
    congratsText = fromFolder("text/congrats.png");
    congratsText->setPosition(W / 2, H / 2 + 46);
    congratsText->setScale(0.8078f);
    youEarnText = fromFolder("text/youEarn.png");
    youEarnText->setPosition(W / 2, H / 2);
    for (Sprite* s : {congratsText, youEarnText}) {
        s->setOpacity(0);
        popup->addChild(s, kTextZ);
    }
    popup->setOpacity(0);
    popup->setScale(kPopupRestScale);

    Settings& settings = Settings::instance();
    // Creating the layer moves the stored level on by one: 3 becomes 4, and a negative value
    // counts as 0 and gives 1.
    level = addCapped(std::max(0, settings.getInt(key::currentLevel, 0)), 1);
    settings.setInt(key::currentLevel, level);
    // A stored total below 0 can only be damage; the total is never negative.
    totalCoins = std::max(0, settings.getInt(key::totalCoins, 20));
    settings.setInt(key::totalCoins, totalCoins);

    totalLabel = Label::createWithTTF(std::to_string(totalCoins), assetFolder + "fonts/ARLRDBD_0.TTF", 18);
    const Size bs = bar->getContentSize();
    totalLabel->setPosition(bs.width / 2 - 5, bs.height / 2 + 4);
    totalLabel->setTextColor({0, 0, 0, 255});
    bar->addChild(totalLabel);

    TextureCache::instance().addImage(assetFolder + "text/countPlist.png");
    SpriteFrameCache::instance().addSpriteFramesWithFile(assetFolder + "text/countPlist.plist");
    const float row = H / 2 - kDigitRowDrop;
    digitHome = {Vec2{W / 2 - 51, row}, Vec2{W / 2, row}, Vec2{W / 2 + 50, row}};
    // One sprite for each digit in each place, 30 in all, so that showScore() has just to pick and
    // fade them.
    for (int d = 0; d < kDigits; ++d) {
        for (int place = 0; place < kPlaces; ++place) {
            Sprite* s = Sprite::createWithSpriteFrameName(frameName("c", d));
            s->setPosition(digitHome[place]);
            s->setOpacity(0);
            popup->addChild(s, kTextZ);
            scoreDigits[place][d] = s;
        }
    }

    scoreParticles = ParticleSystem::create(assetFolder + "complition.plist");
    scoreParticles->setPosition(W / 2, H / 2);
    popup->addChild(scoreParticles, kBurstZ);
    scoreParticles->stopSystem();

    // Both times are read as the sequences are built, so a change takes effect from the next
    // showScore() or updateCoins().
    popupHoldTime = 3.5f;
    coinFlightTime = 1.5f;
    return true;
}

void Coins::setLevel(int n) {
    level = n;
    Settings::instance().setInt(key::currentLevel, n);
}

// A coin already in flight keeps its old target, as updateCoins() reads the position at launch.
void Coins::setBucketPosition(Vec2 p) { basket->setPosition(p); }

void Coins::setTotalCoins(int n) {
    totalCoins = std::max(0, n);
    Settings::instance().setInt(key::totalCoins, totalCoins);
    totalLabel->setString(std::to_string(totalCoins));
}

void Coins::updateCoins(int n) {
    // The total is stored and shown before the flight starts, so it does not depend on the
    // animation reaching its end.
    setTotalCoins(addCapped(totalCoins, n));

    TextureCache::instance().addImage(assetFolder + "coins/coinPlist.png");
    SpriteFrameCache::instance().addSpriteFramesWithFile(assetFolder + "coins/coinPlist.plist");
    Animation* spin = Animation::create();
    for (int i = 0; i < kCoinFrames; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(frameName("", i)))
            spin->addSpriteFrame(f);
    spin->setDelayPerUnit(kCoinFrameTime);

    Sprite* coin = Sprite::createWithSpriteFrameName(frameName("", 0));
    addChild(coin, kCoinZ);
    if (!spin->frames().empty()) coin->runAction(act::repeatForever(act::animate(spin)));
    // The id lets the landing step stop this one sound, 0.1 + 1.5 + 0.3 = 1.9 s after the start.
    const unsigned sound = playEffect(soundFolder + "coins.mp3", false);

    coin->setRotation(90);
    coin->setScale(0.7f);
    coin->setOpacity(0);
    coin->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    // The coin stays, invisible, once it has landed.
    coin->runAction(act::sequence({
        act::fadeIn(0.1f),
        act::ease(Ease::ElasticInOut, act::moveTo(coinFlightTime, basket->getPosition()), 1.5f),
        act::fadeOut(0.3f),
        // The sheet stays cached for the next award; the scene switch purges it.
        act::callWhileAlive(this, [coin, sound](Coins* c) {
            c->stopEffect(sound);
            // Ends the endless spin, which would otherwise go on with the coin invisible.
            coin->stopAllActions();
        }),
    }));
}

void Coins::showScore() {
    // Start from rest: a popup still showing (or digits still on their way
    // home) must not leave sprites shifted or half faded.
    stopActionByTag(kReturnTag);
    // Also drops a pending hold, whose closing step would fade the new digits out too early.
    popup->stopAllActions();
    for (auto& place : scoreDigits)
        for (int d = 0; d < kDigits; ++d) {
            place[d]->stopAllActions();
            place[d]->setOpacity(0);
        }
    // The shift for two digits is relative: without this reset an interrupted showing would leave
    // 30 and the next would make it 60.
    for (int place = 0; place < kPlaces; ++place)
        for (Sprite* s : scoreDigits[place]) s->setPosition(digitHome[place]);

    // The cap keeps the text within the three places, and setTotalCoins() lets no negative total
    // through, so no minus sign reaches the digit lookup.
    const std::string text = std::to_string(std::min(totalCoins, kMaxShownScore));
    std::vector<Sprite*> shown;
    if (text.size() == 1) {
        shown.push_back(scoreDigits[1][text[0] - '0']);   // one digit, alone in the middle place
    } else {
        for (size_t place = 0; place < text.size(); ++place) shown.push_back(scoreDigits[place][text[place] - '0']);
    }
    // 45 fills places 0 and 1, at W/2 - 51 and W/2; moved by 30 they stand at W/2 - 21 and W/2 +
    // 30, about the middle.
    const bool shifted = text.size() == 2;
    if (shifted)
        for (Sprite* s : shown) s->setPositionX(s->getPositionX() + kTwoDigitShift);

    std::vector<Sprite*> faded = shown;
    faded.push_back(congratsText);
    faded.push_back(youEarnText);
    for (Sprite* s : faded) s->runAction(act::ease(Ease::CubicInOut, act::fadeIn(kPopupIn)));

    // 0.4 s in, 3.5 s of hold and 0.3 s out make 4.2 s in all.
    popup->runAction(act::sequence({
        act::spawn({act::ease(Ease::CubicInOut, act::fadeIn(kPopupIn)),
                    act::ease(Ease::CubicInOut, act::scaleTo(kPopupIn, 1.0f))}),
        act::callWhileAlive(this, [](Coins* c) { c->scoreParticles->resetSystem(); }),
        act::delay(popupHoldTime),
        act::callWhileAlive(this, [faded, shown, shifted](Coins* c) {
            // Starts the texts and digits fading together with the popup itself, whose own fade is
            // the next step and equally long.
            for (Sprite* s : faded) s->runAction(act::ease(Ease::CubicOut, act::fadeOut(kPopupOut)));
            c->scoreParticles->stopSystem();
            if (!shifted) return;
            // Waits out the fade so that the digits do not jump back while still visible. It runs
            // on the layer, not the popup, so a new showScore() has to cancel it by its tag.
            Action* home = act::sequence({act::delay(kPopupOut), act::call([shown] {
                for (Sprite* s : shown) s->setPositionX(s->getPositionX() - kTwoDigitShift);
            })});
            home->setTag(kReturnTag);
            c->runAction(home);
        }),
        act::spawn({act::ease(Ease::CubicOut, act::fadeOut(kPopupOut)),
                    act::ease(Ease::CubicOut, act::scaleTo(kPopupOut, kPopupRestScale))}),
    }));
}

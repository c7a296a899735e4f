#include "game/shell/loadBanner.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/base/trace.h"
#include "game/shell/Keys.h"
#include <jansson.h>
#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The black band: a small black picture stretched over everything above the
// design area's top edge, over every prop.
constexpr float kDesignTop = 640;
constexpr float kBandStretchX = 9.8f, kBandStretchY = 10;
constexpr int kBandZ = 20;

// Leading decimal digits, saturating; anything else gives 0.
int leadingDigits(const char* s, const char* end) {
    long long n = 0;
    // Capping after each digit keeps n within INT_MAX, so the next n * 10 + 9 still fits a long
    // long. "90px" gives 90, "-5" gives 0.
    for (; s < end && *s >= '0' && *s <= '9'; ++s) n = std::min<long long>(n * 10 + (*s - '0'), INT_MAX);
    return int(n);
}

// The host sends a string; a whole number is taken as it is, anything else is 0.
int bannerHeight(const std::string& json) {
    // JSON_DECODE_ANY is needed because the value is a bare scalar, not an object or array. A
    // parse failure leaves v null, which both type tests below reject, so the result is 0.
    std::unique_ptr<json_t, decltype(&json_decref)> v(json_loadb(json.data(), json.size(), JSON_DECODE_ANY, nullptr),
                                                      &json_decref);
    if (json_is_string(v.get())) {
        const char* s = json_string_value(v.get());
        return leadingDigits(s, s + json_string_length(v.get()));
    }
    engine::log("bundleid is not a string");
    if (json_is_integer(v.get())) return int(std::clamp<json_int_t>(json_integer_value(v.get()), 0, INT_MAX));
    return 0;
}

// 1 - A / H in single precision; 1 without a scene height.
float unclampedFactor(int bannerPx, int sceneHeightPx) {
    return sceneHeightPx > 0 ? 1.0f - static_cast<float>(bannerPx) / static_cast<float>(sceneHeightPx) : 1.0f;
}

// The three lines both the report and the fitting write; answers the unclamped factor.
float logSizes(int bannerPx, int sceneHeightPx) {
    const float raw = unclampedFactor(bannerPx, sceneHeightPx);
    engine::log("ad size form java %f", static_cast<double>(bannerPx));
    engine::log("device scene height %d", sceneHeightPx);
    engine::log("scale of scene %f", static_cast<double>(raw));
    return raw;
}

} // namespace

loadBanner::loadBanner() { installBannerReport(); }
loadBanner::~loadBanner() = default;

void loadBanner::installBannerReport() { host::setReport(msg::bundleid, &loadBanner::bannerReport); }

void loadBanner::bannerReport(const std::string& bundleidJson) {
    const int a = bannerHeight(bundleidJson);
    auto& s = engine::Settings::instance();
    s.setInt(key::adData, a);
    // Set even for a height of 0: later layers are then fitted at factor 1 and no longer ask for a
    // banner.
    s.setBool(key::scaleY, true);
    logSizes(a, host::sceneHeightPixels());
    host::send(msg::hideAd);
    engine::log("breaked here");
}

float loadBanner::bannerFactor(int bannerPx, int sceneHeightPx) {
    // For a scene 1000 pixels high, a banner of 90 gives 0.91, 600 gives 0.4 raised to 0.5, and
    // -100 gives 1.1 cut to 1.
    return std::clamp(unclampedFactor(bannerPx, sceneHeightPx), kMinFactor, 1.0f);
}

void loadBanner::setSceneScale(engine::Node* layer) {
    auto& settings = engine::Settings::instance();
    bool known = settings.getBool(key::scaleY, false);
    bool allowed = settings.getBool(key::bannerAllowed, false);
    if (!known) {
        if (allowed) {
            bannerTarget = layer;
            setScale();
        }
        return;
    }
    host::send(msg::showAd);
    int h = host::sceneHeightPixels();
    int a = settings.getInt(key::adData, 0);
    float raw = logSizes(a, h);
    float factor = bannerFactor(a, h);
    if (factor != raw) engine::log("banner height %d does not fit scene height %d: scale kept at %f", a, h, static_cast<double>(factor));
    if (!layer) return;
    layer->setAnchorPoint({0, 0});
    layer->setScaleY(factor);
}

void loadBanner::loadBannerAd(engine::Node* layer) {
    if (engine::Settings::instance().getBool(key::scaleY, false)) {
        setSceneScale(layer);
        return;
    }
    bannerTarget = layer;
    setScale();
}

void loadBanner::setScale() {
    const host::Params params{{msg::bundleid, msg::loadADMob}};
    host::send(msg::loadAdMobBanner, &params);
    // Registrations append and the oldest live match wins, so without this an earlier scene that
    // is still alive would keep getting the answer.
    host::removeGroup(msg::bannerSel);
    host::addHandler(msg::bannerSel, msg::returnFromBanner, bannerTarget, [](engine::Node* target, const host::Params* p) {
        if (auto* self = dynamic_cast<loadBanner*>(target)) self->returnFromBanner(target, p);
    });
}

void loadBanner::addTopBand() {
    engine::Sprite* band = engine::Sprite::create("black.png");
    band->setAnchorPoint({0, 0});
    band->setScale(kBandStretchX, kBandStretchY);
    band->setPosition(0, kDesignTop);
    addChild(band, kBandZ);
}

// The registration under this name matters although the body is empty: receive() ignores names
// nobody registered, and the height report in such a message would be lost with it.
void loadBanner::returnFromBanner(engine::Node*, const host::Params*) {}

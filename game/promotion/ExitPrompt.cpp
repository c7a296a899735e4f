#include "game/promotion/ExitPrompt.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/layout.h"
#include "engine/base/random.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "engine/platform/url.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "game/shell/Keys.h"
#include "host/bridge.h"

using namespace engine;

namespace {
constexpr float kIconCell = 200;   // the icon picture is 2 x 2 cells of this size
}

ExitPrompt::~ExitPrompt() {
    // A fixed-priority listener is tied to no node, so it does not go away with the scene and must
    // be removed by hand.
    if (keyListener) Director::instance().getEventDispatcher().removeEventListener(keyListener.get());
}

void ExitPrompt::listenKeys(Node* owner, std::function<void()> onBack) {
    // One listener per prompt: a second call changes nothing, and its onBack is dropped.
    if (keyListener) return;
    keyListener = KeyListener::create();
    keyListener->onKeyReleased = [ref = WeakRef<Node>(owner), onBack = std::move(onBack)](KeyCode k, Event*) {
        // The weak reference turns the key into a no-op once the owner is gone.
        if (ref.lock() && (k == KeyCode::Back || k == KeyCode::Backspace)) onBack();
    };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(keyListener.get(), 3);
}

void ExitPrompt::loadLayout(Node* owner, const char* file) {
    if (layoutRoot) layoutRoot->removeFromParent();
    layoutRoot = Layout::createNode(file);
    // These pointers lead into the tree just removed, so they are cleared before a failed load can
    // return. In a plain layout the rate button and icons stay null, and tapButtons skips them.
    layoutTimeline = nullptr;
    panel = yesButton = noButton = rateButton = nullptr;
    promoIcon0 = promoIcon1 = nullptr;
    if (!layoutRoot) return;   // logged by Layout
    layoutTimeline = promo::placeLayout(owner, layoutRoot, file);
    panel = Layout::find(layoutRoot, "text");
    yesButton = Layout::find(layoutRoot, "text/yes");
    noButton = Layout::find(layoutRoot, "text/no");
}

// False means the prompt on screen was left as it is: each check that can fail comes before
// loadLayout replaces it.
bool ExitPrompt::loadPromotion(Node* owner, const HttpResponse& r, bool pictureReady) {
    if (!r.succeeded || r.status != 200 || !pictureReady) return false;
    Settings& s = Settings::instance();
    Promotion::ExitText t;
    Promotion::readExitText(s.getString(key::rulesExitMetaResponce, ""), t);
    promoFields = t.fields;
    promoIds = t.ids;
    promoImageUrl = t.imageUrl;
    // No picture, or one that does not decode: the plain prompt, without
    // promotion buttons left behind under it.
    Texture* icons = promo::picture(s.getString(key::exitImagePath, msg::NULLText), promo::kExitIcons);
    if (!icons) return false;
    loadLayout(owner, kPromotionLayout);
    rateButton = Layout::find(layoutRoot, "text/rateus");
    promoIcon0 = dynamic_cast<Sprite*>(Layout::find(layoutRoot, "text/exitAd_0"));
    promoIcon1 = dynamic_cast<Sprite*>(Layout::find(layoutRoot, "text/exitAd_1"));
    for (Sprite* icon : {promoIcon0, promoIcon1})
        if (icon) icon->setTexture(icons);
    pickRow();
    return true;
}

void ExitPrompt::pickRow() {
    // Row 1 gives y = 200, so the icons show the lower cells, the left from x = 0 and the right
    // from x = 200. They pair with ids 2 and 3, while row 0 pairs with 0 and 1.
    promoRow = static_cast<int>(rng().next() % 2);
    const float y = promoRow * kIconCell;
    if (promoIcon0) promoIcon0->setTextureRect({0, y, kIconCell, kIconCell});
    if (promoIcon1) promoIcon1->setTextureRect({kIconCell, y, kIconCell, kIconCell});
}

void ExitPrompt::playPrompt(const char* animation) {
    if (layoutTimeline) layoutTimeline->play(animation, false);
}

void ExitPrompt::tapButtons(Vec2 world, const std::function<void(const std::string&)>& close,
                            const std::function<void(const std::string&)>& icon) const {
    if (!panel) return;
    // The buttons sit inside the panel and bounding boxes are in the parent's space, so the tap is
    // converted to the panel's space. A null node counts as a miss.
    const Vec2 p = panel->convertToNodeSpace(world);
    auto hit = [&](const Node* n) { return n && n->getBoundingBox().containsPoint(p); };
    if (hit(noButton)) close({});
    if (hit(rateButton)) close(promo::storePage(kGameStoreId));
    if (hit(promoIcon0)) icon(promoIds[promoRow == 0 ? 0 : 2]);
    if (hit(promoIcon1)) icon(promoIds[promoRow == 0 ? 1 : 3]);
    if (hit(yesButton)) {
        // Settings are written out first, since the next call ends the game.
        Settings::instance().flush();
        Director::instance().end(0);
    }
}

namespace promo {

// The id comes from the promotion server.
std::string storePage(const std::string& appId) { return std::string(ExitPrompt::kStorePrefix) + urlEncode(appId); }

void hideBanner(Node* scene) {
    host::send(msg::hideAd);
    if (scene) scene->setScaleY(1.0f);
}

// The timeline is attached but paused on frame 0 until playPrompt starts it. The global z of 20
// draws the layout over nodes with a lower one, wherever they are in the tree. Null means the
// layout has no timeline.
Timeline* placeLayout(Node* owner, Node* root, const char* file) {
    root->setPosition(480, 320);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setGlobalZOrder(20);
    owner->addChild(root, 0);
    Timeline* timeline = Layout::createTimeline(file);
    if (timeline) {
        root->runAction(timeline);
        timeline->gotoFrameAndPause(0);
    }
    return timeline;
}

namespace {
// Width and height from a PNG's header, without decoding; false when the file
// is no PNG (the decoder then says why).
bool pngSize(const std::string& path, int& w, int& h) {
    // Read where the texture cache will read it (the store, for a download).
    auto file = engine::Files::readFile(engine::Files::instance().fullPathFor(path));
    if (!file) return false;
    const auto* head = reinterpret_cast<const unsigned char*>(file->data());
    bool ok = file->size() >= 24;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!ok || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be = [](const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
    uint32_t bw = be(head + 16), bh = be(head + 20);
    w = bw > INT32_MAX ? INT32_MAX : int(bw);
    h = bh > INT32_MAX ? INT32_MAX : int(bh);
    return true;
}
} // namespace

Texture* picture(const std::string& path, const PictureUse& use) {
    if (path == msg::NULLText) return nullptr;
    int w = 0, h = 0;
    // Judged from the header, so an oversized PNG is refused before memory is spent on decoding
    // it.
    if (pngSize(path, w, h) && (w > use.maxW || h > use.maxH)) {
        log("promotion picture %s unusable: %d x %d is over %d x %d", path.c_str(), w, h, use.maxW, use.maxH);
        return nullptr;
    }
    Texture* t = TextureCache::instance().addImage(path);
    // The upper limits are tested again because a file that is not a PNG skips the header check.
    if (t && t->width() >= use.minW && t->height() >= use.minH && t->width() <= use.maxW && t->height() <= use.maxH)
        return t;
    log("promotion picture %s unusable", path.c_str());
    return nullptr;
}

} // namespace promo

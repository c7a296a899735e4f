// The exit prompt the exit dialog and the more-apps panel show on the back
// key: the plain yes/no layout, or, once the exit picture is on disk, the one
// with rate-us and two promoted icons. It holds the layout's nodes, the parsed
// exit file and the key listener; its owner (the layer the layout is added to)
// decides when it opens and closes and what happens to the banner.
//
// Beside it, the few steps both promotion layers take alike: building with a
// menu and a scene, calls and answers that are dropped once the layer is gone,
// and the checks on downloaded pictures.
#pragma once
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/platform/http.h"
#include "engine/base/ref.h"
#include "game/promotion/Promotion.h"
#include <array>
#include <functional>
#include <new>
#include <string>

namespace engine { class Layer; class Menu; class Sprite; class Texture; class Timeline; }

struct ExitPrompt {
    static constexpr const char* kGameStoreId = "net.vizuvuduvizudovare.Marivelle";
    static constexpr const char* kStorePrefix = "market://details?id=";
    static constexpr const char* kPlainLayout = "exitMenu.csb";
    static constexpr const char* kPromotionLayout = "exitMenuLand.csb";

    engine::Node* layoutRoot = nullptr;
    engine::Timeline* layoutTimeline = nullptr;   // "exitIn" and "exitOut"
    engine::Node* panel = nullptr;                // taps are tested in its space
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    engine::Node* rateButton = nullptr;           // promotion layout only
    engine::Sprite* promoIcon0 = nullptr;         // promotion layout only
    engine::Sprite* promoIcon1 = nullptr;
    int promoRow = 0;                             // the icon picture's row the icons show
    Promotion::Fields promoFields;
    std::array<std::string, 4> promoIds;
    std::string promoImageUrl;                    // parsed, not used
    engine::RefPtr<engine::KeyListener> keyListener;   // fixed priority: the owner removes it at the end

    ExitPrompt() = default;
    ExitPrompt(const ExitPrompt&) = delete;
    ExitPrompt& operator=(const ExitPrompt&) = delete;
    ~ExitPrompt();

    // Registers the key listener once (fixed priority 3): back-key releases
    // reach `onBack` while `owner` lives.
    void listenKeys(engine::Node* owner, std::function<void()> onBack);
    // Replaces the layout under `owner` by `file` at its closed pose (frame 0).
    // A missing file leaves no layout: the prompt stays inert.
    void loadLayout(engine::Node* owner, const char* file);
    // The answer to the exit file. Parses the stored text (not the body) into
    // the fields and ids; with a good answer and a usable picture loads the
    // promotion layout, textures both icons and picks a row. False: nothing
    // loaded, the owner falls back to the plain layout.
    bool loadPromotion(engine::Node* owner, const engine::HttpResponse& r, bool pictureReady);
    // A random row of the icon picture for the two icons.
    void pickRow();
    void playPrompt(const char* animation);
    // A tap at `world`, tested against the buttons in the panel's space, each
    // on its own (the closed pose keeps them off screen). `close` runs for "no"
    // (no address) and rate-us (the game's store page, to open at once),
    // `icon` for a promoted icon with the app id of the row shown; "yes" ends
    // the app.
    void tapButtons(engine::Vec2 world, const std::function<void(const std::string& urlNow)>& close,
                    const std::function<void(const std::string& appId)>& icon) const;
};

namespace promo {

std::string storePage(const std::string& appId);
// "hideAd", and the scene unsquashed (the banner no longer takes its room).
void hideBanner(engine::Node* scene);
// Puts a layout's root under `owner` at the design centre (global z 20, local
// z 0) and runs its timeline stopped at frame 0; the timeline, null when none.
engine::Timeline* placeLayout(engine::Node* owner, engine::Node* root, const char* file);
// What a downloaded picture is for: the size it must have at least, and the
// most that use can show (twice the size, for dense screens). Anything larger
// is refused before it is decoded, which bounds the three pictures together
// to a few megabytes however large the server's files are.
struct PictureUse { int minW, minH, maxW, maxH; };
inline constexpr PictureUse kExitIcons{400, 400, 800, 800};     // 2 x 2 icons of 200
inline constexpr PictureUse kThumbnails{300, 300, 600, 600};    // 2 x 2 cells of 150
inline constexpr PictureUse kPanelPicture{1, 1, 1024, 1024};    // over the 960 x 640 screen
// The three pictures together, decoded (RGBA), stay within this.
inline constexpr size_t kPictureBudget = 9u << 20;
static_assert(4u * (size_t(kExitIcons.maxW) * kExitIcons.maxH + size_t(kThumbnails.maxW) * kThumbnails.maxH +
                    size_t(kPanelPicture.maxW) * kPanelPicture.maxH) <= kPictureBudget);
// The picture at `path` fitting `use`; null for a "NULL" path, null and a log
// line when it does not decode or does not fit.
engine::Texture* picture(const std::string& path, const PictureUse& use);

// Autoreleased; null when allocation or initialisation fails.
template <class T>
T* createWithMenu(engine::Menu* menu, engine::Layer* layer) {
    T* m = new (std::nothrow) T();
    if (!m) return nullptr;
    if (!m->initWithMenu(menu, layer)) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

// Touches reach `self->onTouchBegan` while it lives (scene-graph priority of `self`).
template <class T>
engine::TouchListener* listenTouches(T* self, bool swallow) {
    engine::TouchListener* l = engine::TouchListener::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [ref = engine::WeakRef<T>(self)](engine::Touch* t, engine::Event* e) {
        T* m = ref.lock();
        return m ? m->onTouchBegan(t, e) : false;
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, self);
    return l;
}

// GET of a promotion file; the answer reaches `self` only while it lives.
template <class T>
void request(T* self, const char* path, void (T::*handler)(const engine::HttpResponse&)) {
    engine::HttpClient* http = engine::HttpClient::getInstance();
    http->send({Promotion::urlFor(path), Promotion::kTag, 0,
                [ref = engine::WeakRef<T>(self), handler](const engine::HttpResponse& r) {
                    if (T* t = ref.lock()) (t->*handler)(r);
                },
                Promotion::kRequestDeadline});
    http->setTimeoutForConnect(Promotion::kConnectTimeout);
}

} // namespace promo

#include "engine/media/menu.h"
#include "engine/core/director.h"

namespace engine {

void MenuItem::activate() {
    if (!enabled_ || !cb_) return;
    // The callback may remove this item (or its whole menu): keep both alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback cb = cb_;
    cb(this);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    auto* m = makeAuto<MenuItemImage>();
    if (!m) return nullptr;
    m->anchor_ = {0.5f, 0.5f};
    m->setCallback(std::move(cb));
    m->setNormalImage(normal);
    m->setSelectedImage(selected);
    return m;
}

static Sprite* replaceImage(Node* owner, Sprite* old, const std::string& path) {
    if (old) owner->removeChild(old);
    Sprite* s = Sprite::create(path);
    if (s) owner->addChild(s);
    return s;
}

void MenuItemImage::setNormalImage(const std::string& path) {
    normal_ = replaceImage(this, normal_, path);
    layout();
}

void MenuItemImage::setSelectedImage(const std::string& path) {
    selectedImg_ = replaceImage(this, selectedImg_, path);
    layout();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    layout();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    layout();
}

// Size follows the normal image; both images sit centred; the selected one
// shows only while held, and only when it has pixels.
void MenuItemImage::layout() {
    Size s = normal_ ? normal_->getContentSize() : Size{};
    setContentSize(s);
    bool showSelected = selected_ && selectedImg_ && selectedImg_->getContentSize().width > 0;
    for (Sprite* img : {normal_, selectedImg_}) {
        if (!img) continue;
        img->setPosition(s.width / 2, s.height / 2);
        img->setVisible((img == selectedImg_) == showSelected);
    }
}

Menu* Menu::create() {
    auto* m = makeAuto<Menu>();
    return m && m->init() ? m : nullptr;
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(items); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    if (m) for (auto* i : items) if (i) m->addItem(i);
    return m;
}

// A hidden ancestor hides the menu too.
bool Menu::claims() const { return enabled_ && isVisibleInTree(); }

void Menu::onEnter() {
    Layer::onEnter();
    if (listener_ && listener_->registered_) return;   // re-entered without cleanup
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        MenuItem* item = claims() ? itemAt(t->getLocation()) : nullptr;
        if (!item) return false;
        active_ = item;
        item->selected();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        MenuItem* item = active_.lock();
        if (!item) return;
        bool on = itemAt(t->getLocation()) == item;
        if (on != item->isSelected()) on ? item->selected() : item->unselected();
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        MenuItem* item = active_.lock();
        active_ = {};
        if (!item) return;
        item->unselected();
        // Last: the callback may tear this menu down.
        if (claims() && itemAt(t->getLocation()) == item) item->activate();
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        if (MenuItem* item = active_.lock()) item->unselected();
        active_ = {};
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

// Front-most first: children are sorted back to front.
MenuItem* Menu::itemAt(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->getBoundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

} // namespace engine

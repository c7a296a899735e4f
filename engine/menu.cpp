#include "engine/menu.h"

namespace engine {

void MenuItem::activate() { if (enabled_ && cb_) cb_(this); }

MenuItemImage* MenuItemImage::create(const std::string&, const std::string&, Callback cb) {
    auto* m = makeAuto<MenuItemImage>();
    if (m) m->setCallback(std::move(cb));
    return m;
}
void MenuItemImage::setNormalImage(const std::string&) {}
void MenuItemImage::setSelectedImage(const std::string&) {}
void MenuItemImage::selected() { MenuItem::selected(); }
void MenuItemImage::unselected() { MenuItem::unselected(); }
void MenuItemImage::layout() {}

Menu* Menu::create() { return makeAuto<Menu>(); }
Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(items); }
Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    if (m) for (auto* i : items) if (i) m->addItem(i);
    return m;
}
bool Menu::init() { return Layer::init(); }
void Menu::onEnter() { Layer::onEnter(); }
MenuItem* Menu::itemAt(Vec2) const { return nullptr; }

} // namespace engine

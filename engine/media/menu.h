// Menus of image items. A menu claims and swallows a touch that begins on an
// enabled item, shows the selected image while held, and calls back when the
// touch ends on that item. A disabled menu or item does nothing.
#pragma once
#include "engine/core/event.h"
#include "engine/media/sprite.h"
#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback cb) { cb_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    void activate();    // runs the callback when enabled (the item stays alive through it)
protected:
    Callback cb_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb = {});
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImg_; }
    void setNormalImage(const std::string& path);
    void setSelectedImage(const std::string& path);
    void selected() override;
    void unselected() override;
private:
    void layout();
    Sprite* normal_ = nullptr;
    Sprite* selectedImg_ = nullptr;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
private:
    MenuItem* itemAt(Vec2 world) const;
    bool claims() const;
    bool enabled_ = true;
    WeakRef<MenuItem> active_;   // the held item; may be removed while the finger is down
    RefPtr<TouchListener> listener_;
};

} // namespace engine

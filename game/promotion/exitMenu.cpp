#include "game/promotion/exitMenu.h"

exitMenu* exitMenu::createExitMenu(engine::Menu*, engine::Layer*) { return nullptr; }
bool exitMenu::initWithMenu(engine::Menu*, engine::Layer*) { return false; }
void exitMenu::loadDefault() {}
void exitMenu::onExitFile(const engine::HttpResponse&) {}
void exitMenu::pickRow() {}
void exitMenu::onBackKey(engine::KeyCode, engine::Event*) {}
bool exitMenu::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
void exitMenu::loadLayout(const char*) {}
void exitMenu::registerKeys() {}
void exitMenu::open() {}
void exitMenu::close(const std::string&) {}
void exitMenu::hideBannerIfCovered() {}

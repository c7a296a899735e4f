#include "game/app/AppDelegate.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/platform/language.h"
#include "engine/base/trace.h"
#include "engine/core/node.h"
#include "engine/platform/settings.h"
#include "game/app/SceneList.h"
#include "game/shell/Route.h"

const engine::Size AppDelegate::designResolutionSize{960, 640};

void AppDelegate::initGLContextAttrs() {
    static const int attrs[6] = {8, 8, 8, 8, 24, 8};
    engine::View::setContextAttributes(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::instance();
    if (!director.getView()) director.setView(engine::View::create("thisGame", framePixels));
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.getView()->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                                engine::ResolutionPolicy::ExactFit);
    auto& files = engine::Files::instance();
    for (const char* dir : {"Armatures", "misc", "scenes", "sounds"}) files.addSearchPath(dir);
    app::addScenes();
    // The one mark the language leaves: everything after it is the same in every language.
    const auto& lang = engine::Language::instance();
    if (lang.missed().empty()) engine::Trace::instance().record("lang", {engine::TraceField::str("code", lang.code())});
    else engine::Trace::instance().record("lang", {engine::TraceField::str("code", lang.code()),
                                                   engine::TraceField::str("asked", lang.missed())});
    director.runWithScene(firstScene ? firstScene() : route::make(route::kPolicy));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().pauseAnimation();
    engine::Settings::instance().sync();   // the app may be killed in the background
}

void AppDelegate::applicationWillEnterForeground() { engine::Director::instance().resumeAnimation(); }

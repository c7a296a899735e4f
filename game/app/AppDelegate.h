// The application shell: what the engine calls at launch and when the app
// goes to the background or comes back. Holds no game state.
#pragma once
#include "engine/base/types.h"
#include <functional>

namespace engine { class Scene; }

class AppDelegate {
public:
    static const engine::Size designResolutionSize;   // 960 x 640, exact fit

    // Before the view exists: r, g, b, a 8 bits, depth 24, stencil 8.
    static void initGLContextAttrs();
    // The launch steps; the first scene runs without a transition.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();    // no frames until the foreground
    void applicationWillEnterForeground();

    // Pixel size of the view when launch has to create it.
    engine::Size framePixels{960, 640};
    // The first scene; the launch scene unless a runner starts elsewhere.
    std::function<engine::Scene*()> firstScene;
};

// Scene class name -> factory, for starting a run at any scene.
#pragma once
#include <string>

namespace engine { class Scene; }

namespace shell {
// A new scene of the named layer class, or null when the name is unknown.
engine::Scene* makeScene(const std::string& className);
// A scene class of that name exists.
bool hasScene(const std::string& className);
}

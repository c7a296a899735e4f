// The pictures each scene class loads while it is built (lists in ScenePictures.cpp).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace shell {
// Empty for a class without a list.
const std::vector<std::string>& scenePictures(std::string_view sceneClass);
// The classes that have a list.
std::vector<std::string_view> scenesWithPictures();
}

// The pictures each scene class loads while it is built, and later in play
// (lists in ScenePictures.cpp).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace shell {
// Empty for a class without a list.
const std::vector<std::string>& scenePictures(std::string_view sceneClass);
// The classes that have a list.
std::vector<std::string_view> scenesWithPictures();
// The pictures it loads later, in play (tools, particles, the coin flight),
// decoded on free workers while it plays; empty for a class without a list.
const std::vector<std::string>& scenePicturesInPlay(std::string_view sceneClass);
std::vector<std::string_view> scenesWithPicturesInPlay();
}

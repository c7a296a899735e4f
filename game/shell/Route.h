// The one route through the game: every scene by name, the order of play and
// the hub's rooms. Scenes find their neighbours here instead of including each
// other; the composition root registers each scene's factory under its name.
// The names are the ones the trace shows.
#pragma once
#include "game/shell/ScenePictures.h"
#include <span>
#include <string_view>
#include <vector>

namespace engine { class Scene; }

namespace route {

inline constexpr const char* kPolicy = "Policy";
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kHub = "GamePlaySceneSelect";
inline constexpr const char* kReception = "GamePlayScenePassport";
inline constexpr const char* kRoomOutside = "GamePlaySceneRoomOutClean";
inline constexpr const char* kRoomInside = "GamePlaySceneRoomInClean";
inline constexpr const char* kWashRoom = "GamePlaySceneWashRoom";
inline constexpr const char* kDiningHall = "GamePlaySceneDiningClean";
inline constexpr const char* kSwimmingPool = "GamePlaySceneSwimmingPool";
inline constexpr const char* kDecoration = "GamePlaySceneDress";
inline constexpr const char* kPhoto = "GamePlaySceneSnapShot";
// Off the play: a bare room with the exit dialog, for scripts and screenshots.
inline constexpr const char* kExitDialogRoom = "ExitDialogRoom";

// The scene a scene's back button leads to, and its next button; null at the ends.
const char* previous(std::string_view scene);
const char* next(std::string_view scene);
// The scenes that most often follow, nearest first, to load their pictures
// ahead: the next of the play, home after the photo, and on the short way in
// (policy, splash, title, hub) the next two. Empty when there is none.
std::span<const char* const> likelyNext(std::string_view scene);
// The hub's rooms, by button index (the pool comes before the dining hall there).
std::span<const char* const> rooms();

using Factory = engine::Scene* (*)();
using Pictures = const shell::ScenePictures& (*)();
// The composition root names every scene once, at start, with its factory
// and its picture lists.
void add(const char* name, Factory make, Pictures pictures);
// A new scene of that name (named so in the trace), or null when none is registered.
engine::Scene* make(std::string_view name);
bool has(std::string_view name);
// A registered scene's picture lists; empty ones for any other name.
const shell::ScenePictures& pictures(std::string_view name);
// The registered scenes, in the order they were added.
std::vector<std::string_view> names();

} // namespace route

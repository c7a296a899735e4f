#include "game/shell/Route.h"
#include "engine/core/node.h"
#include <algorithm>
#include <string>
#include <vector>

namespace route {
namespace {

// Reception to photo; the reception's back leads to the hub.
constexpr const char* kPlay[] = {kHub,         kReception,  kRoomOutside,   kRoomInside, kWashRoom,
                                 kDiningHall, kSwimmingPool, kDecoration, kPhoto};
// The index is the hub's button: 4 is the pool and 5 the dining hall, the other way round from
// kPlay.
constexpr const char* kRooms[] = {kReception, kRoomOutside,   kRoomInside, kWashRoom,
                                  kSwimmingPool, kDiningHall, kDecoration};

constexpr const char* kWayIn[] = {kPolicy, kSplash, kMainMenu, kHub};

struct Entry {
    std::string name;
    Factory make;
    Pictures pictures;
};

std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

// The pointer holds only until the next add, which may move the vector's entries.
const Entry* find(std::string_view name) {
    for (const Entry& e : registry())
        if (e.name == name) return &e;
    return nullptr;
}

int playIndex(std::string_view scene) {
    auto it = std::find(std::begin(kPlay), std::end(kPlay), scene);
    return it == std::end(kPlay) ? -1 : static_cast<int>(it - std::begin(kPlay));
}

} // namespace

const char* previous(std::string_view scene) {
    const int i = playIndex(scene);
    return i > 0 ? kPlay[i - 1] : nullptr;
}

const char* next(std::string_view scene) {
    const int i = playIndex(scene);
    return i >= 0 && i + 1 < static_cast<int>(std::size(kPlay)) ? kPlay[i + 1] : nullptr;
}

std::span<const char* const> likelyNext(std::string_view scene) {
    static constexpr const char* kHome[] = {kMainMenu};
    // The hub ends the way in but starts the play, so it is left to kPlay below. Policy, at 0,
    // gives splash and title; the title, at 2, has only the hub after it, so the min cuts the
    // count to 1.
    if (auto in = std::find(std::begin(kWayIn), std::end(kWayIn), scene); in != std::end(kWayIn) && *in != kHub) {
        const auto from = size_t(in - std::begin(kWayIn)) + 1;
        return std::span<const char* const>(kWayIn).subspan(from, std::min<size_t>(2, std::size(kWayIn) - from));
    }
    if (scene == kPhoto) return kHome;
    const int i = playIndex(scene);
    if (i < 0 || i + 1 >= static_cast<int>(std::size(kPlay))) return {};
    return std::span<const char* const>(kPlay).subspan(size_t(i) + 1, 1);
}

std::span<const char* const> rooms() { return kRooms; }

void add(const char* name, Factory make, Pictures pictures) {
    if (find(name)) return;
    registry().push_back({name, make, pictures});
}

engine::Scene* make(std::string_view name) {
    const Entry* e = find(name);
    if (!e) return nullptr;
    engine::Scene* scene = e->make();
    if (scene) scene->setName(e->name);
    return scene;
}

bool has(std::string_view name) { return find(name) != nullptr; }

const shell::ScenePictures& pictures(std::string_view name) {
    static const shell::ScenePictures none;
    const Entry* e = find(name);
    return e && e->pictures ? e->pictures() : none;
}

std::vector<std::string_view> names() {
    std::vector<std::string_view> all;
    for (const Entry& e : registry()) all.push_back(e.name);
    return all;
}

} // namespace route

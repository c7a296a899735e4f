#include "engine/base/service.h"
#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct Registry {
    std::vector<FrameService*> all;
    std::vector<FrameService*> polling;   // the frame's copy (a poll may add or remove one); keeps its capacity
};
Registry& registry() {
    static Registry* r = new Registry;   // never destroyed: services may unregister at exit
    return *r;
}
} // namespace

void services::add(FrameService* s) {
    auto& all = registry().all;
    if (s && std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
}

void services::remove(FrameService* s) {
    Registry& r = registry();
    std::erase(r.all, s);
    // One removed by another's poll (a client destroyed from a callback) is not polled after it.
    std::replace(r.polling.begin(), r.polling.end(), s, static_cast<FrameService*>(nullptr));
}

void services::pollAll() {
    Registry& r = registry();
    r.polling.assign(r.all.begin(), r.all.end());
    for (size_t i = 0; i < r.polling.size(); ++i)
        if (FrameService* s = r.polling[i]) s->poll();
}

bool services::busy() {
    const auto& all = registry().all;
    return std::any_of(all.begin(), all.end(), [](FrameService* s) { return s->busy(); });
}

void services::waitBriefly(int ms) {
    for (FrameService* s : registry().all)
        if (s->busy()) { s->waitBriefly(ms); return; }
}

} // namespace engine

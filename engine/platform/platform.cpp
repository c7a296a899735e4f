#include "engine/platform/platform.h"
#include <algorithm>
#include <map>

namespace engine::platform {

namespace {
Store* gSet = nullptr;
}

Store& store() {
    // Never destroyed: settings and captures may still write during static teardown.
    static Store* made = makeStore().release();
    return gSet ? *gSet : *made;
}

void setStore(Store* s) { gSet = s; }

namespace {

class CappedTransport : public Transport {
public:
    explicit CappedTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    int start(const TransferSpec& spec, Sink sink, std::string& why) override {
        auto count = std::make_shared<size_t>(0);
        auto over = std::make_shared<bool>(false);
        const size_t cap = spec.sizeCap;
        int id = inner_->start(spec, [sink = std::move(sink), count, over, cap](const char* d, size_t n) {
            if (cap && *count + n > cap) {
                *over = true;
                return false;
            }
            *count += n;
            return sink(d, n);
        }, why);
        if (id) over_[id] = {over, cap};
        return id;
    }
    void cancel(int id) override {
        inner_->cancel(id);
        over_.erase(id);
    }
    size_t active() const override { return inner_->active(); }
    std::vector<Finished> poll() override {
        std::vector<Finished> done = inner_->poll();
        for (Finished& f : done) {
            auto it = over_.find(f.id);
            if (it == over_.end()) continue;
            if (*it->second.first) {
                f.ok = false;
                f.error = "body over " + std::to_string(it->second.second) + " bytes";
            }
            over_.erase(it);
        }
        return done;
    }
    void wait(int ms) override { inner_->wait(ms); }
private:
    std::unique_ptr<Transport> inner_;
    std::map<int, std::pair<std::shared_ptr<bool>, size_t>> over_;
};

} // namespace

std::unique_ptr<Transport> holdLimits(std::unique_ptr<Transport> t) { return std::make_unique<CappedTransport>(std::move(t)); }
std::unique_ptr<Transport> openTransport() { return holdLimits(makeTransport()); }

int FramePacer::framesFor(double elapsedSeconds) {
    constexpr double kStep = 1.0 / 60;
    owed_ = std::min(owed_ + std::max(elapsedSeconds, 0.0), max_ * kStep);
    int n = 0;
    // A hair under a frame counts: 60 calls of exactly 1/60 s give 60 frames.
    while (n < max_ && owed_ >= kStep - 1e-9) {
        owed_ -= kStep;
        ++n;
    }
    owed_ = std::max(owed_, 0.0);
    return n;
}

} // namespace engine::platform

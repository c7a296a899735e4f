// Network transport for builds without one: every transfer fails, as a
// device without a connection would answer, and on the frame a refused
// connection's answer would come (the poll after the one it started in).
#include "engine/platform/platform.h"
#include <algorithm>

namespace engine::platform {
namespace {

class NoTransport : public Transport {
public:
    int start(const TransferSpec& spec, Sink, std::string& why) override {
        if (spec.url.empty()) { why = "empty address"; return 0; }
        pending_.push_back({nextId_, true});
        return nextId_++;
    }
    void cancel(int id) override {
        std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    }
    size_t active() const override { return pending_.size(); }
    std::vector<Finished> poll() override {
        std::vector<Finished> done;
        for (const Pending& p : pending_)
            if (!p.fresh) done.push_back({p.id, false, 0, "no network in this build"});
        std::erase_if(pending_, [](const Pending& p) { return !p.fresh; });
        settle();
        return done;
    }
    void wait(int) override { settle(); }
private:
    struct Pending { int id; bool fresh; };
    void settle() {
        for (Pending& p : pending_) p.fresh = false;
    }
    std::vector<Pending> pending_;
    int nextId_ = 1;
};

} // namespace

std::unique_ptr<Transport> makeTransport() { return std::make_unique<NoTransport>(); }

} // namespace engine::platform

// Network transport for builds without one: every transfer fails at once,
// as a device without a connection would answer.
#include "engine/platform/platform.h"

namespace engine::platform {
namespace {

class NoTransport : public Transport {
public:
    int start(const TransferSpec&, Sink, std::string& why) override {
        why = "no network in this build";
        return 0;
    }
    void cancel(int) override {}
    size_t active() const override { return 0; }
    std::vector<Finished> poll() override { return {}; }
    void wait(int) override {}
};

} // namespace

std::unique_ptr<Transport> makeTransport() { return std::make_unique<NoTransport>(); }

} // namespace engine::platform

// Transfers in the browser (fetch) and under Node (a blocking request in a
// child process), through bridge.js. JavaScript keeps each answer until the
// main loop takes it, so nothing is ever written into memory a cancelled
// transfer gave back. An answer is taken no earlier than the next poll or
// wait after its start, as with libcurl, so a run's frames do not depend on
// how fast the other side was.
#include "engine/platform/platform.h"
#include <map>
#include <utility>

extern "C" {
int hotel_net_start(const char* url, int connectTimeout, int totalTimeout, double sizeCap);
int hotel_net_done(int js);        // 1 once the answer (or the failure) is in
int hotel_net_status(int js);      // HTTP status, 0 without an answer
int hotel_net_error(int js, char* buf, int len);   // failure text ("" when none); its length
double hotel_net_size(int js);
void hotel_net_body(int js, char* out);
void hotel_net_forget(int js);     // aborts one in flight
}

namespace engine::platform {
namespace {

class WebTransport : public Transport {
public:
    ~WebTransport() override;
    int start(const TransferSpec& spec, Sink sink, std::string& why) override;
    void cancel(int id) override;
    size_t active() const override { return active_.size(); }
    std::vector<Finished> poll() override;
    void wait(int ms) override;

private:
    struct Active;
    std::map<int, std::unique_ptr<Active>> active_;
    std::vector<Finished> ready_;   // taken during wait(), handed out by poll()
    int nextId_ = 1;
    void drive();
};

struct WebTransport::Active {
    int id = 0;
    int js = 0;
    Sink sink;
    size_t cap = 0;
    bool fresh = true;   // started since the last poll
};

WebTransport::~WebTransport() {
    while (!active_.empty()) cancel(active_.begin()->first);
}

int WebTransport::start(const TransferSpec& spec, Sink sink, std::string& why) {
    if (spec.url.empty()) { why = "empty address"; return 0; }
    auto a = std::make_unique<Active>();
    a->js = hotel_net_start(spec.url.c_str(), spec.connectTimeout, spec.totalTimeout, double(spec.sizeCap));
    if (!a->js) { why = "transfer not accepted"; return 0; }
    a->id = nextId_++;
    a->sink = std::move(sink);
    a->cap = spec.sizeCap;
    int id = a->id;
    active_[id] = std::move(a);
    return id;
}

void WebTransport::cancel(int id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    hotel_net_forget(it->second->js);
    active_.erase(it);
}

void WebTransport::drive() {
    std::vector<int> ended;
    for (auto& [id, a] : active_) {
        if (a->fresh || !hotel_net_done(a->js)) continue;
        Finished f;
        f.id = id;
        f.status = hotel_net_status(a->js);
        char text[256];
        hotel_net_error(a->js, text, sizeof text);
        f.error = text;
        f.ok = f.error.empty();
        if (f.ok) {
            size_t n = size_t(hotel_net_size(a->js));
            if (a->cap && n > a->cap) {
                f.ok = false;
                f.error = "body over " + std::to_string(a->cap) + " bytes";
            } else {
                std::string body(n, '\0');
                if (n) hotel_net_body(a->js, body.data());
                if (!a->sink(body.data(), n)) {
                    f.ok = false;
                    f.error = "Failed writing received data to disk/application";
                }
            }
        }
        ready_.push_back(std::move(f));
        ended.push_back(id);
    }
    for (int id : ended) cancel(id);
}

std::vector<Finished> WebTransport::poll() {
    if (!active_.empty()) drive();
    for (auto& [id, a] : active_) a->fresh = false;
    return std::exchange(ready_, {});
}

// The page cannot block; under Node the answer is already in.
void WebTransport::wait(int) {
    if (!active_.empty() && ready_.empty()) drive();
}

} // namespace

std::unique_ptr<Transport> makeTransport() { return std::make_unique<WebTransport>(); }

} // namespace engine::platform

#include "engine/platform/http.h"
#include "engine/base/trace.h"
#include "engine/platform/platform.h"
#include <utility>
#include <map>
#include <vector>

namespace engine {

namespace {
HttpClient* s_client = nullptr;
}

struct HttpClient::Impl {
    struct InFlight { HttpRequest req; std::string body; };
    std::unique_ptr<platform::Transport> net = platform::openTransport();
    std::vector<HttpRequest> queued;   // start on the next poll
    std::map<int, std::unique_ptr<InFlight>> inFlight;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

HttpClient* HttpClient::getInstance() {
    if (!s_client) {
        s_client = new HttpClient();
        services::add(s_client);
    }
    return s_client;
}

void HttpClient::destroyInstance() {
    if (!s_client) return;
    services::remove(s_client);
    delete std::exchange(s_client, nullptr);
}

bool HttpClient::hasInstance() { return s_client != nullptr; }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest req) {
    Trace::instance().record("http", {TraceField::str("url", req.url)});
    impl_->queued.push_back(std::move(req));
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout_ = seconds > 0 ? seconds : 1; }
void HttpClient::setTimeoutForRead(int seconds) { readTimeout_ = seconds > 0 ? seconds : 1; }

size_t HttpClient::pendingCount() const { return impl_->queued.size() + impl_->inFlight.size(); }
bool HttpClient::busy() const { return pendingCount() > 0; }

void HttpClient::waitBriefly(int ms) {
    if (impl_->queued.empty()) impl_->net->wait(ms);
}

void HttpClient::poll() {
    struct Done { std::function<void(const HttpResponse&)> fn; HttpResponse resp; };
    std::vector<Done> done;
    auto fail = [&](HttpRequest& req, long status, std::string why) {
        log("http: %s failed: %s", req.url.c_str(), why.c_str());
        done.push_back({std::move(req.onDone), HttpResponse{req.tag, req.url, status, {}, false, std::move(why)}});
    };

    for (HttpRequest& req : std::exchange(impl_->queued, {})) {
        int connect = req.connectTimeout > 0 ? req.connectTimeout : connectTimeout_;
        auto f = std::make_unique<Impl::InFlight>();
        f->req = std::move(req);
        std::string* body = &f->body;
        std::string why;
        int total = f->req.totalTimeout > 0 ? f->req.totalTimeout : connect + readTimeout_;
        int id = impl_->net->start({f->req.url, connect, total, kBodyCap},
                                  [body](const char* d, size_t n) { body->append(d, n); return true; }, why);
        if (id) impl_->inFlight[id] = std::move(f);
        else fail(f->req, 0, why);
    }

    for (platform::Finished& fin : impl_->net->poll()) {
        auto it = impl_->inFlight.find(fin.id);
        if (it == impl_->inFlight.end()) continue;
        std::unique_ptr<Impl::InFlight> f = std::move(it->second);
        impl_->inFlight.erase(it);
        if (!fin.ok) { fail(f->req, fin.status, fin.error); continue; }
        done.push_back({std::move(f->req.onDone),
                        HttpResponse{f->req.tag, f->req.url, fin.status, std::move(f->body), true, {}}});
    }

    // A callback may destroy the client: the rest were cancelled with it.
    std::weak_ptr<char> alive = impl_->alive;
    for (Done& d : done) {
        if (alive.expired()) return;
        if (d.fn) d.fn(d.resp);
    }
}

} // namespace engine

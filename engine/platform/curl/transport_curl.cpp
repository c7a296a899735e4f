// Network transport: libcurl's multi interface, driven from the main loop.
#include "engine/platform/platform.h"
#include <chrono>
#include <curl/curl.h>
#include <map>
#include <utility>

namespace engine::platform {

namespace {
void globalInit() {
    static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)once;
}
CURLM* M(void* p) { return static_cast<CURLM*>(p); }

class CurlTransport : public Transport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;
    int start(const TransferSpec& spec, Sink sink, std::string& why) override;
    void cancel(int id) override;
    size_t active() const override { return active_.size(); }
    std::vector<Finished> poll() override;
    void wait(int ms) override;

    struct Active;   // one transfer in flight
private:
    void* multi_ = nullptr;
    std::map<int, std::unique_ptr<Active>> active_;
    std::vector<Finished> ready_;   // ended during wait(), handed out by poll()
    int nextId_ = 1;
    // Moves every transfer along and queues those that ended in ready_.
    void drive();
};

struct CurlTransport::Active {
    int id = 0;
    CURL* easy = nullptr;
    Sink sink;
    size_t received = 0;
    size_t cap = 0;
    bool overCap = false;
};

size_t onWrite(char* data, size_t size, size_t n, void* user) {
    auto* a = static_cast<CurlTransport::Active*>(user);
    size_t len = size * n;
    if (a->cap && a->received + len > a->cap) {
        a->overCap = true;
        return 0;   // aborts with CURLE_WRITE_ERROR
    }
    a->received += len;
    return a->sink(data, len) ? len : 0;
}

CurlTransport::CurlTransport() {
    globalInit();
    multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    while (!active_.empty()) cancel(active_.begin()->first);
    curl_multi_cleanup(M(multi_));
}

int CurlTransport::start(const TransferSpec& spec, Sink sink, std::string& why) {
    if (!multi_) { why = "no transfer engine"; return 0; }
    if (spec.url.empty()) { why = "empty address"; return 0; }
    auto a = std::make_unique<Active>();
    a->easy = curl_easy_init();
    if (!a->easy) { why = "no transfer handle"; return 0; }
    a->id = nextId_++;
    a->sink = std::move(sink);
    a->cap = spec.sizeCap;
    CURL* e = a->easy;
    curl_easy_setopt(e, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(spec.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(spec.totalTimeout));
    if (spec.sizeCap) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(spec.sizeCap));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "hotel/1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
    if (curl_multi_add_handle(M(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        why = "transfer not accepted";
        return 0;
    }
    int id = a->id;
    active_[id] = std::move(a);
    return id;
}

void CurlTransport::cancel(int id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    curl_multi_remove_handle(M(multi_), it->second->easy);
    curl_easy_cleanup(it->second->easy);
    active_.erase(it);
}

void CurlTransport::drive() {
    int running = 0;
    curl_multi_perform(M(multi_), &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(M(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Active* a = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&a));
        if (!a) continue;
        Finished f;
        f.id = a->id;
        f.ok = m->data.result == CURLE_OK;
        curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &f.status);
        if (a->overCap || m->data.result == CURLE_FILESIZE_EXCEEDED)
            f.error = "body over " + std::to_string(a->cap) + " bytes";
        else if (!f.ok)
            // The kind only: libcurl's own text carries real milliseconds,
            // which must not reach the trace.
            f.error = curl_easy_strerror(m->data.result);
        ready_.push_back(std::move(f));
        cancel(a->id);
    }
}

std::vector<Finished> CurlTransport::poll() {
    if (!active_.empty()) drive();
    return std::exchange(ready_, {});
}

void CurlTransport::wait(int ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    while (!active_.empty() && ready_.empty()) {
        drive();
        if (!ready_.empty()) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return;
        curl_multi_poll(M(multi_), nullptr, 0, static_cast<int>(left), nullptr);
    }
}

} // namespace

std::unique_ptr<Transport> makeTransport() { return std::make_unique<CurlTransport>(); }

} // namespace engine::platform

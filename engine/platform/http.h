// Asynchronous HTTP GET on the platform's transport (libcurl natively),
// polled once per frame from the main loop (no threads of our own).
// Completion callbacks run inside the frame's service poll; they must
// capture a WeakRef to anything they touch.
// destroyInstance() cancels whatever is pending: those callbacks never run.
// Only http and https (certificates verified); redirects stay on those two.
#pragma once
#include "engine/base/service.h"
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpResponse {
    std::string tag;
    std::string url;
    long status = 0;          // 0 when no HTTP answer arrived
    std::string body;
    bool succeeded = false;   // a complete answer arrived (any status)
    std::string error;        // why it failed, empty on success
};

struct HttpRequest {
    std::string url;
    std::string tag;
    int connectTimeout = 0;   // seconds; 0: the client's setting when the transfer starts
    std::function<void(const HttpResponse&)> onDone;
    int totalTimeout = 0;     // seconds, connect included; 0: connect + the client's read budget
};

class HttpClient : public FrameService {
public:
    static constexpr size_t kBodyCap = 64 * 1024;   // a larger body is a failed response

    static HttpClient* getInstance();     // created on first use
    static void destroyInstance();        // pending requests are dropped silently
    static bool hasInstance();

    void send(HttpRequest req);
    // Applies to transfers not yet started (requests start on the next poll).
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return connectTimeout_; }
    // Whole-transfer budget after connecting: bounds a server that stalls.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return readTimeout_; }
    size_t pendingCount() const;

    void poll() override;
    bool busy() const override;
    void waitBriefly(int ms) override;

    ~HttpClient() override;
private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int connectTimeout_ = 30;
    int readTimeout_ = 30;
};

} // namespace engine

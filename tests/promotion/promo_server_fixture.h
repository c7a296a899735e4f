// A real promotion server on 127.0.0.1 for the tests: the promo-server route
// over a folder, plus routes that fail the way a real network does. It runs
// httplib on its own threads; the game side stays on the test's main thread.
//
//   /fail/500           status 500
//   /fail/stall         answers after stallMs (past a small client timeout)
//   /fail/big.txt       a body one byte over the HTTP client's cap
//   /fail/huge.png      a body one byte over the downloader's cap
//   /fail/truncated.png promises 4096 bytes, sends 100, drops the connection
// failEverything(status) answers every path with that status (0: serve normally).
// stallEverything(ms) answers every path only after ms (0: at once); the
// server's stop cuts a stall short.
#pragma once
#include "apps/promo_server/promo_files.h"
#include "engine/core/director.h"
#include "engine/platform/download.h"
#include "engine/platform/http.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class TestServer {
public:
    int stallMs = 3000;

    void failEverything(int status) { forced_ = status; }
    void stallEverything(int ms) { stallAll_ = ms; }

    void start(const std::string& root) {
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            for (int waited = 0; waited < stallAll_ && !stopping_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!forced_) return httplib::Server::HandlerResponse::Unhandled;
            res.status = forced_;
            res.set_content("forced", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
        server_.Get("/fail/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Get("/fail/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
            res.set_content("late", "text/plain");
        });
        server_.Get("/fail/big.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(engine::HttpClient::kBodyCap + 1, 'x'), "text/plain");
        });
        server_.Get("/fail/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(engine::Downloader::kSizeCap + 1, 'x'), "image/png");
        });
        server_.Get("/fail/truncated.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(4096, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;   // drop the connection mid-body
                std::string part(100, 'p');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        port_ = promo_server::bindLoopback(server_, 0);
        promo_server::mount(server_, root, base());
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join would hang.
        while (!server_.is_running()) std::this_thread::yield();
    }

    ~TestServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

    // An address where nothing listens: a port just bound and released.
    static std::string refusedUrl(const std::string& path = "/") {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        int port = ntohs(a.sin_port);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server_;
    std::atomic<int> forced_{0};
    std::atomic<int> stallAll_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    int port_ = -1;
};

// Writes a file under `root`, creating folders.
inline void writeFile(const std::string& root, const std::string& rel, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One virtual frame the way the programs step: wait (bounded) for the network
// while it is busy, then tick.
inline void networkFrame() {
    auto& d = engine::Director::instance();
    for (int waited = 0; waited < 500 && d.servicesBusy(); waited += 2) d.waitForServices(2);
    d.tick(engine::kFrameStep);
}

inline void networkSeconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) networkFrame();
}

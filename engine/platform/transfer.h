// Internal: the libcurl multi handle shared by HttpClient and Downloader.
// Transfers are started, polled and cancelled from the main loop only.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::net {

struct TransferSpec {
    std::string url;
    int connectTimeout = 30;    // seconds
    int totalTimeout = 60;      // seconds, connect included
    size_t sizeCap = 0;         // bytes; a larger body fails the transfer
};

// Receives body bytes; answering false aborts the transfer.
using Sink = std::function<bool(const char* data, size_t len)>;

struct Finished {
    int id = 0;
    bool ok = false;            // complete answer (any status)
    long status = 0;
    std::string error;
};

class Transfers {
public:
    Transfers();
    ~Transfers();               // cancels everything
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    // An id > 0, or 0 when the transfer could not even be set up (error in `why`).
    int start(const TransferSpec& spec, Sink sink, std::string& why);
    void cancel(int id);
    size_t active() const { return active_.size(); }
    // Drives every transfer and returns those that ended since the last call.
    std::vector<Finished> poll();
    // Blocks up to `ms` until some transfer ends (returns early when one does).
    void wait(int ms);

    struct Active;   // one transfer in flight (transfer.cpp)

private:
    void* multi_ = nullptr;
    std::map<int, std::unique_ptr<Active>> active_;
    std::vector<Finished> ready_;   // ended during wait(), handed out by poll()
    int nextId_ = 1;
    // Moves every transfer along and queues those that ended in ready_.
    void drive();
};

} // namespace engine::net

#include "engine/base/trace.h"
#include "engine/base/clock.h"
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

void appendHex4(std::string& out, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", v & 0xffffu);
    out += buf;
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when
// malformed (overlong, surrogate, beyond U+10FFFF, truncated).
size_t decodeUtf8(const std::string& s, size_t i, unsigned& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned c = b(i);
    size_t n;
    unsigned min;
    if (c >= 0xc2 && c <= 0xdf) { n = 2; cp = c & 0x1f; min = 0x80; }
    else if (c >= 0xe0 && c <= 0xef) { n = 3; cp = c & 0x0f; min = 0x800; }
    else if (c >= 0xf0 && c <= 0xf4) { n = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

} // namespace

std::string jsonQuote(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) appendHex4(out, c);
                else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        unsigned cp = 0;
        size_t n = decodeUtf8(s, i, cp);
        if (n == 0) {          // one replacement per bad byte, then resync
            appendHex4(out, 0xfffd);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendHex4(out, 0xd800 + (cp >> 10));
            appendHex4(out, 0xdc00 + (cp & 0x3ff));
        } else {
            appendHex4(out, cp);
        }
        i += n;
    }
    out += '"';
    return out;
}

std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned cp;
        size_t n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : decodeUtf8(s, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

namespace {
template <class T> std::string shortest(T v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
} // namespace

std::string jsonNumber(double v) { return shortest(v); }
std::string jsonNumber(float v) { return shortest(v); }

TraceField TraceField::str(std::string k, const std::string& v) { return {std::move(k), jsonQuote(v)}; }
TraceField TraceField::num(std::string k, double v) { return {std::move(k), jsonNumber(v)}; }
TraceField TraceField::integer(std::string k, long long v) { return {std::move(k), std::to_string(v)}; }
TraceField TraceField::boolean(std::string k, bool v) { return {std::move(k), v ? "true" : "false"}; }
TraceField TraceField::raw(std::string k, std::string json) { return {std::move(k), std::move(json)}; }

Trace& Trace::instance() { static Trace t; return t; }

int Trace::addSink(Sink s) {
    int id = nextId_++;
    sinks_.emplace_back(id, std::move(s));
    return id;
}

void Trace::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& p) { return p.first == id; });
}

void Trace::clearSinks() { sinks_.clear(); }

void Trace::setRecording(bool on) { recording_ = on; }

void Trace::record(const char* ev, std::initializer_list<TraceField> fields) {
    record(ev, std::vector<TraceField>(fields));
}

void Trace::record(const char* ev, const std::vector<TraceField>& fields) {
    if (sinks_.empty() && !recording_) return;
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "{\"t\":%.3f,\"ev\":", clock::now());
    std::string line = stamp;
    line += jsonQuote(ev);
    for (const TraceField& f : fields) {
        line += ',';
        line += jsonQuote(f.key);
        line += ':';
        line += f.json;
    }
    line += '}';
    if (recording_) lines_.push_back(line);
    // A sink may add or remove sinks (or record); walk a snapshot.
    auto sinks = sinks_;
    for (auto& [id, sink] : sinks) sink(line);
}

namespace {

// Held log lines. A plain buffer with a fixed capacity, so that a fatal
// signal's handler can write it without allocating.
class HeldLog {
public:
    static constexpr size_t kCapacity = 16 * 1024;
    // Never destroyed, so lines logged by later static destructors still go
    // out: at exit the held ones are written and batching ends.
    static HeldLog& instance() {
        static HeldLog* h = [] {
            auto* made = new HeldLog;
            std::atexit([] { instance().setBatching(false); });
            return made;
        }();
        return *h;
    }
    void setBatching(bool on) {
        flush();
        batching_ = on;
    }
    void add(const std::string& line) {
        if (!batching_) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            return;
        }
        if (used_ + line.size() > kCapacity) flush();
        if (line.size() > kCapacity) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            return;
        }
        std::memcpy(buf_ + used_, line.data(), line.size());
        used_.store(used_ + line.size(), std::memory_order_release);
    }
    void frameEnded() {
        if (used_ == 0) return;
        auto now = std::chrono::steady_clock::now();
        if (now - lastFlush_ >= std::chrono::milliseconds(16)) flush();
    }
    void flush() {
        if (used_ > 0) std::fwrite(buf_, 1, used_, stderr);
        used_ = 0;
        lastFlush_ = std::chrono::steady_clock::now();
    }
    // Async-signal-safe: no lock, no allocation.
    size_t takeFromSignal(const char** data) {
        *data = buf_;
        return used_.exchange(0, std::memory_order_acquire);
    }
private:
    char buf_[kCapacity];
    std::atomic<size_t> used_{0};
    bool batching_ = false;
    std::chrono::steady_clock::time_point lastFlush_{};
};

} // namespace

void setLogBatching(bool on) { HeldLog::instance().setBatching(on); }
void flushLog() { HeldLog::instance().flush(); }
void logFrameEnded() { HeldLog::instance().frameEnded(); }

size_t takeHeldLog(const char** data) { return HeldLog::instance().takeFromSignal(data); }
void prepareCrashFlush() { HeldLog::instance(); }

void vlog(const char* fmt, va_list ap) {
    // Formatted once into a stack buffer; only a longer line is formatted again.
    char buf[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    // One line's memory kept from one line to the next: logging makes no heap
    // calls once it has grown (a line logged while one is written gets its own).
    thread_local std::string kept;
    thread_local bool writing = false;
    std::string mine;
    std::string& line = writing ? mine : kept;
    struct InUse {
        bool& flag, was;
        ~InUse() { flag = was; }
    } inUse{writing, writing};
    writing = true;
    line.clear();
    if (size_t(n) < sizeof buf) {
        line.assign(buf, size_t(n));
    } else {
        line.assign(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), fmt, ap);
        line.resize(static_cast<size_t>(n));
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    line += '\n';
    HeldLog::instance().add(line);
    if (!Trace::instance().enabled()) return;
    line.pop_back();
    Trace::instance().record("log", {TraceField::str("line", line)});
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(fmt, ap);
    va_end(ap);
}

} // namespace engine

// The trace: what the outside world sees, as JSON lines stamped with virtual
// time. Event names and fields are a public interface (README, testing):
//   scene{name} effect{path,loop,id} effect_stop{id} effects_stop_all music{path}
//   music_stop music_volume{v} send{name,params?,text} receive{text} setting{key,type,value}
//   url{url} http{url} download{url,path} capture{path,ok} log{line} exit{status}
//   lang{code,asked?} (first, at launch)
#pragma once
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// One field of an event; values are kept as ready-made JSON text.
struct TraceField {
    std::string key;
    std::string json;
    static TraceField str(std::string k, const std::string& v);
    static TraceField num(std::string k, double v);
    static TraceField integer(std::string k, long long v);
    static TraceField boolean(std::string k, bool v);
    static TraceField raw(std::string k, std::string json);
};

class Trace {
public:
    static Trace& instance();
    using Sink = std::function<void(const std::string& line)>;
    // Each sink receives every line (without trailing newline).
    int addSink(Sink s);
    void removeSink(int id);
    void clearSinks();
    // Keeps lines in memory too (tests read them back).
    void setRecording(bool on);
    const std::vector<std::string>& lines() const { return lines_; }
    void clearLines() { lines_.clear(); }

    // False when no one would see an event: callers on hot paths skip building its fields.
    bool enabled() const { return recording_ || !sinks_.empty(); }
    void record(const char* ev, std::initializer_list<TraceField> fields);
    void record(const char* ev, const std::vector<TraceField>& fields);
private:
    std::vector<std::pair<int, Sink>> sinks_;
    std::vector<std::string> lines_;
    bool recording_ = false;
    int nextId_ = 1;
};

// ASCII-escaped JSON string literal: control and non-ASCII characters as
// \uXXXX (surrogate pairs above U+FFFF), each malformed UTF-8 byte as \uFFFD.
std::string jsonQuote(const std::string& s);
std::string validUtf8(const std::string& s);   // each malformed byte becomes U+FFFD
// Shortest text that reads back as the same value; "null" when not finite.
std::string jsonNumber(double v);
std::string jsonNumber(float v);

// The debug log: standard error and the trace ("log" event). printf formats.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* fmt, va_list ap);

// Headless runs play thousands of frames a second and a drag logs on every
// move: one write per line would cost more than the frames. Batched, lines
// are held and written together at a frame's end, at most about once per
// 1/60 s of real time or every 16 KiB, and always by flushLog(), when
// batching is turned off, at exit and by the platform's crash flush
// (platform::installCrashFlush).
// Off by default: each line is written as it is logged.
void setLogBatching(bool on);
void flushLog();
void logFrameEnded();   // the director, after each frame
// For the crash flush: makes the held buffer now, not inside a handler; then
// takes what is held (async-signal-safe: no lock, no allocation), for the
// platform to write where the developer sees it.
void prepareCrashFlush();
size_t takeHeldLog(const char** data);

} // namespace engine

// The key-value settings store. Reads take a default; writes are visible to
// the next read at once. Each frame that changed a key hands the whole state
// to the store's writer thread (flush()), which replaces the file atomically
// (temporary file, fsync, rename) in the order handed over, skipping a
// snapshot only for a newer one: the file always holds one frame's state,
// whole, never torn. The main thread never waits for the disk in a frame;
// sync() (background, end, close) waits for the writer, then syncs the
// directory (the renames made to last a power cut).
//   A crash or a kill loses nothing synced, and nothing flushed that the
// writer had finished: the file is the newest snapshot it wrote, a few
// milliseconds behind the last frame at most. A power cut finds the file as
// it was at the last sync() or newer, whole.
//
// Each key holds one value of the type last written. Reading it as another
// type converts between bool, int and float as a platform store would
// (nonzero is true, true is 1, a float is truncated toward zero and clamped to
// the int range); text and numbers never convert: the default is returned.
//
// "<dir>/settings.json" is one flat JSON object whose value types are the
// keys' types (true/false, integer, real with a decimal point, string).
// Text that is not valid UTF-8 is kept as is in memory and stored with each
// bad byte as U+FFFD. Every write records a trace "setting" event, even when
// the value is unchanged; only a change makes the file due for rewriting.
#pragma once
#include <string>

namespace engine {

class Settings {
public:
    static Settings& instance();
    // Loads "<dir>/settings.json"; a missing one starts empty silently (first
    // launch). Only a regular file of at most 1 MiB is read; anything else, or
    // text that is no JSON object, starts empty with one log line and is moved
    // to "settings.json.corrupt". Values that do not read well are dropped one
    // by one (one log line), also those no JSON reader takes (a number beyond
    // any range, a lone surrogate, bad UTF-8, a NUL in a key, deep nesting)
    // within an object that is whole otherwise; the file as it was is kept as
    // "settings.json.corrupt" before the next flush replaces it.
    void open(const std::string& writableDir);
    void close();      // syncs and forgets (tests: simulate a relaunch)

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);     // not finite: refused (one log line)
    void setString(const std::string& key, const std::string& v);
    bool has(const std::string& key) const;

    // Hands pending changes to the writer now (the director calls it once per
    // frame). A failed write is retried with the next snapshot and at sync();
    // the store keeps working in memory.
    void flush();
    // flush(), waits until the writer has the file current, then makes the
    // renames so far last a power cut (one directory fsync). A failed write
    // logs here, once until a write succeeds again.
    void sync();
    bool dirty() const;
    std::string filePath() const;
    // Snapshots handed to the writer since open() (diagnostics and tests).
    unsigned long fileWrites() const;

private:
    Settings();
    ~Settings();
    struct Impl;
    Impl* impl_;
};

} // namespace engine

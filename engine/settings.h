// The key-value settings store. Reads take a default; writes are visible to
// the next read at once and reach the disk at most once per frame (flush()),
// when the app goes to the background and when the main loop ends. The file
// is replaced atomically (temporary file, fsync, rename): never torn.
#pragma once
#include <string>

namespace engine {

class Settings {
public:
    static Settings& instance();
    // Loads "<dir>/settings.json"; a missing or corrupt file starts empty (one log line).
    void open(const std::string& writableDir);
    void close();      // flushes and forgets (tests: simulate a relaunch)

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    bool has(const std::string& key) const;

    // Writes pending changes now (the director calls it once per frame).
    void flush();
    bool dirty() const;
    std::string filePath() const;

private:
    Settings();
    ~Settings();
    struct Impl;
    Impl* impl_;
};

} // namespace engine

// Where files come from (resource root, then each search path in order) and
// where the game may write (the writable directory).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Files {
public:
    static Files& instance();
    void setResourceRoot(const std::string& dir);      // default: $HOTEL_ASSETS or the build's assets dir
    const std::string& resourceRoot() const { return root_; }
    // A resolved path under the root: one of the app's own files.
    bool isOwn(const std::string& fullPath) const {
        return !root_.empty() && fullPath.compare(0, root_.size(), root_) == 0;
    }
    // Counts root changes: what is read from the app's own files may be kept until it changes.
    unsigned rootGeneration() const { return rootGeneration_; }
    void addSearchPath(const std::string& relOrAbs);   // appended after the root; relative ones are under it
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& searchPaths() const { return search_; }
    // A folder under the root laid over it (a language's, "lang/es/"): a file
    // found under the root is taken from the same place in the overlay when
    // it is there. Empty: none.
    void setOverlay(const std::string& relDir);
    const std::string& overlay() const { return overlay_; }
    // Absolute path of an asset: the path itself if absolute and present, else
    // root/path, then root/search/path for each search path, each in the
    // overlay first. Empty when not found.
    // Only regular files count. Files found under the root are remembered
    // (the app's own files do not come and go while it runs) until the root changes.
    std::string fullPathFor(const std::string& path) const;
    bool exists(const std::string& path) const { return !fullPathFor(path).empty(); }
    static bool isAbsolute(const std::string& path);
    static bool fileExists(const std::string& absPath);
    // For paths named inside a file (a sheet's texture, a layout's images):
    // `name` in the folder of `file` when it is there, else `name` as given,
    // left to the search paths.
    static std::string besideOr(const std::string& file, const std::string& name);

    void setWritablePath(const std::string& dir);      // made absolute; created if missing
    // Always ends with '/'. Until set: "$TMPDIR/hotel-writable/" (not created).
    const std::string& writablePath() const { return writable_; }

    std::optional<std::string> readText(const std::string& path) const;   // resolves path
    std::optional<std::vector<unsigned char>> readBytes(const std::string& path) const;
    static std::optional<std::string> readFile(const std::string& path);   // as given, not resolved
    // A file the app keeps its own state in (as given, not resolved): read
    // only when it is a regular file of at most `cap` bytes, never blocking on
    // anything else (a FIFO, a device, a directory, a link to one).
    enum class ReadStatus { Ok, Missing, Refused };
    static ReadStatus readOwnFile(const std::string& path, size_t cap, std::string& out, std::string& why);
    // Atomic: writes a temporary file beside `absPath` ("<name>.tmp-XXXXXX"),
    // fsyncs it, renames it over `absPath` and fsyncs the directory. On failure
    // nothing is left behind and errno tells why. Without `syncDirectory` the
    // last step is left to a later syncDirectoryOf(): a power cut before it
    // finds the old file or the new one, whole either way.
    static bool writeFileAtomic(const std::string& absPath, const void* data, size_t len, bool syncDirectory = true);
    static void syncDirectoryOf(const std::string& absPath);
    // One program at a time in a writable directory: an advisory lock on
    // "<dir>/hotel.lock" (made if missing, holding the owner's pid), kept until
    // unlockDirectory() or the process ends. The descriptor, or -1 with `why`
    // set when another process holds it or it cannot be taken.
    static int lockDirectory(const std::string& dir, std::string& why);
    static void unlockDirectory(int fd);
    static constexpr const char* kLockFile = "hotel.lock";
    // Deletes temporary files of writeFileAtomic(absPath) left by a killed
    // process: "<name><suffix>XXXXXX" beside it.
    static void removeStaleTemps(const std::string& absPath, const char* suffix = kTempSuffix);
    static constexpr const char* kTempSuffix = ".tmp-";

    // The calls writeFileAtomic makes to reach the disk. Tests replace them to
    // check their order or inject a failure; null restores the real ones.
    struct DiskOps {
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void setDiskOpsForTests(const DiskOps* ops);

private:
    Files();
    std::string root_;
    unsigned rootGeneration_ = 0;
    std::vector<std::string> search_;
    std::string overlay_;
    mutable std::unordered_map<std::string, std::string> underRoot_;   // path as asked -> found under the root
    std::string writable_;
};

// What was read from the app's own files, kept by resolved path until the
// resource root changes (they do not come and go while the app runs).
template <class T>
class OwnFileCache {
public:
    T* find(const std::string& fullPath) {
        if (root_ != Files::instance().rootGeneration()) {
            kept_.clear();
            root_ = Files::instance().rootGeneration();
        }
        auto it = kept_.find(fullPath);
        return it == kept_.end() ? nullptr : &it->second;
    }
    // Kept only when it is one of the app's own files; null otherwise.
    T* keep(const std::string& fullPath, T value) {
        if (!Files::instance().isOwn(fullPath)) return nullptr;
        find(fullPath);   // drops what an earlier root left
        return &kept_.insert_or_assign(fullPath, std::move(value)).first->second;
    }
private:
    std::map<std::string, T> kept_;
    unsigned root_ = Files::instance().rootGeneration();
};

} // namespace engine

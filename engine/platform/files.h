// Where files come from (the platform's asset source, then each search path
// in order) and where the game may write (the writable directory, through the
// platform's store). What a path resolves to, a "location", is an asset path
// (relative: one of the app's own files, read from the asset source) or an
// absolute path in the store (downloads, the photo).
#pragma once
#include "engine/platform/platform.h"
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Files {
public:
    static Files& instance();
    // A folder on disk as the asset source. Default: $HOTEL_ASSETS or the build's assets dir.
    void setResourceRoot(const std::string& dir);
    // Any other asset source (a port's); resourceRoot() is then empty.
    void setAssetSource(std::unique_ptr<platform::AssetSource> source);
    const std::string& resourceRoot() const { return root_; }
    // A location that is one of the app's own files.
    static bool isOwn(const std::string& location) { return !location.empty() && !isAbsolute(location); }
    // Counts source changes: what is read from the app's own files may be kept until it changes.
    unsigned rootGeneration() const { return rootGeneration_; }
    void addSearchPath(const std::string& relOrAbs);   // appended after the root; relative ones are under it
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& searchPaths() const { return search_; }
    // A folder laid over the asset source (a language's, "lang/es/"): an
    // asset found is taken from the same place in the overlay when it is
    // there. Empty: none.
    void setOverlay(const std::string& relDir);
    const std::string& overlay() const { return overlay_; }
    // The location of a file: an absolute path as is when the store has it
    // (one under the resource root is the asset it names), else the asset
    // path itself, then search/path for each search path (an absolute search
    // path is a store folder), each asset in the overlay first. Empty when
    // not found. Only files count. Assets found are remembered (the app's own
    // files do not come and go while it runs) until the source changes. The
    // one place paths are resolved.
    std::string fullPathFor(const std::string& path) const;
    bool exists(const std::string& path) const { return !fullPathFor(path).empty(); }
    static bool isAbsolute(const std::string& path);
    static bool fileExists(const std::string& location);
    // Bytes in the file at a location; nothing when it is not there.
    static std::optional<uint64_t> sizeOf(const std::string& location);
    // For paths named inside a file (a sheet's texture, a layout's images):
    // `name` in the folder of `file` when it is there, else `name` as given,
    // left to the search paths.
    static std::string besideOr(const std::string& file, const std::string& name);

    void setWritablePath(const std::string& dir);      // made absolute; created if missing
    // Always ends with '/'. Until set: "$TMPDIR/hotel-writable/" (not created).
    const std::string& writablePath() const { return writable_; }

    // The asset source's listing of a folder (AssetSource::list).
    std::vector<std::string> listAssets(const std::string& folder) const;
    std::optional<std::string> readText(const std::string& path) const;   // resolves path
    std::optional<std::vector<unsigned char>> readBytes(const std::string& path) const;
    static std::optional<std::string> readFile(const std::string& location);   // as given, not resolved
    // A file the app keeps its own state in (as given, not resolved): read
    // only when it is a regular file of at most `cap` bytes, never blocking on
    // anything else (a FIFO, a device, a directory, a link to one).
    using ReadStatus = platform::ReadStatus;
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
    // unlockDirectory() or the process ends (Store::lockFolder). A handle, or
    // -1 with `why` set when another process holds it or it cannot be taken.
    static int lockDirectory(const std::string& dir, std::string& why);
    static void unlockDirectory(int fd);
    static constexpr const char* kLockFile = "hotel.lock";
    // Deletes temporary files of writeFileAtomic(absPath) left by a killed
    // process: "<name><suffix>XXXXXX" beside it.
    static void removeStaleTemps(const std::string& absPath, const char* suffix = kTempSuffix);
    static constexpr const char* kTempSuffix = ".tmp-";

    // The calls the POSIX store makes to make a file durable and put it in
    // place (every write through the store: settings, downloads, captures,
    // the gallery). Tests replace them to check their order or inject a
    // failure; null restores the real ones.
    struct DiskOps {
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void setDiskOpsForTests(const DiskOps* ops);
    static const DiskOps* diskOpsForTests();

private:
    Files();
    std::string root_;
    // Replaced on the main thread only; workers reading take their own reference.
    std::shared_ptr<const platform::AssetSource> assets_;
    mutable std::mutex assetsLock_;
    std::shared_ptr<const platform::AssetSource> assets() const;
    unsigned rootGeneration_ = 0;
    std::vector<std::string> search_;
    std::string overlay_;
    mutable std::unordered_map<std::string, std::string> underRoot_;   // path as asked -> found under the root
    std::string writable_;
};

// What was read from the app's own files, kept by asset path until the
// asset source changes (they do not come and go while the app runs).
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

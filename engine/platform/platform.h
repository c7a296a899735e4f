// What the engine takes from the platform it runs on. A port provides each
// piece below in files of its own under engine/platform/<backend>/ (the
// template folder says what each must do) and CMake picks them; nothing in
// the engine's core changes. Everything here is called from the main thread
// unless it says otherwise.
//
//   asset source      the app's own files, read-only, by asset path
//   writable store    settings, downloads, the photo, the gallery, captures
//   network transport HTTP(S) GETs with the engine's timeouts and size caps
//   audio sink        AudioBackend (audio.h): SDL_mixer, recording, ...
//   surface, input    the drawn frame handed to whoever shows it; touches
//                     and keys go to the EventDispatcher (event.h)
//   lifecycle, clock  background/foreground, real time paid out in frames
//   workers           threads or none (HOTEL_THREADS, workers.h): the same traces
//   crash flush       held log lines out before a fatal fault
//   URL opener        setUrlHandler (url.h)
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

// --- asset source -----------------------------------------------------------
// Asset paths are relative to the source ("scenes/hub/bg.png"), '/' between
// folders. Files (files.h) resolves what the game asks for against the search
// paths and asks the source; the caches key by the asset path found. read()
// and size() may run on worker threads, several at once.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual bool exists(const std::string& assetPath) const = 0;   // a file, not a folder
    virtual std::optional<uint64_t> size(const std::string& assetPath) const = 0;
    virtual std::optional<std::string> read(const std::string& assetPath) const = 0;   // the file's bytes
    // What a folder holds ("lang/"): names, folders with a '/' after them.
    virtual std::vector<std::string> list(const std::string& folder) const = 0;
};
// A folder on disk (posix backend; also the web page's preloaded package).
std::unique_ptr<AssetSource> makeFolderAssets(const std::string& dir);

// --- writable store ---------------------------------------------------------
// Absolute paths ("/" first). Files are only ever made whole: written under a
// temporary name, made durable, then put in place.
enum class ReadStatus { Ok, Missing, Refused };

class StoreFile {
public:
    // Not placed by then: the temporary file is removed.
    virtual ~StoreFile() = default;
    virtual bool write(const void* data, size_t len) = 0;
    enum class Placed { Done, Taken, Failed };
    // Makes the data durable (once), then gives it `path`: over whatever is
    // there (`replace`), or only where nothing is (Taken otherwise, and the
    // file stays ready for another name). With `syncFolder` the folder entry
    // is made durable too; else a later Store::syncFolderOf() does it. On
    // Failed errno says why and the temporary file is gone.
    virtual Placed place(const std::string& path, bool replace = true, bool syncFolder = true) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // A new file named `tempPrefix` + six characters no other file has; null
    // (errno set) when it cannot be made.
    virtual std::unique_ptr<StoreFile> create(const std::string& tempPrefix) = 0;
    // Only a regular file of at most `cap` bytes is read, and reading never
    // waits on anything else (a FIFO, a device); Refused says why.
    virtual ReadStatus read(const std::string& path, size_t cap, std::string& out, std::string& why) const = 0;
    virtual bool isFile(const std::string& path) const = 0;
    virtual std::optional<uint64_t> size(const std::string& path) const = 0;
    // Seconds since a regular file (not a link to one) was last written;
    // nothing for anything else.
    virtual std::optional<double> ageOf(const std::string& path) const = 0;
    virtual void syncFolderOf(const std::string& path) = 0;   // renames into its folder so far last a power cut
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;         // a file; true when it was there
    virtual void removeTree(const std::string& dir) = 0;
    virtual std::vector<std::string> list(const std::string& dir) const = 0;   // entry names, unordered
    virtual bool makeFolders(const std::string& dir, std::string& why) = 0;
    virtual std::string absolute(const std::string& path) const = 0;           // against the working folder
    virtual std::string tempRoot() const = 0;                                  // the system's temporary folder
    virtual std::string makeTempFolder(const std::string& prefix) = 0;         // under tempRoot(); empty on failure
    // One program at a time in a folder: an advisory lock on dir/lockName
    // (made if missing, holding the owner's process id), kept until
    // unlockFolder() or the process ends. A handle, or -1 with `why` set
    // when another process holds it or it cannot be taken.
    virtual int lockFolder(const std::string& dir, const char* lockName, std::string& why) = 0;
    virtual void unlockFolder(int handle) = 0;
};
// The backend's (posix: the local file system).
std::unique_ptr<Store> makeStore();
// The one the engine writes through: the backend's, made on first use, or
// the one set (a port wrapping it, a test watching it).
Store& store();
void setStore(Store* s);   // null: the backend's again

// --- network transport ------------------------------------------------------
struct TransferSpec {
    std::string url;            // http:// or https:// only; redirects stay on those
    int connectTimeout = 30;    // seconds
    int totalTimeout = 60;      // seconds, connect included
    size_t sizeCap = 0;         // bytes; a larger body fails the transfer
};
// Receives body bytes in order; answering false aborts the transfer.
using Sink = std::function<bool(const char* data, size_t len)>;
struct Finished {
    int id = 0;
    bool ok = false;            // a complete answer arrived (any status)
    long status = 0;            // HTTP status, 0 without an answer
    std::string error;          // the kind of failure; never real-time figures
};
// Transfers are started, polled and cancelled from the main loop. HttpClient
// and Downloader each own one.
class Transport {
public:
    virtual ~Transport() = default;    // cancels everything
    // An id > 0, or 0 when the transfer cannot even start (why says so).
    virtual int start(const TransferSpec& spec, Sink sink, std::string& why) = 0;
    virtual void cancel(int id) = 0;   // its sink is not called again
    virtual size_t active() const = 0;
    // Moves transfers along; those that ended since the last call.
    virtual std::vector<Finished> poll() = 0;
    // Blocks up to `ms` real milliseconds until one ends (headless runs only).
    virtual void wait(int ms) = 0;
};
// The backend's (curl: libcurl; none: every start fails "no network").
std::unique_ptr<Transport> makeTransport();
// The size cap held above a transport too, so every transport fails an
// oversized body the same way ("body over N bytes"). What the engine uses is
// openTransport(): the backend's, held so.
std::unique_ptr<Transport> holdLimits(std::unique_ptr<Transport> t);
std::unique_ptr<Transport> openTransport();

// --- surface ----------------------------------------------------------------
// The drawn frame: width x height RGBA, rows top first, opaque.
class Surface {
public:
    virtual ~Surface() = default;
    virtual void show(const uint8_t* rgba, int width, int height) = 0;
};

// --- clock --------------------------------------------------------------------
// Pays real time out in whole 1/60 s frames: the main loop tells it how much
// real time passed and runs as many frames as it answers. After a stall at
// most `maxFrames` catch up; the rest is forgotten.
class FramePacer {
public:
    // `owed`: real time already owed at the start (a frame's worth: the first at once).
    explicit FramePacer(int maxFrames = 4, double owed = 0) : max_(maxFrames), owed_(owed) {}
    int framesFor(double elapsedSeconds);
    double owed() const { return owed_; }   // seconds toward the next frame
private:
    int max_;
    double owed_ = 0;
};

// --- crash flush --------------------------------------------------------------
// Fatal faults write the held log lines first (takeHeldLog in trace.h),
// then go on as they would have. Programs call it once at start.
void installCrashFlush();

} // namespace engine::platform

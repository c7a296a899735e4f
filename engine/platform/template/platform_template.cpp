// What a port provides, one function or class per piece of platform.h. Copy
// this file into engine/platform/<name>/, fill each body, and pick it with
// -DHOTEL_SYSTEM=<name> (files, store, crash flush) or -DHOTEL_NETWORK=<name>
// (transport); nothing outside engine/platform/<name>/ changes. The build
// compiles this file, unlinked, so it stays in step with the seam.
//
// Besides these, a port's program (see docs/PORTING.md) does what
// apps/desktop and apps/driver do:
//   - launch: shell::GameRunner (writable folder, settings, seed, audio sink
//     from audio.h, the game's first scene);
//   - each display refresh: platform::FramePacer::framesFor(real seconds
//     passed), that many GameRunner::frame() calls, then hands the renderer's
//     pixels to its Surface;
//   - input between frames: GameRunner::touch(phase, design point),
//     GameRunner::key(Back) for the back key;
//   - lifecycle: GameRunner::background() when hidden, foreground() when back;
//   - outbound host messages: host::setOutbound; inbound: host::receive;
//   - addresses the game opens: engine::setUrlHandler (url.h);
//   - worker threads: workers::setThreads(0) where there are none.
#include "engine/platform/platform.h"

namespace engine::platform {
namespace {

// Read-only, by asset path ("scenes/hub/bg.png"); read() and size() are
// called from worker threads too.
class TemplateAssets : public AssetSource {
public:
    bool exists(const std::string& assetPath) const override { return size(assetPath).has_value(); }
    std::optional<uint64_t> size(const std::string& assetPath) const override {
        (void)assetPath;   // the file's size in bytes; nothing for a folder or a missing file
        return std::nullopt;
    }
    std::optional<std::string> read(const std::string& assetPath) const override {
        (void)assetPath;   // the whole file
        return std::nullopt;
    }
    std::vector<std::string> list(const std::string& folder) const override {
        (void)folder;   // its entries' names, a folder's with '/' after it
        return {};
    }
};

// One file on its way into the store.
class TemplateFile : public StoreFile {
public:
    bool write(const void* data, size_t len) override {
        (void)data, (void)len;   // appended to the temporary file
        return false;
    }
    Placed place(const std::string& path, bool replace, bool syncFolder) override {
        // Durable first (fsync), then renamed over `path` (replace) or linked
        // to it only when nothing is there (Taken otherwise); with syncFolder
        // the folder entry made durable too. On Failed the temporary is gone.
        (void)path, (void)replace, (void)syncFolder;
        return Placed::Failed;
    }
    // ~TemplateFile: removes the temporary file when it was never placed.
};

class TemplateStore : public Store {
public:
    std::unique_ptr<StoreFile> create(const std::string& tempPrefix) override {
        (void)tempPrefix;   // a new file named tempPrefix + six unique characters
        return std::make_unique<TemplateFile>();
    }
    ReadStatus read(const std::string& path, size_t cap, std::string& out, std::string& why) const override {
        // Missing when absent; Refused (why) for anything but a regular file of at most cap bytes.
        (void)path, (void)cap, (void)out, (void)why;
        return ReadStatus::Missing;
    }
    bool isFile(const std::string& path) const override { return size(path).has_value(); }
    std::optional<uint64_t> size(const std::string& path) const override { (void)path; return std::nullopt; }
    std::optional<double> ageOf(const std::string& path) const override { (void)path; return std::nullopt; }
    void syncFolderOf(const std::string& path) override { (void)path; }   // fsync of the folder
    bool rename(const std::string& from, const std::string& to) override { (void)from, (void)to; return false; }
    bool remove(const std::string& path) override { (void)path; return false; }
    void removeTree(const std::string& dir) override { (void)dir; }
    std::vector<std::string> list(const std::string& dir) const override { (void)dir; return {}; }
    bool makeFolders(const std::string& dir, std::string& why) override { (void)dir, (void)why; return false; }
    std::string absolute(const std::string& path) const override { return path; }
    std::string tempRoot() const override { return "/tmp"; }
    std::string makeTempFolder(const std::string& prefix) override { (void)prefix; return {}; }
    int lockFolder(const std::string& dir, const char* lockName, std::string& why) override {
        // flock(2) where there is one; a single-process platform may answer 0 and hold nothing
        (void)dir, (void)lockName, (void)why;
        return 0;
    }
    void unlockFolder(int handle) override { (void)handle; }
};

// HTTP(S) GET with the request's timeouts and size cap; polled by the main loop.
class TemplateTransport : public Transport {
public:
    int start(const TransferSpec& spec, Sink sink, std::string& why) override {
        (void)spec, (void)sink;   // body bytes to the sink as they come; a body over sizeCap fails
        why = "not provided";
        return 0;
    }
    void cancel(int id) override { (void)id; }   // its sink is never called again
    size_t active() const override { return 0; }
    std::vector<Finished> poll() override { return {}; }   // those ended since the last poll
    void wait(int ms) override { (void)ms; }   // may return at once where blocking is impossible
};

} // namespace

std::unique_ptr<AssetSource> makeFolderAssets(const std::string& dir) { (void)dir; return std::make_unique<TemplateAssets>(); }
std::unique_ptr<Store> makeStore() { return std::make_unique<TemplateStore>(); }
std::unique_ptr<Transport> makeTransport() { return std::make_unique<TemplateTransport>(); }
// Fatal faults write what engine::takeHeldLog() (trace.h) gives where the
// developer sees it, then go on as before.
void installCrashFlush() {}

} // namespace engine::platform

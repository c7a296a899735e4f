#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string parentDir(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

const Files::DiskOps* gOps = nullptr;

} // namespace

void Files::setDiskOpsForTests(const DiskOps* ops) { gOps = ops; }
const Files::DiskOps* Files::diskOpsForTests() { return gOps; }

// Never destroyed: a worker may still be reading an asset during static teardown.
Files& Files::instance() {
    static Files* f = new Files;
    return *f;
}

Files::Files() {
    const char* env = std::getenv("HOTEL_ASSETS");
    setResourceRoot(env && *env ? env : HOTEL_ASSETS_DIR);
    // Programs set their own; this one is only a fallback and is not created here.
    writable_ = withSlash(platform::store().tempRoot()) + "hotel-writable/";
}

std::shared_ptr<const platform::AssetSource> Files::assets() const {
    std::lock_guard lock(assetsLock_);
    return assets_;
}

void Files::setResourceRoot(const std::string& dir) {
    root_ = withSlash(dir);
    std::shared_ptr<const platform::AssetSource> made = platform::makeFolderAssets(root_);
    std::lock_guard lock(assetsLock_);
    assets_ = std::move(made);
    ++rootGeneration_;
    underRoot_.clear();
}

void Files::setAssetSource(std::unique_ptr<platform::AssetSource> source) {
    root_.clear();
    std::lock_guard lock(assetsLock_);
    assets_ = std::move(source);
    ++rootGeneration_;
    underRoot_.clear();
}

void Files::setOverlay(const std::string& relDir) {
    overlay_ = relDir.empty() ? relDir : withSlash(relDir);
    ++rootGeneration_;
    underRoot_.clear();
}

void Files::addSearchPath(const std::string& relOrAbs) { search_.push_back(relOrAbs); }

void Files::setSearchPaths(const std::vector<std::string>& paths) {
    search_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

bool Files::isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool Files::fileExists(const std::string& location) { return sizeOf(location).has_value(); }

std::optional<uint64_t> Files::sizeOf(const std::string& location) {
    if (location.empty()) return std::nullopt;
    if (isAbsolute(location)) return platform::store().size(location);
    auto assets = instance().assets();
    return assets ? assets->size(location) : std::nullopt;
}

std::string Files::besideOr(const std::string& file, const std::string& name) {
    if (name.empty() || isAbsolute(name)) return name;
    std::string beside = file.substr(0, file.rfind('/') + 1) + name;
    return fileExists(beside) ? beside : name;
}

std::string Files::fullPathFor(const std::string& path) const {
    if (path.empty()) return {};
    if (auto known = underRoot_.find(path); known != underRoot_.end()) return known->second;
    auto asset = [&](const std::string& p) { return assets_ && assets_->exists(p); };
    // The overlay's copy of an asset, when it has one.
    auto overlaid = [&](const std::string& found) {
        if (overlay_.empty() || !isOwn(found)) return found;
        std::string over = overlay_ + found;
        return asset(over) ? over : found;
    };
    if (isAbsolute(path)) {
        if (!root_.empty() && path.compare(0, root_.size(), root_) == 0 && asset(path.substr(root_.size()))) {
            std::string found = overlaid(path.substr(root_.size()));
            underRoot_.emplace(path, found);
            return found;
        }
        return platform::store().isFile(path) ? path : std::string();
    }
    if (asset(path)) {
        std::string found = overlaid(path);
        underRoot_.emplace(path, found);
        return found;
    }
    for (const auto& s : search_) {
        std::string p = withSlash(s) + path;
        if (isAbsolute(s) ? platform::store().isFile(p) : asset(p)) return overlaid(p);
    }
    return {};
}

void Files::setWritablePath(const std::string& dir) {
    // Absolute: paths under it are stored in settings and handed to the
    // texture cache, which takes relative ones for assets.
    writable_ = withSlash(platform::store().absolute(dir));
    std::string why;
    if (!platform::store().makeFolders(writable_, why))
        log("files: cannot create writable directory %s: %s", writable_.c_str(), why.c_str());
}

std::vector<std::string> Files::listAssets(const std::string& folder) const {
    auto assets = this->assets();
    return assets ? assets->list(folder) : std::vector<std::string>{};
}

std::optional<std::string> Files::readText(const std::string& path) const { return readFile(fullPathFor(path)); }

std::optional<std::vector<unsigned char>> Files::readBytes(const std::string& path) const {
    auto text = readFile(fullPathFor(path));
    if (!text) return std::nullopt;
    return std::vector<unsigned char>(text->begin(), text->end());
}

std::optional<std::string> Files::readFile(const std::string& location) {
    if (location.empty()) return std::nullopt;
    if (isOwn(location)) {
        auto assets = instance().assets();
        return assets ? assets->read(location) : std::nullopt;
    }
    std::string out, why;
    if (platform::store().read(location, std::numeric_limits<size_t>::max(), out, why) != platform::ReadStatus::Ok)
        return std::nullopt;
    return out;
}

Files::ReadStatus Files::readOwnFile(const std::string& path, size_t cap, std::string& out, std::string& why) {
    return platform::store().read(path, cap, out, why);
}

bool Files::writeFileAtomic(const std::string& absPath, const void* data, size_t len, bool syncDirectory) {
    auto file = platform::store().create(absPath + kTempSuffix);
    if (!file) return false;
    if (!file->write(data, len)) {
        int err = errno;
        file.reset();
        errno = err;
        return false;
    }
    return file->place(absPath, true, syncDirectory) == platform::StoreFile::Placed::Done;
}

void Files::syncDirectoryOf(const std::string& absPath) { platform::store().syncFolderOf(absPath); }

int Files::lockDirectory(const std::string& dir, std::string& why) {
    return platform::store().lockFolder(dir, kLockFile, why);
}

void Files::unlockDirectory(int fd) { platform::store().unlockFolder(fd); }

void Files::removeStaleTemps(const std::string& absPath, const char* suffix) {
    std::string dir = parentDir(absPath);
    std::string prefix = absPath.substr(absPath.rfind('/') + 1) + suffix;
    for (const std::string& name : platform::store().list(dir))
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            platform::store().remove(withSlash(dir) + name);
}

} // namespace engine

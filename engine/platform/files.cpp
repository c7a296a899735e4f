#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writeAll(int fd, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

template <class Out>
std::optional<Out> readWhole(const std::string& absPath) {
    if (absPath.empty()) return std::nullopt;
    FILE* f = std::fopen(absPath.c_str(), "rb");
    if (!f) return std::nullopt;
    Out out;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

const Files::DiskOps kRealOps{::fsync, ::rename};
const Files::DiskOps* gOps = &kRealOps;

} // namespace

void Files::setDiskOpsForTests(const DiskOps* ops) { gOps = ops ? ops : &kRealOps; }

Files& Files::instance() { static Files f; return f; }

Files::Files() {
    const char* env = std::getenv("HOTEL_ASSETS");
    setResourceRoot(env && *env ? env : HOTEL_ASSETS_DIR);
    // Programs set their own; this one is only a fallback and is not created here.
    const char* tmp = std::getenv("TMPDIR");
    writable_ = withSlash(tmp && *tmp ? tmp : "/tmp") + "hotel-writable/";
}

void Files::setResourceRoot(const std::string& dir) {
    root_ = withSlash(dir);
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

bool Files::fileExists(const std::string& absPath) {
    struct stat st;
    return !absPath.empty() && ::stat(absPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Files::besideOr(const std::string& file, const std::string& name) {
    if (name.empty() || isAbsolute(name)) return name;
    std::string beside = file.substr(0, file.rfind('/') + 1) + name;
    return fileExists(beside) ? beside : name;
}

std::string Files::fullPathFor(const std::string& path) const {
    if (path.empty()) return {};
    if (auto known = underRoot_.find(path); known != underRoot_.end()) return known->second;
    const bool absolute = isAbsolute(path);
    // The overlay's copy of a file under the root, when it has one.
    auto overlaid = [this](const std::string& found) {
        if (overlay_.empty() || !isOwn(found)) return found;
        std::string over = root_ + overlay_ + found.substr(root_.size());
        return fileExists(over) ? over : found;
    };
    std::string p = absolute ? path : root_ + path;
    if (fileExists(p)) {
        p = overlaid(p);
        if (isOwn(p)) underRoot_.emplace(path, p);
        return p;
    }
    if (absolute) return {};
    for (const auto& s : search_) {
        p = withSlash(isAbsolute(s) ? s : root_ + s) + path;
        if (fileExists(p)) return overlaid(p);
    }
    return {};
}

void Files::setWritablePath(const std::string& dir) {
    // Absolute: paths under it are stored in settings and handed to the
    // texture cache, which resolves relative ones against the assets.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
    writable_ = withSlash(ec ? dir : abs.lexically_normal().string());
    ec.clear();
    std::filesystem::create_directories(writable_, ec);
    if (ec) log("files: cannot create writable directory %s: %s", writable_.c_str(), ec.message().c_str());
}

std::optional<std::string> Files::readText(const std::string& path) const {
    return readWhole<std::string>(fullPathFor(path));
}

std::optional<std::vector<unsigned char>> Files::readBytes(const std::string& path) const {
    return readWhole<std::vector<unsigned char>>(fullPathFor(path));
}

std::optional<std::string> Files::readFile(const std::string& path) { return readWhole<std::string>(path); }

Files::ReadStatus Files::readOwnFile(const std::string& path, size_t cap, std::string& out, std::string& why) {
    out.clear();
    // Non-blocking: opening a FIFO with no writer must not wait for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        why = std::strerror(errno);
        return ReadStatus::Refused;
    }
    struct stat st;
    ReadStatus status = ReadStatus::Ok;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        status = ReadStatus::Refused;
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        status = ReadStatus::Refused;
    } else if (static_cast<unsigned long long>(st.st_size) > cap) {
        why = "larger than " + std::to_string(cap) + " bytes";
        status = ReadStatus::Refused;
    } else {
        // Read to the end, not to the size fstat gave: the file may have grown.
        char buf[16384];
        while (status == ReadStatus::Ok) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) { why = std::strerror(errno); status = ReadStatus::Refused; break; }
            if (n == 0) break;
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > cap) {
                why = "larger than " + std::to_string(cap) + " bytes";
                status = ReadStatus::Refused;
            }
        }
    }
    ::close(fd);
    if (status != ReadStatus::Ok) out.clear();
    return status;
}

bool Files::writeFileAtomic(const std::string& absPath, const void* data, size_t len, bool syncDirectory) {
    std::string tmp = absPath + kTempSuffix + "XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    // The data must be on the disk before the rename makes it the file: a
    // power cut between the two would otherwise leave an empty file in place.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data, len) && gOps->fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (ok && gOps->rename(tmp.c_str(), absPath.c_str()) != 0) { ok = false; err = errno; }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    // The rename itself must reach the disk too.
    if (syncDirectory) syncDirectoryOf(absPath);
    return true;
}

void Files::syncDirectoryOf(const std::string& absPath) {
    int dfd = ::open(parentDir(absPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        gOps->fsync(dfd);
        ::close(dfd);
    }
}

int Files::lockDirectory(const std::string& dir, std::string& why) {
    const std::string path = withSlash(dir) + kLockFile;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) {
        why = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    // flock: released by the kernel when the holder ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char pid[24] = {};
        ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (err == EWOULDBLOCK) {
            why = "another instance of the game is using " + dir;
            if (n > 0) why += std::string(" (process ") + std::string(pid, size_t(n)).substr(0, std::strcspn(pid, "\n")) + ")";
        } else {
            why = "cannot lock " + path + ": " + std::strerror(err);
        }
        return -1;
    }
    // Who holds it, for the message the next one gives.
    const std::string me = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) < 0) {
        // the lock holds without it
    }
    return fd;
}

void Files::unlockDirectory(int fd) {
    if (fd >= 0) ::close(fd);
}

void Files::removeStaleTemps(const std::string& absPath, const char* suffix) {
    std::string dir = parentDir(absPath);
    std::string prefix = absPath.substr(absPath.rfind('/') + 1) + suffix;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            std::filesystem::remove(e.path(), ec);
    }
}

} // namespace engine

// Writable store: the local file system through POSIX calls.
#include "engine/platform/files.h"
#include "engine/platform/posix/posix.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace engine::platform {
namespace {

// Tests watch (or fail) the calls that make a file durable and put it in place.
int doFsync(int fd) {
    const Files::DiskOps* ops = Files::diskOpsForTests();
    return ops ? ops->fsync(fd) : ::fsync(fd);
}
int doRename(const char* from, const char* to) {
    const Files::DiskOps* ops = Files::diskOpsForTests();
    return ops ? ops->rename(from, to) : ::rename(from, to);
}

std::string parentDir(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFile : public StoreFile {
public:
    PosixFile(int fd, std::string tmp) : fd_(fd), tmp_(std::move(tmp)) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
    }
    bool write(const void* data, size_t len) override {
        const char* p = static_cast<const char*>(data);
        while (fd_ >= 0 && len > 0) {
            ssize_t n = ::write(fd_, p, len);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) { failed_ = errno ? errno : EIO; return false; }
            p += n;
            len -= size_t(n);
        }
        return fd_ >= 0 && !failed_;
    }
    Placed place(const std::string& path, bool replace, bool syncFolder) override {
        if (tmp_.empty()) { errno = EINVAL; return Placed::Failed; }
        // The data must be on the disk before the name points at it: a power
        // cut between the two would otherwise leave an empty file in place.
        if (fd_ >= 0) {
            bool ok = !failed_ && doFsync(fd_) == 0;
            int err = ok ? 0 : (failed_ ? failed_ : errno);
            if (::close(fd_) != 0 && ok) { ok = false; err = errno; }
            fd_ = -1;
            if (!ok) return fail(err);
        }
        if (replace) {
            if (doRename(tmp_.c_str(), path.c_str()) != 0) return fail(errno);
            tmp_.clear();
        } else {
            // link() fails where a file is, instead of replacing it.
            if (::link(tmp_.c_str(), path.c_str()) != 0) {
                if (errno == EEXIST) return Placed::Taken;
                return fail(errno);
            }
            ::unlink(tmp_.c_str());
            tmp_.clear();
        }
        if (syncFolder) store().syncFolderOf(path);
        return Placed::Done;
    }
private:
    Placed fail(int err) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink(tmp_.c_str());
        tmp_.clear();
        errno = err;
        return Placed::Failed;
    }
    int fd_;
    std::string tmp_;
    int failed_ = 0;
};

class PosixStore : public Store {
public:
    std::unique_ptr<StoreFile> create(const std::string& tempPrefix) override {
        std::string tmp = tempPrefix + "XXXXXX";
        int fd = ::mkstemp(tmp.data());
        if (fd < 0) return nullptr;
        if (::fchmod(fd, 0644) != 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = err;
            return nullptr;
        }
        return std::make_unique<PosixFile>(fd, std::move(tmp));
    }

    ReadStatus read(const std::string& path, size_t cap, std::string& out, std::string& why) const override {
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

    bool isFile(const std::string& path) const override { return size(path).has_value(); }

    std::optional<uint64_t> size(const std::string& path) const override {
        struct stat st;
        if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return uint64_t(st.st_size);
    }

    std::optional<double> ageOf(const std::string& path) const override {
        struct stat st;
        if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        return double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
    }

    void syncFolderOf(const std::string& path) override {
        int dfd = ::open(parentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            doFsync(dfd);
            ::close(dfd);
        }
    }

    bool rename(const std::string& from, const std::string& to) override { return doRename(from.c_str(), to.c_str()) == 0; }
    bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    void removeTree(const std::string& dir) override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::vector<std::string> list(const std::string& dir) const override {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
        return names;
    }

    bool makeFolders(const std::string& dir, std::string& why) override {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) why = ec.message();
        return !ec;
    }

    std::string absolute(const std::string& path) const override {
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(path.empty() ? "." : path, ec);
        return ec ? path : abs.lexically_normal().string();
    }

    std::string tempRoot() const override {
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }

    std::string makeTempFolder(const std::string& prefix) override {
        std::string tmpl = tempRoot() + "/" + prefix + "XXXXXX";
        return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }

    int lockFolder(const std::string& dir, const char* lockName, std::string& why) override {
        const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + lockName;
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

    void unlockFolder(int fd) override {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::unique_ptr<Store> makePosixStore() { return std::make_unique<PosixStore>(); }

} // namespace engine::platform

#include "host/gallery.h"
#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace host::gallery {
namespace {

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Temporary copies a killed save left behind: ours (the prefix both desktop
// hosts use), regular files only, and old enough that no save still writes them.
void sweepStale(const std::string& dir) {
    std::error_code ec;
    const auto before = std::filesystem::file_time_type::clock::now() - kStaleAfter;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(kTempPrefix, 0) != 0 || !e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        if (e.last_write_time(ec) < before && !ec && std::filesystem::remove(e.path(), ec))
            engine::log("gallery: removed %s, left by an earlier save", e.path().c_str());
    }
}

} // namespace

std::string defaultDir() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = pictures && *pictures ? std::filesystem::path(pictures)
                                 : home && *home      ? std::filesystem::path(home) / "Pictures"
                                                      : std::filesystem::path("Pictures");
    return (base / "Hotel").string();
}

std::string takeOption(int& argc, char** argv) {
    std::string dir;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gallery") == 0 && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return dir.empty() ? defaultDir() : dir;
}

std::string save(const std::string& picture, const std::string& dir) {
    auto bytes = engine::Files::readFile(picture);
    if (!bytes || bytes->empty()) {
        engine::log("gallery: no picture at %s", picture.c_str());
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    sweepStale(dir);
    // Complete under a hidden temporary name first; then linked to a free name,
    // which fails instead of replacing a photo that is already there.
    std::string tmp = (std::filesystem::path(dir) / (std::string(kTempPrefix) + "XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        engine::log("gallery: cannot write into %s: %s", dir.c_str(), std::strerror(errno));
        return {};
    }
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, *bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::string placed;
    for (int n = 1; ok && placed.empty() && n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "hotel-%04d.png", n);
        std::string target = (std::filesystem::path(dir) / name).string();
        if (::link(tmp.c_str(), target.c_str()) == 0) placed = target;
        else if (errno != EEXIST) ok = false;
    }
    const int err = errno;
    ::unlink(tmp.c_str());
    if (placed.empty()) {
        engine::log("gallery: cannot save the photo into %s: %s", dir.c_str(), std::strerror(err));
        return {};
    }
    engine::log("gallery: photo saved as %s", placed.c_str());
    return placed;
}

} // namespace host::gallery

#include "host/gallery.h"
#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace host::gallery {
namespace {

// Temporary copies a killed save left behind: ours (the prefix both desktop
// hosts use), regular files only, and old enough that no save still writes them.
void sweepStale(engine::platform::Store& store, const std::string& dir) {
    const double before = std::chrono::duration<double>(kStaleAfter).count();
    for (const std::string& name : store.list(dir)) {
        if (name.rfind(kTempPrefix, 0) != 0) continue;
        const std::string path = (std::filesystem::path(dir) / name).string();
        auto age = store.ageOf(path);
        if (age && *age > before && store.remove(path)) engine::log("gallery: removed %s, left by an earlier save", path.c_str());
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
        // A "--gallery" in last place has no value and stays in argv; when it is given twice the
        // last one wins.
        if (std::strcmp(argv[i], "--gallery") == 0 && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    // Keeps argv null-terminated after the shift: "prog --gallery d -x" becomes "prog -x" with
    // argc 2.
    argv[argc] = nullptr;
    return dir.empty() ? defaultDir() : dir;
}

std::string save(const std::string& picture, const std::string& dir) {
    auto bytes = engine::Files::readFile(picture);
    if (!bytes || bytes->empty()) {
        engine::log("gallery: no picture at %s", picture.c_str());
        return {};
    }
    engine::platform::Store& store = engine::platform::store();
    std::string why;
    store.makeFolders(dir, why);
    sweepStale(store, dir);
    // Complete under a hidden temporary name first; then placed under a free
    // name, which fails instead of replacing a photo that is already there.
    auto file = store.create((std::filesystem::path(dir) / kTempPrefix).string());
    if (!file) {
        engine::log("gallery: cannot write into %s: %s", dir.c_str(), std::strerror(errno));
        return {};
    }
    bool ok = file->write(bytes->data(), bytes->size());
    std::string placed;
    for (int n = 1; ok && placed.empty() && n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "hotel-%04d.png", n);
        std::string target = (std::filesystem::path(dir) / name).string();
        switch (file->place(target, false, true)) {
        case engine::platform::StoreFile::Placed::Done: placed = target; break;
        case engine::platform::StoreFile::Placed::Taken: break;
        case engine::platform::StoreFile::Placed::Failed: ok = false; break;
        }
    }
    const int err = errno;
    file.reset();
    if (placed.empty()) {
        engine::log("gallery: cannot save the photo into %s: %s", dir.c_str(), std::strerror(err));
        return {};
    }
    engine::log("gallery: photo saved as %s", placed.c_str());
    return placed;
}

} // namespace host::gallery

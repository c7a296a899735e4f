// The desktop hosts' gallery on a real temporary directory: each photo under
// a new name, earlier ones untouched, nothing partial or temporary left, and
// clean failures for a missing picture or a gallery that cannot take files.
#include "support/harness.h"
#include "platform/trace_events.h"
#include "engine/platform/files.h"
#include "host/gallery.h"
#include <cerrno>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// Lists every entry, not just the photos, so a leftover temporary file would make a comparison
// fail. Sorted because directory order is unspecified.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

// SetUp only works out the two paths and creates neither, so a test starts with no picture and no
// gallery folder unless it makes them.
struct Gallery : EngineTest {
    fs::path picture, dir;
    void SetUp() override {
        EngineTest::SetUp();
        picture = fs::path(tempDir) / host::gallery::kPhotoFile;
        dir = fs::path(tempDir) / "Pictures" / "Hotel";
    }
};

TEST_F(Gallery, EachPhotoGetsANewNameAndEarlierOnesStay) {
    fs::create_directories(dir);
    // Takes number 2 in advance: the first photo gets 0001, the second has to skip to 0003, and
    // the third gets 0004.
    write(dir / "hotel-0002.png", "someone else's");
    const char* pictures[] = {"first", "second", "third"};
    std::vector<std::string> saved;
    for (const char* text : pictures) {
        write(picture, text);
        saved.push_back(host::gallery::save(picture.string(), dir.string()));
    }
    EXPECT_EQ(saved, (std::vector<std::string>{(dir / "hotel-0001.png").string(), (dir / "hotel-0003.png").string(),
                                               (dir / "hotel-0004.png").string()}));
    EXPECT_EQ(contents(dir / "hotel-0001.png"), "first");
    EXPECT_EQ(contents(dir / "hotel-0002.png"), "someone else's");
    EXPECT_EQ(contents(dir / "hotel-0004.png"), "third");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"hotel-0001.png", "hotel-0002.png", "hotel-0003.png", "hotel-0004.png"}))
        << "no temporary file left";
}

// What killed saves leave (ours: the prefix, from this host or the Java one)
// goes at the next save once it is old; a copy that may still be written, and
// anything not ours or not a plain file, stays.
TEST_F(Gallery, ASaveSweepsOnlyOurOldTemporaryCopies) {
    fs::create_directories(dir);
    const auto old = fs::file_time_type::clock::now() - host::gallery::kStaleAfter - std::chrono::minutes(1);
    for (const char* name : {".hotel-photo-Ab3xYz", ".hotel-photo-8263540152617.tmp", ".hotel-photo-fresh1",
                             ".hotel-photos.db", "hotel-0001.png", ".thumbnails-x"}) {
        write(dir / name, "x");
        if (std::string(name) != ".hotel-photo-fresh1") fs::last_write_time(dir / name, old);
    }
    write(fs::path(tempDir) / "elsewhere", "keep");
    fs::create_symlink(fs::path(tempDir) / "elsewhere", dir / ".hotel-photo-link");
    fs::create_directory(dir / ".hotel-photo-dir");
    write(picture, "photo");
    EXPECT_EQ(host::gallery::save(picture.string(), dir.string()), (dir / "hotel-0002.png").string());
    EXPECT_EQ(names(dir), (std::vector<std::string>{".hotel-photo-dir", ".hotel-photo-fresh1", ".hotel-photo-link",
                                                    ".hotel-photos.db", ".thumbnails-x", "hotel-0001.png", "hotel-0002.png"}));
    EXPECT_EQ(contents(fs::path(tempDir) / "elsewhere"), "keep");
}

TEST_F(Gallery, FailsCleanlyWithoutAPictureOrAUsableFolder) {
    EXPECT_EQ(host::gallery::save(picture.string(), dir.string()), "") << "no picture yet";
    EXPECT_FALSE(fs::exists(dir / "hotel-0001.png"));
    write(picture, "photo");
    write(fs::path(tempDir) / "file", "x");
    // "file" is a regular file, so no folder can be created beneath it. The save must return an
    // empty string and leave that file's contents alone.
    EXPECT_EQ(host::gallery::save(picture.string(), (fs::path(tempDir) / "file" / "Hotel").string()), "");
    EXPECT_EQ(contents(fs::path(tempDir) / "file"), "x");
}

TEST_F(Gallery, TheOptionNamesTheFolderAndLeavesTheGamesOptions) {
    std::string words[] = {"hotel-desktop", "--seed", "7", "--gallery", "/tmp/g", "--start", "MainMenu"};
    char* argv[8];
    // argv points into the strings of `words`, which must therefore outlive it.
    for (int i = 0; i < 7; ++i) argv[i] = words[i].data();
    argv[7] = nullptr;
    int argc = 7;
    EXPECT_EQ(host::gallery::takeOption(argc, argv), "/tmp/g");
    // The option and its value are both removed, 7 - 2 = 5. "--start" moves from index 5 to 3, and
    // the closing null pointer moves down to index 5.
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(argv[3], "--start");
    EXPECT_EQ(argv[5], nullptr);

    int plain = 1;
    char* none[] = {words[0].data(), nullptr};
    // With no option given, the folder comes from this variable with "Hotel" appended.
    setenv("XDG_PICTURES_DIR", "/srv/pics", 1);
    EXPECT_EQ(host::gallery::takeOption(plain, none), "/srv/pics/Hotel");
    // Has to be cleared before defaultDir() is checked, or it would be used ahead of HOME.
    unsetenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    // HOME may be unset, and a path cannot be built from a null pointer.
    if (home) {
        EXPECT_EQ(host::gallery::defaultDir(), (fs::path(home) / "Pictures" / "Hotel").string());
    }
}

namespace {
// The store's durability calls, watched; `gFail` makes every fsync fail.
std::vector<std::string> gSynced;
bool gFail = false;
int watchFsync(int fd) {
    std::error_code ec;
    gSynced.push_back(fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename().string());
    if (gFail) { errno = EIO; return -1; }
    return ::fsync(fd);
}
const engine::Files::DiskOps kWatch{watchFsync, ::rename};
} // namespace

// A power cut must find the photo whole or not at all: its bytes reach the
// disk under the temporary name, then its folder entry; a failed sync saves
// nothing and leaves nothing.
TEST_F(Gallery, ThePhotoIsOnTheDiskBeforeItHasItsName) {
    fs::create_directories(dir);
    write(picture, "photo");
    gSynced.clear();
    gFail = false;
    engine::Files::setDiskOpsForTests(&kWatch);
    EXPECT_EQ(host::gallery::save(picture.string(), dir.string()), (dir / "hotel-0001.png").string());
    ASSERT_EQ(gSynced.size(), 2u);
    EXPECT_EQ(gSynced[0].rfind(".hotel-photo-", 0), 0u) << gSynced[0];
    EXPECT_EQ(gSynced[1], "Hotel");

    gFail = true;
    engine::Trace::instance().clearLines();
    EXPECT_EQ(host::gallery::save(picture.string(), dir.string()), "");
    engine::Files::setDiskOpsForTests(nullptr);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(names(dir), std::vector<std::string>{"hotel-0001.png"});
}

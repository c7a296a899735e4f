#include "asset_root.h"
#include <sys/stat.h>

using engine::Files;

namespace {

struct FilesTest : AssetRootTest {
    void SetUp() override {
        AssetRootTest::SetUp();
        // An absolute search path outside the asset root; e.txt can be found through this one
        // only.
        Files::instance().addSearchPath(tempDir + "outside");
    }
};

} // namespace

TEST_F(FilesTest, ResolvesRootFirstThenSearchPathsInOrder) {
    putFile(root + "a.png", "root");
    putFile(root + "misc/a.png", "misc");
    putFile(root + "misc/b.png", "misc");
    putFile(root + "sounds/b.png", "sounds");
    putFile(root + "sounds/c.mp3", "sounds");
    putFile(root + "sounds/sub/d.mp3", "sub");
    putFile(tempDir + "outside/e.txt", "abs search");
    std::filesystem::create_directories(root + "misc/dir.png");
    struct Case { const char* asked; std::string found; } cases[] = {
        {"a.png", "a.png"},   // the asset path found
        {"b.png", "misc/b.png"},
        {"c.mp3", "sounds/c.mp3"},
        {"sounds/c.mp3", "sounds/c.mp3"},
        {"sub/d.mp3", "sounds/sub/d.mp3"},
        {"e.txt", tempDir + "outside/e.txt"},
        {"dir.png", ""},     // a directory is not an asset
        {"none.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(Files::instance().fullPathFor(c.asked), c.found);
        EXPECT_EQ(Files::instance().exists(c.asked), !c.found.empty());
    }
    EXPECT_EQ(Files::instance().fullPathFor(root + "misc/a.png"), "misc/a.png");   // under the root: the asset it names
    EXPECT_EQ(Files::instance().fullPathFor(root + "nope.png"), "");
    EXPECT_EQ(Files::instance().readText("b.png"), "misc");
    EXPECT_EQ(Files::instance().readBytes("a.png"), (std::vector<unsigned char>{'r', 'o', 'o', 't'}));
    EXPECT_FALSE(Files::instance().readText("none.png"));
}

TEST_F(FilesTest, WritableDirectoryIsCreatedAndEndsWithSlash) {
    std::string saved = Files::instance().writablePath();
    Files::instance().setWritablePath(tempDir + "w/deep");
    EXPECT_EQ(Files::instance().writablePath(), tempDir + "w/deep/");
    EXPECT_TRUE(std::filesystem::is_directory(tempDir + "w/deep"));
    Files::instance().setWritablePath(saved);
}

// Paths under a relative writable folder are stored in settings and loaded
// later as pictures: they must not resolve against the assets.
TEST_F(FilesTest, RelativeWritableDirectoryIsMadeAbsolute) {
    std::string saved = Files::instance().writablePath();
    // The working directory belongs to the whole process, so it is put back before the checks. The
    // path was read while tempDir was current: "rel/./w" becomes tempDir + "rel/w/", without the
    // dot and with a final slash.
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(tempDir);
    Files::instance().setWritablePath("rel/./w");
    std::string got = Files::instance().writablePath();
    std::filesystem::current_path(cwd);
    Files::instance().setWritablePath(saved);
    EXPECT_EQ(got, tempDir + "rel/w/");
    EXPECT_TRUE(std::filesystem::is_directory(tempDir + "rel/w"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    std::string path = tempDir + "photo.png";
    putFile(path, "old contents that are longer");
    std::string data(100000, 'x');
    ASSERT_TRUE(Files::writeFileAtomic(path, data.data(), data.size()));
    EXPECT_EQ(Files::readFile(path), data);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mode has to be exactly 0644, whatever mode the file swapped in was created with.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Zero bytes is a real write: the file stays and becomes empty.
    ASSERT_TRUE(Files::writeFileAtomic(path, "", 0));
    EXPECT_EQ(Files::readFile(path), "");

    // A missing parent directory makes the write fail and is not created. The listing below would
    // show both a new directory and a leftover temporary file.
    EXPECT_FALSE(Files::writeFileAtomic(tempDir + "no/such/dir/f", "x", 1));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tempDir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"photo.png"}));
}

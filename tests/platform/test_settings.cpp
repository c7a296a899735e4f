#include "support/harness.h"
#include "trace_events.h"
#include "engine/platform/files.h"
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::Settings;

namespace {

Settings& store() { return Settings::instance(); }

// Puts bytes in place behind the store's back. The stream is a temporary, so the file is closed
// and complete when the statement ends.
void writeRaw(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The marker keeps a missing file apart from an empty one when a comparison fails.
std::string readRaw(const std::string& path) {
    return engine::Files::readFile(path).value_or("<missing>");
}

struct SettingsTest : EngineTest {
    // Stands in for a restart: close() writes what is pending and open() loads the file, so values
    // read afterwards came from disk.
    void relaunch() {
        store().close();
        store().open(tempDir);
    }
};

} // namespace

TEST_F(SettingsTest, ValuesAndTypesSurviveARelaunch) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one.
    const std::string bad = std::string("a\xff") + "b";
    store().setBool("b", true);
    // INT_MIN has to be computed: 2147483648 does not fit an int, and the minus sign is not part
    // of the literal.
    store().setInt("i", -2147483647 - 1);
    store().setFloat("f", 0.1f);
    store().setFloat("whole", 3.0f);
    store().setString("s", "h\xc3\xa9llo \"q\"\n\xf0\x9f\x98\x80");
    // The explicit length keeps the zero byte and the y behind it.
    store().setString("nul", std::string("x\0y", 3));
    store().setString("bad", bad);
    store().setString("empty", "");
    EXPECT_EQ(store().getString("bad"), bad);   // what the game wrote, until relaunch
    relaunch();

    EXPECT_TRUE(store().getBool("b"));
    EXPECT_EQ(store().getInt("i"), -2147483647 - 1);
    EXPECT_EQ(store().getFloat("f"), 0.1f);
    EXPECT_EQ(store().getFloat("whole"), 3.0f);
    EXPECT_EQ(store().getString("whole", "def"), "def");   // stayed a float, not text
    EXPECT_EQ(store().getString("s"), "h\xc3\xa9llo \"q\"\n\xf0\x9f\x98\x80");
    EXPECT_EQ(store().getString("nul"), std::string("x\0y", 3));
    // The byte 0xff is not valid UTF-8, so after the relaunch it has become U+FFFD, the three
    // bytes ef bf bd.
    EXPECT_EQ(store().getString("bad"), "a\xef\xbf\xbd" "b");
    EXPECT_TRUE(store().has("empty"));
    // A stored empty string counts as present, so the default is not used.
    EXPECT_EQ(store().getString("empty", "def"), "");
    EXPECT_FALSE(store().has("never"));
    EXPECT_EQ(store().getInt("never", 7), 7);

    // A float written as whole number must still be a real in the file.
    Json file = parseJson(readRaw(store().filePath()));
    ASSERT_TRUE(file);
    EXPECT_TRUE(json_is_real(json_object_get(file.get(), "whole")));
    EXPECT_TRUE(json_is_integer(json_object_get(file.get(), "i")));
    EXPECT_TRUE(json_is_true(json_object_get(file.get(), "b")));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SettingsTest, WritesAreVisibleAtOnceAndLastTypeWins) {
    store().setInt("k", 5);
    EXPECT_EQ(store().getInt("k"), 5);
    store().setString("k", "five");
    EXPECT_EQ(store().getString("k"), "five");
    // A key holds one value of one type: the string has replaced the 5, and reading an int gives
    // the default.
    EXPECT_EQ(store().getInt("k", -1), -1);
    relaunch();
    EXPECT_EQ(store().getString("k"), "five");
}

TEST_F(SettingsTest, ReadingAsAnotherTypeConverts) {
    store().setInt("zero", 0);
    store().setInt("two", 2);
    store().setBool("yes", true);
    store().setFloat("neg", -2.75f);
    store().setFloat("huge", 1e20f);
    store().setString("text", "1");
    // Any number but zero is true. Floats lose their fraction towards zero, so -2.75 gives -2, and
    // 1e20 is held at the largest int. The defaults used below are false, -9 and -9.0, which is
    // what text returns.
    struct Case { const char* key; bool b; int i; float f; } cases[] = {
        {"zero", false, 0, 0.0f},
        {"two", true, 2, 2.0f},
        {"yes", true, 1, 1.0f},
        {"neg", true, -2, -2.75f},
        {"huge", true, 2147483647, 1e20f},
        {"text", false, -9, -9.0f},   // text never converts: defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store().getBool(c.key, false), c.b);
        EXPECT_EQ(store().getInt(c.key, -9), c.i);
        EXPECT_EQ(store().getFloat(c.key, -9.0f), c.f);
    }
    // Numbers do not turn into text either.
    EXPECT_EQ(store().getString("two", "def"), "def");
}

TEST_F(SettingsTest, EveryWriteIsTracedWithItsType) {
    store().setBool("b", false);
    store().setInt("i", 20);
    store().setFloat("f", 0.5f);
    store().setString("s", "NULL");
    store().setString("s", "NULL");   // unchanged, still recorded
    auto ev = traceEvents("setting");
    ASSERT_EQ(ev.size(), 5u);
    // Values are compared as JSON text, so a string keeps its quotes: the text NULL must not be
    // traced as a JSON null.
    const char* want[][3] = {{"\"b\"", "\"bool\"", "false"}, {"\"i\"", "\"int\"", "20"},
                             {"\"f\"", "\"float\"", "0.5"}, {"\"s\"", "\"string\"", "\"NULL\""},
                             {"\"s\"", "\"string\"", "\"NULL\""}};
    for (size_t k = 0; k < ev.size(); ++k) {
        EXPECT_EQ(field(ev[k], "key"), want[k][0]);
        EXPECT_EQ(field(ev[k], "type"), want[k][1]);
        EXPECT_EQ(field(ev[k], "value"), want[k][2]);
    }
}

TEST_F(SettingsTest, NonFiniteFloatIsRefused) {
    store().setFloat("f", 1.5f);
    // Drops the event of the accepted 1.5, so that only the two refused writes are counted.
    engine::Trace::instance().clearLines();
    store().setFloat("f", NAN);
    store().setFloat("f", INFINITY);
    EXPECT_EQ(store().getFloat("f"), 1.5f);
    // One log line for each refusal, no setting event, and the old value stays.
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_TRUE(traceEvents("setting").empty());
}

TEST_F(SettingsTest, ManyWritesInOneFrameMakeOneFileWrite) {
    for (int i = 0; i < 100; ++i) store().setInt("n", i);
    EXPECT_TRUE(store().dirty());
    EXPECT_FALSE(engine::Files::fileExists(store().filePath()));   // nothing before the frame ends
    frames(1);
    EXPECT_EQ(store().fileWrites(), 1u);
    EXPECT_FALSE(store().dirty());
    store().sync();
    EXPECT_NE(readRaw(store().filePath()).find("99"), std::string::npos);
    frames(3);
    store().flush();   // nothing pending: no write
    EXPECT_EQ(store().fileWrites(), 1u);
    for (int f = 0; f < 2; ++f) {
        store().setInt("a", f);
        store().setInt("b", f);
        frames(1);
    }
    EXPECT_EQ(store().fileWrites(), 3u);
}

// Scenes write the same flags again and again; each rewrite costs two fsyncs.
TEST_F(SettingsTest, WritingTheSameValueAgainMakesNoFileWrite) {
    store().setInt("n", 1);
    store().setString("s", "x");
    frames(1);
    ASSERT_EQ(store().fileWrites(), 1u);
    engine::Trace::instance().clearLines();
    store().setInt("n", 1);
    store().setString("s", "x");
    EXPECT_FALSE(store().dirty());
    EXPECT_EQ(traceEvents("setting").size(), 2u);   // still traced
    frames(1);
    EXPECT_EQ(store().fileWrites(), 1u);
    // The number is equal but the type is not; without a write the relaunch would bring back an
    // int.
    store().setFloat("n", 1.0f);   // another type is a change
    EXPECT_TRUE(store().dirty());
    frames(1);
    EXPECT_EQ(store().fileWrites(), 2u);
    relaunch();
    EXPECT_EQ(store().getFloat("n"), 1.0f);
}

TEST_F(SettingsTest, CloseFlushesPendingWrites) {
    store().setBool("b", true);
    store().close();
    // Read before the store is opened again, so the text can only have come from close().
    EXPECT_NE(readRaw(tempDir + "settings.json").find("true"), std::string::npos);
    // Leaves the shared store open, as the test found it.
    store().open(tempDir);
}

TEST_F(SettingsTest, CorruptFileStartsEmptyWithOneLogLineAndIsMovedAside) {
    const std::string file = tempDir + "settings.json", aside = file + ".corrupt";
    const char* files[] = {
        "garbage \x01\x02",
        "{\"a\": 1, \"b\": tr",             // truncated mid-write by something else
        "",
        "[1, 2]",                           // not an object
        "{\"a\": 1} {\"b\": 2}",                // more than one
        "{\"a\": 1, \"b\": \"\xff",             // a bad byte, then truncated
        "{\"a\" 1}",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        store().close();
        writeRaw(file, text);
        engine::Trace::instance().clearLines();
        store().open(tempDir);
        EXPECT_FALSE(store().has("a"));
        auto logs = logLines();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("corrupt"), std::string::npos);
        EXPECT_NE(logs[0].find(file), std::string::npos);
        EXPECT_EQ(readRaw(aside), text);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // The store works on and writes a new file at the next flush.
    store().setInt("a", 1);
    relaunch();
    EXPECT_EQ(store().getInt("a"), 1);
}

// One bad value costs its key only; the file as it was is kept once.
TEST_F(SettingsTest, UnreadableValuesAreDroppedOneByOne) {
    const std::string file = tempDir + "settings.json", aside = file + ".corrupt";
    struct Case { std::string text; std::vector<std::string> kept; };
    // Values Jansson refuses the whole text for cost their key only too.
    auto around = [](const std::string& bad) { return "{\"a\": 1, " + bad + ",\n \"s\": \"x\"}"; };
    const Case cases[] = {
        {"{\"a\": 1, \"big\": 99999999999, \"s\": \"x\"}", {"a", "s"}},   // out of int range
        {"{\"a\": 1e300, \"b\": true}", {"b"}},                            // not a float
        {"{\"a\": null, \"b\": {\"nested\": 1}, \"c\": [1]}", {}},
        {around("\"big\": 1e400"), {"a", "s"}},
        {around("\"big\": 99999999999999999999"), {"a", "s"}},
        {around("\"big\": \"\\ud800\""), {"a", "s"}},
        {around("\"big\": \"caf\xe9\""), {"a", "s"}},                  // not UTF-8
        {around("\"b\\u0000ig\": 2"), {"a", "s"}},                       // a NUL in the key
        {around("\"\xfe\": 2"), {"a", "s"}},
        {around("\"big\": " + std::string(3000, '[') + std::string(3000, ']')), {"a", "s"}},
        {around("\"big\": {\"x\": \"}]\\\"\", \"y\": [1e400]}"), {"a", "s"}},   // brackets inside strings
        {"{\"b\": 99999999999999999999, \"b\": true}", {"b"}},        // the last one wins, as in a clean file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store().close();
        writeRaw(file, c.text);
        engine::Trace::instance().clearLines();
        store().open(tempDir);
        for (const char* k : {"a", "b", "s", "big", "c"}) {
            bool want = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
            EXPECT_EQ(store().has(k), want) << k;
        }
        auto logs = logLines();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("unreadable"), std::string::npos);
        EXPECT_EQ(readRaw(aside), c.text);
        // The first frame writes the good keys back; the copy stays.
        EXPECT_TRUE(store().dirty());
        relaunch();
        EXPECT_EQ(readRaw(aside), c.text);
        for (const std::string& k : c.kept) EXPECT_TRUE(store().has(k)) << k;
        EXPECT_TRUE(logLines().size() == 1u);   // the rewritten file reads clean
    }
}

// What is not a small regular file is never read: no blocking, no reading
// until memory runs out. It is moved aside, the link itself and not its target.
TEST_F(SettingsTest, OddFilesAreMovedAsideUnread) {
    const std::string file = tempDir + "settings.json", aside = file + ".corrupt";
    // make returns void because ASSERT_ macros leave their function with a plain return; a failure
    // there ends the lambda, not the test.
    struct Case { const char* name; std::function<void()> make; };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0); }},
        {"directory", [&] { std::filesystem::create_directory(file); }},
        {"over 1 MiB", [&] { writeRaw(file, "{\"a\": \"" + std::string(1 << 20, 'x') + "\"}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().close();
        // remove_all deletes a link itself and also copes with the directory case, so each pass
        // starts with neither name in use.
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(aside);
        c.make();
        engine::Trace::instance().clearLines();
        store().open(tempDir);
        EXPECT_FALSE(store().has("a"));
        auto logs = logLines();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("corrupt"), std::string::npos);
        // symlink_status looks at the link itself; a plain exists() would follow it to /dev/zero.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        store().setInt("n", 1);
        relaunch();
        EXPECT_EQ(store().getInt("n"), 1);
        // Still the one line from the first open: the newly written file loads without complaint.
        EXPECT_EQ(logLines().size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/zero"));
}

TEST_F(SettingsTest, MissingFileIsAQuietFirstLaunch) {
    store().close();
    std::filesystem::remove(tempDir + "settings.json");
    engine::Trace::instance().clearLines();
    store().open(tempDir);
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(store().has("anything"));
}

TEST_F(SettingsTest, UnwritableDirectoryKeepsStoreInMemoryAndLogsOnce) {
    // Root ignores permissions, but nobody can make a directory under a file.
    std::string dir = tempDir + "file/sub/";
    writeRaw(tempDir + "file", "x");
    store().open(dir);
    engine::Trace::instance().clearLines();
    for (int frame = 0; frame < 5; ++frame) {
        store().setInt("n", frame);
        store().flush();
        EXPECT_EQ(store().getInt("n"), frame);
    }
    store().sync();
    store().sync();
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(store().filePath()));
    EXPECT_FALSE(store().dirty());   // retried at the next change and sync, not every frame
    store().setInt("n", 4);            // the same value: the file still lacks it
    EXPECT_TRUE(store().dirty());
}

TEST_F(SettingsTest, ReadOnlyDirectoryForNonRoot) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    store().setInt("n", 1);
    store().sync();
    ASSERT_EQ(chmod(tempDir.c_str(), 0500), 0);
    engine::Trace::instance().clearLines();
    store().setInt("n", 2);
    store().flush();
    store().setInt("n", 3);
    store().sync();
    chmod(tempDir.c_str(), 0700);
    EXPECT_EQ(store().getInt("n"), 3);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(readRaw(store().filePath()).find("3"), std::string::npos);   // the last good file, intact
    relaunch();
    EXPECT_EQ(store().getInt("n"), 3);   // retried when the directory let it
}

TEST_F(SettingsTest, OpenRemovesTempFilesOfAKilledWriter) {
    // Named like a temporary file: the settings name, the suffix, then a varying tail. The .bak
    // file shares only the settings name, so the cleanup must leave it.
    std::string stale = tempDir + "settings.json" + engine::Files::kTempSuffix + "Ab12Cd";
    std::string other = tempDir + "settings.json.bak";
    writeRaw(stale, "{\"half");
    writeRaw(other, "keep");
    relaunch();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(other));
}

// A child keeps rewriting every key with its iteration number, syncing every
// few frames, and is killed at varying moments: the file must always hold one
// whole frame's state, at least the last one synced.
TEST_F(SettingsTest, KilledWriterNeverTearsTheFile) {
    const int kKeys = 40, kRounds = 30;
    int lastSeen = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        store().close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            engine::Trace::instance().setRecording(false);
            store().open(tempDir);
            for (int n = store().getInt("k0") + 1; n < 1000000; ++n) {
                for (int k = 0; k < kKeys; ++k) store().setInt("k" + std::to_string(k), n);
                store().setString("pad", std::string(static_cast<size_t>(n % 4096), 'p'));
                store().flush();
                if (n % 3) continue;
                store().sync();
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
            }
            _exit(0);
        }
        close(fds[1]);
        int synced = 0, n;
        for (int want = 1 + round % 7; want > 0 && read(fds[0], &n, sizeof n) == sizeof n; --want) synced = n;
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GT(synced, lastSeen);

        Json file = parseJson(readRaw(tempDir + "settings.json"));
        ASSERT_TRUE(json_is_object(file.get()));
        int v = static_cast<int>(json_integer_value(json_object_get(file.get(), "k0")));
        EXPECT_GE(v, synced);   // a reported sync is on disk
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(json_integer_value(json_object_get(file.get(), ("k" + std::to_string(k)).c_str())), v) << k;
        EXPECT_EQ(json_string_length(json_object_get(file.get(), "pad")), static_cast<size_t>(v % 4096));
        lastSeen = v;
    }
    store().open(tempDir);
}

namespace {
// Records the disk calls of one atomic write; `failFsync` makes the first one fail.
std::vector<std::string> gDiskCalls;
bool gFailFsync = false;
// Finds the file name behind a descriptor through Linux's /proc; if the link can't be read the
// result is an empty string.
std::string fdPath(int fd) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return p.filename().string();
}
// Notes the call first, then fails with EIO for as long as gFailFsync is set, as a disk error
// would; otherwise it does the real fsync.
int recordFsync(int fd) {
    gDiskCalls.push_back("fsync " + fdPath(fd));
    if (gFailFsync) { errno = EIO; return -1; }
    return ::fsync(fd);
}
int recordRename(const char* from, const char* to) {
    // The first 18 characters are exactly "settings.json.tmp-"; cutting there drops the varying
    // tail, so the entry can be compared as a whole.
    gDiskCalls.push_back(std::string("rename ") + std::filesystem::path(from).filename().string().substr(0, 18) + " " +
                         std::filesystem::path(to).filename().string());
    return ::rename(from, to);
}
const engine::Files::DiskOps kRecording{recordFsync, recordRename};
} // namespace

// A power cut must find the old file or the new one, never an empty one: the
// data is on the disk before the rename; the renames reach it, with one
// directory fsync, when the app syncs (background, end).
TEST_F(SettingsTest, FileReachesTheDiskBeforeItIsRenamedIntoPlace) {
    store().setInt("n", 1);
    store().sync();
    gDiskCalls.clear();
    gFailFsync = false;
    engine::Files::setDiskOpsForTests(&kRecording);
    store().setInt("n", 2);
    store().flush();
    store().setInt("n", 3);
    store().flush();
    store().sync();
    store().sync();   // nothing renamed since: no second fsync
    const std::string dir = std::filesystem::path(tempDir).parent_path().filename().string();
    // One or two writes, as the writer kept up: each fsynced, then renamed.
    ASSERT_TRUE(gDiskCalls.size() == 3u || gDiskCalls.size() == 5u) << gDiskCalls.size();
    for (size_t i = 0; i + 1 < gDiskCalls.size(); i += 2) {
        EXPECT_EQ(gDiskCalls[i].rfind("fsync settings.json.tmp-", 0), 0u) << gDiskCalls[i];
        EXPECT_EQ(gDiskCalls[i + 1], "rename settings.json.tmp- settings.json");
    }
    EXPECT_EQ(gDiskCalls.back(), "fsync " + dir);
    EXPECT_NE(readRaw(store().filePath()).find("3"), std::string::npos);
    store().setInt("n", 2);
    store().sync();

    // A failed write leaves the old file and no temporary one, logs once at
    // the sync that finds it, and is tried again at each sync until it lands.
    gFailFsync = true;
    engine::Trace::instance().clearLines();
    store().setInt("n", 3);
    store().flush();
    store().sync();
    store().sync();
    EXPECT_EQ(logLines().size(), 1u);
    for (const auto& e : std::filesystem::directory_iterator(tempDir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
    EXPECT_EQ(readRaw(store().filePath()).find("3"), std::string::npos);
    EXPECT_EQ(store().getInt("n"), 3);
    gFailFsync = false;
    store().sync();   // no change since: the failed snapshot itself is retried
    engine::Files::setDiskOpsForTests(nullptr);
    EXPECT_NE(readRaw(store().filePath()).find("3"), std::string::npos);
    EXPECT_EQ(logLines().size(), 1u);
    store().close();
    store().open(tempDir);
    EXPECT_EQ(store().getInt("n"), 3);
}

namespace {
// Holds the writer inside its first fsync until the test lets it go, and
// records the value of "n" in each file renamed into place.
std::mutex gGateMutex;
std::condition_variable gGateCv;
bool gWriterHeld = false, gReleased = false;
std::vector<int> gRenamed;
int heldFsync(int fd) {
    std::unique_lock lock(gGateMutex);
    if (!gReleased) {
        gWriterHeld = true;
        gGateCv.notify_all();
        gGateCv.wait(lock, [] { return gReleased; });
    }
    return ::fsync(fd);
}
int recordingRename(const char* from, const char* to) {
    Json j = parseJson(readRaw(from));
    gRenamed.push_back(static_cast<int>(json_integer_value(json_object_get(j.get(), "n"))));
    return ::rename(from, to);
}
const engine::Files::DiskOps kGated{heldFsync, recordingRename};
} // namespace

// Frames go on while the disk is stuck; what the writer finds waiting when it
// comes back is the newest state only, and nothing older lands after it.
TEST_F(SettingsTest, FramesNeverWaitForTheWriterWhichKeepsTheirOrder) {
    gWriterHeld = gReleased = false;
    gRenamed.clear();
    engine::Files::setDiskOpsForTests(&kGated);
    store().setInt("n", 1);
    frames(1);
    {
        std::unique_lock lock(gGateMutex);
        gGateCv.wait(lock, [] { return gWriterHeld; });
    }
    for (int n = 2; n <= 4; ++n) {   // each frame hands over its state while the writer is stuck
        store().setInt("n", n);
        frames(1);
    }
    EXPECT_EQ(store().fileWrites(), 4u);
    EXPECT_FALSE(std::filesystem::exists(store().filePath()));
    {
        std::lock_guard lock(gGateMutex);
        gReleased = true;
    }
    gGateCv.notify_all();
    store().sync();
    engine::Files::setDiskOpsForTests(nullptr);
    EXPECT_EQ(gRenamed, (std::vector<int>{1, 4}));
    relaunch();
    EXPECT_EQ(store().getInt("n"), 4);
}

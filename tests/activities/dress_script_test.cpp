// The committed decoration and photo scripts, run by the real headless driver
// in a scratch directory: the decoration is played to the photo (its picture
// lands in the writable directory), the photo scene saves it once and goes
// home, and a camera whose picture cannot be written leaves the room playable.
#include <gtest/gtest.h>
#include <jansson.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "engine/files.h"
#include "engine/texture.h"

#ifdef HOTEL_DRIVER
namespace {
namespace fs = std::filesystem;

struct Event {
    double t;
    std::string ev, what;   // an effect's path, a scene's or a send's name, "ok"/"failed" for the photo's capture
};

class DriverRun {
public:
    explicit DriverRun(const fs::path& dir) : dir_(dir) {}

    // Runs a committed script from `start`; the events of its trace.
    std::vector<Event> play(const char* script, const char* start) {
        const std::string cmd = "cd " + dir_.string() + " && " + HOTEL_DRIVER + " --start " + start +
                                " --writable w --script " + HOTEL_SOURCE_DIR + "/tests/activities/scripts/" + script +
                                " --trace trace.jsonl 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << script << ": a script line was not understood";
        std::vector<Event> out;
        std::ifstream in(dir_ / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            json_t* root = json_loads(line.c_str(), 0, nullptr);
            if (!root) continue;
            auto text = [root](const char* k) {
                const char* s = json_string_value(json_object_get(root, k));
                return std::string(s ? s : "");
            };
            Event e{json_number_value(json_object_get(root, "t")), text("ev"), ""};
            if (e.ev == "effect") e.what = text("path");
            else if (e.ev == "scene" || e.ev == "send") e.what = text("name");
            else if (e.ev == "capture" && text("path").ends_with("GalleryImageName.png"))   // the game's, not the script's
                e.what = json_is_true(json_object_get(root, "ok")) ? "ok" : "failed";
            json_decref(root);
            if (e.ev == "effect" && e.what.find("expressions-sound") != std::string::npos) continue;   // idle chatter
            if (!e.what.empty()) out.push_back(e);
        }
        return out;
    }

private:
    fs::path dir_;
};

// The effects heard, in order.
std::vector<std::string> effects(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events)
        if (e.ev == "effect") out.push_back(e.what);
    return out;
}
const Event* find(const std::vector<Event>& events, const std::string& ev, const std::string& what) {
    for (const Event& e : events)
        if (e.ev == ev && e.what == what) return &e;
    return nullptr;
}

struct DecorationScripts : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/hotel-dress-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "docs");
        fs::create_directories(dir / "w");
    }
    void TearDown() override { fs::remove_all(dir); }
};

constexpr double kFrame = 1.0 / 60;
} // namespace

TEST_F(DecorationScripts, DecorationScriptPlaysToThePhotoAndThePhotoIsSavedOnce) {
    DriverRun run(dir);
    const auto dress = run.play("dress.script", "GamePlaySceneDress");
    const std::string wall = "sounds/dressup/speaking/1.mp3", floor = "sounds/dressup/speaking/2.mp3",
                      blanket = "sounds/dressup/speaking/3.mp3", pillow = "sounds/dressup/speaking/4.mp3",
                      placed = "sounds/completion.mp3";
    // Both start voices; each category's voice, a placed design's cue; the blanket twice; the pillow opened twice.
    const std::vector<std::string> expected = {"sounds/dressUp/speaking/star.mp3", "sounds/dressup/speaking/start.mp3",
                                               wall, placed, floor, placed, blanket, placed, blanket, placed,
                                               pillow, pillow, placed, "sounds/Camera.mp3"};
    EXPECT_EQ(effects(dress), expected);
    EXPECT_NEAR(find(dress, "effect", "sounds/dressup/speaking/start.mp3")->t, 0.25, kFrame);
    const Event* camera = find(dress, "effect", "sounds/Camera.mp3");
    const Event* captured = find(dress, "capture", "ok");
    const Event* photo = find(dress, "scene", "GamePlaySceneSnapShot");
    ASSERT_TRUE(camera && captured && photo);
    EXPECT_NEAR(captured->t, camera->t + kFrame, 1e-3) << "the next frame is the picture";
    EXPECT_EQ(photo->t, captured->t);
    for (const char* png : {"dress-panel.png", "dress-room.png"}) EXPECT_GT(fs::file_size(dir / "docs" / png), 1000u) << png;
    const auto room = fs::last_write_time(dir / "w" / "GalleryImageName.png");

    const auto snap = run.play("snapshot.script", "GamePlaySceneSnapShot");
    EXPECT_EQ(effects(snap), (std::vector<std::string>{"sounds/selection.mp3", "sounds/camera.mp3", "sounds/selection.mp3",
                                                       "sounds/welcome.mp3"}));
    int saves = 0;
    for (const Event& e : snap) saves += e.ev == "send" && e.what == "savePhoto";
    EXPECT_EQ(saves, 1);
    const Event* saved = find(snap, "capture", "ok");
    const Event* sentAt = find(snap, "send", "savePhoto");
    ASSERT_TRUE(saved && sentAt);
    EXPECT_EQ(sentAt->t, saved->t);
    ASSERT_NE(find(snap, "scene", "MainMenu"), nullptr);
    EXPECT_GT(find(snap, "scene", "MainMenu")->t, sentAt->t);
    // The saved picture replaced the room's, complete.
    EXPECT_GE(fs::last_write_time(dir / "w" / "GalleryImageName.png"), room);
    auto bytes = engine::Files::readFile((dir / "w" / "GalleryImageName.png").string());
    ASSERT_TRUE(bytes);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), w, h, px, "photo"));
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 640);
    EXPECT_GT(fs::file_size(dir / "docs" / "snapshot.png"), 1000u);
}

TEST_F(DecorationScripts, ACameraThatCannotWriteThePhotoLeavesTheRoomPlayable) {
    fs::create_directory(dir / "w" / "GalleryImageName.png");
    DriverRun run(dir);
    const auto events = run.play("dress-capture-failure.script", "GamePlaySceneDress");
    const Event* failed = find(events, "capture", "failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(find(events, "scene", "GamePlaySceneSnapShot"), nullptr);
    // The wall button and a thumbnail answer afterwards.
    const Event* wall = find(events, "effect", "sounds/dressup/speaking/1.mp3");
    const Event* placed = find(events, "effect", "sounds/completion.mp3");
    ASSERT_TRUE(wall && placed);
    EXPECT_GT(wall->t, failed->t);
    EXPECT_GT(placed->t, wall->t);
}
#endif

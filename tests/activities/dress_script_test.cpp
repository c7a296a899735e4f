// The committed decoration and photo scripts, run by the real headless driver
// in a scratch directory: the decoration is played to the photo (its picture
// lands in the writable directory), the photo scene saves it once and goes
// home, and a camera whose picture cannot be written leaves the room playable.
#include "driver_script.h"
#include "engine/platform/files.h"
#include "engine/media/texture.h"

#ifdef HOTEL_DRIVER
namespace {
namespace fs = std::filesystem;

// The effects heard, in order, but the guests' idle chatter.
std::vector<std::string> effects(const DriverScript& run) {
    std::vector<std::string> out;
    for (const TraceEvent& e : run.effectsButChatter()) out.push_back(e.what);
    return out;
}
const TraceEvent* find(const std::vector<TraceEvent>& events, const std::string& ev, const std::string& what) {
    for (const TraceEvent& e : events)
        if (e.ev == ev && e.what == what) return &e;
    return nullptr;
}
// The game's capture of the photo (not the script's own captures), written or not.
const TraceEvent* photoCapture(const std::vector<TraceEvent>& events, bool ok) {
    for (const TraceEvent& e : events)
        if (e.ev == "capture" && e.what.ends_with("GalleryImageName.png") && e.ok == ok) return &e;
    return nullptr;
}

constexpr double kFrame = 1.0 / 60;
const char* const kOptions = "--writable w";
} // namespace

TEST(DecorationScripts, DecorationScriptPlaysToThePhotoAndThePhotoIsSavedOnce) {
    DriverScript run;
    run.play("GamePlaySceneDress", "dress.script", kOptions);
    const std::vector<TraceEvent> dress = run.events();
    const std::string wall = "sounds/dressup/speaking/1.mp3", floor = "sounds/dressup/speaking/2.mp3",
                      blanket = "sounds/dressup/speaking/3.mp3", pillow = "sounds/dressup/speaking/4.mp3",
                      placed = "sounds/completion.mp3";
    // Both start voices; each category's voice, a placed design's cue; the blanket twice; the pillow opened twice.
    const std::vector<std::string> expected = {"sounds/dressUp/speaking/star.mp3", "sounds/dressup/speaking/start.mp3",
                                               wall, placed, floor, placed, blanket, placed, blanket, placed,
                                               pillow, pillow, placed, "sounds/Camera.mp3"};
    EXPECT_EQ(effects(run), expected);
    EXPECT_NEAR(find(dress, "effect", "sounds/dressup/speaking/start.mp3")->t, 0.25, kFrame);
    const TraceEvent* camera = find(dress, "effect", "sounds/Camera.mp3");
    const TraceEvent* captured = photoCapture(dress, true);
    const TraceEvent* photo = find(dress, "scene", "GamePlaySceneSnapShot");
    ASSERT_TRUE(camera && captured && photo);
    EXPECT_NEAR(captured->t, camera->t + kFrame, 1e-3) << "the next frame is the picture";
    EXPECT_EQ(photo->t, captured->t);
    for (const char* png : {"dress-panel.png", "dress-room.png"}) EXPECT_GT(run.picture(png), 1000u) << png;
    const fs::path gallery = run.dir() / "w" / "GalleryImageName.png";
    const auto room = fs::last_write_time(gallery);

    run.play("GamePlaySceneSnapShot", "snapshot.script", kOptions);
    const std::vector<TraceEvent> snap = run.events();
    EXPECT_EQ(effects(run), (std::vector<std::string>{"sounds/selection.mp3", "sounds/camera.mp3", "sounds/selection.mp3",
                                                       "sounds/welcome.mp3"}));
    int saves = 0;
    for (const TraceEvent& e : snap) saves += e.ev == "send" && e.what == "savePhoto";
    EXPECT_EQ(saves, 1);
    const TraceEvent* saved = photoCapture(snap, true);
    const TraceEvent* sentAt = find(snap, "send", "savePhoto");
    ASSERT_TRUE(saved && sentAt);
    EXPECT_EQ(sentAt->t, saved->t);
    ASSERT_NE(find(snap, "scene", "MainMenu"), nullptr);
    EXPECT_GT(find(snap, "scene", "MainMenu")->t, sentAt->t);
    // The saved picture replaced the room's, complete.
    EXPECT_GE(fs::last_write_time(gallery), room);
    auto bytes = engine::Files::readFile(gallery.string());
    ASSERT_TRUE(bytes);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), w, h, px, "photo"));
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 640);
    EXPECT_GT(run.picture("snapshot.png"), 1000u);
}

TEST(DecorationScripts, ACameraThatCannotWriteThePhotoLeavesTheRoomPlayable) {
    DriverScript run;
    fs::create_directory(run.dir() / "w" / "GalleryImageName.png");
    run.play("GamePlaySceneDress", "dress-capture-failure.script", kOptions);
    const std::vector<TraceEvent> events = run.events();
    const TraceEvent* failed = photoCapture(events, false);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(find(events, "scene", "GamePlaySceneSnapShot"), nullptr);
    // The wall button and a thumbnail answer afterwards.
    const TraceEvent* wall = find(events, "effect", "sounds/dressup/speaking/1.mp3");
    const TraceEvent* placed = find(events, "effect", "sounds/completion.mp3");
    ASSERT_TRUE(wall && placed);
    EXPECT_GT(wall->t, failed->t);
    EXPECT_GT(placed->t, wall->t);
}
#endif

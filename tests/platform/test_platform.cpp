// The platform seam as a port uses it: another asset source in place of the
// folder, and the main loop's pacing of real time into frames.
#include "support/harness.h"
#include "support/watched_store.h"
#include "engine/media/texture.h"
#include "engine/platform/settings.h"
#include "host/gallery.h"
#include "engine/media/label.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/platform/audio.h"
#include "engine/platform/platform.h"
#include <map>
#include <set>

using engine::Files;

namespace {

// What an Android asset manager or a web page's package gives: bytes by asset path.
class PackagedAssets : public engine::platform::AssetSource {
public:
    std::map<std::string, std::string> files;
    bool exists(const std::string& p) const override { return files.count(p) > 0; }
    std::optional<uint64_t> size(const std::string& p) const override {
        auto it = files.find(p);
        return it == files.end() ? std::nullopt : std::optional<uint64_t>(it->second.size());
    }
    std::optional<std::string> read(const std::string& p) const override {
        auto it = files.find(p);
        return it == files.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<std::string> list(const std::string& folder) const override {
        std::set<std::string> names;
        for (const auto& [p, bytes] : files)
            if (p.compare(0, folder.size(), folder) == 0) {
                size_t slash = p.find('/', folder.size());
                names.insert(slash == std::string::npos ? p.substr(folder.size()) : p.substr(folder.size(), slash - folder.size() + 1));
            }
        return {names.begin(), names.end()};
    }
};

struct PlatformSeam : EngineTest {
    std::string savedRoot;
    std::vector<std::string> savedSearch;
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot = Files::instance().resourceRoot();
        savedSearch = Files::instance().searchPaths();
    }
    void TearDown() override {
        engine::TextureCache::instance().removeAllTextures();
        Files::instance().setResourceRoot(savedRoot);
        Files::instance().setSearchPaths(savedSearch);
        EngineTest::TearDown();
    }
};

} // namespace

// Pictures, fonts, sounds and the search paths all come through the source;
// the caches know them by asset path, and a missing one is still quiet.
TEST_F(PlatformSeam, AnotherAssetSourceServesTheEngineByAssetPath) {
    const char* kPicture = "mainMenu/boy/boy.png";
    const char* kFont = "coins/fonts/ARLRDBD_0.TTF";
    auto source = std::make_unique<PackagedAssets>();
    for (const char* p : {kPicture, kFont}) source->files[p] = *Files::instance().readText(p);
    source->files["sounds/tap.mp3"] = "mp3";
    engine::Texture* fromDisk = engine::TextureCache::instance().addImage(kPicture);
    ASSERT_NE(fromDisk, nullptr);
    const int w = fromDisk->width(), h = fromDisk->height();
    Files::instance().setAssetSource(std::move(source));
    Files::instance().setSearchPaths({"sounds"});

    engine::Texture* t = engine::TextureCache::instance().addImage(kPicture);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, fromDisk) << "the old source's picture is not taken for the new one's";
    EXPECT_EQ(t->path(), kPicture);
    EXPECT_EQ(t->width(), w);
    EXPECT_EQ(t->height(), h);
    engine::Label* label = engine::Label::createWithTTF("Hotel", kFont, 30);
    EXPECT_GT(label->getContentSize().width, 30);
    EXPECT_EQ(Files::instance().fullPathFor("tap.mp3"), "sounds/tap.mp3");
    engine::Audio::instance().playEffect("tap.mp3");
    auto* rec = dynamic_cast<engine::RecordingAudio*>(engine::Audio::instance().backend());
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->effects().size(), 1u);
    EXPECT_EQ(rec->effects()[0].path, "sounds/tap.mp3");
    engine::Audio::instance().reset();

    engine::Trace::instance().clearLines();
    engine::Sprite* missing = engine::Sprite::create("scenes/none.png");
    EXPECT_EQ(missing->getContentSize().width, 0);
    EXPECT_EQ(engine::Trace::instance().lines().size(), 1u);
}

// Real time is paid out in whole 1/60 s frames; what is left over waits for
// the next call, and a stall catches up a few frames, not all of them.
TEST(FramePacer, PaysRealTimeOutInWholeFrames) {
    struct Case { const char* what; std::vector<double> elapsed; std::vector<int> frames; } cases[] = {
        {"steady 60 Hz", {1 / 60.0, 1 / 60.0, 1 / 60.0}, {1, 1, 1}},
        {"a 144 Hz display", {1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0}, {0, 0, 1, 0, 1}},
        {"a 30 Hz display", {1 / 30.0, 1 / 30.0}, {2, 2}},
        {"a stall", {2.0, 1 / 60.0}, {4, 1}},
        {"time going back", {-1.0, 1 / 60.0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::platform::FramePacer pacer;
        std::vector<int> got;
        for (double e : c.elapsed) got.push_back(pacer.framesFor(e));
        EXPECT_EQ(got, c.frames);
    }
    engine::platform::FramePacer sixty;
    int total = 0;
    for (int i = 0; i < 600; ++i) total += sixty.framesFor(1 / 60.0);
    EXPECT_EQ(total, 600) << "ten seconds are six hundred frames";
}

namespace {
// A transport that hands over whatever the server sends, as a port's might:
// every started transfer gets `body` in one piece on the next poll.
class Unlimited : public engine::platform::Transport {
public:
    std::string body;
    int start(const engine::platform::TransferSpec&, engine::platform::Sink sink, std::string&) override {
        sinks_[next_] = std::move(sink);
        return next_++;
    }
    void cancel(int id) override { sinks_.erase(id); }
    size_t active() const override { return sinks_.size(); }
    std::vector<engine::platform::Finished> poll() override {
        std::vector<engine::platform::Finished> done;
        for (auto& [id, sink] : sinks_) done.push_back({id, sink(body.data(), body.size()), 200, ""});
        sinks_.clear();
        return done;
    }
    void wait(int) override {}
private:
    std::map<int, engine::platform::Sink> sinks_;
    int next_ = 1;
};
} // namespace

// The engine's size caps hold whatever the transport: a body over the cap
// fails with the same words the native transport gives, and none of it
// reaches the receiver.
TEST(TransportLimits, AnOversizedBodyFailsTheSameWayOnEveryTransport) {
    struct Case { std::string body; bool ok; std::string error; std::string received; } cases[] = {
        {"four", true, "", "four"},
        {"fives", false, "body over 4 bytes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto inner = std::make_unique<Unlimited>();
        inner->body = c.body;
        auto t = engine::platform::holdLimits(std::move(inner));
        std::string got, why;
        int id = t->start({.url = "http://127.0.0.1/x", .sizeCap = 4}, [&](const char* d, size_t n) { got.append(d, n); return true; }, why);
        ASSERT_GT(id, 0);
        auto done = t->poll();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].ok, c.ok);
        EXPECT_EQ(done[0].error, c.error);
        EXPECT_EQ(got, c.received);
    }
}

// One way to the disk: the settings, a capture (the photo is one) and the
// desktop gallery all put their files in place through the platform's store.
TEST_F(PlatformSeam, EveryWriterPutsItsFilesThroughTheStore) {
    WatchedStore store;
    engine::Settings::instance().setInt("n", 1);
    engine::Settings::instance().sync();   // the writer thread has put it in place
    const uint8_t px[4] = {10, 20, 30, 255};
    ASSERT_TRUE(engine::encodePng(tempDir + host::gallery::kPhotoFile, 1, 1, px));
    const std::string saved = host::gallery::save(tempDir + host::gallery::kPhotoFile, tempDir + "Hotel");
    EXPECT_EQ(store.placed, (std::vector<std::string>{tempDir + "settings.json", tempDir + host::gallery::kPhotoFile, saved}));
}

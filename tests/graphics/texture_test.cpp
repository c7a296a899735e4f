#include "gfx_fixture.h"
#include "engine/media/sprite.h"
#include "engine/platform/files.h"
#include "engine/base/workers.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <zlib.h>

using namespace engine;

namespace {

struct TextureTest : GfxTest {
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        GfxTest::TearDown();
    }
    static std::vector<uint8_t> bytesOf(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream(tempDir + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

TEST_F(TextureTest, DecodesPremultipliedAndCachesByResolvedPath) {
    // Left column half-transparent red, right column opaque green.
    std::string path = writePng("pic.png", 2, 1, [](int x, int) {
        return x == 0 ? Color4B{255, 0, 0, 128} : Color4B{0, 255, 0, 255};
    });
    Texture* t = TextureCache::instance().addImage(path);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 1);
    const uint8_t* p = t->pixels();
    EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{128, 0, 0, 128, 0, 255, 0, 255}));
    EXPECT_FALSE(t->opaque());

    // The same file through a relative name and the search path is the same entry.
    Files::instance().addSearchPath(tempDir);
    EXPECT_EQ(TextureCache::instance().addImage("pic.png"), t);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("pic.png"), t);
    EXPECT_EQ(TextureCache::instance().count(), 1u);
    Files::instance().setSearchPaths({});
}

// Pictures decoded ahead on the workers are what addImage would have made,
// taken when asked for (or by a scene's preload); one that does not decode is
// decoded again, with its log line; what no one asks for goes with the scene
// that fetched it. The same with and without workers.
TEST_F(TextureTest, PrefetchedPicturesAreTakenWhenAskedForAndLetGoWithTheirScene) {
    const std::string root = Files::instance().resourceRoot();
    const int threads = workers::threads();
    Files::instance().setResourceRoot(tempDir);   // these count as the app's own
    auto paint = [](int x, int y) { return Color4B{uint8_t(x * 20), uint8_t(y * 20), 90, uint8_t(100 + x)}; };
    writePng("a.png", 9, 7, paint);
    writePng("b.png", 3, 3, paint);
    writePng("c.png", 4, 2, paint);
    writePng("d.png", 2, 5, paint);
    std::vector<uint8_t> bad = bytesOf(tempDir + "a.png");
    bad[bad.size() / 2] ^= 0xff;   // inside the picture data
    writeBytes("bad.png", bad);
    for (int n : {0, 3}) {
        SCOPED_TRACE(n);
        workers::setThreads(n);
        TextureCache& cache = TextureCache::instance();
        cache.removeAllTextures();
        cache.resetStats();
        workers::resetCounts();
        openCacheGeneration();
        cache.prefetch({"a.png", "b.png", "c.png", "bad.png", "missing.png"});
        cache.prefetch({"a.png"});   // already on its way
        engine::Trace::instance().clearLines();
        Texture* a = cache.addImage("a.png");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->width(), 9);
        EXPECT_EQ(a->path(), "a.png");   // keyed by asset path
        EXPECT_EQ(a->pixels()[(2 * 9 + 3) * 4 + 3], 103);
        EXPECT_EQ(a->pixels()[(2 * 9 + 3) * 4], 60 * 103 / 255);   // premultiplied, as ever
        cache.preload({"c.png"});
        EXPECT_NE(cache.addImage("c.png"), nullptr);
        EXPECT_TRUE(cache.stats().decoded.empty());
        EXPECT_EQ(cache.stats().preloaded, 1u);   // c: taken from its worker, or decoded in the batch if none began it
        EXPECT_EQ(cache.addImage("bad.png"), nullptr);
        EXPECT_EQ(cache.stats().decoded, std::vector<std::string>{"bad.png"});
        EXPECT_EQ(logLines().size(), 1u);
        cache.removeOlderThan(openCacheGeneration());   // the next scene: b was never asked for
        EXPECT_EQ(cache.stats().fetchedUnclaimed, 1u);
        EXPECT_NE(cache.addImage("b.png"), nullptr);
        EXPECT_EQ(cache.stats().decoded.size(), 2u);
        // Fetched again by the next scene while still on its way: it goes on with that scene.
        cache.prefetch({"d.png"});
        const uint64_t next = openCacheGeneration();
        cache.prefetch({"d.png"});
        cache.removeOlderThan(next);
        EXPECT_EQ(cache.stats().fetchedUnclaimed, 1u);
        EXPECT_NE(cache.addImage("d.png"), nullptr);
        EXPECT_EQ(cache.stats().decoded.size(), 2u);
        // Each fetch had one fate: done by a worker, by the one who asked, or cancelled before it began.
        const workers::Counts c = workers::counts();
        EXPECT_EQ(c.byWorkers + c.byCallers + c.cancelled, 5u);
        if (n == 0) {
            EXPECT_EQ(c.byCallers, 3u);   // a, bad and d, when asked for
            EXPECT_EQ(c.cancelled, 2u);   // c, decoded in the batch instead; b, never asked for
        }
    }
    workers::setThreads(threads);
    Files::instance().setResourceRoot(root);
}

// One picture in several states at once: cached and decoded ahead for the
// scene being built, it outlives the unused purge and the scene's own clear
// and is taken after it; one decoded ahead and never taken goes at the end of
// the frame; the switch's purge drops what the new scene never asked for.
TEST_F(TextureTest, TheFourPurgesEachDropOnlyTheirOwn) {
    const std::string root = Files::instance().resourceRoot();
    Files::instance().setResourceRoot(tempDir);   // these count as the app's own
    auto paint = [](int x, int y) { return Color4B{uint8_t(x * 40), uint8_t(y * 40), 9, 255}; };
    writePng("a.png", 5, 4, paint);
    writePng("b.png", 3, 2, paint);
    TextureCache& cache = TextureCache::instance();
    cache.resetStats();
    openCacheGeneration();
    Texture* a = cache.addImage("a.png");
    frames(1);   // only the cache holds it now
    cache.preload({"a.png", "b.png"});
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 1u) << "a ready picture is held for the scene being built";
    cache.removeAllTextures();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.addImage("a.png"), a);
    frames(1);
    TextureCache::Stats s = cache.stats();
    EXPECT_EQ(s.decoded, std::vector<std::string>{"a.png"});
    EXPECT_EQ(s.preloaded, 2u);
    EXPECT_EQ(s.unclaimed, 1u);   // b
    cache.removeOlderThan(openCacheGeneration());
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_NE(cache.addImage("b.png"), nullptr);
    EXPECT_EQ(cache.stats().decoded.size(), 2u);   // b was let go with its frame
    Files::instance().setResourceRoot(root);
}

TEST_F(TextureTest, UntrustedFilesGiveNothingAndOneLogLine) {
    std::string good = writePng("good.png", 8, 8, [](int x, int y) { return Color4B{uint8_t(x * 30), uint8_t(y * 30), 7, 255}; });
    std::vector<uint8_t> png = bytesOf(good);
    ASSERT_GT(png.size(), 60u);

    std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> flipped = png;
    flipped[png.size() - 20] ^= 0x5A;   // the end of the image data: only the zlib checksum sees it
    // IHDR width and/or height (big-endian at 16 and 20) made 5000, with a valid CRC.
    auto oversized = [&](std::initializer_list<int> offsets) {
        std::vector<uint8_t> b = png;
        for (int off : offsets) { b[off] = 0; b[off + 1] = 0; b[off + 2] = 0x13; b[off + 3] = 0x88; }
        uLong crc = crc32(0, &b[12], 17);
        for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
        return b;
    };
    std::string text = "<html>not a picture</html>";

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* why; };
    const Case cases[] = {
        {"text.png", {text.begin(), text.end()}, "not a PNG"},
        {"empty.png", {}, "not a PNG"},
        {"truncated.png", truncated, "corrupt"},
        {"flipped.png", flipped, "corrupt"},
        {"huge.png", oversized({16, 20}), "over 4096"},
        {"wide.png", oversized({16}), "over 4096"},   // one side at a time
        {"tall.png", oversized({20}), "over 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace::instance().clearLines();
        int w = -1, h = -1;
        std::vector<uint8_t> out;
        EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), w, h, out, c.name));
        EXPECT_EQ(out.capacity(), 0u);   // no buffer is left behind
        writeBytes(c.name, c.bytes);
        EXPECT_EQ(TextureCache::instance().addImage(tempDir + c.name), nullptr);
        auto logs = logLines();
        ASSERT_EQ(logs.size(), 2u);   // one for the direct decode, one for the cache's
        EXPECT_NE(logs[0].find(c.why), std::string::npos) << logs[0];
    }
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(TextureTest, MissingFileGivesEmptySpriteAndOneLogLine) {
    Sprite* s = Sprite::create("no/such/picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    auto logs = logLines();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("no/such/picture.png"), std::string::npos);
}

TEST_F(TextureTest, RemoveUnusedKeepsWhatIsHeld) {
    auto paint = [](int, int) { return Color4B{1, 2, 3, 255}; };
    Texture* held = TextureCache::instance().addImage(writePng("a.png", 4, 4, paint));
    ASSERT_NE(TextureCache::instance().addImage(writePng("b.png", 4, 4, paint)), nullptr);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(held);
    frames(1);   // the autorelease pool lets go of the new textures
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 1u);
    EXPECT_EQ(TextureCache::instance().getTextureForKey(tempDir + "a.png"), held);
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().count(), 0u);
    EXPECT_EQ(sprite->getTexture()->width(), 4);   // the sprite keeps its own reference
}

TEST_F(TextureTest, SetTextureTakesTheWholePictureAndItsSize) {
    RefPtr<Sprite> s = Sprite::createWithTexture(solid(10, 20, {}), Rect(2, 3, 4, 5));
    EXPECT_EQ(s->getContentSize(), Size(4, 5));
    s->setTexture(writePng("wide.png", 30, 6, [](int, int) { return Color4B{}; }));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 30, 6));
    EXPECT_EQ(s->getContentSize(), Size(30, 6));
}

} // namespace

#include "gfx_fixture.h"
#include "engine/sprite.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spng.h>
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

TEST_F(TextureTest, UntrustedFilesGiveNothingAndOneLogLine) {
    std::string good = writePng("good.png", 8, 8, [](int x, int y) { return Color4B{uint8_t(x * 30), uint8_t(y * 30), 7, 255}; });
    std::vector<uint8_t> png = bytesOf(good);
    ASSERT_GT(png.size(), 60u);

    std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> flipped = png;
    flipped[png.size() - 20] ^= 0x5A;   // the end of the image data: only the zlib checksum sees it
    std::vector<uint8_t> huge = png;
    // IHDR width and height (big-endian at 16 and 20) made 5000 x 5000, with a valid CRC.
    for (int off : {16, 20}) { huge[off] = 0; huge[off + 1] = 0; huge[off + 2] = 0x13; huge[off + 3] = 0x88; }
    uLong crc = crc32(0, &huge[12], 17);
    for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    std::string text = "<html>not a picture</html>";

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* why; };
    const Case cases[] = {
        {"text.png", {text.begin(), text.end()}, "not a PNG"},
        {"empty.png", {}, "not a PNG"},
        {"truncated.png", truncated, "corrupt"},
        {"flipped.png", flipped, "corrupt"},
        {"huge.png", huge, "over 4096"},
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

// PNG files built by hand: any colour type, filter choice, interlacing or broken stream.
struct PngSpec {
    int w, h;
    uint8_t colorType = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, depth = 8, interlace = 0;
    int filters = SPNG_FILTER_CHOICE_ALL;
};

int channelsOf(uint8_t colorType) {
    switch (colorType) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    default: return 4;
    }
}

// Noise with runs of clear, half and full alpha, so every filter and the
// premultiply see real work.
std::vector<uint8_t> encoded(const PngSpec& s, uint32_t seed = 7) {
    const size_t n = size_t(s.w) * s.h * channelsOf(s.colorType) * (s.depth / 8);
    std::vector<uint8_t> px(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = (i / 24) % 3 == 0 ? uint8_t(i * 7) : uint8_t(seed >> 24);
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, s.filters);
    spng_ihdr ihdr{uint32_t(s.w), uint32_t(s.h), s.depth, s.colorType, 0, 0, s.interlace};
    spng_set_ihdr(ctx, &ihdr);
    int err = spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    auto* out = static_cast<uint8_t*>(err ? nullptr : spng_get_png_buffer(ctx, &len, &err));
    spng_ctx_free(ctx);
    EXPECT_NE(out, nullptr) << spng_strerror(err);
    std::vector<uint8_t> png(out, out + len);
    std::free(out);
    return png;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    auto be = [&](uint32_t v) { for (int i = 24; i >= 0; i -= 8) png.push_back(uint8_t(v >> i)); };
    be(uint32_t(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be(uint32_t(crc32(0, &png[start], uInt(png.size() - start))));
}

// An 8-bit RGBA file whose chunks are all sound but whose image data is `rows`
// (filter byte + pixels each), zlib-compressed and cut into `pieces` IDAT chunks.
std::vector<uint8_t> rgbaWithRows(int w, int h, const std::vector<uint8_t>& rows, size_t pieces = 1) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr = {0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
    putChunk(png, "IHDR", ihdr);
    std::vector<uint8_t> z(compressBound(uLong(rows.size())));
    uLongf zlen = z.size();
    compress(z.data(), &zlen, rows.data(), uLong(rows.size()));
    for (size_t i = 0; i < pieces; ++i)
        putChunk(png, "IDAT", {z.begin() + long(zlen * i / pieces), z.begin() + long(zlen * (i + 1) / pieces)});
    putChunk(png, "IEND", {});
    return png;
}

struct Decoded {
    bool ok;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};
Decoded decodeAs(const std::vector<uint8_t>& png, bool trusted) {
    Decoded d;
    d.ok = decodePng(png.data(), png.size(), d.w, d.h, d.px, "case", trusted);
    return d;
}

TEST_F(TextureTest, ShippedPicturesDecodeExactlyAsCheckedOnes) {
    // The app's own pictures take a faster road than downloaded ones; both must give the same pixels.
    const PngSpec specs[] = {
        {1, 1}, {3, 2}, {17, 9}, {64, 3},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 0, SPNG_FILTER_CHOICE_NONE},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 0, SPNG_FILTER_CHOICE_SUB},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 0, SPNG_FILTER_CHOICE_UP},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 0, SPNG_FILTER_CHOICE_AVG},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 0, SPNG_FILTER_CHOICE_PAETH},
        // Kinds the fast road leaves to libspng.
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, 1},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16},
        {17, 9, SPNG_COLOR_TYPE_TRUECOLOR},
        {17, 9, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA},
    };
    for (const PngSpec& s : specs) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " type " << int(s.colorType) << " depth "
                                          << int(s.depth) << " interlace " << int(s.interlace) << " filters " << s.filters);
        std::vector<uint8_t> png = encoded(s);
        Decoded shipped = decodeAs(png, true), checked = decodeAs(png, false);
        ASSERT_TRUE(checked.ok);
        EXPECT_TRUE(shipped.ok);
        EXPECT_EQ(shipped.w, s.w);
        EXPECT_EQ(shipped.h, s.h);
        EXPECT_TRUE(shipped.px == checked.px);
    }
}

TEST_F(TextureTest, ShippedFilesAreTakenOrRefusedLikeCheckedOnes) {
    auto rows = [](int w, int h, uint8_t filter) {
        std::vector<uint8_t> r;
        for (int y = 0; y < h; ++y) {
            r.push_back(filter);
            for (int x = 0; x < w * 4; ++x) r.push_back(uint8_t(x * 13 + y));
        }
        return r;
    };
    std::vector<uint8_t> good = rgbaWithRows(5, 4, rows(5, 4, 4));
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() - 30));
    std::vector<uint8_t> noData = rgbaWithRows(5, 4, {});
    noData.erase(noData.begin() + 33, noData.end() - 12);   // drops the IDAT chunk
    struct Case { const char* name; std::vector<uint8_t> png; bool ok; };
    const Case cases[] = {
        {"one chunk", good, true},
        {"stream cut over chunks", rgbaWithRows(5, 4, rows(5, 4, 4), 3), true},
        {"unknown filter", rgbaWithRows(5, 4, rows(5, 4, 5)), false},
        {"a row short", rgbaWithRows(5, 4, rows(5, 3, 1)), false},
        {"a row over: ignored", rgbaWithRows(5, 4, rows(5, 5, 1)), true},
        {"truncated", truncated, false},
        {"no image data", noData, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded checked = decodeAs(c.png, false);
        Trace::instance().clearLines();
        Decoded shipped = decodeAs(c.png, true);
        EXPECT_EQ(shipped.ok, c.ok);
        EXPECT_EQ(checked.ok, c.ok);
        EXPECT_TRUE(shipped.px == checked.px);
        if (!shipped.ok) {
            EXPECT_EQ(shipped.px.capacity(), 0u);
            EXPECT_EQ(logLines().size(), 1u);
        }
    }
}

TEST_F(TextureTest, OpacityComesFromTheDecode) {
    // The renderer copies opaque textures instead of blending them, so one
    // stray pixel of alpha anywhere (also past the last whole group of four) must count.
    auto alphaAt = [](int ax, int ay, uint8_t a) {
        return [=](int x, int y) { return Color4B{10, 20, 30, uint8_t(x == ax && y == ay ? a : 255)}; };
    };
    struct Case { const char* name; int w, h; Paint paint; bool opaque; };
    const Case cases[] = {
        {"all opaque", 9, 3, alphaAt(-1, -1, 0), true},
        {"first pixel clear", 9, 3, alphaAt(0, 0, 0), false},
        {"last pixel nearly opaque", 9, 3, alphaAt(8, 2, 254), false},
        {"one pixel wide", 1, 5, alphaAt(0, 4, 100), false},
    };
    const std::string assets = Files::instance().resourceRoot();
    for (bool shipped : {true, false}) {
        // Files under the resource root are the app's own and take the fast road.
        Files::instance().setResourceRoot(shipped ? tempDir : assets);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (shipped ? " shipped" : " downloaded"));
            Texture* t = TextureCache::instance().addImage(
                writePng(std::string(shipped ? "s-" : "d-") + c.name + ".png", c.w, c.h, c.paint));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->opaque(), c.opaque);
        }
        writeBytes("rgb.png", encoded({6, 2, SPNG_COLOR_TYPE_TRUECOLOR}));   // no alpha channel at all
        Texture* rgb = TextureCache::instance().addImage(tempDir + "rgb.png");
        ASSERT_NE(rgb, nullptr);
        EXPECT_TRUE(rgb->opaque());
        TextureCache::instance().removeAllTextures();
    }
    Files::instance().setResourceRoot(assets);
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

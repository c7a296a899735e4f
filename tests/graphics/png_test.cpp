// The quick decoder for the app's own pictures against the checked one
// (libspng, every checksum): same pixels, scalar and vector unfilter alike.
#include "gfx_fixture.h"
#include "engine/media/png.h"
#include "engine/base/workers.h"
#include <filesystem>
#include <fstream>
#include <zlib.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// PNG stores its integers with the most significant byte first.
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length field counts the body alone, while the CRC covers the four type bytes and the body.
// That is why it starts at `at` and runs over body.size() + 4 bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBe32(out, uint32_t(body.size()));
    size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBe32(out, uint32_t(crc32(0, &out[at], uInt(body.size() + 4))));
}

// A w x h RGBA PNG whose rows cycle through all five filters over random bytes
// (any bytes are valid filtered data), the stream split over `idats` chunks.
std::vector<uint8_t> filteredPng(uint32_t w, uint32_t h, int idats, uint8_t colourType = 6, uint8_t interlace = 0,
                                 int badFilterRow = -1) {
    // Colour type 6 has four bytes a pixel; the other type used here, 2, has three.
    const size_t stride = size_t(w) * (colourType == 6 ? 4 : 3);
    std::vector<uint8_t> raw;
    uint32_t s = 99;
    for (uint32_t y = 0; y < h; ++y) {
        // Each row starts with its filter byte. Filters 0 to 4 exist, so 7 is an unknown one; the
        // default row of -1 matches no row.
        raw.push_back(int(y) == badFilterRow ? 7 : uint8_t(y % 5));
        // A linear congruential generator with a fixed seed gives the same bytes in each run. The
        // top byte is taken because the low bits of such a generator repeat after short periods.
        for (size_t i = 0; i < stride; ++i) raw.push_back(uint8_t((s = s * 1664525u + 1013904223u) >> 24));
    }
    uLongf zn = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zn);
    compress2(z.data(), &zn, raw.data(), uLong(raw.size()), 6);
    z.resize(zn);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, interlace});
    chunk(png, "IHDR", ihdr);
    for (int i = 0; i < idats; ++i) {
        // Each chunk ends where the next begins, so no byte is lost to rounding: 100 bytes in 3
        // chunks split at 33 and 66.
        size_t a = z.size() * i / idats, b = z.size() * (i + 1) / idats;
        chunk(png, "IDAT", {z.begin() + long(a), z.begin() + long(b)});
    }
    chunk(png, "IEND", {});
    return png;
}

struct Decoded {
    bool ok = false, opaque = false;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

Decoded checked(const std::vector<uint8_t>& f) {
    Decoded d;
    d.ok = decodePng(f.data(), f.size(), d.w, d.h, d.px, "checked", false);
    return d;
}

// 4096 is the size limit. Both NotHandled and Corrupt leave ok false, so a test that needs to tell
// them apart calls decodeShipped itself.
Decoded quick(const std::vector<uint8_t>& f, png::Unfilter how) {
    Decoded d;
    d.ok = png::decodeShipped(f.data(), f.size(), 4096, d.w, d.h, d.px, how, &d.opaque) == png::Quick::Done;
    return d;
}

// Column strips, one a thread: side by side on the workers, or one strip on
// the caller; `helping` threads take part (fewer: the others never come).
Decoded strips(const std::vector<uint8_t>& f, png::Unfilter how, int threads, int helping = -1) {
    const int kept = engine::workers::threads();
    engine::workers::setThreads(threads);
    threads = engine::workers::threads();   // a build without threads has none to give
    png::StripDecoder s;
    Decoded d;
    if (s.inflate(f.data(), f.size(), 4096, threads + 1, how) == png::Quick::Done) {
        engine::workers::parallelFor(size_t(helping < 0 ? threads + 1 : helping), [&](size_t) { s.help(); });
        d.ok = s.take(d.w, d.h, d.px);
    }
    engine::workers::setThreads(kept);
    d.opaque = png::premultiply(d.px.data(), d.px.size() / 4);
    return d;
}

// The expected opacity is worked out from the alpha bytes of `want`. Pass checkOpaque as false for
// a decoder that does not report it. A failed ASSERT leaves this helper only, and the calling test
// goes on.
void expectSame(const Decoded& want, const Decoded& got, bool checkOpaque = true) {
    ASSERT_TRUE(want.ok);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
    ASSERT_EQ(got.px.size(), want.px.size());
    EXPECT_TRUE(got.px == want.px);
    bool opaque = true;
    for (size_t i = 3; i < want.px.size(); i += 4) opaque = opaque && want.px[i] == 255;
    if (checkOpaque) {
        EXPECT_EQ(got.opaque, opaque);
    }
}

const png::Unfilter kAllWays[] = {png::Unfilter::Scalar, png::Unfilter::Sse2, png::Unfilter::Best};

struct PngTest : GfxTest {};

TEST_F(PngTest, QuickPathMatchesTheCheckedDecoderOnEveryShippedPicture) {
    int pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(HOTEL_SOURCE_DIR) / "assets")) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().string());
        std::vector<uint8_t> f = readAll(e.path().string());
        Decoded want = checked(f);
        for (png::Unfilter how : kAllWays) expectSame(want, quick(f, how));
        // 1 << 18 is 262144 pixels, for example 512 x 512; smaller pictures are not tried in
        // strips here.
        if (want.w * want.h >= 1 << 18) expectSame(want, strips(f, png::Unfilter::Best, 3));   // as the loader takes them
        ++pictures;
    }
    // Keeps the test from passing on an empty or nearly empty assets directory.
    EXPECT_GT(pictures, 100);
}

TEST_F(PngTest, EveryFilterOddWidthsAndSplitStreams) {
    // 150 rows: tall enough for the strips' first to need their last.
    for (uint32_t h : {11u, 150u}) {
        for (uint32_t w : {1u, 3u, 5u, 17u, 64u}) {
            for (int idats : {1, 3}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << ", " << idats << " IDAT");
                std::vector<uint8_t> f = filteredPng(w, h, idats);
                Decoded want = checked(f);
                for (png::Unfilter how : kAllWays) {
                    expectSame(want, quick(f, how));
                    expectSame(want, strips(f, how, 3));
                    expectSame(want, strips(f, how, 0));
                    expectSame(want, strips(f, how, 3, 1));   // four strips, one thread: it does them all
                }
                // And through decodePng's own choice for a shipped file.
                Decoded viaTrusted;
                viaTrusted.ok = decodePng(f.data(), f.size(), viaTrusted.w, viaTrusted.h, viaTrusted.px, "t", true);
                expectSame(want, viaTrusted, false);
            }
        }
    }
}

TEST_F(PngTest, StripsRefuseAnUnknownFilter) {
    EXPECT_FALSE(strips(filteredPng(9, 6, 1, 6, 0, 3), png::Unfilter::Best, 3).ok);
}

TEST_F(PngTest, WhatTheQuickPathCannotTakeGoesToTheCheckedDecoder) {
    std::vector<uint8_t> good = filteredPng(9, 6, 1);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 30);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() - 20] ^= 0x5A;   // inside the zlib checksum
    struct Case { const char* name; std::vector<uint8_t> bytes; png::Quick quick; bool decodes; };
    const Case cases[] = {
        {"rgb", filteredPng(9, 6, 1, 2), png::Quick::NotHandled, true},
        {"interlaced", filteredPng(9, 6, 1, 6, 1), png::Quick::NotHandled, false},
        {"bad filter", filteredPng(9, 6, 1, 6, 0, 3), png::Quick::Corrupt, false},
        {"truncated", truncated, png::Quick::Corrupt, false},
        {"checksum", flipped, png::Quick::Corrupt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        EXPECT_EQ(png::decodeShipped(c.bytes.data(), c.bytes.size(), 4096, w, h, px), c.quick);
        Trace::instance().clearLines();
        bool ok = decodePng(c.bytes.data(), c.bytes.size(), w, h, px, c.name, true);
        EXPECT_EQ(ok, c.decodes);
        EXPECT_EQ(logLines().size(), ok ? 0u : 1u);
        if (!ok) {
            EXPECT_EQ(px.capacity(), 0u);
        }
    }
    // Over the size limit never reaches the quick path's allocation.
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::vector<uint8_t> wide = filteredPng(9, 6, 1);
    EXPECT_EQ(png::decodeShipped(wide.data(), wide.size(), 8, w, h, px), png::Quick::NotHandled);
    EXPECT_EQ(px.capacity(), 0u);
    std::vector<uint8_t> tall = filteredPng(6, 9, 1);
    EXPECT_EQ(png::decodeShipped(tall.data(), tall.size(), 8, w, h, px), png::Quick::NotHandled);
    EXPECT_EQ(px.capacity(), 0u);
}

// Captures are deflated in bands on the workers and joined into one stream:
// every check of the careful decoder passes (the joined Adler-32 too), and the
// file is the same byte for byte whatever the number of workers.
TEST_F(PngTest, CapturesEncodeLosslessly) {
    const int threads = engine::workers::threads();
    const struct { int w, h; } sizes[] = {{37, 13}, {5, 2}, {1, 1}, {301, 97}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<uint8_t> straight(size_t(w) * h * 4);
        uint32_t s = 5;
        for (size_t i = 0; i < straight.size(); ++i) straight[i] = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
        // Makes each 16th pixel opaque, starting with pixel 0, so even the 1 x 1 picture has one
        // pixel the comparison below can use.
        for (size_t i = 3; i < straight.size(); i += 64) straight[i] = 255;
        std::vector<uint8_t> f, alone;
        engine::workers::setThreads(3);
        ASSERT_TRUE(png::encodeRgba(w, h, straight.data(), f));
        engine::workers::setThreads(0);
        ASSERT_TRUE(png::encodeRgba(w, h, straight.data(), alone));
        engine::workers::setThreads(threads);
        EXPECT_TRUE(f == alone);
        Decoded d = checked(f);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.px.size(), straight.size());
        // The decoder premultiplies: compare opaque pixels, which pass untouched.
        for (size_t i = 0; i < straight.size(); i += 4) {
            if (straight[i + 3] != 255) continue;
            EXPECT_TRUE(std::equal(&straight[i], &straight[i] + 4, &d.px[i])) << i / 4;
        }
    }
}

} // namespace

#include "engine/texture.h"
#include "engine/files.h"
#include "engine/pixels.h"
#include "engine/trace.h"
#include <spng.h>
#include <zlib.h>
#include <cstring>
#include <map>
#include <memory>

namespace engine {

namespace {
constexpr uint32_t kMaxSide = 4096;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct SpngFree { void operator()(spng_ctx* c) const { spng_ctx_free(c); } };
using SpngCtx = std::unique_ptr<spng_ctx, SpngFree>;

// In place; opaque pixels pass untouched. Answers whether all of them were.
bool premultiply(uint8_t* p, size_t pixels) {
    bool opaque = true;
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4, p += 16) {
        px::V v = px::load(p);
        if (px::opaque(v)) continue;
        px::store(p, px::premultiply(v));
        opaque = false;
    }
    if (i == pixels) return opaque;
    uint8_t tail[16];
    std::memset(tail, 0xFF, sizeof tail);   // padding counts as opaque
    std::memcpy(tail, p, (pixels - i) * 4);
    px::V v = px::load(tail);
    if (px::opaque(v)) return opaque;
    px::store(tail, px::premultiply(v));
    std::memcpy(p, tail, (pixels - i) * 4);
    return false;
}

bool allOpaque(const uint8_t* p, size_t pixels) {
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4, p += 16)
        if (!px::opaque(px::load(p))) return false;
    for (; i < pixels; ++i, p += 4)
        if (p[3] != 255) return false;
    return true;
}

// --- the app's own pictures ---------------------------------------------------
// All of them are 8-bit RGBA, not interlaced. libspng inflates a row at a time
// (zlib's slow path near each row's end, a window copy per call) and undoes the
// filters a byte at a time: a third of the decode, more for narrow pictures.
// Here the whole stream inflates in one call, filters are undone a pixel at a
// time and each row is premultiplied while it is still in cache. No checksums:
// only shipped files come here. Any other kind of file, or anything unexpected,
// is left to libspng (which then tells what is wrong).

using B4 = uint8_t __attribute__((vector_size(4)));    // one pixel
using B8 = uint8_t __attribute__((vector_size(8)));
using H8 = int16_t __attribute__((vector_size(16)));   // one pixel widened (upper half unused)

B4 load4(const uint8_t* p) { B4 v; std::memcpy(&v, p, 4); return v; }
void store4(uint8_t* p, B4 v) { std::memcpy(p, &v, 4); }
// Through plain words: element-wise construction compiles to byte shuffling in scalar registers.
H8 widen(B4 v) {
    uint32_t x;
    std::memcpy(&x, &v, 4);
    uint64_t y = x;
    B8 b;
    std::memcpy(&b, &y, 8);
    return __builtin_convertvector(b, H8);
}
B4 narrow(H8 v) {
    B8 b = __builtin_convertvector(v, B8);
    B4 r;
    std::memcpy(&r, &b, 4);
    return r;
}
H8 absolute(H8 v) { return v < 0 ? -v : v; }

// The byte among left, up and up-left closest to left + up - upleft (ties in that order).
B4 paeth(B4 left, B4 up, B4 upLeft) {
    H8 a = widen(left), b = widen(up), c = widen(upLeft);
    H8 pa = b - c, pb = a - c, pc = absolute(pa + pb);
    pa = absolute(pa);
    pb = absolute(pb);
    return narrow(((pa <= pb) & (pa <= pc)) ? a : (pb <= pc ? b : c));
}

// One row; `dst` may lie below `src` in the same buffer (each pixel is read before it is written).
bool unfilter(uint8_t filter, const uint8_t* src, const uint8_t* up, uint8_t* dst, size_t bytes) {
    B4 a{}, c{};
    switch (filter) {
    case 0: std::memmove(dst, src, bytes); return true;
    case 1: for (size_t i = 0; i < bytes; i += 4) store4(dst + i, a += load4(src + i)); return true;
    case 2: for (size_t i = 0; i < bytes; i += 4) store4(dst + i, load4(src + i) + load4(up + i)); return true;
    case 3:
        for (size_t i = 0; i < bytes; i += 4) {
            B4 b = load4(up + i);
            store4(dst + i, a = load4(src + i) + ((a & b) + ((a ^ b) >> 1)));
        }
        return true;
    case 4:
        for (size_t i = 0; i < bytes; i += 4) {
            B4 b = load4(up + i);
            store4(dst + i, a = load4(src + i) + paeth(a, b, c));
            c = b;
        }
        return true;
    }
    return false;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct InflateEnd { void operator()(z_stream* z) const { inflateEnd(z); } };

// False for another kind of file or a damaged one; `rgba` is then cleared.
bool decodeShipped(const uint8_t* data, size_t len, int& w, int& h, std::vector<uint8_t>& rgba, bool& opaque) {
    // Signature (checked by the caller), then IHDR: length 13, width, height, depth 8, RGBA, no interlace.
    constexpr size_t kIhdrEnd = 8 + 8 + 13 + 4;
    if (len < kIhdrEnd || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = be32(data + 16), height = be32(data + 20);
    const uint8_t* f = data + 24;
    if (f[0] != 8 || f[1] != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || f[2] || f[3] || f[4]) return false;
    if (!width || !height || width > kMaxSide || height > kMaxSide) return false;

    // Inflated in place: the filtered rows (one filter byte each) fill the buffer,
    // and unfiltering moves each row down over the filter bytes before it.
    const size_t stride = size_t(width) * 4, filtered = size_t(height) * (stride + 1);
    rgba.resize(filtered);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    std::unique_ptr<z_stream, InflateEnd> z(&zs);
    inflateValidate(&zs, 0);
    zs.next_out = rgba.data();
    zs.avail_out = uInt(filtered);
    int zr = Z_OK;
    for (size_t at = kIhdrEnd; zr == Z_OK && at + 12 <= len;) {
        const uint32_t n = be32(data + at);
        if (n > len - at - 12) break;
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (n && std::memcmp(type, "IDAT", 4) == 0) {
            zs.next_in = const_cast<uint8_t*>(data + at + 8);
            zs.avail_in = n;
            // Z_FINISH: a stream that ends within this call keeps no window copy.
            zr = inflate(&zs, Z_FINISH);
            if (zr == Z_BUF_ERROR && zs.avail_in == 0 && zs.avail_out != 0) zr = Z_OK;   // more in the next chunk
        }
        at += 12 + size_t(n);
    }
    if (zr != Z_STREAM_END || zs.avail_out != 0) { std::vector<uint8_t>().swap(rgba); return false; }

    static const uint8_t kRowAboveFirst[kMaxSide * 4] = {};
    opaque = true;
    uint8_t* buf = rgba.data();
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* src = buf + y * (stride + 1);
        uint8_t* dst = buf + y * stride;
        if (!unfilter(src[0], src + 1, y ? dst - stride : kRowAboveFirst, dst, stride)) {
            std::vector<uint8_t>().swap(rgba);
            return false;
        }
        // A row is premultiplied once the next one no longer needs its straight values.
        if (y) opaque &= premultiply(dst - stride, width);
    }
    opaque &= premultiply(buf + (height - 1) * stride, width);
    rgba.resize(size_t(height) * stride);
    w = int(width);
    h = int(height);
    return true;
}

bool hasAlpha(spng_ctx* ctx, const spng_ihdr& ihdr) {
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return true;
    spng_trns trns;
    return spng_get_trns(ctx, &trns) == 0;
}
} // namespace

Texture* Texture::createEmpty() { return makeAuto<Texture>(); }

Texture* Texture::createFromPixels(int w, int h, std::vector<uint8_t> premultipliedRgba) {
    bool opaque = w > 0 && h > 0 && allOpaque(premultipliedRgba.data(), premultipliedRgba.size() / 4);
    return adopt(w, h, std::move(premultipliedRgba), opaque);
}

Texture* Texture::adopt(int w, int h, std::vector<uint8_t>&& premultipliedRgba, bool opaque) {
    Texture* t = makeAuto<Texture>();
    if (!t) return nullptr;
    if (w <= 0 || h <= 0 || premultipliedRgba.size() != size_t(w) * size_t(h) * 4) return t;
    t->w_ = w;
    t->h_ = h;
    t->px_ = std::move(premultipliedRgba);
    t->opaque_ = opaque;
    return t;
}

namespace {
bool decode(const uint8_t* data, size_t len, int& w, int& h, std::vector<uint8_t>& rgba, const char* name, bool trusted,
            bool& opaque) {
    if (!data || len < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        log("image: %s is not a PNG", name);
        return false;
    }
    if (trusted && decodeShipped(data, len, w, h, rgba, opaque)) return true;
    // The checksums (zlib's and the chunks') only detect damage; they cost a
    // tenth of the decode. Kept for files from outside, skipped for the app's own.
    SpngCtx ctx(spng_ctx_new(trusted ? SPNG_CTX_IGNORE_ADLER32 : 0));
    if (!ctx) { log("image: %s: out of memory", name); return false; }
    if (trusted) spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    // Bounds what ancillary chunks may make the decoder hold on to.
    spng_set_chunk_limits(ctx.get(), 1u << 26, 1u << 22);
    spng_ihdr ihdr{};
    int err = spng_set_png_buffer(ctx.get(), data, len);
    if (!err) err = spng_get_ihdr(ctx.get(), &ihdr);
    if (err) { log("image: %s is corrupt (%s)", name, spng_strerror(err)); return false; }
    // Checked before anything the size of the picture is allocated.
    if (ihdr.width > kMaxSide || ihdr.height > kMaxSide) {
        log("image: %s is %ux%u, over %ux%u", name, ihdr.width, ihdr.height, kMaxSide, kMaxSide);
        return false;
    }
    size_t size = 0;
    err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (!err) {
        rgba.resize(size);
        err = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    }
    // Row by row, so premultiplying touches each row while it is still in cache.
    // Interlaced rows come back in several passes: those wait for the end.
    // Without an alpha channel or tRNS every pixel is opaque: nothing to multiply or check.
    const bool alpha = !err && hasAlpha(ctx.get(), ihdr), perRow = alpha && !ihdr.interlace_method;
    const size_t rowBytes = size_t(ihdr.width) * 4;
    opaque = true;
    spng_row_info row{};
    while (!err && !(err = spng_get_row_info(ctx.get(), &row))) {
        uint8_t* out = rgba.data() + row.row_num * rowBytes;
        err = spng_decode_row(ctx.get(), out, rowBytes);
        if ((!err || err == SPNG_EOI) && perRow) opaque &= premultiply(out, ihdr.width);
    }
    if (err != SPNG_EOI) {
        log("image: %s is corrupt (%s)", name, spng_strerror(err));
        std::vector<uint8_t>().swap(rgba);
        return false;
    }
    w = int(ihdr.width);
    h = int(ihdr.height);
    if (alpha && !perRow) opaque = premultiply(rgba.data(), size_t(w) * size_t(h));
    return true;
}
} // namespace

bool decodePng(const uint8_t* data, size_t len, int& w, int& h, std::vector<uint8_t>& rgba, const std::string& nameForLog,
               bool trusted) {
    bool opaque;
    return decode(data, len, w, h, rgba, nameForLog.c_str(), trusted, opaque);
}

bool encodePng(const std::string& absPath, int w, int h, const uint8_t* straightRgba) {
    if (w <= 0 || h <= 0 || !straightRgba) return false;
    SpngCtx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return false;
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int err = spng_set_ihdr(ctx.get(), &ihdr);
    if (!err) err = spng_encode_image(ctx.get(), straightRgba, size_t(w) * size_t(h) * 4, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    void* png = err ? nullptr : spng_get_png_buffer(ctx.get(), &len, &err);
    if (!png) { log("image: cannot encode %s (%s)", absPath.c_str(), spng_strerror(err)); return false; }
    bool ok = Files::writeFileAtomic(absPath, png, len);
    std::free(png);
    if (!ok) log("image: cannot write %s", absPath.c_str());
    return ok;
}

// --- cache ------------------------------------------------------------------

struct TextureCache::Impl {
    std::map<std::string, RefPtr<Texture>> byPath;
};

TextureCache::TextureCache() : impl_(new Impl) {}

TextureCache& TextureCache::instance() {
    static TextureCache c;
    return c;
}

Texture* TextureCache::addImage(const std::string& path) {
    std::string full = Files::instance().fullPathFor(path);
    if (full.empty()) {
        log("image: cannot load %s", path.c_str());
        return nullptr;
    }
    auto it = impl_->byPath.find(full);
    if (it != impl_->byPath.end()) return it->second.get();
    auto bytes = Files::readFile(full);   // already resolved: no second search
    if (!bytes) {
        log("image: cannot load %s", path.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const std::string& root = Files::instance().resourceRoot();
    bool shipped = !root.empty() && full.compare(0, root.size(), root) == 0;
    bool opaque = false;
    if (!decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), w, h, px, path.c_str(), shipped, opaque))
        return nullptr;
    Texture* t = Texture::adopt(w, h, std::move(px), opaque);
    if (!t) return nullptr;
    t->setPath(full);
    impl_->byPath.emplace(full, t);
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = impl_->byPath.find(Files::instance().fullPathFor(path));
    return it == impl_->byPath.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() { impl_->byPath.clear(); }

void TextureCache::removeUnusedTextures() {
    std::erase_if(impl_->byPath, [](const auto& kv) { return kv.second->referenceCount() == 1; });
}

size_t TextureCache::count() const { return impl_->byPath.size(); }

} // namespace engine

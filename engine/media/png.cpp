#include "engine/media/png.h"
#include "engine/media/pixels.h"
#include "engine/base/workers.h"
#include <libdeflate.h>
#include <zlib.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#endif

namespace engine::png {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void putBe32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }

// One decompressor per thread: the loader's workers decode side by side.
struct DecFree { void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); } };
libdeflate_decompressor* decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecFree> d(libdeflate_alloc_decompressor());
    return d.get();
}

// --- unfiltering, 4 bytes a pixel ---------------------------------------------------
// `in` may lie ahead of `out` in the same buffer (rows are unfiltered in place,
// moving left by one filter byte each): every byte is read before the bytes
// before it are written. `prev` is the row above, already unfiltered, or null.

enum Filter : uint8_t { None, Sub, Up, Avg, Paeth };

uint8_t paethScalar(int a, int b, int c) {
    int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// `left`: a segment of a row, its left neighbour at out[-4] (and prev[-4]).
void unfilterScalar(Filter f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n, bool left = false) {
    const size_t from = left ? 0 : 4;   // the first index with a pixel to its left
    switch (f) {
    case None: std::memmove(out, in, n); break;
    case Sub:
        for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (i >= from ? out[i - 4] : 0));
        break;
    case Up:
        for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (prev ? prev[i] : 0));
        break;
    case Avg:
        for (size_t i = 0; i < n; ++i)
            out[i] = uint8_t(in[i] + (((i >= from ? out[i - 4] : 0) + (prev ? prev[i] : 0)) >> 1));
        break;
    case Paeth:
        for (size_t i = 0; i < n; ++i) {
            int a = i >= from ? out[i - 4] : 0, b = prev ? prev[i] : 0, c = i >= from && prev ? prev[i - 4] : 0;
            out[i] = uint8_t(in[i] + paethScalar(a, b, c));
        }
        break;
    }
}

#if defined(__SSE2__)
inline __m128i load4(const uint8_t* p) { int v; std::memcpy(&v, p, 4); return _mm_cvtsi32_si128(v); }
inline void store4(uint8_t* p, __m128i v) { int x = _mm_cvtsi128_si32(v); std::memcpy(p, &x, 4); }

// The row above is all zeros on the first row: Up is None, Paeth is Sub.
void unfilterSimd(Filter f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n, bool left = false) {
    if (!prev && f == Up) f = None;
    if (!prev && f == Paeth) f = Sub;
    const __m128i zero = _mm_setzero_si128();
    const __m128i a0 = left ? load4(out - 4) : zero;
    switch (f) {
    case None: std::memmove(out, in, n); break;
    case Sub: {
        __m128i a = a0;
        for (size_t i = 0; i < n; i += 4) store4(out + i, a = _mm_add_epi8(a, load4(in + i)));
        break;
    }
    case Up: {
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            __m128i x = _mm_add_epi8(_mm_loadu_si128((const __m128i*)(in + i)), _mm_loadu_si128((const __m128i*)(prev + i)));
            _mm_storeu_si128((__m128i*)(out + i), x);
        }
        for (; i < n; i += 4) store4(out + i, _mm_add_epi8(load4(in + i), load4(prev + i)));
        break;
    }
    case Avg: {
        if (!prev) return unfilterScalar(f, out, in, prev, n, left);
        const __m128i one = _mm_set1_epi8(1);
        __m128i a = a0;
        for (size_t i = 0; i < n; i += 4) {
            __m128i b = load4(prev + i);
            // floor((a + b) / 2): the rounding-up average less the dropped bit.
            __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            store4(out + i, a = _mm_add_epi8(load4(in + i), avg));
        }
        break;
    }
    case Paeth: {
        // 16-bit lanes throughout; only what depends on the pixel to the left
        // is on the per-pixel chain (pa = |b - c| is not).
        const __m128i lowByte = _mm_set1_epi16(0xFF);
        __m128i a = _mm_unpacklo_epi8(a0, zero), c = left ? _mm_unpacklo_epi8(load4(prev - 4), zero) : zero;
        for (size_t i = 0; i < n; i += 4) {
            __m128i b = _mm_unpacklo_epi8(load4(prev + i), zero);
            __m128i x = _mm_unpacklo_epi8(load4(in + i), zero);
            __m128i bc = _mm_sub_epi16(b, c);
            __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
            __m128i ac = _mm_sub_epi16(a, c);
            __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
            __m128i s = _mm_add_epi16(bc, ac);
            __m128i pc = _mm_max_epi16(s, _mm_sub_epi16(zero, s));
            // a if pa <= min(pb, pc), else b if pb <= pc, else c.
            __m128i notB = _mm_cmpgt_epi16(pb, pc);
            __m128i pick = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
            __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
            pick = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, pick));
            a = _mm_and_si128(_mm_add_epi16(x, pick), lowByte);
            store4(out + i, _mm_packus_epi16(a, zero));
            c = b;
        }
        break;
    }
    }
}

// Paeth again with SSE4.1's abs and blend: a shorter chain per pixel (the
// rows of most pictures spend their time here). Chosen at run time.
__attribute__((target("sse4.1"))) void paethSse41(uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n,
                                                   bool left = false) {
    const __m128i zero = _mm_setzero_si128(), lowByte = _mm_set1_epi16(0xFF);
    __m128i a = left ? _mm_cvtepu8_epi16(load4(out - 4)) : zero, c = left ? _mm_cvtepu8_epi16(load4(prev - 4)) : zero;
    for (size_t i = 0; i < n; i += 4) {
        __m128i b = _mm_cvtepu8_epi16(load4(prev + i));
        __m128i x = _mm_cvtepu8_epi16(load4(in + i));
        __m128i bc = _mm_sub_epi16(b, c);
        __m128i pa = _mm_abs_epi16(bc);
        __m128i ac = _mm_sub_epi16(a, c);
        __m128i pb = _mm_abs_epi16(ac);
        __m128i pc = _mm_abs_epi16(_mm_add_epi16(bc, ac));
        __m128i pick = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
        pick = _mm_blendv_epi8(a, pick, _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc)));
        a = _mm_and_si128(_mm_add_epi16(x, pick), lowByte);
        store4(out + i, _mm_packus_epi16(a, zero));
        c = b;
    }
}

bool haveSse41() {
    static const bool yes = __builtin_cpu_supports("sse4.1");
    return yes;
}

void unfilterBest(Filter f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n, bool left = false) {
    if (f == Paeth && prev && haveSse41()) return paethSse41(out, in, prev, n, left);
    unfilterSimd(f, out, in, prev, n, left);
}
#else
void unfilterSimd(Filter f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n, bool left = false) {
    unfilterScalar(f, out, in, prev, n, left);
}
void unfilterBest(Filter f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t n, bool left = false) {
    unfilterScalar(f, out, in, prev, n, left);
}
#endif

} // namespace

bool premultiply(uint8_t* p, size_t pixels) {
    size_t i = 0;
    bool opaque = true;
    for (; i + 4 <= pixels; i += 4, p += 16) {
        px::V v = px::load(p);
        if (!px::opaque(v)) {
            px::store(p, px::premultiply(v));
            opaque = false;
        }
    }
    if (i == pixels) return opaque;
    uint8_t tail[16];
    std::memset(tail, 0xFF, sizeof tail);
    std::memcpy(tail, p, (pixels - i) * 4);
    px::V v = px::load(tail);
    if (px::opaque(v)) return opaque;
    px::store(tail, px::premultiply(v));
    std::memcpy(p, tail, (pixels - i) * 4);
    return false;
}

namespace {
// The header checks and the inflate: `raw` gets the filtered rows (a filter
// byte each) from `offset` on.
Quick inflateShipped(const uint8_t* data, size_t len, uint32_t maxSide, uint32_t& width, uint32_t& height,
                     std::vector<uint8_t>& raw, size_t offset = 0) {
    if (!data || len < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return Quick::NotHandled;
    const uint8_t* ihdr = data + 8;
    if (be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return Quick::NotHandled;
    width = be32(ihdr + 8), height = be32(ihdr + 12);
    const uint8_t* f = ihdr + 16;   // depth, colour type, compression, filter, interlace
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || f[0] != 8 || f[1] != 6 || f[2] || f[3] || f[4])
        return Quick::NotHandled;

    // The image data: one IDAT as it lies, several joined.
    const uint8_t* z = nullptr;
    size_t zlen = 0;
    thread_local std::vector<uint8_t> joined;
    joined.clear();
    bool several = false;
    for (size_t at = 8; at + 12 <= len;) {
        const uint32_t n = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (n > len - at - 12) return Quick::Corrupt;
        const uint8_t* body = data + at + 8;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!z) { z = body; zlen = n; }
            else {
                if (!several) joined.assign(z, z + zlen);
                several = true;
                joined.insert(joined.end(), body, body + n);
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (!(type[0] & 0x20) && std::memcmp(type, "IHDR", 4) != 0) {
            return Quick::NotHandled;   // a critical chunk this path does not know (PLTE has no place in RGBA)
        }
        at += size_t(n) + 12;
    }
    if (several) { z = joined.data(); zlen = joined.size(); }
    if (!z) return Quick::Corrupt;

    const size_t filtered = size_t(height) * (size_t(width) * 4 + 1);
    raw.resize(offset + filtered);
    size_t got = 0;
    if (libdeflate_zlib_decompress(decompressor(), z, zlen, raw.data() + offset, filtered, &got) != LIBDEFLATE_SUCCESS ||
        got != filtered) {
        std::vector<uint8_t>().swap(raw);
        return Quick::Corrupt;
    }
    return Quick::Done;
}
} // namespace

Quick decodeShipped(const uint8_t* data, size_t len, uint32_t maxSide, int& w, int& h, std::vector<uint8_t>& rgba,
                    Unfilter how, bool* allOpaque, Alpha alpha) {
    uint32_t width = 0, height = 0;
    if (Quick q = inflateShipped(data, len, maxSide, width, height, rgba); q != Quick::Done) return q;
    const size_t stride = size_t(width) * 4;
    auto unfilter = how == Unfilter::Scalar ? unfilterScalar : how == Unfilter::Sse2 ? unfilterSimd : unfilterBest;
    bool opaque = true;
    uint8_t* buf = rgba.data();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = buf + y * stride;
        const uint8_t* in = buf + y * (stride + 1);
        if (in[0] > Paeth) {
            std::vector<uint8_t>().swap(rgba);
            return Quick::Corrupt;
        }
        unfilter(Filter(in[0]), out, in + 1, y ? out - stride : nullptr, stride, false);
        // The row above is premultiplied only once this one no longer needs its raw bytes.
        if (y && alpha == Alpha::Premultiply) opaque &= premultiply(out - stride, width);
    }
    if (alpha == Alpha::Premultiply) {
        opaque &= premultiply(buf + (height - 1) * stride, width);
        if (allOpaque) *allOpaque = opaque;
    }
    rgba.resize(size_t(height) * stride);
    w = int(width);
    h = int(height);
    return Quick::Done;
}

inline void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// In place, as decodeShipped, with the filtered rows placed `guard` rows
// further on: row y's pixels then overwrite only filtered rows before
// y + 1 - guard, which every strip has read once the last strip is past them.
Quick StripDecoder::inflate(const uint8_t* data, size_t len, uint32_t maxSide, int strips, Unfilter how) {
    strips_ = std::clamp(strips, 1, kMaxStrips);
    how_ = how;
    bad_ = false;
    for (auto& d : done_) d = 0;
    for (auto& n : next_) n = 0;
    guard_ = uint32_t(strips_ + 2) * kBlock;
    // The width is needed for the guard before inflating: read it from the header (checked again there).
    const size_t width = len >= 24 ? be32(data + 16) : 0;
    return inflateShipped(data, len, maxSide, w_, h_, buf_, size_t(guard_) * (width * 4 + 1));
}

// Any thread does any block whose inputs are ready: the block above it in its
// strip (a strip's blocks go in order) and the same rows of the strip to its
// left; strip 0's rows also overwrite input the last strip may still need.
// With nothing ready it waits a little for the blocks under way, then leaves
// them to the threads doing them: none waits long on a thread that is not running.
void StripDecoder::help() {
    auto unfilter = how_ == Unfilter::Scalar ? unfilterScalar : how_ == Unfilter::Sse2 ? unfilterSimd : unfilterBest;
    const size_t stride = size_t(w_) * 4, offset = size_t(guard_) * (stride + 1);
    const uint32_t blocks = (h_ + kBlock - 1) / kBlock;
    uint8_t* buf = buf_.data();
    auto ready = [&](int k, uint32_t y1) {
        if (k > 0) return done_[k - 1].load(std::memory_order_acquire) >= y1;
        return strips_ == 1 || y1 <= guard_ || done_[strips_ - 1].load(std::memory_order_acquire) >= y1 - guard_;
    };
    for (int idle = 0;;) {
        bool open = false, did = false;
        for (int k = 0; k < strips_; ++k) {
            uint32_t b = next_[k].load(std::memory_order_acquire);
            if (b >= blocks) continue;
            open = true;
            const uint32_t y0 = b * kBlock, y1 = std::min(h_, y0 + kBlock);
            if (done_[k].load(std::memory_order_acquire) < y0 || !ready(k, y1)) continue;
            if (!next_[k].compare_exchange_strong(b, b + 1)) continue;
            const size_t x0 = w_ * size_t(k) / size_t(strips_) * 4, x1 = w_ * size_t(k + 1) / size_t(strips_) * 4;
            for (uint32_t y = y0; y < y1; ++y) {
                const uint8_t* in = buf + offset + y * (stride + 1);
                uint8_t* out = buf + y * stride;
                if (in[0] > Paeth) bad_ = true;
                else if (x1 > x0) unfilter(Filter(in[0]), out + x0, in + 1 + x0, y ? out - stride + x0 : nullptr, x1 - x0, x0 > 0);
            }
            done_[k].store(y1, std::memory_order_release);
            did = true;
        }
        if (!open) return;
        if (did) idle = 0;
        else if (++idle > 4096) return;   // a block takes microseconds; its thread is away
        else pause();
    }
}

bool StripDecoder::take(int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bad_) {
        std::vector<uint8_t>().swap(buf_);
        return false;
    }
    buf_.resize(size_t(h_) * w_ * 4);
    w = int(w_);
    h = int(h_);
    rgba = std::move(buf_);
    buf_ = {};
    return true;
}

namespace {

// --- filtering for the encoder: each returns the sum of |byte| (as signed) of what it wrote.

inline unsigned mag(uint8_t v) { return v < 128 ? v : 256u - v; }

#if defined(__SSE2__)
inline uint64_t sumMag(__m128i v) {
    __m128i m = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    __m128i s = _mm_sad_epu8(m, _mm_setzero_si128());
    return uint64_t(_mm_cvtsi128_si32(s)) + uint64_t(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
}
#endif

uint64_t magnitudes(const uint8_t* row, const uint8_t*, size_t n) {
    uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) sum += sumMag(_mm_loadu_si128((const __m128i*)(row + i)));
#endif
    for (; i < n; ++i) sum += mag(row[i]);
    return sum;
}

uint64_t subRow(const uint8_t* row, uint8_t* out, size_t n) {
    uint64_t sum = 0;
    size_t i = 0;
    for (; i < 4 && i < n; ++i) sum += mag(out[i] = row[i]);
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i d = _mm_sub_epi8(_mm_loadu_si128((const __m128i*)(row + i)), _mm_loadu_si128((const __m128i*)(row + i - 4)));
        _mm_storeu_si128((__m128i*)(out + i), d);
        sum += sumMag(d);
    }
#endif
    for (; i < n; ++i) sum += mag(out[i] = uint8_t(row[i] - row[i - 4]));
    return sum;
}

uint64_t upRow(const uint8_t* row, const uint8_t* above, uint8_t* out, size_t n) {
    uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i d = _mm_sub_epi8(_mm_loadu_si128((const __m128i*)(row + i)), _mm_loadu_si128((const __m128i*)(above + i)));
        _mm_storeu_si128((__m128i*)(out + i), d);
        sum += sumMag(d);
    }
#endif
    for (; i < n; ++i) sum += mag(out[i] = uint8_t(row[i] - above[i]));
    return sum;
}

} // namespace

namespace {
void unpremultiplyRow(const uint8_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels * 4; i += 4) {
        const unsigned a = in[i + 3];
        if (a == 255 || a == 0) {
            std::memcpy(out + i, in + i, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c) out[i + c] = uint8_t(std::min(255u, (in[i + c] * 255u + a / 2) / a));
        out[i + 3] = uint8_t(a);
    }
}
} // namespace

struct CaptureEncoder::Band {
    std::vector<uint8_t> straight, filtered, sub, up, z;
    z_stream zs{};
    bool ready = false, ok = false;
    uLong adler = 1;
    ~Band() { if (ready) deflateEnd(&zs); }
};

CaptureEncoder::CaptureEncoder() : bands_(new Band[kBands]) {}
CaptureEncoder::~CaptureEncoder() = default;
void CaptureEncoder::BandsFree::operator()(Band* b) const { delete[] b; }

int CaptureEncoder::begin(int w, int h, const uint8_t* px, bool premultiplied) {
    w_ = w, h_ = h, px_ = px, premultiplied_ = premultiplied;
    n_ = w > 0 && h > 0 && px ? std::min(kBands, h) : 0;
    for (int i = 0; i < kBands; ++i) bands_[i].ok = false;
    return n_;
}

void CaptureEncoder::band(int i) {
    Band& b = bands_[i];
    const size_t stride = size_t(w_) * 4;
    const int y0 = i * h_ / n_, y1 = (i + 1) * h_ / n_, from = y0 ? y0 - 1 : 0;
    // Rows as straight alpha, with the one above the band (the Up filter reads it).
    const uint8_t* rows = px_ + size_t(from) * stride;
    if (premultiplied_) {
        b.straight.resize(size_t(y1 - from) * stride);
        for (int y = from; y < y1; ++y)
            unpremultiplyRow(px_ + size_t(y) * stride, b.straight.data() + size_t(y - from) * stride, size_t(w_));
        rows = b.straight.data();
    }
    const size_t raw = size_t(y1 - y0) * (stride + 1);
    b.filtered.resize(raw);
    b.sub.resize(stride + 16);
    b.up.resize(stride + 16);
    // Each row filtered with None, Sub or Up, whichever leaves the smallest
    // sum of magnitudes (the usual cheap guess at what compresses best).
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = rows + size_t(y - from) * stride;
        uint8_t* out = b.filtered.data() + size_t(y - y0) * (stride + 1);
        out[0] = None;
        std::memcpy(out + 1, row, stride);
        if (y == 0) continue;   // Up is None there and Sub rarely wins on a first row
        const uint64_t sNone = magnitudes(row, nullptr, stride), sSub = subRow(row, b.sub.data(), stride),
                       sUp = upRow(row, row - stride, b.up.data(), stride);
        if (sSub < sNone && sSub <= sUp) { out[0] = Sub; std::memcpy(out + 1, b.sub.data(), stride); }
        else if (sUp < sNone) { out[0] = Up; std::memcpy(out + 1, b.up.data(), stride); }
    }
    b.adler = adler32(1, b.filtered.data(), uInt(raw));
    // Level 1, raw deflate: the zlib header and the joined checksum are written once around all bands.
    if (!b.ready) {
        if (deflateInit2(&b.zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        b.ready = true;
    } else if (deflateReset(&b.zs) != Z_OK) {
        return;
    }
    const bool last = i == n_ - 1;
    b.z.resize(deflateBound(&b.zs, raw) + 16);   // + the sync flush's empty stored block
    b.zs.next_in = b.filtered.data();
    b.zs.avail_in = uInt(raw);
    b.zs.next_out = b.z.data();
    b.zs.avail_out = uInt(b.z.size());
    const int rc = deflate(&b.zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (last ? rc != Z_STREAM_END : rc != Z_OK || b.zs.avail_in != 0) return;
    b.z.resize(b.z.size() - b.zs.avail_out);
    b.ok = true;
}

bool CaptureEncoder::finish(std::vector<uint8_t>& file) {
    file.clear();
    if (n_ == 0) return false;
    const size_t stride = size_t(w_) * 4;
    size_t zn = 2 + 4;
    uLong adler = 1;
    for (int i = 0; i < n_; ++i) {
        if (!bands_[i].ok) return false;
        zn += bands_[i].z.size();
        const int y0 = i * h_ / n_, y1 = (i + 1) * h_ / n_;
        adler = i == 0 ? bands_[i].adler : adler32_combine(adler, bands_[i].adler, z_off_t(size_t(y1 - y0) * (stride + 1)));
    }
    file.resize(8 + 25 + 12 + zn + 12);
    uint8_t* p = file.data();
    std::memcpy(p, kSignature, 8);
    auto chunk = [&](uint8_t* at, const char* type, size_t len) {   // body already at at + 8
        putBe32(at, uint32_t(len));
        std::memcpy(at + 4, type, 4);
        putBe32(at + 8 + len, libdeflate_crc32(0, at + 4, len + 4));
        return at + 12 + len;
    };
    uint8_t* q = p + 8;
    uint8_t* body = q + 8;
    putBe32(body, uint32_t(w_));
    putBe32(body + 4, uint32_t(h_));
    const uint8_t rest[5] = {8, 6, 0, 0, 0};
    std::memcpy(body + 8, rest, 5);
    q = chunk(q, "IHDR", 13);
    uint8_t* z = q + 8;
    *z++ = 0x78;   // deflate, 32K window, fastest
    *z++ = 0x01;
    for (int i = 0; i < n_; ++i) z = std::copy(bands_[i].z.begin(), bands_[i].z.end(), z);
    putBe32(z, uint32_t(adler));
    q = chunk(q, "IDAT", zn);
    chunk(q, "IEND", 0);
    return true;
}

bool encodeRgba(int w, int h, const uint8_t* px, std::vector<uint8_t>& file, bool premultiplied) {
    // The scratch stays between captures: fresh pages cost more than the filtering.
    thread_local CaptureEncoder kept;
    CaptureEncoder* e = &kept;   // the caller's: a thread_local named inside the job would be the worker's own
    workers::parallelFor(size_t(e->begin(w, h, px, premultiplied)), [e](size_t i) { e->band(int(i)); });
    return e->finish(file);
}

} // namespace engine::png

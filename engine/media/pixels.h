// Four-pixel arithmetic shared by the decoder and the renderer. Pixels are
// 32-bit words, r in the low byte and a in the high byte (RGBA bytes read on a
// little-endian machine). The vector types compile to SSE2 or NEON.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pixels are handled as little-endian RGBA words");

namespace engine::px {

using V = uint32_t __attribute__((vector_size(16)));
using V16 = uint16_t __attribute__((vector_size(16)));
using V8 = uint8_t __attribute__((vector_size(16)));

constexpr uint32_t kLo = 0x00FF00FF;   // the r and b bytes (or g and a after >> 8)

inline V splat(uint32_t x) { return V{x, x, x, x}; }
inline V load(const void* p) { V v; std::memcpy(&v, p, sizeof v); return v; }
inline void store(void* p, V v) { std::memcpy(p, &v, sizeof v); }
// Per pixel: `lo` in the even 16-bit lane, `hi` in the odd one.
inline V16 lanes(V lo, V hi) { return (V16)(lo | hi << 16); }
inline V16 pair(uint32_t lo, uint32_t hi) { return lanes(splat(lo), splat(hi)); }

inline bool opaque(V p) {
    V t = ~p & splat(0xFF000000);
    return !(t[0] | t[1] | t[2] | t[3]);
}

// Channels times m/256 (m 0..256): `rb` multiplies red and blue, `ga` green and alpha.
inline V mul(V p, V16 rb, V16 ga) {
    V lo = (V)(((V16)(p & kLo) * rb) >> 8) & kLo;
    V hi = (V)((V16)((p >> 8) & kLo) * ga) & ~kLo;
    return lo | hi;
}

// Exact round(x / 255) for x <= 255 * 255, per 16-bit lane.
inline V16 div255(V16 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Straight alpha -> premultiplied, rounded exactly.
inline V premultiply(V p) {
    V a = p >> 24;
    V lo = (V)div255((V16)(p & kLo) * lanes(a, a));
    V hi = (V)div255((V16)((p >> 8) & kLo) * lanes(a, splat(255)));
    return lo | hi << 8;
}

} // namespace engine::px

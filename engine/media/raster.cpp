#include "engine/media/raster.h"
#include "engine/media/pixels.h"
#include "engine/media/texture.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace engine::raster {

namespace {

// --- blending, four pixels at a time ------------------------------------------------

using px::V;
using px::V16;
using px::V8;
using px::mul;
using px::pair;

// Premultiplied source-over (overT below); exact at alpha 0 and 255, so no
// branches. Additive: a per-channel saturating add (addSatT).

inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Eight pixels at a time where the processor has AVX2 (chosen at run time):
// the same arithmetic on twice the lanes. Every op is exact per pixel, so
// how many pixels go together changes nothing drawn.
using W = uint32_t __attribute__((vector_size(32)));
using W16 = uint16_t __attribute__((vector_size(32)));
using W8 = uint8_t __attribute__((vector_size(32)));

template <class T> struct Lanes;
template <> struct Lanes<V> { using U16 = V16; using U8 = V8; static constexpr int n = 4; };
template <> struct Lanes<W> { using U16 = W16; using U8 = W8; static constexpr int n = 8; };

// Four pixels' 16-bit multipliers, repeated for eight.
template <class T> [[gnu::always_inline]] inline typename Lanes<T>::U16 widen(V16 m) {
    if constexpr (Lanes<T>::n == 4) return m;
    else return __builtin_shufflevector(m, m, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
}

template <class T> [[gnu::always_inline]] inline T mulT(T p, typename Lanes<T>::U16 rb, typename Lanes<T>::U16 ga) {
    using U16 = typename Lanes<T>::U16;
    T lo = (T)(((U16)(p & px::kLo) * rb) >> 8) & px::kLo;
    T hi = (T)((U16)((p >> 8) & px::kLo) * ga) & ~px::kLo;
    return lo | hi;
}

template <class T> [[gnu::always_inline]] inline T overT(T d, T s) {
    T inv = 256 - (s >> 24);
    auto m = (typename Lanes<T>::U16)(inv | inv << 16);
    return s + mulT(d, m, m);
}

template <class T> [[gnu::always_inline]] inline T addSatT(T d, T s) {
    using U8 = typename Lanes<T>::U8;
    U8 a = (U8)d, b = (U8)s, room = ~a;
    return (T)(a + (b < room ? b : room));
}

// Sources: how texels become the colour laid down (opacity and tint folded in).
struct Full {
    template <class T> [[gnu::always_inline]] T apply(T s) const { return s; }
};
struct Faded {
    V16 m;
    template <class T> [[gnu::always_inline]] T apply(T s) const { return mulT(s, widen<T>(m), widen<T>(m)); }
};
struct Tinted {
    V16 rb, ga;
    template <class T> [[gnu::always_inline]] T apply(T s) const { return mulT(s, widen<T>(rb), widen<T>(ga)); }
};

template <BlendMode M, class Src>
struct Op {
    Src src;
    template <class T> [[gnu::always_inline]] T operator()(T d, T texels) const {
        if constexpr (M == BlendMode::Normal) return overT(d, src.apply(texels));
        else return addSatT(d, src.apply(texels));
    }
};

// Texel fetches along a span: a contiguous row, a stepped row, or a 2D walk in
// 16.16 fixed point. Callers keep every index inside the texture.
struct RowRun {
    const uint32_t* p;
    uint32_t at(int i) const { return p[i]; }
};
struct RowStep {
    const uint32_t* row;
    int32_t u, du;
    uint32_t at(int i) const { return row[(u + i * du) >> 16]; }
};
struct Solid {
    uint32_t c;
    uint32_t at(int) const { return c; }
};
struct Walk {
    const uint32_t* tex;
    int stride;
    int32_t u, v, du, dv;
    uint32_t at(int i) const { return tex[size_t((v + i * dv) >> 16) * stride + ((u + i * du) >> 16)]; }
};

template <class O> constexpr bool kOpaqueCopies = false;   // an opaque texel lands unchanged
template <> constexpr bool kOpaqueCopies<Op<BlendMode::Normal, Full>> = true;

// Clear texels leave the pixel as it is under every op, and opaque ones replace it
// where the op lays them down unchanged: both skip the arithmetic (sprites are
// mostly one or the other).
// A vector's worth of texels from span position i: one load along a row, else lane by lane.
template <class T, class F, size_t... K>
[[gnu::always_inline]] inline T gather(const F& f, int i, std::index_sequence<K...>) {
    return T{f.at(i + int(K))...};
}
template <class T, class F> [[gnu::always_inline]] inline T fetch(const F& f, int i) {
    if constexpr (std::is_same_v<F, RowRun>) {
        T s;
        std::memcpy(&s, f.p + i, sizeof s);
        return s;
    } else {
        return gather<T>(f, i, std::make_index_sequence<Lanes<T>::n>());
    }
}

// Every lane zero: the vector folded into 64-bit words.
template <class T> [[gnu::always_inline]] inline bool none(T v) {
    uint64_t w[sizeof(T) / 8];
    std::memcpy(w, &v, sizeof v);
    uint64_t any = 0;
    for (uint64_t x : w) any |= x;
    return any == 0;
}

template <class T, class O, class F>
[[gnu::always_inline]] inline int blendRun(uint32_t* d, int n, const F& f, const O& op) {
    constexpr int N = Lanes<T>::n;
    int i = 0;
    for (; i + N <= n; i += N) {
        const T s = fetch<T>(f, i);
        if (none(s)) continue;
        if constexpr (kOpaqueCopies<O>) {
            if (none(~s & 0xFF000000u)) { std::memcpy(d + i, &s, sizeof s); continue; }
        }
        T dv;
        std::memcpy(&dv, d + i, sizeof dv);
        dv = op(dv, s);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    return i;
}

// The last pixels of a span, fewer than a vector's worth.
template <class O, class F>
[[gnu::always_inline]] inline void blendTail(uint32_t* d, int i, int n, const F& f, const O& op) {
    if (i == n) return;
    V dv{}, sv{};
    for (int j = 0; i + j < n; ++j) { dv[j] = d[i + j]; sv[j] = f.at(i + j); }
    dv = op(dv, sv);
    for (int j = 0; i + j < n; ++j) d[i + j] = dv[j];
}

template <class T, class O, class F>
[[gnu::always_inline]] inline void blendSpanT(uint32_t* d, int n, const F& f, const O& op) {
    int i = blendRun<T>(d, n, f, op);
    if constexpr (Lanes<T>::n == 8) {
        struct From { const F& f; int o; uint32_t at(int k) const { return f.at(o + k); } };
        i += blendRun<V>(d + i, n - i, From{f, i}, op);
    }
    blendTail(d, i, n, f, op);
}

template <class O, class F>
void blendSpan(uint32_t* d, int n, const F& f, const O& op) { blendSpanT<V>(d, n, f, op); }

// --- mapping pixels back into the source --------------------------------------------

// Double precision so long spans stay exact to well under a pixel.
struct Map {
    double a, b, c, d, tx, ty;
    static Map of(const Affine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
    Map operator*(const Map& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool invert(Map& out) const {
        double det = a * d - b * c;
        if (std::fabs(det) < 1e-12) return false;
        double i = 1.0 / det;
        out = {d * i, -b * i, -c * i, a * i, (c * ty - d * tx) * i, (b * tx - a * ty) * i};
        return true;
    }
};

inline int64_t floorToInt(double x) {
    auto i = int64_t(x);
    return i - (double(i) > x);
}

// Pixel centres x of row centre y where lo <= A*x + (C*y + T) < hi, as a run
// xa < x < xb that moves linearly with y (no division per row).
struct AxisClip {
    bool flat;          // A == 0: the whole row is in or out
    double C, T, lo, hi;
    double p0, q0, dp;  // bounds at y = 0 and their change per unit of y
    AxisClip(double A, double C_, double T_, double lo_, double hi_) : C(C_), T(T_), lo(lo_), hi(hi_) {
        flat = std::fabs(A) < 1e-12;
        if (flat) return;
        p0 = (lo - T) / A;
        q0 = (hi - T) / A;
        dp = -C / A;
        if (A < 0) std::swap(p0, q0);
    }
    bool clip(double y, double& xa, double& xb) const {
        if (flat) {
            double b = C * y + T;
            return b >= lo && b < hi;
        }
        xa = std::max(xa, p0 + dp * y);
        xb = std::min(xb, q0 + dp * y);
        return xa < xb;
    }
};

// For each framebuffer row, the run of pixels whose centres `toSrc` maps inside
// [u0, u1) x [v0, v1); `dstBounds` (in pixels) limits the rows and columns.
// Rows outside `clip` are skipped; columns are the caller's to cut (a cut
// must not move where a span's texel walk starts).
template <class Clip, class Fn>
void forSpans(int W, int H, const Clip& clip, const Rect& dstBounds, const Map& toSrc, double u0, double u1, double v0,
              double v1, Fn&& fn) {
    int bx0 = std::max(0, int(std::floor(dstBounds.minX())));
    int bx1 = std::min(W, int(std::ceil(dstBounds.maxX())));
    int by0 = std::max({0, clip.y0, int(std::floor(dstBounds.minY()))});
    int by1 = std::min({H, clip.y1, int(std::ceil(dstBounds.maxY()))});
    if (bx0 >= bx1) return;
    const AxisClip cu(toSrc.a, toSrc.c, toSrc.tx, u0, u1), cv(toSrc.b, toSrc.d, toSrc.ty, v0, v1);
    for (int y = by0; y < by1; ++y) {
        double py = y + 0.5;
        double xa = bx0, xb = bx1;
        if (!cu.clip(py, xa, xb) || !cv.clip(py, xa, xb)) continue;
        // First and one-past-last pixel index whose centre (i + 0.5) lies in (xa, xb).
        int x0 = std::max(bx0, int(-floorToInt(-(xa - 0.5))));
        int x1 = std::min(bx1, int(-floorToInt(-(xb - 0.5))));
        if (x0 < x1) fn(y, x0, x1);
    }
}

template <class T, class O>
[[gnu::always_inline]] inline void sampleSpanT(uint32_t* d, int n, const uint32_t* tex, int stride, int32_t u, int32_t v,
                                               int32_t du, int32_t dv, const O& op) {
    if (dv != 0) return blendSpanT<T>(d, n, Walk{tex, stride, u, v, du, dv}, op);
    const uint32_t* row = tex + size_t(v >> 16) * stride;
    if (du == 65536) blendSpanT<T>(d, n, RowRun{row + (u >> 16)}, op);
    else blendSpanT<T>(d, n, RowStep{row, u, du}, op);
}

#if defined(__x86_64__) || defined(__i386__)
template <class O>
__attribute__((target("avx2"))) void sampleSpanAvx2(uint32_t* d, int n, const uint32_t* tex, int stride, int32_t u,
                                                    int32_t v, int32_t du, int32_t dv, const O& op) {
    sampleSpanT<W>(d, n, tex, stride, u, v, du, dv, op);
}
const bool kWideAvailable = __builtin_cpu_supports("avx2");
#else
const bool kWideAvailable = false;
#endif
bool gWide = kWideAvailable;

template <class O>
void sampleSpan(uint32_t* d, int n, const uint32_t* tex, int stride, int32_t u, int32_t v, int32_t du, int32_t dv, const O& op) {
#if defined(__x86_64__) || defined(__i386__)
    if (gWide) return sampleSpanAvx2(d, n, tex, stride, u, v, du, dv, op);
#endif
    sampleSpanT<V>(d, n, tex, stride, u, v, du, dv, op);
}

template <BlendMode M, class Fn>
void withSource(uint32_t k, Color3B tint, Fn&& fn) {
    if (!(tint == Color3B{})) {
        auto t = [k](uint8_t c) { return ((uint32_t(c) + (c >> 7)) * k) >> 8; };
        fn(Op<M, Tinted>{{pair(t(tint.r), t(tint.b)), pair(t(tint.g), k)}});
    } else if (k == 256) {
        fn(Op<M, Full>{});
    } else {
        fn(Op<M, Faded>{{pair(k, k)}});
    }
}

uint32_t opacityOf(float alpha) { return uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 256.0f + 0.5f); }

} // namespace

uint32_t premultiplied(Color4B c, uint32_t k) {
    uint32_t a = (uint32_t(c.a) + (c.a >> 7)) * k >> 8;   // 0..256
    auto ch = [a](uint8_t v) { return (uint32_t(v) * a) >> 8; };
    return pack(ch(c.r), ch(c.g), ch(c.b), std::min(255u, (255 * a) >> 8));
}

Rect boundsOf(const Affine& world, Size s) { return world.applyRect(Rect(0, 0, s.width, s.height)); }

void texture(const Surface& s, const Texture& tex, Rect src, Size dst, const Affine& world, Color3B tint, float alpha,
             BlendMode mode, bool flipX, bool flipY) {
    uint32_t k = opacityOf(alpha);
    if (tex.empty() || k == 0 || dst.width <= 0 || dst.height <= 0 || src.size.width <= 0 || src.size.height <= 0) return;
    // Content space -> texels (texel rows run downwards, content y upwards).
    double sx = src.size.width / dst.width, sy = src.size.height / dst.height;
    Map toTexel{flipX ? -sx : sx, 0, 0, flipY ? sy : -sy,
                flipX ? src.maxX() : src.minX(), flipY ? src.minY() : src.maxY()};
    Map inv;
    if (!Map::of(world).invert(inv)) return;
    Map toSrc = toTexel * inv;
    // Sub-pixel sprites would overflow the fixed-point steps; nothing of them shows anyway.
    if (std::fabs(toSrc.a) > 16384 || std::fabs(toSrc.b) > 16384) return;

    const int tw = tex.width(), th = tex.height();
    double u0 = std::max<double>(src.minX(), 0), u1 = std::min<double>(src.maxX(), tw);
    double v0 = std::max<double>(src.minY(), 0), v1 = std::min<double>(src.maxY(), th);
    if (u0 >= u1 || v0 >= v1) return;
    const int64_t iu0 = int64_t(std::floor(u0)), iu1 = int64_t(std::ceil(u1));
    const int64_t iv0 = int64_t(std::floor(v0)), iv1 = int64_t(std::ceil(v1));
    const int32_t du = int32_t(std::lround(toSrc.a * 65536)), dv = int32_t(std::lround(toSrc.b * 65536));
    const auto* texels = reinterpret_cast<const uint32_t*>(tex.pixels());
    uint32_t* fb = s.px;
    const bool copyRows = mode == BlendMode::Normal && k == 256 && tint == Color3B{} && tex.opaque() && du == 65536 && dv == 0;

    auto run = [&](const auto& op) {
        forSpans(s.w, s.h, s.clip, boundsOf(world, dst), toSrc, u0, u1, v0, v1, [&](int y, int x0, int x1) {
            double px = x0 + 0.5, py = y + 0.5;
            int64_t u = floorToInt((toSrc.a * px + toSrc.c * py + toSrc.tx) * 65536);
            int64_t v = floorToInt((toSrc.b * px + toSrc.d * py + toSrc.ty) * 65536);
            int n = x1 - x0;
            // Rounding can leave an end pixel a hair outside the source; trim it, so
            // every lookup in between (the steps are linear) is inside too.
            auto inside = [&](int i) {
                int64_t tu = (u + int64_t(i) * du) >> 16, tv = (v + int64_t(i) * dv) >> 16;
                return tu >= iu0 && tu < iu1 && tv >= iv0 && tv < iv1;
            };
            while (n > 0 && !inside(0)) { u += du; v += dv; ++x0; --n; }
            while (n > 0 && !inside(n - 1)) --n;
            // The clip cuts the span only now: the texel walk starts where it would unclipped.
            if (int cut = s.clip.x0 - x0; cut > 0) { u += int64_t(cut) * du; v += int64_t(cut) * dv; x0 += cut; n -= cut; }
            n = std::min(n, s.clip.x1 - x0);
            if (n <= 0) return;
            uint32_t* d = fb + size_t(y) * s.w + x0;
            if (copyRows)
                std::memcpy(d, texels + size_t(v >> 16) * tw + (u >> 16), size_t(n) * 4);
            else
                sampleSpan(d, n, texels, tw, int32_t(u), int32_t(v), du, dv, op);
        });
    };
    if (mode == BlendMode::Additive) withSource<BlendMode::Additive>(k, tint, run);
    else withSource<BlendMode::Normal>(k, tint, run);
}


void fill(const Surface& S, Size dst, const Affine& world, Color4B c, float alpha) {
    uint32_t s = premultiplied(c, opacityOf(alpha));
    if (s == 0 || dst.width <= 0 || dst.height <= 0) return;
    Map inv;
    if (!Map::of(world).invert(inv)) return;
    uint32_t* fb = S.px;
    Op<BlendMode::Normal, Full> op;
    forSpans(S.w, S.h, S.clip, boundsOf(world, dst), inv, 0, dst.width, 0, dst.height, [&](int y, int x0, int x1) {
        x0 = std::max(x0, S.clip.x0);
        x1 = std::min(x1, S.clip.x1);
        if (x0 >= x1) return;
        uint32_t* d = fb + size_t(y) * S.w;
        if (s >> 24 == 255) std::fill(d + x0, d + x1, s);
        else blendSpan(d + x0, x1 - x0, Solid{s}, op);
    });
}


bool wideSpansAvailable() { return kWideAvailable; }
void setWideSpans(bool on) { gWide = on && kWideAvailable; }

} // namespace engine::raster

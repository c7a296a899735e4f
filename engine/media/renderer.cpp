#include "engine/media/renderer.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/pixels.h"
#include "engine/media/png.h"
#include "engine/base/trace.h"
#include "engine/base/workers.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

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

Rect boundsOf(const Affine& world, Size s) { return world.applyRect(Rect(0, 0, s.width, s.height)); }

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

uint32_t premultiplied(Color4B c, uint32_t k) {
    uint32_t a = (uint32_t(c.a) + (c.a >> 7)) * k >> 8;   // 0..256
    auto ch = [a](uint8_t v) { return (uint32_t(v) * a) >> 8; };
    return pack(ch(c.r), ch(c.g), ch(c.b), std::min(255u, (255 * a) >> 8));
}

// Captures waiting for a frame drawn after they were asked for.
uint64_t s_framesRendered = 0;
uint64_t s_drawOrder = 0;

class Captures : public FrameService {
public:
    struct Request {
        std::string path;
        std::function<void(bool, const std::string&)> done;
        uint64_t askedAt;
    };
    static Captures* existing;   // null until the first capture asks for the service
    static Captures& instance() {
        static Captures* c = [] {
            auto* s = new Captures();
            Director::instance().addService(s);
            return existing = s;
        }();
        return *c;
    }
    void add(Request r) { pending_.push_back(std::move(r)); }
    bool busy() const override { return !pending_.empty(); }
    void poll() override;
    // The attached renderer has drawn a frame: the captures it makes ready encode
    // beside the rest of this frame, and the next poll takes them in, as ever.
    void rendered(const Renderer& r) {
        if (&r != Director::instance().getRenderer()) return;
        job_.clear();
        if (std::none_of(pending_.begin(), pending_.end(), [](const Request& q) { return q.askedAt < s_framesRendered; }))
            return;
        job_.start(r);
        startedAt_ = s_framesRendered;
    }
private:
    std::vector<Request> pending_;
    CaptureJob job_;
    uint64_t startedAt_ = 0;
};
Captures* Captures::existing = nullptr;

void Captures::poll() {
    if (pending_.empty()) return;
    Renderer* r = Director::instance().getRenderer();
    std::unique_ptr<Renderer> headless;
    if (!r) {
        // Nothing renders in this run: draw one frame just for the capture.
        Size px = Director::instance().getWinSizeInPixels();
        if (px.width < 1 || px.height < 1) px = {960, 640};
        headless = std::make_unique<Renderer>(int(px.width), int(px.height));
        headless->renderFrame();
        r = headless.get();
    }
    std::vector<Request> ready;
    std::erase_if(pending_, [&](Request& q) {
        if (q.askedAt >= s_framesRendered) return false;
        ready.push_back(std::move(q));
        return true;
    });
    if (ready.empty()) return;
    // Encoded since the last frame unless that is not the frame to capture (none
    // was attached, or another frame was drawn since): then it is encoded now.
    if (headless || !job_.started() || startedAt_ != s_framesRendered) job_.start(*r);
    for (Request& q : ready) {
        bool ok = job_.write(q.path);
        Trace::instance().record("capture", {TraceField::str("path", q.path), TraceField::boolean("ok", ok)});
        // What was just written need not be decoded again by whoever shows it now.
        if (ok && ready.size() == 1)
            if (Texture* t = job_.picture()) TextureCache::instance().keepReady(q.path, t);
        if (q.done) q.done(ok, q.path);
    }
    job_.clear();
}

} // namespace

// --- CaptureJob ---------------------------------------------------------------------------

CaptureJob::CaptureJob() : encoder_(std::make_unique<png::CaptureEncoder>()) {}
CaptureJob::~CaptureJob() { clear(); }

void CaptureJob::start(const Renderer& r) {
    clear();
    px_.assign(r.pixels(), r.pixels() + size_t(r.width()) * r.height() * 4);
    w_ = r.width();
    h_ = r.height();
    const int bands = encoder_->begin(r.width(), r.height(), px_.data(), true);
    workers::start(size_t(bands), [e = encoder_.get()](size_t i) { e->band(int(i)); });
    started_ = true;
}

bool CaptureJob::settle() {
    if (!settled_) {
        workers::finish();
        ok_ = encoder_->finish(file_);
        settled_ = true;
    }
    return ok_;
}

bool CaptureJob::write(const std::string& absPath) {
    if (!started_ || !settle()) {
        log("image: cannot encode %s", absPath.c_str());
        return false;
    }
    bool ok = Files::writeFileAtomic(absPath, file_.data(), file_.size());
    if (!ok) log("image: cannot write %s", absPath.c_str());
    return ok;
}

Texture* CaptureJob::picture() {
    if (!started_ || !settle() || px_.empty()) return nullptr;
    // Stored straight, read back premultiplied: the same bytes only where opaque.
    for (size_t i = 3; i < px_.size(); i += 4)
        if (px_[i] != 255) return nullptr;
    return Texture::createFromPixels(w_, h_, std::move(px_), true);
}

void CaptureJob::clear() {
    if (started_) settle();   // the workers may still be reading the pixels
    started_ = settled_ = ok_ = false;
}

// --- Renderer ---------------------------------------------------------------------------

Renderer::Renderer(int w, int h) { resize(w, h); }

void Renderer::resize(int w, int h) {
    w_ = std::max(w, 1);
    h_ = std::max(h, 1);
    fb_.assign(size_t(w_) * h_ * 4, 0);
    clip_ = {0, 0, w_, h_};
    invalidate();
}

uint32_t* Renderer::words() { return reinterpret_cast<uint32_t*>(fb_.data()); }

void Renderer::clear(Color4B c) {
    invalidate();
    uint32_t* fb = words();
    std::fill_n(fb, w_, premultiplied(c, 256));
    for (int y = 1; y < h_; ++y) std::memcpy(fb + size_t(y) * w_, fb, size_t(w_) * 4);
}

Affine Renderer::designToPixels() const {
    Director& dir = Director::instance();
    Size design = dir.getWinSize();
    if (design.width <= 0 || design.height <= 0) design = {960, 640};
    float sx = float(w_) / design.width, sy = float(h_) / design.height;
    if (View* v = dir.getView(); v && v->getFrameSize().width > 0 && v->getFrameSize().height > 0) {
        sx = v->getScaleX() * float(w_) / v->getFrameSize().width;
        sy = v->getScaleY() * float(h_) / v->getFrameSize().height;
    }
    // Centred, for the policies that keep the aspect ratio.
    float ox = (float(w_) - design.width * sx) / 2, oy = (float(h_) - design.height * sy) / 2;
    return {sx, 0, 0, -sy, ox, float(h_) - oy};
}

void Renderer::collect(Node* n, const Affine& parentWorld, float inherited) {
    if (!n->isVisible()) return;
    Affine world = parentWorld * n->getNodeToParentTransform();
    float alpha = float(n->getOpacity()) / 255.0f * inherited;
    float passed = n->isCascadeOpacityEnabled() ? alpha : 1.0f;
    const std::vector<Node*>& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], world, passed);
    items_.push_back({n, world, alpha, uint32_t(items_.size())});
    for (; i < kids.size(); ++i) collect(kids[i], world, passed);
}

void Renderer::drawItems(Node* root, const Affine& designToPixels) {
    if (!root) return;
    items_.clear();
    collect(root, designToPixels, 1.0f);
    if (items_.empty()) return;
    // Global z, ties in tree order. Most frames have none set; std::sort with the
    // tree position as the tie-break is stable without stable_sort's buffer.
    const float z0 = items_.front().node->getGlobalZOrder();
    if (std::any_of(items_.begin(), items_.end(), [z0](const Item& it) { return it.node->getGlobalZOrder() != z0; }))
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            float za = a.node->getGlobalZOrder(), zb = b.node->getGlobalZOrder();
            return za < zb || (za == zb && a.order < b.order);
        });
    for (const Item& it : items_) {
        it.node->setDrawOrder(++s_drawOrder);
        it.node->draw(*this, it.world, it.alpha);
    }
    items_.clear();
}

void Renderer::renderScene(Node* root, const Affine& designToPixels) {
    invalidate();
    drawItems(root, designToPixels);
}

bool Renderer::Call::operator==(const Call& o) const {
    auto same = [](const Affine& a, const Affine& b) {
        return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
    };
    return tex.get() == o.tex.get() && src == o.src && dst.width == o.dst.width && dst.height == o.dst.height && same(world, o.world) &&
           tint == o.tint && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
           color.a == o.color.a && alpha == o.alpha && mode == o.mode && flipX == o.flipX && flipY == o.flipY;
}

Renderer::Box Renderer::boxOf(const Affine& world, Size dst) const {
    Rect b = boundsOf(world, dst);
    // A pixel of margin: what rounding lets a span reach stays inside.
    Box box{int(std::floor(b.minX())) - 1, int(std::floor(b.minY())) - 1, int(std::ceil(b.maxX())) + 1,
            int(std::ceil(b.maxY())) + 1};
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, w_), std::min(box.y1, h_)};
    return box.empty() ? Box{} : box;
}

// Few rectangles: one that meets another (or comes within a few pixels of
// it) joins it; past the limit, the pair whose union wastes least is joined.
void Renderer::addDamage(Box b) {
    if (b.empty()) return;
    constexpr int kNear = 8;
    constexpr size_t kMax = 8;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < damage_.size(); ++i) {
            const Box& d = damage_[i];
            if (d.x0 <= b.x1 + kNear && b.x0 <= d.x1 + kNear && d.y0 <= b.y1 + kNear && b.y0 <= d.y1 + kNear) {
                b = {std::min(b.x0, d.x0), std::min(b.y0, d.y0), std::max(b.x1, d.x1), std::max(b.y1, d.y1)};
                damage_.erase(damage_.begin() + long(i));
                merged = true;
                break;
            }
        }
    }
    if (damage_.size() < kMax) {
        damage_.push_back(b);
        return;
    }
    size_t best = 0;
    long waste = -1;
    for (size_t i = 0; i < damage_.size(); ++i) {
        const Box& d = damage_[i];
        Box u{std::min(b.x0, d.x0), std::min(b.y0, d.y0), std::max(b.x1, d.x1), std::max(b.y1, d.y1)};
        long w = u.area() - b.area() - d.area();
        if (waste < 0 || w < waste) { waste = w; best = i; }
    }
    Box d = damage_[best];
    damage_.erase(damage_.begin() + long(best));
    addDamage({std::min(b.x0, d.x0), std::min(b.y0, d.y0), std::max(b.x1, d.x1), std::max(b.y1, d.y1)});
}

void Renderer::replay(const Call& c) {
    if (c.tex) drawTexture(*c.tex, c.src, c.dst, c.world, c.tint, c.alpha, c.mode, c.flipX, c.flipY);
    else fillRect(c.dst, c.world, c.color, c.alpha);
}

void Renderer::renderFrame() {
    Director& dir = Director::instance();
    // Record this frame's calls.
    calls_.clear();
    recording_ = true;
    drawItems(dir.sceneToDraw(), designToPixels());
    float black = dir.fadeBlackAlpha();
    if (black >= 0) fillRect(Size(float(w_), float(h_)), Affine::identity(), {0, 0, 0, 255}, black);
    recording_ = false;

    // What differs from the last frame, call by call in draw order.
    damage_.clear();
    if (!havePrev_ || redrawAll_) {
        damage_.push_back({0, 0, w_, h_});
    } else {
        // Calls the same at the start and at the end are matched from both
        // sides, so one call added or removed does not shift all after it.
        const size_t nNow = calls_.size(), nWas = prev_.size();
        size_t head = 0, tail = 0;
        while (head < nNow && head < nWas && calls_[head] == prev_[head]) ++head;
        while (tail < nNow - head && tail < nWas - head && calls_[nNow - 1 - tail] == prev_[nWas - 1 - tail]) ++tail;
        // In between, calls are paired in order; a call found a few places
        // further on the other side means those skipped were added or removed
        // (a particle born or gone), so the rest do not all shift by one. A pixel
        // outside every unpaired call's old and new box sees the same calls in
        // the same order as before.
        constexpr size_t kLook = 8;
        size_t i = head, j = head;
        const size_t endNow = nNow - tail, endWas = nWas - tail;
        while (i < endNow || j < endWas) {
            if (i < endNow && j < endWas && calls_[i] == prev_[j]) { ++i; ++j; continue; }
            size_t added = 0, removed = 0;
            for (size_t k = 1; k <= kLook && !added && !removed; ++k) {
                if (j < endWas && i + k < endNow && calls_[i + k] == prev_[j]) added = k;
                else if (i < endNow && j + k < endWas && calls_[i] == prev_[j + k]) removed = k;
            }
            if (added) {
                for (; added; --added) addDamage(calls_[i++].box);
            } else if (removed) {
                for (; removed; --removed) addDamage(prev_[j++].box);
            } else {
                if (i < endNow) addDamage(calls_[i++].box);
                if (j < endWas) addDamage(prev_[j++].box);
            }
        }
    }
    redrawn_ = 0;
    const uint32_t black0 = premultiplied({0, 0, 0, 255}, 256);
    for (const Box& d : damage_) {
        clip_ = d;
        uint32_t* fb = words();
        // One row filled, the rest copied from it (memcpy is the fast path here).
        uint32_t* first = fb + size_t(d.y0) * w_ + d.x0;
        std::fill_n(first, d.x1 - d.x0, black0);
        for (int y = d.y0 + 1; y < d.y1; ++y) std::memcpy(fb + size_t(y) * w_ + d.x0, first, size_t(d.x1 - d.x0) * 4);
        for (const Call& c : calls_)
            if (c.box.x0 < d.x1 && d.x0 < c.box.x1 && c.box.y0 < d.y1 && d.y0 < c.box.y1) replay(c);
        redrawn_ += size_t(d.area());
    }
    clip_ = {0, 0, w_, h_};
    std::swap(calls_, prev_);
    havePrev_ = true;
    ++s_framesRendered;
    if (Captures::existing) Captures::existing->rendered(*this);
}

void Renderer::drawTexture(const Texture& tex, Rect src, Size dst, const Affine& world, Color3B tint, float alpha,
                           BlendMode mode, bool flipX, bool flipY) {
    if (recording_) {
        calls_.push_back({RefPtr<Texture>(const_cast<Texture*>(&tex)), src, dst, world, tint, {}, alpha, mode, flipX, flipY,
                          boxOf(world, dst)});
        return;
    }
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
    uint32_t* fb = words();
    const bool copyRows = mode == BlendMode::Normal && k == 256 && tint == Color3B{} && tex.opaque() && du == 65536 && dv == 0;

    auto run = [&](const auto& op) {
        forSpans(w_, h_, clip_, boundsOf(world, dst), toSrc, u0, u1, v0, v1, [&](int y, int x0, int x1) {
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
            if (int cut = clip_.x0 - x0; cut > 0) { u += int64_t(cut) * du; v += int64_t(cut) * dv; x0 += cut; n -= cut; }
            n = std::min(n, clip_.x1 - x0);
            if (n <= 0) return;
            uint32_t* d = fb + size_t(y) * w_ + x0;
            if (copyRows)
                std::memcpy(d, texels + size_t(v >> 16) * tw + (u >> 16), size_t(n) * 4);
            else
                sampleSpan(d, n, texels, tw, int32_t(u), int32_t(v), du, dv, op);
        });
    };
    if (mode == BlendMode::Additive) withSource<BlendMode::Additive>(k, tint, run);
    else withSource<BlendMode::Normal>(k, tint, run);
}

bool Renderer::wideSpansAvailable() { return kWideAvailable; }
void Renderer::setWideSpans(bool on) { gWide = on && kWideAvailable; }

void Renderer::fillRect(Size dst, const Affine& world, Color4B c, float alpha) {
    if (recording_) {
        calls_.push_back({nullptr, {}, dst, world, {}, c, alpha, BlendMode::Normal, false, false, boxOf(world, dst)});
        return;
    }
    uint32_t s = premultiplied(c, opacityOf(alpha));
    if (s == 0 || dst.width <= 0 || dst.height <= 0) return;
    Map inv;
    if (!Map::of(world).invert(inv)) return;
    uint32_t* fb = words();
    Op<BlendMode::Normal, Full> op;
    forSpans(w_, h_, clip_, boundsOf(world, dst), inv, 0, dst.width, 0, dst.height, [&](int y, int x0, int x1) {
        x0 = std::max(x0, clip_.x0);
        x1 = std::min(x1, clip_.x1);
        if (x0 >= x1) return;
        uint32_t* d = fb + size_t(y) * w_;
        if (s >> 24 == 255) std::fill(d + x0, d + x1, s);
        else blendSpan(d + x0, x1 - x0, Solid{s}, op);
    });
}

void LayerColor::draw(Renderer& r, const Affine& world, float alpha) {
    r.fillRect(size_, world, {color_.r, color_.g, color_.b, 255}, alpha);
}

void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& fullPath)> done) {
    Captures::instance().add({Files::instance().writablePath() + fileName, std::move(done), s_framesRendered});
}

} // namespace engine

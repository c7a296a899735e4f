// One busy 960 x 640 frame, the anchors' frame: a full-screen background, 40
// alpha sprites of 150 x 150 (half rotated and scaled) and 300 additive
// particles. Beside it, in the same run: the floor (copying one frame) and
// pixman compositing the same frame in its fastest formats (premultiplied
// a8r8g8b8 everywhere, nearest sampling like ours, particles handed over
// ready-scaled; it leaves them untinted, having no per-image colour, so it does
// a little less work), its texels shared between sprites as ours are. Then
// full frames of the game's own scenes after they have settled.
#include "bench/bench.h"
#include "engine/core/director.h"
#include "engine/media/renderer.h"
#include "engine/media/sprite.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <pixman.h>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using namespace engine;

namespace {

constexpr int kW = 960, kH = 640;

uint32_t lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
float unit(uint32_t& s) { return float(lcg(s) >> 8) / float(1 << 24); }

Texture* makeTexture(int w, int h, bool disc, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            unsigned a = 255;
            if (disc) {
                float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                a = r >= 1 ? 0 : r < 0.7f ? 255 : unsigned((1 - r) / 0.3f * 255);
            }
            unsigned r = (x * 255 / w + seed) & 255, g = (y * 255 / h) & 255, b = (seed * 37) & 255;
            p[0] = uint8_t(r * a / 255); p[1] = uint8_t(g * a / 255); p[2] = uint8_t(b * a / 255); p[3] = uint8_t(a);
        }
    return Texture::createFromPixels(w, h, std::move(px));
}

// The frame as a scene: a background sprite, 40 sprites and 300 tinted additive
// sprites standing in for particles (a particle system draws each one the same way).
Scene* frameScene() {
    static Scene* scene = [] {
        uint32_t s = 7;
        Texture* bg = makeTexture(kW, kH, false, 3);
        Texture* disc = makeTexture(150, 150, true, 11);
        Texture* dot = makeTexture(32, 32, true, 5);
        Scene* sc = Scene::create();
        sc->retain();
        auto add = [&](Texture* t, float x, float y) {
            Sprite* sp = Sprite::createWithTexture(t);
            sp->setPosition(x, y);
            sc->addChild(sp);
            return sp;
        };
        add(bg, kW / 2.f, kH / 2.f);
        for (int i = 0; i < 40; ++i) {
            Sprite* sp = add(disc, std::floor(unit(s) * kW), std::floor(unit(s) * kH));
            if (i % 2) {
                sp->setScale(0.8f + unit(s) * 0.5f);
                sp->setRotation(unit(s) * 360);
            }
        }
        for (int i = 0; i < 300; ++i) {
            Sprite* sp = add(dot, unit(s) * kW, unit(s) * kH);
            sp->setScale((16 + unit(s) * 24) / 32);
            sp->setColor({uint8_t(lcg(s) >> 24), uint8_t(lcg(s) >> 24), uint8_t(lcg(s) >> 24)});
            sp->setBlendMode(BlendMode::Additive);
        }
        return sc;
    }();
    return scene;
}

void renderFrame(benchmark::State& state) {
    Renderer r(kW, kH);
    Scene* scene = frameScene();
    for (auto _ : state) {
        r.clear({0, 0, 0, 255});
        r.renderScene(scene, Director::instance().designToPixels(r.pixelSize()));
        benchmark::DoNotOptimize(r.buffer().data());
        benchmark::ClobberMemory();
    }
}

// RGBA bytes (pixman's a8b8g8r8) swapped into a8r8g8b8 once, outside the timing.
std::vector<uint32_t> toArgb(const Texture& t) {
    std::vector<uint32_t> out(size_t(t.width()) * t.height());
    std::memcpy(out.data(), t.pixels(), out.size() * 4);
    for (uint32_t& p : out) p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
    return out;
}

void pixmanFrame(benchmark::State& state) {
    std::vector<uint32_t> fb(size_t(kW) * kH);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, fb.data(), kW * 4);
    struct Src { pixman_image_t* img; int x, y, w, h; pixman_op_t op; int sx, sy; };
    std::vector<Src> srcs;
    // Texels shared as a renderer shares its textures: one copy per texture,
    // and per particle size for the ready-scaled ones; each sprite's own
    // image only holds its transform.
    std::map<const Texture*, std::vector<uint32_t>> texels;
    std::map<std::pair<const Texture*, int>, std::vector<uint32_t>> scaledTexels;
    const Affine toPixels{1, 0, 0, -1, 0, float(kH)};
    for (Node* n : frameScene()->getChildren()) {
        auto* sp = static_cast<Sprite*>(n);
        Texture* tex = sp->getTexture();
        Affine world = toPixels * sp->getNodeToWorldTransform();
        Size size = sp->getContentSize();
        Rect b = world.applyRect(Rect(0, 0, size.width, size.height));
        // Pixels -> texels: invert content->pixels and flip content y into texel rows.
        Affine toTexel = Affine{1, 0, 0, -1, 0, size.height} * world.inverted();
        auto found = texels.find(tex);
        if (found == texels.end()) found = texels.emplace(tex, toArgb(*tex)).first;
        std::vector<uint32_t>* px = &found->second;
        int tw = tex->width(), th = tex->height();
        if (sp->getBlendMode() == BlendMode::Additive) {
            // A particle is a quad of its own size: pixman gets it ready-scaled
            // (nearest, outside the timing) and adds it at a whole-pixel offset.
            int side = int(std::lround(b.size.width));
            std::vector<uint32_t>& scaled = scaledTexels[{tex, side}];
            if (scaled.empty()) {
                scaled.resize(size_t(side) * side);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) scaled[size_t(y) * side + x] = (*px)[size_t(y * th / side) * tw + x * tw / side];
            }
            px = &scaled;
            tw = th = side;
            toTexel = Affine{1, 0, 0, 1, -std::round(b.minX()), -std::round(b.minY())};
            b.origin = {std::round(b.minX()), std::round(b.minY())};
            b.size = {float(side), float(side)};
        }
        pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, tw, th, px->data(), tw * 4);
        Src s{img, int(std::floor(b.minX())), int(std::floor(b.minY())), int(std::ceil(b.size.width)) + 1,
              int(std::ceil(b.size.height)) + 1, sp->getBlendMode() == BlendMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, 0, 0};
        // Plain offsets where the sprite is only moved by whole pixels: pixman's fastest path.
        bool shifted = toTexel.a == 1 && toTexel.d == 1 && toTexel.b == 0 && toTexel.c == 0 &&
                       toTexel.tx == std::floor(toTexel.tx) && toTexel.ty == std::floor(toTexel.ty);
        if (shifted) {
            s.sx = s.x + int(toTexel.tx);
            s.sy = s.y + int(toTexel.ty);
        } else {
            pixman_transform_t xf;
            pixman_transform_init_identity(&xf);
            xf.matrix[0][0] = pixman_double_to_fixed(toTexel.a);
            xf.matrix[0][1] = pixman_double_to_fixed(toTexel.c);
            xf.matrix[0][2] = pixman_double_to_fixed(toTexel.tx);
            xf.matrix[1][0] = pixman_double_to_fixed(toTexel.b);
            xf.matrix[1][1] = pixman_double_to_fixed(toTexel.d);
            xf.matrix[1][2] = pixman_double_to_fixed(toTexel.ty);
            pixman_image_set_transform(img, &xf);
            pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
            s.sx = s.x;
            s.sy = s.y;
        }
        srcs.push_back(s);
    }
    srcs.front().op = PIXMAN_OP_SRC;
    for (auto _ : state) {
        for (const Src& s : srcs)
            pixman_image_composite32(s.op, s.img, nullptr, dst, s.sx, s.sy, 0, 0, s.x, s.y, s.w, s.h);
        benchmark::DoNotOptimize(fb.data());
        benchmark::ClobberMemory();
    }
    for (Src& s : srcs) pixman_image_unref(s.img);
    pixman_image_unref(dst);
}

// A full redraw of a game scene once it has settled (entry fades, pans and
// loading overlays over). With --render the renderer draws only what changed
// from frame to frame: bench_driver's "main menu, --render" measures that.
void gameScene(benchmark::State& state, const std::string& scene, double settle) {
    engine::Director::resetForTests();
    host::resetForTests();
    shell::RunOptions opts;
    opts.trace = "none";
    opts.start = scene;
    opts.promoServer = "http://127.0.0.1:1";
    shell::GameRunner runner(opts);
    std::string error;
    if (!runner.launch(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    runner.advance(settle);
    Renderer r(kW, kH);
    r.setRedrawAll(true);
    for (auto _ : state) {
        Director::instance().drawFrame(r);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
    engine::Director::resetForTests();
}

} // namespace

int main(int argc, char** argv) {
    const std::string frame = "render: anchor frame 960x640";
    bench::add(frame, "ours", renderFrame);
    bench::add(frame, "pixman", pixmanFrame);
    bench::addCopyFloor(frame, bench::kFrameBytes);
    const std::pair<const char*, double> scenes[] = {{"MainMenu", 3}, {"GamePlaySceneSelect", 7}, {"GamePlayScenePassport", 8}};
    for (const auto& [name, settle] : scenes) {
        std::string work = std::string("render: ") + name;
        bench::add(work, "ours", [name = std::string(name), settle = settle](benchmark::State& s) { gameScene(s, name, settle); });
        bench::addCopyFloor(work, bench::kFrameBytes);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

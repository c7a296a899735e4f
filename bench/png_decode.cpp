// Decoding one 3602 x 640 PNG (a gradient with noise, written by libpng with its
// default compression) with our decoder and, in the same run, with libpng,
// libspng and stb_image. Both an opaque RGB picture and one with an alpha ramp
// (which ours also premultiplies).
#include "engine/texture.h"
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kW = 3602, kH = 640;

std::vector<uint8_t> makePng(bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> px(size_t(kW) * kH * channels);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = int(seed >> 28) - 8;
            uint8_t* p = &px[(size_t(y) * kW + x) * channels];
            p[0] = uint8_t(std::clamp(x * 255 / kW + noise, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / kH + noise, 0, 255));
            p[2] = uint8_t(std::clamp((x + y) * 255 / (kW + kH) - noise, 0, 255));
            if (alpha) p[3] = uint8_t(x * 255 / (kW - 1));
        }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write");
    png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
    }, nullptr);
    png_set_IHDR(png, info, kW, kH, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kH; ++y) png_write_row(png, &px[size_t(y) * kW * channels]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::vector<uint8_t>& file(bool alpha) {
    static const std::vector<uint8_t> rgb = makePng(false), rgba = makePng(true);
    return alpha ? rgba : rgb;
}

// trusted: an asset shipped with the app; untrusted: a downloaded picture (all checksums).
void BM_Ours(benchmark::State& state) {
    const auto& f = file(state.range(0));
    std::vector<uint8_t> px;
    for (auto _ : state) {
        int w, h;
        if (!engine::decodePng(f.data(), f.size(), w, h, px, "bench", state.range(1))) state.SkipWithError("decode");
        benchmark::DoNotOptimize(px.data());
    }
}

void BM_Libspng(benchmark::State& state) {
    const auto& f = file(state.range(0));
    std::vector<uint8_t> px;
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, f.data(), f.size());
        size_t n = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n);
        px.resize(n);
        if (spng_decode_image(ctx, px.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) state.SkipWithError("decode");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(px.data());
    }
}

void BM_Libpng(benchmark::State& state) {
    const auto& f = file(state.range(0));
    std::vector<uint8_t> px;
    std::vector<png_bytep> rows;
    for (auto _ : state) {
        struct Reader { const uint8_t* p; size_t left; } rd{f.data(), f.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("decode");
            break;
        }
        png_set_read_fn(png, &rd, [](png_structp p, png_bytep d, png_size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            if (n > r->left) png_error(p, "short");
            std::memcpy(d, r->p, n);
            r->p += n;
            r->left -= n;
        });
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        px.resize(size_t(w) * h * 4);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = &px[size_t(y) * w * 4];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(px.data());
    }
}

void BM_StbImage(benchmark::State& state) {
    const auto& f = file(state.range(0));
    for (auto _ : state) {
        int w, h, n;
        stbi_uc* px = stbi_load_from_memory(f.data(), int(f.size()), &w, &h, &n, 4);
        if (!px) state.SkipWithError("decode");
        benchmark::DoNotOptimize(px);
        stbi_image_free(px);
    }
}

} // namespace

#define DECODER(fn) BENCHMARK(fn)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Ours)->ArgNames({"alpha", "trusted"})->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);
DECODER(BM_Libspng);
DECODER(BM_Libpng);
DECODER(BM_StbImage);

BENCHMARK_MAIN();

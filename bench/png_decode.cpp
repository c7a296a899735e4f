// Decoding the game's own pictures: the hub's 3602 x 640 background alone, and
// every picture shipped in assets/ one after another. Ours (as the texture
// cache decodes a shipped file, and as it decodes a downloaded one) beside
// libpng, libspng and stb_image in the same binary, each into RGBA8.
// The checks each side makes:
//   ours, shipped:     Adler-32 of the image data; chunk CRCs skipped; premultiplies.
//   ours, downloaded:  every CRC and the Adler-32 (libspng underneath); premultiplies.
//   libspng, libpng:   Adler-32; chunk CRCs skipped (as ours, shipped); no premultiply.
//   stb_image:         neither CRCs nor Adler-32 (it has no option to check them); no premultiply.
// The inflate floor is libdeflate's zlib inflate alone (Adler-32 checked), of
// each file's image data into one buffer made once: no unfiltering, no
// premultiplying, no new memory.
#include "bench/bench.h"
#include "engine/media/texture.h"
#include <png.h>
#include <spng.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <libdeflate.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using File = std::vector<uint8_t>;

File readAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

const std::vector<File>& hub() {
    static const std::vector<File> f{readAll(std::filesystem::path(HOTEL_SOURCE_DIR) / "assets/selection/bg.png")};
    return f;
}

const std::vector<File>& shipped() {
    static const std::vector<File> all = [] {
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(HOTEL_SOURCE_DIR) / "assets"))
            if (e.path().extension() == ".png") paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        std::vector<File> files;
        for (const auto& p : paths) files.push_back(readAll(p));
        return files;
    }();
    return all;
}

size_t decodedBytes(const std::vector<File>& files) {
    size_t n = 0;
    for (const File& f : files) {
        int w = 0, h = 0, c = 0;
        stbi_info_from_memory(f.data(), int(f.size()), &w, &h, &c);
        n += size_t(w) * h * 4;
    }
    return n;
}

// Each decode makes its own output buffer, as a texture keeps it.
template <class Decode>
void each(benchmark::State& state, const std::vector<File>& files, Decode decode) {
    for (auto _ : state)
        for (const File& f : files)
            if (!decode(f)) {
                state.SkipWithError("decode");
                return;
            }
    state.counters["files"] = double(files.size());
}

bool ours(const File& f, bool trusted) {
    int w, h;
    std::vector<uint8_t> px;
    bool ok = engine::decodePng(f.data(), f.size(), w, h, px, "bench", trusted);
    benchmark::DoNotOptimize(px.data());
    return ok;
}

bool libspng(const File& f) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_set_png_buffer(ctx, f.data(), f.size());
    size_t n = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n);
    std::vector<uint8_t> px(n);
    bool ok = spng_decode_image(ctx, px.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(px.data());
    return ok;
}

bool libpng(const File& f) {
    struct Reader { const uint8_t* p; size_t left; } rd{f.data(), f.size()};
    std::vector<uint8_t> px;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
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
    return true;
}

bool stb(const File& f) {
    int w, h, n;
    stbi_uc* px = stbi_load_from_memory(f.data(), int(f.size()), &w, &h, &n, 4);
    benchmark::DoNotOptimize(px);
    stbi_image_free(px);
    return px != nullptr;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The image data of each file, joined, and the size it inflates to.
struct Zlib { std::vector<uint8_t> z; size_t raw = 0; };

std::vector<Zlib> imageData(const std::vector<File>& files) {
    std::vector<Zlib> out;
    for (const File& f : files) {
        Zlib z;
        for (size_t at = 8; at + 12 <= f.size();) {
            const uint32_t len = be32(&f[at]);
            if (at + 12 + len > f.size()) break;
            const uint8_t* type = &f[at + 4];
            const uint8_t* data = type + 4;
            if (!std::memcmp(type, "IHDR", 4)) {
                static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
                const uint32_t w = be32(data), h = be32(data + 4), depth = data[8], colour = data[9];
                const size_t row = (size_t(w) * channels[colour < 7 ? colour : 0] * depth + 7) / 8 + 1;
                z.raw = size_t(h) * row * (data[12] ? 2 : 1);   // interlaced: at most this
            } else if (!std::memcmp(type, "IDAT", 4)) {
                z.z.insert(z.z.end(), data, data + len);
            }
            at += 12 + len;
        }
        out.push_back(std::move(z));
    }
    return out;
}

void inflateFloor(benchmark::State& state, const std::vector<File>& files) {
    const std::vector<Zlib> data = imageData(files);
    size_t most = 0;
    for (const Zlib& z : data) most = std::max(most, z.raw);
    std::vector<uint8_t> out(most, 1);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state)
        for (const Zlib& z : data) {
            size_t got = 0;
            if (libdeflate_zlib_decompress(d, z.z.data(), z.z.size(), out.data(), z.raw, &got) != LIBDEFLATE_SUCCESS) {
                state.SkipWithError("inflate");
                break;
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    libdeflate_free_decompressor(d);
}

void addWork(const std::string& work, const std::vector<File>& (*files)()) {
    bench::add(work, "ours", [files](benchmark::State& s) { each(s, files(), [](const File& f) { return ours(f, true); }); });
    bench::add(work, "ours, downloaded", [files](benchmark::State& s) { each(s, files(), [](const File& f) { return ours(f, false); }); });
    bench::add(work, "libspng", [files](benchmark::State& s) { each(s, files(), libspng); });
    bench::add(work, "libpng", [files](benchmark::State& s) { each(s, files(), libpng); });
    bench::add(work, "stb_image", [files](benchmark::State& s) { each(s, files(), stb); });
    bench::addCopyFloor(work, decodedBytes(files()));
    bench::add(work, "floor, inflate", [files](benchmark::State& s) { inflateFloor(s, files()); });
}

} // namespace

int main(int argc, char** argv) {
    addWork("decode: hub picture 3602x640", hub);
    addWork("decode: all " + std::to_string(shipped().size()) + " shipped pictures", shipped);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

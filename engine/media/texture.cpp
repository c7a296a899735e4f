#include "engine/media/texture.h"
#include "engine/platform/files.h"
#include "engine/media/pixels.h"
#include "engine/media/png.h"
#include "engine/base/trace.h"
#include "engine/base/workers.h"
#include <spng.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace engine {

namespace {
constexpr uint32_t kMaxSide = 4096;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct SpngFree { void operator()(spng_ctx* c) const { spng_ctx_free(c); } };
using SpngCtx = std::unique_ptr<spng_ctx, SpngFree>;

bool hasAlpha(spng_ctx* ctx, const spng_ihdr& ihdr) {
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return true;
    spng_trns trns;
    return spng_get_trns(ctx, &trns) == 0;
}
} // namespace

Texture* Texture::createEmpty() { return makeAuto<Texture>(); }

Texture* Texture::createFromPixels(int w, int h, std::vector<uint8_t> premultipliedRgba) {
    bool opaque = true;
    for (size_t i = 3; i < premultipliedRgba.size(); i += 4)
        if (premultipliedRgba[i] != 255) { opaque = false; break; }
    return createFromPixels(w, h, std::move(premultipliedRgba), opaque);
}

Texture* Texture::createFromPixels(int w, int h, std::vector<uint8_t> premultipliedRgba, bool opaque) {
    Texture* t = makeAuto<Texture>();
    if (!t) return nullptr;
    if (w <= 0 || h <= 0 || premultipliedRgba.size() != size_t(w) * size_t(h) * 4) return t;
    t->w_ = w;
    t->h_ = h;
    t->px_ = std::move(premultipliedRgba);
    t->opaque_ = opaque;
    return t;
}

bool decodePng(const uint8_t* data, size_t len, int& w, int& h, std::vector<uint8_t>& rgba, const std::string& nameForLog,
               bool trusted) {
    const char* name = nameForLog.c_str();
    if (!data || len < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        log("image: %s is not a PNG", name);
        return false;
    }
    // The app's own pictures take the quick path; what it does not handle, and
    // every file from outside (all checksums kept), goes through libspng.
    if (trusted) {
        png::Quick q = png::decodeShipped(data, len, kMaxSide, w, h, rgba);
        if (q == png::Quick::Done) return true;
        if (q == png::Quick::Corrupt) { log("image: %s is corrupt", name); return false; }
    }
    // The chunk CRCs only detect damage: skipped for the app's own.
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
    const bool alpha = !err && hasAlpha(ctx.get(), ihdr), perRow = alpha && !ihdr.interlace_method;
    const size_t rowBytes = size_t(ihdr.width) * 4;
    spng_row_info row{};
    while (!err && !(err = spng_get_row_info(ctx.get(), &row))) {
        uint8_t* out = rgba.data() + row.row_num * rowBytes;
        err = spng_decode_row(ctx.get(), out, rowBytes);
        if ((!err || err == SPNG_EOI) && perRow) png::premultiply(out, ihdr.width);
    }
    if (err != SPNG_EOI) {
        log("image: %s is corrupt (%s)", name, spng_strerror(err));
        std::vector<uint8_t>().swap(rgba);
        return false;
    }
    w = int(ihdr.width);
    h = int(ihdr.height);
    if (alpha && !perRow) png::premultiply(rgba.data(), size_t(w) * size_t(h));
    return true;
}

bool encodePng(const std::string& absPath, int w, int h, const uint8_t* straightRgba) {
    if (w <= 0 || h <= 0 || !straightRgba) return false;
    thread_local std::vector<uint8_t> file;   // kept: a capture's worth of fresh pages costs more than encoding
    if (!png::encodeRgba(w, h, straightRgba, file)) { log("image: cannot encode %s", absPath.c_str()); return false; }
    bool ok = Files::writeFileAtomic(absPath, file.data(), file.size());
    if (!ok) log("image: cannot write %s", absPath.c_str());
    return ok;
}

// --- cache ------------------------------------------------------------------

namespace {
uint64_t& generationNow() {
    static uint64_t g = 0;
    return g;
}
} // namespace

uint64_t cacheGeneration() { return generationNow(); }
uint64_t openCacheGeneration() { return ++generationNow(); }

struct TextureCache::Impl {
    struct Entry {
        RefPtr<Texture> tex;
        uint64_t generation;   // when last added or asked for
    };
    std::map<std::string, Entry> byPath;
    std::map<std::string, RefPtr<Texture>> ready;   // preloaded, not yet asked for
    // Prefetched: decoded (or being decoded) on a worker, not yet asked for.
    struct Fetch {
        workers::TaskRef task;
        uint64_t generation;   // when last prefetched
        // Written by the task only, read after wait().
        struct Out {
            int w = 0, h = 0;
            std::vector<uint8_t> px;
            bool ok = false, opaque = false;
        };
        std::shared_ptr<Out> out;
    };
    std::map<std::string, Fetch> fetching;
    Stats stats;

    // The prefetched picture, waited for; null when it was not fetched or
    // did not decode (addImage then decodes it again and says why).
    RefPtr<Texture> takeFetched(const std::string& full) {
        auto f = fetching.find(full);
        if (f == fetching.end()) return nullptr;
        Fetch fetch = std::move(f->second);
        fetching.erase(f);
        workers::wait(fetch.task);
        if (!fetch.out->ok) return nullptr;
        RefPtr<Texture> t = Texture::createFromPixels(fetch.out->w, fetch.out->h, std::move(fetch.out->px), fetch.out->opaque);
        if (!t) return nullptr;
        t->setPath(full);
        ++stats.fetched;
        return t;
    }

    bool shipped(const std::string& full) const { return Files::instance().isOwn(full); }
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
    auto r = impl_->ready.empty() ? impl_->ready.end() : impl_->ready.find(full);
    if (it != impl_->byPath.end()) {
        if (r != impl_->ready.end()) impl_->ready.erase(r);   // it was asked for: not left unclaimed
        it->second.generation = cacheGeneration();
        return it->second.tex.get();
    }
    if (r != impl_->ready.end()) {
        Texture* t = r->second.get();
        impl_->byPath.emplace(full, Impl::Entry{std::move(r->second), cacheGeneration()});
        impl_->ready.erase(r);
        return t;
    }
    if (!impl_->fetching.empty()) {
        if (RefPtr<Texture> t = impl_->takeFetched(full)) {
            impl_->byPath.emplace(full, Impl::Entry{t, cacheGeneration()});
            return t.get();
        }
    }
    impl_->stats.decoded.push_back(path);
    auto bytes = Files::readFile(full);   // already resolved: no second search
    if (!bytes) {
        log("image: cannot load %s", path.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!decodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), w, h, px, path, impl_->shipped(full)))
        return nullptr;
    Texture* t = Texture::createFromPixels(w, h, std::move(px));
    if (!t) return nullptr;
    t->setPath(full);
    impl_->byPath.emplace(full, Impl::Entry{t, cacheGeneration()});
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = impl_->byPath.find(Files::instance().fullPathFor(path));
    if (it == impl_->byPath.end()) return nullptr;
    it->second.generation = cacheGeneration();
    return it->second.tex.get();
}

void TextureCache::removeAllTextures() { impl_->byPath.clear(); }

void TextureCache::preload(const std::vector<std::string>& paths) {
    struct Job {
        std::string full;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        bool ok = false, opaque = false;
    };
    std::vector<Job> jobs;
    for (const std::string& p : paths) {
        std::string full = Files::instance().fullPathFor(p);
        if (full.empty() || !impl_->shipped(full) || impl_->ready.count(full)) continue;
        // Prefetched: taken when a worker is on it or done; one not begun
        // joins the batch below, side by side with the rest.
        if (auto f = impl_->fetching.find(full); f != impl_->fetching.end() && workers::cancel(f->second.task))
            impl_->fetching.erase(f);
        if (RefPtr<Texture> t = impl_->takeFetched(full)) {
            impl_->ready.emplace(full, std::move(t));
            ++impl_->stats.preloaded;
            continue;
        }
        // Already decoded: kept ready as it is, since the scene may clear the cache before it asks.
        if (auto c = impl_->byPath.find(full); c != impl_->byPath.end()) {
            impl_->ready.emplace(full, c->second.tex);
            ++impl_->stats.preloaded;
            continue;
        }
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.full == full; })) continue;
        jobs.emplace_back();
        jobs.back().full = std::move(full);
    }
    // Largest files first, so the last one to start is a small one.
    std::vector<std::pair<std::uintmax_t, size_t>> order;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::error_code ec;
        order.emplace_back(std::filesystem::file_size(jobs[i].full, ec), i);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    // Pure work on the workers, in three rounds: read and inflate everything,
    // unfiltering and premultiplying all but the large pictures; unfilter those
    // in column strips, one on each thread; premultiply them in slices the same
    // way. Their rows then no longer ride on one thread. Textures are made here
    // after, in list order.
    constexpr size_t kLarge = 1 << 18, kSlice = 1 << 16;   // pixels
    const int strips = workers::threads() + 1;
    std::vector<std::unique_ptr<png::StripDecoder>> large(jobs.size());
    workers::parallelFor(jobs.size(), [&](size_t i) {
        const size_t at = order[i].second;
        Job& j = jobs[at];
        auto bytes = Files::readFile(j.full);
        if (!bytes) return;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
        const size_t len = bytes->size();
        auto be32 = [&](size_t k) { return size_t(data[k]) << 24 | size_t(data[k + 1]) << 16 | size_t(data[k + 2]) << 8 | data[k + 3]; };
        if (strips > 1 && len >= 24 && be32(16) * be32(20) >= kLarge) {
            auto s = std::make_unique<png::StripDecoder>();
            if (s->inflate(data, len, kMaxSide, strips) == png::Quick::Done) large[at] = std::move(s);
            return;   // else addImage decodes it again and says what is wrong
        }
        j.ok = png::decodeShipped(data, len, kMaxSide, j.w, j.h, j.px, png::Unfilter::Best, &j.opaque) == png::Quick::Done;
    });
    // As many strips a picture as threads, each thread helping with whatever
    // strip is ready; a later picture's wait for threads to free.
    std::vector<std::pair<png::StripDecoder*, int>> parts;
    for (auto& s : large)
        if (s)
            for (int k = 0; k < strips; ++k) parts.emplace_back(s.get(), k);
    workers::parallelFor(parts.size(), [&](size_t i) { parts[i].first->help(); });
    struct Slice { size_t job, from, n; bool opaque = true; };
    std::vector<Slice> slices;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!large[i] || !(jobs[i].ok = large[i]->take(jobs[i].w, jobs[i].h, jobs[i].px))) continue;
        for (size_t n = jobs[i].px.size() / 4, from = 0; from < n; from += kSlice)
            slices.push_back({i, from, std::min(kSlice, n - from)});
    }
    workers::parallelFor(slices.size(), [&](size_t i) {
        Slice& s = slices[i];
        s.opaque = png::premultiply(jobs[s.job].px.data() + s.from * 4, s.n);
    });
    for (size_t i = 0; i < jobs.size(); ++i)
        if (large[i]) jobs[i].opaque = true;
    for (const Slice& s : slices) jobs[s.job].opaque &= s.opaque;
    for (Job& j : jobs) {
        if (!j.ok) continue;   // addImage decodes it again and says what is wrong
        Texture* t = Texture::createFromPixels(j.w, j.h, std::move(j.px), j.opaque);
        if (!t) continue;
        t->setPath(j.full);
        impl_->ready.emplace(j.full, t);
        ++impl_->stats.preloaded;
    }
}

void TextureCache::prefetch(const std::vector<std::string>& paths) {
    const uint64_t now = cacheGeneration();
    for (const std::string& p : paths) {
        std::string full = Files::instance().fullPathFor(p);
        if (full.empty() || !impl_->shipped(full) || impl_->ready.count(full)) continue;
        if (auto c = impl_->byPath.find(full); c != impl_->byPath.end() && c->second.generation == now) continue;
        if (auto f = impl_->fetching.find(full); f != impl_->fetching.end()) {
            f->second.generation = now;
            continue;
        }
        auto out = std::make_shared<Impl::Fetch::Out>();
        // Pure work: reads the file and decodes it, touching nothing else.
        workers::TaskRef task = workers::post([out, full] {
            auto bytes = Files::readFile(full);
            if (!bytes) return;
            out->ok = png::decodeShipped(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), kMaxSide, out->w,
                                         out->h, out->px, png::Unfilter::Best, &out->opaque) == png::Quick::Done;
        });
        impl_->fetching.emplace(std::move(full), Impl::Fetch{std::move(task), now, std::move(out)});
    }
}

void TextureCache::keepReady(const std::string& path, Texture* picture) {
    std::string full = Files::instance().fullPathFor(path);
    if (full.empty() || !picture) return;
    picture->setPath(full);
    impl_->byPath.erase(full);   // an older picture under the same name is stale now
    impl_->ready.insert_or_assign(std::move(full), RefPtr<Texture>(picture));
}

void TextureCache::dropPreloaded() {
    impl_->stats.unclaimed += impl_->ready.size();
    impl_->ready.clear();
}

TextureCache::Stats TextureCache::stats() const { return impl_->stats; }
void TextureCache::resetStats() { impl_->stats = {}; }

void TextureCache::removeUnusedTextures() {
    std::erase_if(impl_->byPath, [](const auto& kv) { return kv.second.tex->referenceCount() == 1; });
}

void TextureCache::removeOlderThan(uint64_t generation) {
    std::erase_if(impl_->byPath, [generation](const auto& kv) { return kv.second.generation < generation; });
    std::erase_if(impl_->fetching, [this, generation](auto& kv) {
        if (kv.second.generation >= generation) return false;
        workers::cancel(kv.second.task);   // one under way finishes into its own result, then goes
        ++impl_->stats.fetchedUnclaimed;
        return true;
    });
}

size_t TextureCache::count() const { return impl_->byPath.size(); }

} // namespace engine

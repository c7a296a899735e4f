#include "engine/media/texture.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/pixels.h"
#include "engine/media/png.h"
#include "engine/base/trace.h"
#include "engine/base/workers.h"
#include <spng.h>
#include <algorithm>
#include <cstring>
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

// A picture decoded ahead for a scene's preload.
struct Job {
    std::string full;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool ok = false, opaque = false;
};

// Pictures over this many pixels are unfiltered in column strips and
// premultiplied in slices of kSlice, one on each thread.
constexpr size_t kLarge = 1 << 18, kSlice = 1 << 16;

// Job indices, largest file first, so the last one to start is a small one.
std::vector<size_t> largestFirst(const std::vector<Job>& jobs) {
    std::vector<std::pair<std::uintmax_t, size_t>> order;
    for (size_t i = 0; i < jobs.size(); ++i) order.emplace_back(Files::sizeOf(jobs[i].full).value_or(UINTMAX_MAX), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    std::vector<size_t> at;
    for (const auto& o : order) at.push_back(o.second);
    return at;
}

// Round one: read and inflate everything; unfilter and premultiply all but
// the large pictures, which are left inflated in `large`.
void inflateAll(std::vector<Job>& jobs, const std::vector<size_t>& order, int strips,
                std::vector<std::unique_ptr<png::StripDecoder>>& large) {
    large.resize(jobs.size());
    workers::parallelFor(jobs.size(), [&](size_t i) {
        const size_t at = order[i];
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
}

// Round two: the large pictures unfiltered in column strips. As many strips a
// picture as threads, each thread helping with whatever strip is ready; a
// later picture's wait for threads to free.
void unfilterLarge(const std::vector<std::unique_ptr<png::StripDecoder>>& large, int strips) {
    std::vector<std::pair<png::StripDecoder*, int>> parts;
    for (const auto& s : large)
        if (s)
            for (int k = 0; k < strips; ++k) parts.emplace_back(s.get(), k);
    workers::parallelFor(parts.size(), [&](size_t i) { parts[i].first->help(); });
}

// Round three: the large pictures premultiplied in slices, so their rows no
// longer ride on one thread.
void premultiplyLarge(std::vector<Job>& jobs, const std::vector<std::unique_ptr<png::StripDecoder>>& large) {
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
}

} // namespace

// One entry per picture (by location: an asset path), in any of three states at once:
//   cached    in the cache: what addImage and getTextureForKey answer, stamped
//             with the generation that last asked for it;
//   ready     decoded ahead for the scene being built and not asked for yet:
//             it outlives a clear, and goes at the end of the frame;
//   fetching  on a worker for a scene to come, stamped with the generation
//             that last prefetched it.
// Cached and ready share the picture. Cached and fetching can meet: an
// earlier scene's copy while the next scene's is on its way.
struct TextureCache::Impl {
    enum State : uint8_t { kCached = 1, kReady = 2, kFetching = 4 };
    struct Fetch {
        workers::TaskRef task;
        uint64_t generation = 0;
        // Written by the task only, read after wait().
        struct Out {
            int w = 0, h = 0;
            std::vector<uint8_t> px;
            bool ok = false, opaque = false;
        };
        std::shared_ptr<Out> out;
    };
    struct Entry {
        uint8_t state = 0;
        RefPtr<Texture> tex;       // cached or ready
        uint64_t generation = 0;   // cached: when last added or asked for
        Fetch fetch;
        bool is(State s) const { return state & s; }
    };
    std::map<std::string, Entry> table;
    Stats stats;

    Entry* find(const std::string& full) {
        auto it = table.find(full);
        return it == table.end() ? nullptr : &it->second;
    }

    void cache(Entry& e, RefPtr<Texture> t) {
        e.tex = std::move(t);
        e.state = uint8_t((e.state | kCached) & ~kReady);
        e.generation = cacheGeneration();
    }

    // The prefetched picture, waited for; null when it was not fetched or
    // did not decode (addImage then decodes it again and says why).
    RefPtr<Texture> takeFetched(const std::string& full, Entry& e) {
        if (!e.is(kFetching)) return nullptr;
        Fetch fetch = std::move(e.fetch);
        e.fetch = {};
        e.state &= ~kFetching;
        workers::wait(fetch.task);
        if (!fetch.out->ok) return nullptr;
        RefPtr<Texture> t = Texture::createFromPixels(fetch.out->w, fetch.out->h, std::move(fetch.out->px), fetch.out->opaque);
        if (!t) return nullptr;
        t->setPath(full);
        ++stats.fetched;
        return t;
    }

    // Every way pictures leave, as one walk: `leaves(entry)` names the states
    // the entry loses; what is in no state any more goes.
    template <class Rule> void purge(Rule leaves) {
        for (auto it = table.begin(); it != table.end();) {
            Entry& e = it->second;
            const uint8_t gone = leaves(e) & e.state;
            if (gone & kReady) ++stats.unclaimed;
            if (gone & kFetching) {
                workers::cancel(e.fetch.task);   // one under way finishes into its own result, then goes
                e.fetch = {};
                ++stats.fetchedUnclaimed;
            }
            e.state &= ~gone;
            if (!e.is(kCached) && !e.is(kReady)) e.tex.reset();
            it = e.state ? std::next(it) : table.erase(it);
        }
    }

    // Preload's first step: what is fetched or cached already becomes ready;
    // the rest becomes a job for the rounds.
    std::vector<Job> claim(const std::vector<std::string>& paths) {
        std::vector<Job> jobs;
        for (const std::string& p : paths) {
            std::string full = Files::instance().fullPathFor(p);
            if (full.empty() || !shipped(full)) continue;
            Entry* e = find(full);
            if (e && e->is(kReady)) continue;
            if (e) {
                // Prefetched: taken when a worker is on it or done; one not begun
                // joins the batch, side by side with the rest.
                if (e->is(kFetching) && workers::cancel(e->fetch.task)) {
                    e->fetch = {};
                    e->state &= ~kFetching;
                }
                if (RefPtr<Texture> t = takeFetched(full, *e)) {
                    e->tex = std::move(t);
                    e->state |= kReady;
                    ++stats.preloaded;
                    continue;
                }
                // Already decoded: kept ready as it is, since the scene may clear the cache before it asks.
                if (e->is(kCached)) {
                    e->state |= kReady;
                    ++stats.preloaded;
                    continue;
                }
                if (!e->state) table.erase(full);
            }
            if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.full == full; })) continue;
            jobs.emplace_back();
            jobs.back().full = std::move(full);
        }
        return jobs;
    }

    // Preload's last step: textures made in list order, kept ready.
    void keepReady(std::vector<Job>& jobs) {
        for (Job& j : jobs) {
            if (!j.ok) continue;   // addImage decodes it again and says what is wrong
            Texture* t = Texture::createFromPixels(j.w, j.h, std::move(j.px), j.opaque);
            if (!t) continue;
            t->setPath(j.full);
            Entry& e = table[j.full];
            e.tex = t;
            e.state |= kReady;
            ++stats.preloaded;
        }
    }

    bool shipped(const std::string& full) const { return Files::instance().isOwn(full); }

    // Keyed by asset path: another asset source names other pictures.
    unsigned source = Files::instance().rootGeneration();
    void followSource() {
        if (source == Files::instance().rootGeneration()) return;
        source = Files::instance().rootGeneration();
        for (auto& [full, e] : table)
            if (e.is(kFetching)) workers::cancel(e.fetch.task);
        table.clear();
    }
};

TextureCache::TextureCache() : impl_(new Impl) {
    Director::instance().addCachePurge([this](uint64_t g) { removeOlderThan(g); }, [this] { dropPreloaded(); });
}

TextureCache& TextureCache::instance() {
    static TextureCache c;
    return c;
}

Texture* TextureCache::addImage(const std::string& path) {
    impl_->followSource();
    std::string full = Files::instance().fullPathFor(path);
    if (full.empty()) {
        log("image: cannot load %s", path.c_str());
        return nullptr;
    }
    if (Impl::Entry* e = impl_->find(full)) {
        // Cached, ready (it was asked for: not left unclaimed), or fetched.
        if (e->is(Impl::kCached) || e->is(Impl::kReady)) {
            impl_->cache(*e, std::move(e->tex));
            return e->tex.get();
        }
        if (RefPtr<Texture> t = impl_->takeFetched(full, *e)) {
            impl_->cache(*e, std::move(t));
            return e->tex.get();
        }
        if (!e->state) impl_->table.erase(full);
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
    impl_->cache(impl_->table[full], t);
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    impl_->followSource();
    Impl::Entry* e = impl_->find(Files::instance().fullPathFor(path));
    if (!e || !e->is(Impl::kCached)) return nullptr;
    e->generation = cacheGeneration();
    return e->tex.get();
}

// Decodes in rounds of pure work on the workers: claim what is on hand,
// inflate, unfilter the large pictures in strips, premultiply them in slices;
// then the textures are made here, in list order.
void TextureCache::preload(const std::vector<std::string>& paths) {
    impl_->followSource();
    std::vector<Job> jobs = impl_->claim(paths);
    const int strips = workers::threads() + 1;
    std::vector<std::unique_ptr<png::StripDecoder>> large;
    inflateAll(jobs, largestFirst(jobs), strips, large);
    unfilterLarge(large, strips);
    premultiplyLarge(jobs, large);
    impl_->keepReady(jobs);
}

void TextureCache::prefetch(const std::vector<std::string>& paths) {
    const uint64_t now = cacheGeneration();
    impl_->followSource();
    for (const std::string& p : paths) {
        std::string full = Files::instance().fullPathFor(p);
        if (full.empty() || !impl_->shipped(full)) continue;
        Impl::Entry& e = impl_->table[full];
        if (e.is(Impl::kReady) || (e.is(Impl::kCached) && e.generation == now)) continue;
        if (e.is(Impl::kFetching)) {
            e.fetch.generation = now;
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
        e.fetch = {std::move(task), now, std::move(out)};
        e.state |= Impl::kFetching;
    }
}

void TextureCache::keepReady(const std::string& path, Texture* picture) {
    std::string full = Files::instance().fullPathFor(path);
    if (full.empty() || !picture) return;
    picture->setPath(full);
    Impl::Entry& e = impl_->table[full];
    e.tex = picture;   // an older picture cached under the same name is stale now
    e.state = uint8_t((e.state | Impl::kReady) & ~Impl::kCached);
}

// The three purge rules: the scene's own clear, the drop of unused preloads at
// the end of the frame, and the scene switch's generation purge.
void TextureCache::removeAllTextures() { impl_->purge([](const Impl::Entry&) { return Impl::kCached; }); }

void TextureCache::dropPreloaded() { impl_->purge([](const Impl::Entry&) { return Impl::kReady; }); }

void TextureCache::removeOlderThan(uint64_t generation) {
    impl_->purge([generation](const Impl::Entry& e) {
        return uint8_t((e.generation < generation ? Impl::kCached : 0) | (e.fetch.generation < generation ? Impl::kFetching : 0));
    });
}

// Held by nothing but the cache (a ready picture is held for the scene being built).
void TextureCache::removeUnusedTextures() {
    impl_->purge([](const Impl::Entry& e) {
        return e.tex && e.tex->referenceCount() == 1 && !e.is(Impl::kReady) ? Impl::kCached : 0;
    });
}

TextureCache::Stats TextureCache::stats() const { return impl_->stats; }
void TextureCache::resetStats() { impl_->stats = {}; }

size_t TextureCache::count() const {
    return size_t(std::count_if(impl_->table.begin(), impl_->table.end(), [](const auto& kv) { return kv.second.is(Impl::kCached); }));
}

} // namespace engine

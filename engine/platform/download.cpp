#include "engine/platform/download.h"
#include "engine/base/trace.h"
#include "engine/platform/transfer.h"
#include <utility>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

struct Downloader::Impl {
    struct Batch { std::string id; size_t remaining = 0; };
    struct Unit {
        DownloadUnit unit;
        std::string tmpPath;
        FILE* file = nullptr;
        size_t received = 0, reported = 0;
        std::shared_ptr<Batch> batch;
    };
    net::Transfers net;
    std::vector<std::pair<std::string, DownloadUnits>> queued;   // batch id, units
    std::map<int, std::unique_ptr<Unit>> active;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

namespace {
void discard(FILE*& f, const std::string& tmp) {
    if (f) std::fclose(f);
    f = nullptr;
    if (!tmp.empty()) ::unlink(tmp.c_str());
}

// Flushes to disk and moves the finished file over the destination.
bool commit(FILE*& f, const std::string& tmp, const std::string& dest) {
    bool ok = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    f = nullptr;
    if (ok && ::rename(tmp.c_str(), dest.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}
}

std::shared_ptr<Downloader> Downloader::create() {
    std::shared_ptr<Downloader> d(new Downloader());
    services::add(d.get());
    return d;
}

Downloader::Downloader() : impl_(std::make_unique<Impl>()) {}

Downloader::~Downloader() {
    services::remove(this);
    for (auto& [id, u] : impl_->active) {
        impl_->net.cancel(id);
        discard(u->file, u->tmpPath);
    }
}

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId) {
    impl_->queued.emplace_back(batchId, units);
}

size_t Downloader::pendingCount() const { return impl_->queued.size() + impl_->active.size(); }
bool Downloader::busy() const { return pendingCount() > 0; }

void Downloader::waitBriefly(int ms) {
    if (impl_->queued.empty()) impl_->net.wait(ms);
}

void Downloader::poll() {
    struct Report {
        enum Kind { Success, Error, Progress } kind;
        std::string url, path, id;
        DownloadError error;
        double done = 0;
    };
    std::vector<Report> reports;
    auto finishUnit = [&](Impl::Batch& b) {
        if (--b.remaining == 0) reports.push_back({Report::Success, "", "", b.id, {}, 0});
    };
    auto fail = [&](const DownloadUnit& u, long status, std::string why) {
        log("download: %s failed: %s", u.srcUrl.c_str(), why.c_str());
        reports.push_back({Report::Error, {}, {}, {}, DownloadError{u.srcUrl, u.customId, status, std::move(why)}, 0});
    };

    for (auto& [batchId, units] : std::exchange(impl_->queued, {})) {
        auto batch = std::make_shared<Impl::Batch>(Impl::Batch{batchId, units.size() + 1});
        for (const auto& [key, unit] : units) {
            Trace::instance().record("download", {TraceField::str("url", unit.srcUrl), TraceField::str("path", unit.storagePath)});
            auto u = std::make_unique<Impl::Unit>();
            u->unit = unit;
            u->batch = batch;
            std::string tmpl = unit.storagePath + kPartSuffix + "XXXXXX";
            int fd = unit.storagePath.empty() ? -1 : ::mkstemp(tmpl.data());
            if (fd < 0 || !(u->file = ::fdopen(fd, "wb"))) {
                if (fd >= 0) { ::close(fd); ::unlink(tmpl.c_str()); }
                fail(unit, 0, "cannot write " + unit.storagePath);
                finishUnit(*batch);
                continue;
            }
            ::fchmod(fd, 0644);
            u->tmpPath = tmpl;
            Impl::Unit* raw = u.get();
            std::string why;
            int id = impl_->net.start({unit.srcUrl, connectTimeout_, connectTimeout_ + transferTimeout_, kSizeCap},
                                      [raw](const char* d, size_t n) {
                                          raw->received += n;
                                          return std::fwrite(d, 1, n, raw->file) == n;
                                      }, why);
            if (!id) {
                discard(u->file, u->tmpPath);
                fail(unit, 0, why);
                finishUnit(*batch);
                continue;
            }
            impl_->active[id] = std::move(u);
        }
        finishUnit(*batch);   // the batch's own count: a batch of nothing still reports
    }

    for (net::Finished& fin : impl_->net.poll()) {
        auto it = impl_->active.find(fin.id);
        if (it == impl_->active.end()) continue;
        std::unique_ptr<Impl::Unit> u = std::move(it->second);
        impl_->active.erase(it);
        const DownloadUnit& unit = u->unit;
        if (!fin.ok || fin.status < 200 || fin.status > 299) {
            discard(u->file, u->tmpPath);
            fail(unit, fin.status, fin.ok ? "HTTP " + std::to_string(fin.status) : fin.error);
        } else if (!commit(u->file, u->tmpPath, unit.storagePath)) {
            fail(unit, fin.status, "cannot write " + unit.storagePath);
        } else {
            reports.push_back({Report::Success, unit.srcUrl, unit.storagePath, unit.customId, {}, 0});
        }
        finishUnit(*u->batch);
    }

    for (auto& [id, u] : impl_->active) {
        if (u->received == u->reported) continue;
        u->reported = u->received;
        reports.push_back({Report::Progress, u->unit.srcUrl, {}, u->unit.customId, {}, double(u->received)});
    }

    // A report may drop the last reference to this downloader: work on copies,
    // and drop the rest once it is gone.
    auto onSuccess = onSuccess_;
    auto onError = onError_;
    auto onProgress = onProgress_;
    std::weak_ptr<char> alive = impl_->alive;
    for (const Report& r : reports) {
        if (alive.expired()) return;
        if (r.kind == Report::Success && onSuccess) onSuccess(r.url, r.path, r.id);
        if (r.kind == Report::Error && onError) onError(r.error);
        if (r.kind == Report::Progress && onProgress) onProgress(0, r.done, r.url, r.id);
    }
}

} // namespace engine

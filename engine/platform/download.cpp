#include "engine/platform/download.h"
#include "engine/base/trace.h"
#include "engine/platform/platform.h"
#include <utility>
#include <vector>

namespace engine {

struct Downloader::Impl {
    struct Batch { std::string id; size_t remaining = 0; };
    struct Unit {
        DownloadUnit unit;
        std::unique_ptr<platform::StoreFile> file;   // under a temporary name until placed
        size_t received = 0, reported = 0;
        std::shared_ptr<Batch> batch;
    };
    std::unique_ptr<platform::Transport> net = platform::openTransport();
    std::vector<std::pair<std::string, DownloadUnits>> queued;   // batch id, units
    std::map<int, std::unique_ptr<Unit>> active;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

std::shared_ptr<Downloader> Downloader::create() {
    std::shared_ptr<Downloader> d(new Downloader());
    services::add(d.get());
    return d;
}

Downloader::Downloader() : impl_(std::make_unique<Impl>()) {}

Downloader::~Downloader() {
    services::remove(this);
    for (auto& [id, u] : impl_->active) {
        impl_->net->cancel(id);
        u->file.reset();
    }
}

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId) {
    impl_->queued.emplace_back(batchId, units);
}

size_t Downloader::pendingCount() const { return impl_->queued.size() + impl_->active.size(); }
bool Downloader::busy() const { return pendingCount() > 0; }

void Downloader::waitBriefly(int ms) {
    if (impl_->queued.empty()) impl_->net->wait(ms);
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
            if (!unit.storagePath.empty()) u->file = platform::store().create(unit.storagePath + kPartSuffix);
            if (!u->file) {
                fail(unit, 0, "cannot write " + unit.storagePath);
                finishUnit(*batch);
                continue;
            }
            Impl::Unit* raw = u.get();
            std::string why;
            int id = impl_->net->start({unit.srcUrl, connectTimeout_, connectTimeout_ + transferTimeout_, kSizeCap},
                                      [raw](const char* d, size_t n) {
                                          raw->received += n;
                                          return raw->file->write(d, n);
                                      }, why);
            if (!id) {
                u->file.reset();
                fail(unit, 0, why);
                finishUnit(*batch);
                continue;
            }
            impl_->active[id] = std::move(u);
        }
        finishUnit(*batch);   // the batch's own count: a batch of nothing still reports
    }

    for (platform::Finished& fin : impl_->net->poll()) {
        auto it = impl_->active.find(fin.id);
        if (it == impl_->active.end()) continue;
        std::unique_ptr<Impl::Unit> u = std::move(it->second);
        impl_->active.erase(it);
        const DownloadUnit& unit = u->unit;
        if (!fin.ok || fin.status < 200 || fin.status > 299) {
            u->file.reset();
            fail(unit, fin.status, fin.ok ? "HTTP " + std::to_string(fin.status) : fin.error);
        } else if (u->file->place(unit.storagePath, true, false) != platform::StoreFile::Placed::Done) {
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

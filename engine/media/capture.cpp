#include "engine/media/capture.h"
#include "engine/media/capture_job.h"
#include "engine/base/service.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/media/renderer.h"
#include "engine/media/texture.h"
#include "engine/platform/files.h"
#include <algorithm>

namespace engine {

namespace {

// The renderer the director draws into, when it is ours.
Renderer* attached() { return dynamic_cast<Renderer*>(Director::instance().getRenderer()); }

// Captures waiting for a frame drawn after they were asked for.
class Captures : public FrameService {
public:
    struct Request {
        std::string path;
        std::function<void(bool, const std::string&)> done;
        uint64_t askedAt;
    };
    static Captures& instance() {
        static Captures* c = [] {
            auto* s = new Captures();
            services::add(s);
            Director::instance().addPostRenderHook([s] {
                if (Renderer* r = attached()) s->rendered(*r);
            });
            return s;
        }();
        return *c;
    }
    void add(Request r) { pending_.push_back(std::move(r)); }
    bool busy() const override { return !pending_.empty(); }
    void poll() override;
    // The attached renderer has drawn a frame: the captures it makes ready encode
    // beside the rest of this frame, and the next poll takes them in, as ever.
    void rendered(const Renderer& r) {
        job_.clear();
        const uint64_t drawn = Renderer::framesDrawn();
        if (std::none_of(pending_.begin(), pending_.end(), [drawn](const Request& q) { return q.askedAt < drawn; }))
            return;
        job_.start(r);
        startedAt_ = drawn;
    }
private:
    std::vector<Request> pending_;
    CaptureJob job_;
    uint64_t startedAt_ = 0;
};

void Captures::poll() {
    if (pending_.empty()) return;
    Renderer* r = attached();
    std::unique_ptr<Renderer> headless;
    if (!r) {
        // Nothing renders in this run: draw one frame just for the capture.
        Size px = Director::instance().getWinSizeInPixels();
        if (px.width < 1 || px.height < 1) px = {960, 640};
        headless = std::make_unique<Renderer>(int(px.width), int(px.height));
        Director::instance().drawFrame(*headless);
        r = headless.get();
    }
    const uint64_t drawn = Renderer::framesDrawn();
    std::vector<Request> ready;
    std::erase_if(pending_, [&](Request& q) {
        if (q.askedAt >= drawn) return false;
        ready.push_back(std::move(q));
        return true;
    });
    if (ready.empty()) return;
    // Encoded since the last frame unless that is not the frame to capture (none
    // was attached, or another frame was drawn since): then it is encoded now.
    if (headless || !job_.started() || startedAt_ != drawn) job_.start(*r);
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

void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& fullPath)> done) {
    Captures::instance().add({Files::instance().writablePath() + fileName, std::move(done), Renderer::framesDrawn()});
}

} // namespace engine

#include "engine/media/capture_job.h"
#include "engine/base/trace.h"
#include "engine/base/workers.h"
#include "engine/media/png.h"
#include "engine/media/renderer.h"
#include "engine/media/texture.h"
#include "engine/platform/files.h"

namespace engine {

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

} // namespace engine

#include "engine/media/renderer.h"
#include "engine/media/raster.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
uint64_t s_framesDrawn = 0;
uint64_t s_drawOrder = 0;
} // namespace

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

raster::Surface Renderer::surface() { return {words(), w_, h_, clip_}; }

void Renderer::clear(Color4B c) {
    invalidate();
    uint32_t* fb = words();
    std::fill_n(fb, w_, raster::premultiplied(c, 256));
    for (int y = 1; y < h_; ++y) std::memcpy(fb + size_t(y) * w_, fb, size_t(w_) * 4);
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
    Rect b = raster::boundsOf(world, dst);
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

void Renderer::renderFrame(Node* scene, const Affine& designToPixels, float black) {
    // Record this frame's calls.
    calls_.clear();
    recording_ = true;
    drawItems(scene, designToPixels);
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
    const uint32_t black0 = raster::premultiplied({0, 0, 0, 255}, 256);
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
    ++s_framesDrawn;
}


void Renderer::drawTexture(const Texture& tex, Rect src, Size dst, const Affine& world, Color3B tint, float alpha,
                           BlendMode mode, bool flipX, bool flipY) {
    if (recording_) {
        calls_.push_back({RefPtr<Texture>(const_cast<Texture*>(&tex)), src, dst, world, tint, {}, alpha, mode, flipX, flipY,
                          boxOf(world, dst)});
        return;
    }
    raster::texture(surface(), tex, src, dst, world, tint, alpha, mode, flipX, flipY);
}

void Renderer::fillRect(Size dst, const Affine& world, Color4B c, float alpha) {
    if (recording_) {
        calls_.push_back({nullptr, {}, dst, world, {}, c, alpha, BlendMode::Normal, false, false, boxOf(world, dst)});
        return;
    }
    raster::fill(surface(), dst, world, c, alpha);
}

bool Renderer::wideSpansAvailable() { return raster::wideSpansAvailable(); }
void Renderer::setWideSpans(bool on) { raster::setWideSpans(on); }
uint64_t Renderer::framesDrawn() { return s_framesDrawn; }

} // namespace engine

#include "engine/media/layout.h"
#include "engine/platform/files.h"
#include "engine/media/label.h"
#include "engine/media/sprite.h"
#include "engine/base/trace.h"
#include <jansson.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace engine {

// --- timeline -----------------------------------------------------------------

namespace {

// Value of a track at `frame`: held before the first and after the last key,
// linear in between, or the earlier key's value for steps.
void sample(const std::vector<Timeline::Key>& keys, int frame, bool stepped, float out[2]) {
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](int f, const Timeline::Key& k) { return f < k.frame; });
    if (next == keys.begin() || next == keys.end() || stepped) {
        const auto& k = next == keys.begin() ? keys.front() : *(next - 1);
        out[0] = k.v[0], out[1] = k.v[1];
        return;
    }
    const auto& a = *(next - 1);
    float t = float(frame - a.frame) / float(next->frame - a.frame);
    for (int i = 0; i < 2; ++i) out[i] = a.v[i] + (next->v[i] - a.v[i]) * t;
}

// Values per key after the frame, by property; 0 = not animatable.
int valueCount(const std::string& property) {
    switch (Timeline::propertyOf(property)) {
    case Timeline::Property::Position: case Timeline::Property::Scale: return 2;
    case Timeline::Property::None: return 0;
    default: return 1;
    }
}

} // namespace

Timeline::Property Timeline::propertyOf(const std::string& name) {
    if (name == "position") return Property::Position;
    if (name == "scale") return Property::Scale;
    if (name == "rotation") return Property::Rotation;
    if (name == "opacity") return Property::Opacity;
    if (name == "visible") return Property::Visible;
    return Property::None;
}

void Timeline::apply(int frame) {
    for (size_t i = 0; i < tracks_.size() && i < bound_.size(); ++i) {
        Node* n = bound_[i].node.lock();
        const Track& t = tracks_[i];
        if (!n || t.keys.empty()) continue;
        const Property p = bound_[i].property;
        float v[2];
        sample(t.keys, frame, p == Property::Visible, v);
        switch (p) {
        case Property::Position: n->setPosition(v[0], v[1]); break;
        case Property::Scale: n->setScale(v[0], v[1]); break;
        case Property::Rotation: n->setRotation(v[0]); break;
        case Property::Opacity: n->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v[0], 0.0f, 255.0f)))); break;
        case Property::Visible: n->setVisible(v[0] != 0); break;
        case Property::None: break;
        }
    }
}

void Timeline::moveTo(int frame) {
    current_ = frame;
    posed_ = true;
    if (target_) apply(frame);
}

void Timeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    moveTo(frame);
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop) {
    from_ = start;
    to_ = std::max(start, end);
    loop_ = loop;
    playing_ = true;
    acc_ = 0;
    moveTo(start);
}

void Timeline::play(const std::string& animationName, bool loop) {
    for (const auto& a : anims_)
        if (a.name == animationName) return gotoFrameAndPlay(a.start, a.end, loop);
    log("timeline: no animation \"%s\"", animationName.c_str());
}

bool Timeline::hasAnimation(const std::string& name) const {
    return std::any_of(anims_.begin(), anims_.end(), [&](const AnimationInfo& a) { return a.name == name; });
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bound_.clear();
    for (const Track& t : tracks_) bound_.push_back({Layout::find(target, t.nodePath), propertyOf(t.property)});
    if (posed_) apply(current_);
}

float Timeline::step(float dt) {
    if (!playing_ || !target_) return 0;
    const int period = to_ - from_ + 1;
    acc_ += double(dt) * 60;
    int f = from_ + static_cast<int>(std::floor(acc_ + 1e-4));
    if (f > to_ && loop_) {
        acc_ = std::fmod(acc_, period);
        f = from_ + static_cast<int>(std::floor(acc_ + 1e-4)) % period;
    }
    if (f >= to_ && !loop_) {
        f = to_;
        playing_ = false;
    }
    if (f == current_) return 0;
    current_ = f;
    apply(f);
    if (f == to_ && onLast_) {
        auto fn = onLast_;   // the callback may replace itself
        fn();
    }
    return 0;
}

Action* Timeline::clone() const {
    auto* t = makeAuto<Timeline>();
    if (!t) return nullptr;
    t->tracks_ = tracks_;
    t->anims_ = anims_;
    t->lastFrame_ = lastFrame_;
    return t;
}

// --- layout files ---------------------------------------------------------------

namespace {

struct JsonFree { void operator()(json_t* j) const { json_decref(j); } };
using Json = std::unique_ptr<json_t, JsonFree>;

struct NodeDef {
    std::string name, type, image, text, font;
    float fontSize = 24;
    Color4B color;
    Vec2 position, anchor, scale{1, 1};
    bool hasAnchor = false;
    Size size;
    float rotation = 0;
    int opacity = 255, z = 0, tag = -1;
    bool visible = true;
    std::vector<NodeDef> children;
};

struct Doc {
    std::string path;   // the file itself, resolved
    NodeDef root;
    Timeline timeline;
};

// Strict reader: a present field of the wrong shape makes the file malformed.
struct Reader {
    std::string error;

    bool fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    bool number(json_t* v, float& out, const std::string& what) {
        if (!json_is_number(v) || !std::isfinite(json_number_value(v))) return fail(what + " is not a number");
        out = static_cast<float>(json_number_value(v));
        return true;
    }
    bool integer(json_t* v, int& out, const std::string& what) {
        float f;
        if (!number(v, f, what)) return false;
        if (f != std::floor(f) || std::fabs(f) > 1e9f) return fail(what + " is not a whole number");
        out = static_cast<int>(f);
        return true;
    }
    // Optional fields: absent keeps the default.
    bool num(json_t* o, const char* k, float& out) { json_t* v = json_object_get(o, k); return !v || number(v, out, k); }
    bool whole(json_t* o, const char* k, int& out) { json_t* v = json_object_get(o, k); return !v || integer(v, out, k); }
    bool str(json_t* o, const char* k, std::string& out) {
        json_t* v = json_object_get(o, k);
        if (!v) return true;
        if (!json_is_string(v)) return fail(std::string(k) + " is not a string");
        out = json_string_value(v);
        return true;
    }
    bool flag(json_t* o, const char* k, bool& out) {
        json_t* v = json_object_get(o, k);
        if (!v) return true;
        if (!json_is_boolean(v)) return fail(std::string(k) + " is not true/false");
        out = json_is_true(v);
        return true;
    }
    bool numbers(json_t* o, const char* k, float* out, size_t n, bool& present) {
        json_t* v = json_object_get(o, k);
        present = v != nullptr;
        if (!v) return true;
        if (!json_is_array(v) || json_array_size(v) != n) return fail(std::string(k) + " needs " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i)
            if (!number(json_array_get(v, i), out[i], k)) return false;
        return true;
    }
    bool vec2(json_t* o, const char* k, Vec2& out, bool* present = nullptr) {
        float v[2] = {out.x, out.y};
        bool has;
        if (!numbers(o, k, v, 2, has)) return false;
        out = {v[0], v[1]};
        if (present) *present = has;
        return true;
    }

    bool node(json_t* o, NodeDef& d) {
        if (!json_is_object(o)) return fail("a node is not an object");
        float size[2] = {0, 0}, color[3] = {255, 255, 255};
        bool hasSize = false, hasColor = false;
        if (!str(o, "type", d.type)) return false;
        if (d.type != "node" && d.type != "sprite" && d.type != "text") return fail("unknown node type \"" + d.type + "\"");
        bool ok = str(o, "name", d.name) && str(o, "image", d.image) && str(o, "text", d.text) &&
                  str(o, "font", d.font) && num(o, "fontSize", d.fontSize) && numbers(o, "color", color, 3, hasColor) &&
                  vec2(o, "position", d.position) && vec2(o, "anchor", d.anchor, &d.hasAnchor) &&
                  numbers(o, "size", size, 2, hasSize) && vec2(o, "scale", d.scale) && num(o, "rotation", d.rotation) &&
                  whole(o, "opacity", d.opacity) && flag(o, "visible", d.visible) && whole(o, "z", d.z) &&
                  whole(o, "tag", d.tag);
        if (!ok) return fail("bad node \"" + d.name + "\"");
        d.size = {size[0], size[1]};
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        d.color = {byte(color[0]), byte(color[1]), byte(color[2]), 255};
        d.opacity = std::clamp(d.opacity, 0, 255);
        json_t* kids = json_object_get(o, "children");
        if (!kids) return true;
        if (!json_is_array(kids)) return fail("children of \"" + d.name + "\" is not an array");
        d.children.resize(json_array_size(kids));
        for (size_t i = 0; i < d.children.size(); ++i)
            if (!node(json_array_get(kids, i), d.children[i])) return false;
        return true;
    }

    bool track(json_t* o, Timeline::Track& t) {
        if (!json_is_object(o) || !json_is_string(json_object_get(o, "node")) ||
            !json_is_string(json_object_get(o, "property")))
            return fail("a track needs \"node\" and \"property\"");
        t.nodePath = json_string_value(json_object_get(o, "node"));
        t.property = json_string_value(json_object_get(o, "property"));
        json_t* keys = json_object_get(o, "keys");
        if (!json_is_array(keys) || json_array_size(keys) == 0) return fail("track " + t.nodePath + " has no keys");
        // Unknown properties are read as one value and skipped later.
        size_t values = valueCount(t.property) ? valueCount(t.property) : 1;
        for (size_t i = 0; i < json_array_size(keys); ++i) {
            json_t* k = json_array_get(keys, i);
            if (!json_is_array(k) || json_array_size(k) < 1 + values)
                return fail("track " + t.nodePath + " " + t.property + ": a key needs " + std::to_string(1 + values) + " numbers");
            Timeline::Key key{0, {0, 0}};
            if (!integer(json_array_get(k, 0), key.frame, "a key frame")) return false;
            if (key.frame < 0) return fail("negative key frame");
            for (size_t j = 0; j < values; ++j)
                if (!number(json_array_get(k, j + 1), key.v[j], "a key value")) return false;
            t.keys.push_back(key);
        }
        std::stable_sort(t.keys.begin(), t.keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
        return true;
    }

    bool timeline(json_t* o, Timeline& tl) {
        if (!o) return true;
        if (!json_is_object(o)) return fail("timeline is not an object");
        json_t* anims = json_object_get(o, "animations");
        json_t* tracks = json_object_get(o, "tracks");
        if ((anims && !json_is_array(anims)) || (tracks && !json_is_array(tracks)))
            return fail("animations and tracks must be arrays");
        for (size_t i = 0; anims && i < json_array_size(anims); ++i) {
            json_t* a = json_array_get(anims, i);
            Timeline::AnimationInfo info;
            if (!json_is_object(a) || !str(a, "name", info.name) || !whole(a, "start", info.start) || !whole(a, "end", info.end))
                return fail("bad animation");
            if (info.start < 0 || info.end < info.start) return fail("animation \"" + info.name + "\" runs backwards");
            tl.anims_.push_back(info);
        }
        int last = 0;
        for (size_t i = 0; tracks && i < json_array_size(tracks); ++i) {
            Timeline::Track t;
            if (!track(json_array_get(tracks, i), t)) return false;
            last = std::max(last, t.keys.back().frame);
            tl.tracks_.push_back(std::move(t));
        }
        tl.lastFrame_ = last;
        return whole(o, "duration", tl.lastFrame_);
    }
};

bool parseDoc(const std::string& path, const std::string& full, Doc& doc) {
    auto text = Files::readFile(full);   // already resolved: no second search
    if (!text) {
        log("layout: %s not found", path.c_str());
        return false;
    }
    json_error_t err;
    Json j(json_loadb(text->data(), text->size(), 0, &err));
    Reader r;
    if (!j) r.fail("line " + std::to_string(err.line) + ": " + err.text);
    else if (!json_is_object(j.get())) r.fail("not an object");
    else if (json_t* f = json_object_get(j.get(), "format"); f && (!json_is_string(f) || std::string(json_string_value(f)) != "hotel-layout 1"))
        r.fail("unknown format");
    else if (!json_object_get(j.get(), "root")) r.fail("no root");
    else if (r.node(json_object_get(j.get(), "root"), doc.root)) r.timeline(json_object_get(j.get(), "timeline"), doc.timeline);
    if (!r.error.empty()) {
        log("layout: %s is malformed: %s", path.c_str(), r.error.c_str());
        return false;
    }
    doc.path = full;
    return true;
}

// Every scene builds the same dialogs from the same files: the app's own
// layouts are read once (per resource root). Never destroyed: a layout's
// timeline is an action, and the action pool may be gone by static teardown.
const Doc* loadDoc(const std::string& path) {
    static auto* kept = new OwnFileCache<std::unique_ptr<Doc>>;
    const std::string full = Files::instance().fullPathFor(path);
    if (auto* known = kept->find(full)) return known->get();
    auto doc = std::make_unique<Doc>();
    if (!parseDoc(path, full, *doc)) return nullptr;
    if (Files::instance().isOwn(full)) return kept->keep(full, std::move(doc))->get();
    static auto* fresh = new std::unique_ptr<Doc>;   // not the app's own: read afresh each time
    *fresh = std::move(doc);
    return fresh->get();
}

// Asset paths inside a layout: beside the file first, then the search order.
Node* build(const NodeDef& d, const std::string& file) {
    Node* n = nullptr;
    if (d.type == "sprite") n = Sprite::create(Files::besideOr(file, d.image));
    else if (d.type == "text") {
        Label* l = Label::createWithTTF(d.text, Files::besideOr(file, d.font), d.fontSize);
        if (l) l->setTextColor(d.color);
        n = l;
    } else {
        n = Node::create();
        if (n) n->setContentSize(d.size);
    }
    if (!n) return nullptr;
    n->setName(d.name);
    n->setTag(d.tag);
    if (d.type == "node" || d.hasAnchor) n->setAnchorPoint(d.hasAnchor ? d.anchor : Vec2{0, 0});
    n->setPosition(d.position);
    n->setScale(d.scale.x, d.scale.y);
    n->setRotation(d.rotation);
    n->setOpacity(static_cast<uint8_t>(d.opacity));
    n->setVisible(d.visible);
    for (const NodeDef& c : d.children)
        if (Node* child = build(c, file)) n->addChild(child, c.z);
    return n;
}

void collectPaths(const NodeDef& d, const std::string& path, std::set<std::string>& out) {
    out.insert(path);
    for (const NodeDef& c : d.children) collectPaths(c, path.empty() ? c.name : path + "/" + c.name, out);
}

} // namespace

Node* Layout::createNode(const std::string& path) {
    const Doc* doc = loadDoc(path);
    return doc ? build(doc->root, doc->path) : nullptr;
}

Timeline* Layout::createTimeline(const std::string& path) {
    const Doc* doc = loadDoc(path);
    if (!doc) return nullptr;
    std::set<std::string> paths;
    collectPaths(doc->root, "", paths);
    auto* t = static_cast<Timeline*>(doc->timeline.clone());
    if (!t) return nullptr;
    std::string skipped;
    std::erase_if(t->tracks_, [&](const Timeline::Track& tr) {
        bool drop = !paths.count(tr.nodePath) || !valueCount(tr.property);
        if (drop) skipped += (skipped.empty() ? "" : ", ") + ("\"" + tr.nodePath + "\" " + tr.property);
        return drop;
    });
    if (!skipped.empty()) log("layout: %s: tracks skipped (no such node or property): %s", path.c_str(), skipped.c_str());
    return t;
}

Node* Layout::find(Node* root, const std::string& namePath) {
    Node* n = root;
    size_t at = 0;
    while (n && at < namePath.size()) {
        size_t slash = namePath.find('/', at);
        if (slash == std::string::npos) slash = namePath.size();
        n = n->getChildByName(namePath.substr(at, slash - at));
        at = slash + 1;
    }
    return n;
}

} // namespace engine

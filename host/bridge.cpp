#include "host/bridge.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/base/trace.h"
#include <jansson.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace host {

namespace {

// The weak target keeps the list from holding a scene alive. An entry whose target has died stays
// until its group is removed or the list is reset, and it still counts as a name match for
// reports.
struct Registration {
    std::string group;
    std::string name;
    engine::WeakRef<engine::Node> target;
    Handler handler;
};

// For owned references only; what json_object_get returns is borrowed from its parent and stays a
// raw pointer.
struct JsonFree { void operator()(json_t* j) const { json_decref(j); } };
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

std::vector<Registration>& registrations() {
    static std::vector<Registration> list;
    return list;
}

Transport& transport() {
    static Transport t;
    return t;
}

// json_dumps returns null on failure, which becomes an empty string here. The text is a malloc'd
// buffer by jansson's default, hence free.
std::string dump(const json_t* j, size_t flags) {
    std::unique_ptr<char, decltype(&free)> text(json_dumps(j, flags), &free);
    return text ? std::string(text.get()) : std::string();
}

// Non-string inbound values as the flat string dictionary carries them.
std::optional<std::string> paramText(const json_t* v) {
    switch (json_typeof(v)) {
    case JSON_STRING: return std::string(json_string_value(v), json_string_length(v));
    case JSON_INTEGER: return std::to_string(json_integer_value(v));
    case JSON_REAL: return engine::jsonNumber(json_real_value(v));   // always finite from the parser
    case JSON_TRUE: return std::string("1");
    case JSON_FALSE: return std::string("0");
    // No value means toParams leaves the key out instead of storing an empty string:
    // {"a":null,"b":true,"c":[1, 2]} becomes b = "1" and c = "[1,2]".
    case JSON_NULL: return std::nullopt;
    // Params is flat: nested values travel as their compact JSON text.
    case JSON_OBJECT:
    case JSON_ARRAY: return dump(v, JSON_COMPACT);
    }
    return std::nullopt;
}

Params toParams(const json_t* obj) {
    Params out;
    const char* k;
    size_t klen;
    json_t* v;
    // The cast only satisfies the macro, which wants a non-const object; the loop just reads.
    json_object_keylen_foreach(const_cast<json_t*>(obj), k, klen, v) {
        if (auto text = paramText(v)) out[std::string(k, klen)] = std::move(*text);
    }
    return out;
}

struct ReportRule {
    std::string param;
    Report report;
};

ReportRule& reportRule() {
    static ReportRule rule;
    return rule;
}

const Registration* firstNamed(const std::string& name) {
    for (const auto& r : registrations())
        if (r.name == name) return &r;
    return nullptr;
}

// Unlike firstNamed, skips entries whose target is gone. The pointer leads into the vector, so it
// holds only until a registration is added or removed.
const Registration* firstLive(const std::string& name) {
    for (const auto& r : registrations())
        if (r.name == name && !r.target.expired()) return &r;
    return nullptr;
}

} // namespace

void send(const std::string& name, const Params* params) {
    if (name.empty()) return;
    JsonPtr env(json_object());
    json_object_set_new(env.get(), "calling_method_name", json_stringn(name.data(), name.size()));
    std::string paramsJson;
    if (params) {
        json_t* obj = json_object();
        for (const auto& [k, v] : *params) {
            json_t* value = json_stringn(v.data(), v.size());
            if (!value) {   // not UTF-8: the host could not read it either
                // obj does not belong to env yet, so this early return has to release it by hand.
                json_decref(obj);
                engine::log("send %s: parameter %s is not UTF-8, not sent", name.c_str(), k.c_str());
                return;
            }
            json_object_setn_new(obj, k.data(), k.size(), value);
        }
        paramsJson = dump(obj, JSON_COMPACT | JSON_ENSURE_ASCII);
        // Hands obj over to env, which releases it from here on. An empty but non-null params
        // still sends "calling_method_params":{}.
        json_object_set_new(env.get(), "calling_method_params", obj);
    }
    std::string text = dump(env.get(), JSON_COMPACT | JSON_ENSURE_ASCII);
    if (text.empty()) {
        engine::log("send %s: not UTF-8, not sent", name.c_str());
        return;
    }
    std::vector<engine::TraceField> fields{engine::TraceField::str("name", name)};
    if (params) fields.push_back(engine::TraceField::raw("params", paramsJson));
    fields.push_back(engine::TraceField::str("text", text));
    // Recorded before the transport is looked at, so the trace also shows messages that had
    // nowhere to go.
    engine::Trace::instance().record("send", fields);
    if (transport()) transport()(text);
}

void setOutbound(Transport t) { transport() = std::move(t); }

// Duplicates are accepted: with two live registrations of one name the older gets the message. To
// replace one, call removeGroup first.
void addHandler(const std::string& group, const std::string& name, engine::Node* target, Handler h) {
    registrations().push_back({group, name, engine::WeakRef<engine::Node>(target), std::move(h)});
}

void removeGroup(const std::string& group) {
    std::erase_if(registrations(), [&](const Registration& r) { return r.group == group; });
}

size_t handlerCount(const std::string& group) {
    return size_t(std::count_if(registrations().begin(), registrations().end(),
                                [&](const Registration& r) { return r.group == group; }));
}

void receive(const std::string& text) {
    engine::Trace::instance().record("receive", {engine::TraceField::str("text", text)});
    json_error_t err;
    // Length-aware: an embedded NUL is a parse error, not a silent cut.
    JsonPtr root(json_loadb(text.data(), text.size(), 0, &err));
    if (!root) {
        engine::log("error: on line %d: %s", err.line, err.text);
        return;
    }
    // A non-object envelope, a non-string name or non-object params count as missing.
    const json_t* name = json_object_get(root.get(), "calling_method_name");
    if (!json_is_string(name)) return;
    const json_t* params = json_object_get(root.get(), "calling_method_params");
    if (!json_is_object(params)) params = nullptr;

    const std::string matched(json_string_value(name), json_string_length(name));
    if (!firstNamed(matched)) return;
    const ReportRule rule = reportRule();   // a copy: the report may replace the rule
    if (const json_t* value = params && rule.report ? json_object_get(params, rule.param.c_str()) : nullptr) {
        // JSON_ENCODE_ANY lets a bare scalar be written. The text keeps its JSON quotes, so "90"
        // arrives as four characters, and a null value still counts as present and arrives as
        // null.
        rule.report(dump(value, JSON_COMPACT | JSON_ENCODE_ANY));
        return;
    }
    const Registration* reg = firstLive(matched);
    if (!reg) return;
    // Stays empty when there were no params, so the handler can tell a null pointer from an empty
    // map.
    std::optional<Params> dict;
    if (params) dict = toParams(params);
    engine::Node* target = reg->target.lock();
    // The handler may outlive this call; the target may not outlive the action.
    target->runAction(engine::act::call([h = reg->handler, weak = reg->target, dict = std::move(dict)] {
        // The pointer leads into the action's own copy of the map and is good only during the
        // handler call.
        if (engine::Node* t = weak.lock()) h(t, dict ? &*dict : nullptr);
    }));
}

void setReport(const std::string& param, Report report) { reportRule() = {param, std::move(report)}; }

void resetForTests() {
    registrations().clear();
    reportRule() = {};
}

int sceneHeightPixels() {
    auto& d = engine::Director::instance();
    const engine::View* view = d.getView();
    if (!view) return 0;
    // Window height in pixels as the design height at the content scale.
    return int(view->getScaleY() * d.getWinSize().height * d.getContentScaleFactor());
}

std::string utf8FromUtf16(const char16_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    // Appends one code point as one to four bytes: U+20AC takes the three-byte branch and becomes
    // E2 82 AC.
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair, ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The extra step of i keeps the low half from being read again as
            // unpaired.
            put(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only this one unit is replaced, so a normal character right after a lone surrogate
            // survives.
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace host

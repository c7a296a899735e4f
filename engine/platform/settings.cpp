#include "engine/platform/settings.h"
#include "engine/platform/files.h"
#include "engine/platform/settings_writer.h"
#include "engine/base/trace.h"
#include <jansson.h>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace engine {

namespace {

using Value = std::variant<bool, int, float, std::string>;

const char* typeName(const Value& v) {
    static const char* names[] = {"bool", "int", "float", "string"};
    return names[v.index()];
}

std::string traceValue(const Value& v) {
    switch (v.index()) {
    case 0: return std::get<bool>(v) ? "true" : "false";
    case 1: return std::to_string(std::get<int>(v));
    case 2: return jsonNumber(std::get<float>(v));
    default: return jsonQuote(std::get<std::string>(v));
    }
}

json_t* toJson(const Value& v) {
    switch (v.index()) {
    case 0: return json_boolean(std::get<bool>(v));
    case 1: return json_integer(std::get<int>(v));
    case 2: return json_real(std::get<float>(v));
    default: {
        std::string s = validUtf8(std::get<std::string>(v));
        return json_stringn(s.data(), s.size());
    }
    }
}

// False when the value is not one this store writes.
bool fromJson(json_t* j, Value& out) {
    switch (json_typeof(j)) {
    case JSON_TRUE: out = true; return true;
    case JSON_FALSE: out = false; return true;
    case JSON_INTEGER: {
        json_int_t i = json_integer_value(j);
        if (i < INT32_MIN || i > INT32_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    case JSON_REAL: {
        double d = json_real_value(j);
        if (!std::isfinite(static_cast<float>(d))) return false;
        out = static_cast<float>(d);
        return true;
    }
    case JSON_STRING: out = std::string(json_string_value(j), json_string_length(j)); return true;
    default: return false;
    }
}

std::optional<double> asNumber(const Value& v) {
    switch (v.index()) {
    case 0: return std::get<bool>(v) ? 1.0 : 0.0;
    case 1: return std::get<int>(v);
    case 2: return std::get<float>(v);
    default: return std::nullopt;
    }
}

// Where Jansson refuses the whole text for one value (a number out of its
// range, a lone surrogate escape, a bad UTF-8 byte, a NUL in a key, nesting
// beyond its depth), the object is walked by hand: each key and value is cut
// out by its extent and read on its own, and a bad one costs only its key.
// False when the text is no object at all (bad structure, or truncated).
class Salvage {
public:
    explicit Salvage(const std::string& text) : t_(text) {}

    template <class Keep>
    bool run(Keep keep, int& dropped) {
        space();
        if (!eat('{')) return false;
        space();
        if (eat('}')) return end();
        while (true) {
            size_t k = i_;
            if (at() != '"' || !string()) return false;
            const std::string keyText = t_.substr(k, i_ - k);
            space();
            if (!eat(':')) return false;
            space();
            size_t v = i_;
            if (!value()) return false;
            const std::string valueText = t_.substr(v, i_ - v);
            space();
            std::string key;
            json_t* j = decode(valueText);
            Value out;
            if (decodeKey(keyText, key) && j && fromJson(j, out)) keep(std::move(key), std::move(out));
            else ++dropped;
            json_decref(j);
            if (eat('}')) return end();
            if (!eat(',')) return false;
            space();
        }
    }

private:
    char at() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    bool eat(char c) {
        if (i_ >= t_.size() || t_[i_] != c) return false;
        ++i_;
        return true;
    }
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    bool end() {
        space();
        return i_ == t_.size();
    }
    // Past a string whose opening quote is at i_; false when it never closes.
    bool string() {
        for (++i_; i_ < t_.size(); ++i_) {
            if (t_[i_] == '\\') ++i_;
            else if (t_[i_] == '"') { ++i_; return true; }
        }
        return false;
    }
    // Past one value: a string, a bracketed run (by depth, however deep), or a bare word.
    bool value() {
        const char c = at();
        if (c == '"') return string();
        if (c == '{' || c == '[') {
            size_t depth = 0;
            while (i_ < t_.size()) {
                const char d = t_[i_];
                if (d == '"') {
                    if (!string()) return false;
                    continue;
                }
                if (d == '{' || d == '[') ++depth;
                else if ((d == '}' || d == ']') && --depth == 0) { ++i_; return true; }
                ++i_;
            }
            return false;
        }
        const size_t from = i_;
        while (i_ < t_.size() && !std::strchr(",}] \t\n\r", t_[i_])) ++i_;
        return i_ > from;
    }
    static json_t* decode(const std::string& text) {
        json_error_t err;
        return json_loadb(text.data(), text.size(), JSON_DECODE_ANY | JSON_ALLOW_NUL, &err);
    }
    static bool decodeKey(const std::string& text, std::string& key) {
        json_t* j = decode(text);
        bool ok = json_is_string(j) && std::memchr(json_string_value(j), '\0', json_string_length(j)) == nullptr;
        if (ok) key = json_string_value(j);
        json_decref(j);
        return ok;
    }

    const std::string& t_;
    size_t i_ = 0;
};

} // namespace

namespace {
// A settings file is a few kilobytes; anything this large is not one.
constexpr size_t kFileCap = 1 << 20;
constexpr const char* kCorruptSuffix = ".corrupt";
}

struct Settings::Impl {
    std::string path;                 // empty while closed
    std::map<std::string, Value> values;
    bool dirty = false;
    std::unique_ptr<SettingsWriter> writer;   // started by the first write
    unsigned long writes = 0;

    bool writeFailed() const { return writer && writer->failing(); }

    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(const std::string& key, Value v) {
        if (Trace::instance().enabled())
            Trace::instance().record("setting", {TraceField::str("key", key), TraceField::str("type", typeName(v)),
                                                 TraceField::raw("value", traceValue(v))});
        // The same value again costs no file write, unless the file missed earlier changes.
        auto it = values.find(key);
        if (it != values.end() && it->second == v && !writeFailed()) return;
        values[key] = std::move(v);
        dirty = true;
    }

    // Moves an unreadable file out of the way, keeping the last one for a look.
    void setAside(const std::string& why) {
        std::string aside = path + kCorruptSuffix;
        if (platform::store().rename(path, aside))
            log("settings: %s is corrupt (%s), starting empty; moved to %s", path.c_str(), why.c_str(), aside.c_str());
        else
            log("settings: %s is corrupt (%s), starting empty; cannot move it aside (%s)", path.c_str(), why.c_str(),
                std::strerror(errno));
    }

    void load() {
        values.clear();
        std::string text, why;
        switch (Files::readOwnFile(path, kFileCap, text, why)) {
        case Files::ReadStatus::Missing: return;   // first launch
        case Files::ReadStatus::Refused: setAside(why); return;
        case Files::ReadStatus::Ok: break;
        }
        json_error_t err;
        json_t* root = json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, &err);
        // One bad value costs that key, not the others.
        int dropped = 0;
        if (json_is_object(root)) {
            const char* key;
            json_t* j;
            json_object_foreach(root, key, j) {
                Value v;
                if (fromJson(j, v)) values.emplace(key, std::move(v));
                else ++dropped;
            }
        } else {
            auto keep = [this](std::string key, Value v) { values.insert_or_assign(std::move(key), std::move(v)); };
            if (root || !Salvage(text).run(keep, dropped)) {
                json_decref(root);
                values.clear();
                setAside(root ? "not an object" : err.text);
                return;
            }
        }
        json_decref(root);
        if (!dropped) return;
        // The file as it was stays beside the one the next flush writes.
        std::string aside = path + kCorruptSuffix;
        bool kept = Files::writeFileAtomic(aside, text.data(), text.size());
        log("settings: %s: %d unreadable value(s) dropped, %zu kept; %s %s", path.c_str(), dropped, values.size(),
            kept ? "the old file is kept as" : "cannot keep the old file as", aside.c_str());
        dirty = true;
    }

    // The frame's state, whole, to the writer; the disk work is its own.
    void write() {
        json_t* root = json_object();
        for (const auto& [k, v] : values) json_object_set_new(root, validUtf8(k).c_str(), toJson(v));
        char* text = json_dumps(root, JSON_INDENT(1) | JSON_SORT_KEYS | JSON_REAL_PRECISION(9));
        json_decref(root);
        dirty = false;
        if (!text) {
            log("settings: cannot write %s (out of memory), keeping settings in memory", path.c_str());
            return;
        }
        if (!writer) writer = std::make_unique<SettingsWriter>(path);
        writer->hand(text);
        std::free(text);
        ++writes;
    }

    void drain() {
        if (!writer) return;
        if (int err = writer->drain())
            log("settings: cannot write %s (%s), keeping settings in memory", path.c_str(), std::strerror(err));
    }
};

Settings& Settings::instance() { static Settings s; return s; }
Settings::Settings() : impl_(new Impl) {}
Settings::~Settings() { delete impl_; }

void Settings::open(const std::string& writableDir) {
    close();
    std::string dir = writableDir.empty() ? "." : writableDir;
    if (dir.back() != '/') dir += '/';
    impl_->path = dir + "settings.json";
    Files::removeStaleTemps(impl_->path);
    impl_->load();
}

void Settings::close() {
    sync();
    impl_->writer.reset();
    *impl_ = Impl{};
}

bool Settings::getBool(const std::string& key, bool def) const {
    const Value* v = impl_->find(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    return n ? *n != 0 : def;
}

int Settings::getInt(const std::string& key, int def) const {
    const Value* v = impl_->find(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    if (!n) return def;
    return static_cast<int>(std::clamp(std::trunc(*n), double(INT32_MIN), double(INT32_MAX)));
}

float Settings::getFloat(const std::string& key, float def) const {
    const Value* v = impl_->find(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    return n ? static_cast<float>(*n) : def;
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    const Value* v = impl_->find(key);
    return v && v->index() == 3 ? std::get<std::string>(*v) : def;
}

void Settings::setBool(const std::string& key, bool v) { impl_->set(key, v); }
void Settings::setInt(const std::string& key, int v) { impl_->set(key, v); }
void Settings::setString(const std::string& key, const std::string& v) { impl_->set(key, v); }

void Settings::setFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        log("settings: %s: refusing a value that is not a finite number", key.c_str());
        return;
    }
    impl_->set(key, v);
}

bool Settings::has(const std::string& key) const { return impl_->find(key) != nullptr; }

void Settings::flush() {
    if (impl_->dirty && !impl_->path.empty()) impl_->write();
}

void Settings::sync() {
    flush();
    impl_->drain();
}

bool Settings::dirty() const { return impl_->dirty; }
std::string Settings::filePath() const { return impl_->path; }
unsigned long Settings::fileWrites() const { return impl_->writes; }

} // namespace engine

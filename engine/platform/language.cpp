#include "engine/platform/language.h"
#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <jansson.h>
#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

constexpr const char* kFolder = "lang/";
constexpr const char* kWords = "words.json";

// "es_ES.UTF-8@euro" -> "es-es"; "C", "POSIX" and junk -> "".
std::string normalise(const std::string& tag) {
    std::string t = tag.substr(0, tag.find_first_of(".@"));
    if (t.size() > 35) return {};   // longer than any language tag
    for (char& c : t) {
        if (c == '_') c = '-';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        else if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '-') return {};
    }
    if (t == "c" || t == "posix") return {};
    return t;
}

std::string primary(const std::string& normal) { return normal.substr(0, normal.find('-')); }

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

Language& Language::instance() { static Language l; return l; }

std::vector<std::string> Language::available() const {
    std::vector<std::string> out{"en"};
    for (std::string name : Files::instance().listAssets(kFolder)) {
        if (name.empty() || name.back() != '/') continue;   // folders only
        name.pop_back();
        if (normalise(name) == name && name != "en") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Language::match(const std::string& tag) const {
    const std::string t = normalise(tag);
    if (t.empty()) return {};
    const std::vector<std::string> have = available();
    for (const std::string& want : {t, primary(t)})
        if (std::find(have.begin(), have.end(), want) != have.end()) return want;
    return {};
}

std::string Language::choose(const std::string& tag) {
    std::string code = match(tag);
    missed_ = code.empty() ? primary(normalise(tag)) : "";
    code_ = code.empty() ? "en" : code;
    Files::instance().setOverlay(code_ == "en" ? "" : kFolder + code_ + "/");
    loaded_ = false;
    words_.clear();
    return code_;
}

std::string Language::words(const std::string& english) {
    if (!loaded_) {
        loaded_ = true;
        const std::string& over = Files::instance().overlay();
        if (auto text = over.empty() ? std::nullopt : Files::readFile(over + kWords)) {
            json_error_t err;
            json_t* doc = json_loadb(text->data(), text->size(), 0, &err);
            const char* key;
            json_t* value;
            if (json_is_object(doc)) {
                json_object_foreach(doc, key, value) {
                    if (json_is_string(value)) words_[key] = json_string_value(value);
                }
            } else {
                log("language: %s%s is not a JSON object: %s", over.c_str(), kWords, doc ? "" : err.text);
            }
            json_decref(doc);
        }
    }
    auto it = words_.find(english);
    return it == words_.end() ? english : it->second;
}

std::string Language::fromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = env(name); !locale.empty()) break;
    const std::string list = env("LANGUAGE");
    if (!list.empty() && !normalise(locale).empty()) {
        size_t from = 0;
        while (from <= list.size()) {
            size_t colon = std::min(list.find(':', from), list.size());
            std::string entry = list.substr(from, colon - from);
            if (!instance().match(entry).empty()) return entry;
            from = colon + 1;
        }
    }
    return locale;
}

} // namespace engine

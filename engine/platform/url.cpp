#include "engine/platform/url.h"
#include "engine/base/trace.h"
#include <algorithm>
#include <cctype>

namespace engine {

namespace {

std::function<void(const std::string&)>& handler() {
    static std::function<void(const std::string&)> h;
    return h;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Only plain web addresses leave the process: a scheme we know and no
// spaces or control characters that a receiving program might split on.
bool isWebAddress(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

} // namespace

bool openURL(const std::string& url) {
    Trace::instance().record("url", {TraceField::str("url", url)});
    log("open url %s", url.c_str());
    if (!isWebAddress(url)) return !url.empty();
    if (handler()) handler()(url);
    return true;
}

void setUrlHandler(std::function<void(const std::string&)> h) { handler() = std::move(h); }

std::string urlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u == '-' || u == '.' || u == '_' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

} // namespace engine

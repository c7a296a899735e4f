#include "apps/promo_server/promo_files.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace promo_server {

namespace {
bool endsWith(const std::string& s, const char* suffix) {
    std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

const char* contentType(const std::string& path) {
    if (endsWith(path, ".txt")) return "text/plain";
    if (endsWith(path, ".xml")) return "text/xml";
    if (endsWith(path, ".png")) return "image/png";
    if (endsWith(path, ".html")) return "text/html; charset=utf-8";
    if (endsWith(path, ".js")) return "text/javascript";
    if (endsWith(path, ".css")) return "text/css";
    if (endsWith(path, ".wasm")) return "application/wasm";   // compiled while it downloads
    return "application/octet-stream";
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` cannot
    // loop forever; `from` must not be empty.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
}

std::optional<std::string> resolve(const std::string& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/' || requestPath.find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    // relative_path() drops the leading slash, as joining an absolute path would discard `base`.
    // Links and ".." are resolved before the comparison below.
    fs::path file = fs::weakly_canonical(base / fs::path(requestPath).relative_path(), ec);
    if (ec) return std::nullopt;
    // Inside the root, symbolic links included.
    auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (b != base.end() || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file.string();
}

void mount(httplib::Server& server, const std::string& root, const std::string& base, const std::string& site) {
    server.Get(R"(/.*)", [root, base, site](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> file = resolve(root, req.path);
        if (!file && !site.empty()) file = resolve(site, req.path == "/" ? "/index.html" : req.path);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        std::string text = body.str();
        if (endsWith(*file, ".txt") || endsWith(*file, ".xml")) replaceAll(text, "{{BASE}}", base);
        res.set_content(text, contentType(*file));
    });
}

int bindLoopback(httplib::Server& server, int port) {
    // Returns the port the system picked, which the caller needs for its address.
    if (port == 0) return server.bind_to_any_port("127.0.0.1");
    return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

} // namespace promo_server

// The promotion server's one route: files under a root folder, read-only,
// with "{{BASE}}" in .txt and .xml files replaced by the server's own base
// address so the sample files point back at it. Nothing outside the root is
// ever served.
#pragma once
#include <httplib.h>
#include <optional>
#include <string>

namespace promo_server {

// The file a request path names, or nothing when it leaves the root or is no regular file.
std::optional<std::string> resolve(const std::string& root, const std::string& requestPath);
// Mounts GET / HEAD for every path; `base` is e.g. "http://127.0.0.1:8765".
// A path the root does not have is looked up in `site` (the web page's
// folder, "/" its index.html) when one is given, under the same rules.
void mount(httplib::Server& server, const std::string& root, const std::string& base, const std::string& site = "");
// Binds 127.0.0.1:port (0: a free one); the bound port or -1.
int bindLoopback(httplib::Server& server, int port);

} // namespace promo_server

// Opening a URL through the platform. Every URL is recorded in the trace and
// logged; nothing is passed to a shell. On the desktop "market://" links are
// only recorded.
#pragma once
#include <functional>
#include <string>

namespace engine {
// False only for an empty URL.
bool openURL(const std::string& url);
// The desktop runner may install a handler (e.g. to open http(s) links); the
// handler receives only http:// and https:// addresses without spaces or
// control characters.
void setUrlHandler(std::function<void(const std::string&)> h);
// Percent-encodes every byte but the unreserved ones (letters, digits, "-._~"),
// for text from outside placed into an address.
std::string urlEncode(const std::string& text);
}

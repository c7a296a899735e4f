// promo-server --root DIR --port N [--site DIR]
// Serves the promotion files of DIR on 127.0.0.1 (port 0: a free one) and
// prints "listening on http://127.0.0.1:<port>" once it accepts connections.
// With --site it also serves the web page from that folder, so the page
// fetches the promotion from its own origin.
#include "apps/promo_server/promo_files.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {
// A signal handler takes no argument of its own, so the server is reached through this pointer.
httplib::Server* g_server = nullptr;
void onSignal(int) { if (g_server) g_server->stop(); }

int usage() {
    std::fprintf(stderr, "usage: promo-server --root DIR [--port N] [--site DIR]\n");
    return 2;
}
}

int main(int argc, char** argv) {
    std::string root, site;
    long port = 8765;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) root = argv[++i];
        else if (a == "--site" && i + 1 < argc) site = argv[++i];
        else if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end || port < 0 || port > 65535) return usage();
        } else return usage();
    }
    if (root.empty() || !std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "promo-server: no such folder: %s\n", root.c_str());
        return usage();
    }
    httplib::Server server;
    int bound = promo_server::bindLoopback(server, static_cast<int>(port));
    if (bound < 0) {
        std::fprintf(stderr, "promo-server: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::string base = "http://127.0.0.1:" + std::to_string(bound);
    if (!site.empty() && !std::filesystem::is_directory(site)) {
        std::fprintf(stderr, "promo-server: no such folder: %s\n", site.c_str());
        return usage();
    }
    promo_server::mount(server, root, base, site);
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("listening on %s\n", base.c_str());
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}

// libFuzzer target for host::receive, the entry every host envelope takes.
#include "envelope_run.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::string gDir;   // this process's writable folder, removed when it exits

void removeDir() {
    // The store is closed while its folder still exists, and the error_code overload keeps a
    // failed removal from throwing at exit.
    engine::Settings::instance().close();
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // mkdtemp fills in the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/hotel-fuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) std::abort();
    gDir = dir;
    engine::Files::instance().setWritablePath(gDir + "/");
    engine::Settings::instance().open(gDir + "/");
    std::atexit(removeDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings store stays open across inputs; run() sets "scaleY" back itself.
    engine::Director::resetForTests();
    host::resetForTests();
    fuzz::EnvelopeRun r;
    r.run(std::string(reinterpret_cast<const char*>(data), size));
    if (!r.sane()) __builtin_trap();
    return 0;
}

// hotel-driver: the game headless on the virtual clock, steered by a script,
// reporting what it does as a JSON-lines trace.
#include "game/app/GameRunner.h"
#include "engine/base/trace.h"
#include "engine/platform/language.h"
#include "engine/platform/platform.h"
#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    engine::platform::installCrashFlush();   // a crash still shows the lines logged before it
    shell::RunOptions opts;
    std::string error;
    if (!shell::parseOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), shell::usage(argv[0]).c_str());
        return 2;
    }
    if (opts.lang.empty()) opts.lang = engine::Language::fromEnvironment();
    std::ifstream file;
    if (!opts.script.empty() && opts.script != "-") {
        file.open(opts.script);
        if (!file) {
            std::fprintf(stderr, "cannot read the script %s\n", opts.script.c_str());
            return 2;
        }
    }
    shell::GameRunner runner(opts);
    if (!runner.launch(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    runner.runScript(file.is_open() ? static_cast<std::istream&>(file) : std::cin);
    return runner.finish();
}

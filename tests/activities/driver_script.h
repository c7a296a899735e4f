// Runs a committed script under tests/activities/scripts/ through the real
// headless driver, in a new scratch directory with a docs/ folder for its
// captures, and hands back the exit status and the trace.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef HOTEL_DRIVER
struct DriverRun {
    int status = -1;                  // the driver's exit status; -1 if it did not exit
    std::filesystem::path dir;        // the scratch directory; the caller removes it
    std::vector<std::string> trace;   // its lines
};

inline DriverRun runDriverScript(const std::string& startScene, const std::string& script) {
    namespace fs = std::filesystem;
    DriverRun run;
    std::string tmpl = (fs::temp_directory_path() / "hotel-script-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return run;
    run.dir = tmpl;
    fs::create_directory(run.dir / "docs");
    const std::string cmd = "cd " + run.dir.string() + " && " + HOTEL_DRIVER + " --start " + startScene + " --script " +
                            HOTEL_SOURCE_DIR + "/tests/activities/scripts/" + script + " --trace trace.jsonl 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc)) run.status = WEXITSTATUS(rc);
    std::ifstream in(run.dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) run.trace.push_back(line);
    return run;
}
#endif

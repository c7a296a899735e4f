// Runs committed scripts under tests/activities/scripts/ through the real
// headless driver, in a scratch directory of its own (docs/ for the script's
// captures, w/ for a writable directory that runs may share), and reads the
// trace back as events with their virtual times.
#pragma once
#include <gtest/gtest.h>
#include <jansson.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <vector>

#ifdef HOTEL_DRIVER
struct TraceEvent {
    double t = 0;
    std::string ev;       // "effect", "effects_stop_all", "scene", "send", "capture", "setting", ...
    std::string what;     // an effect's or a capture's path, a scene's or a send's name, a setting's key
    bool ok = false;      // a capture that was written
    long long value = 0;  // an int setting's value
};

class DriverScript {
public:
    DriverScript() {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "hotel-script-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            ADD_FAILURE() << "no scratch directory";
            return;
        }
        dir_ = tmpl;
        fs::create_directory(dir_ / "docs");
        fs::create_directory(dir_ / "w");
    }
    ~DriverScript() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    DriverScript(const DriverScript&) = delete;
    DriverScript& operator=(const DriverScript&) = delete;

    // Runs `script` from the scene `start` (`options` go on the driver's line as
    // they are); false, with a test failure, when the driver did not exit 0.
    bool play(const std::string& start, const std::string& script, const std::string& options = "") {
        trace_.clear();
        if (dir_.empty()) return false;
        const std::string cmd = "cd " + dir_.string() + " && " + HOTEL_DRIVER + " --start " + start + " " + options +
                                " --script " + HOTEL_SOURCE_DIR + "/tests/activities/scripts/" + script +
                                " --trace trace.jsonl >/dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        const bool ok = WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
        EXPECT_TRUE(ok) << script << ": the driver failed or a script line was not understood";
        std::ifstream in(dir_ / "trace.jsonl");
        for (std::string line; std::getline(in, line);) trace_.push_back(line);
        return ok;
    }

    const std::filesystem::path& dir() const { return dir_; }
    const std::vector<std::string>& trace() const { return trace_; }
    // Some line of the last run's trace holds `needle`.
    bool traced(std::string_view needle) const {
        for (const std::string& line : trace_)
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    // The size of a picture the script captured into docs/ (0: none there).
    std::uintmax_t picture(const std::string& name) const {
        std::error_code ec;
        const std::uintmax_t n = std::filesystem::file_size(dir_ / "docs" / name, ec);
        return ec ? 0 : n;
    }

    // The last run's events, in order.
    std::vector<TraceEvent> events() const {
        std::vector<TraceEvent> out;
        for (const std::string& line : trace_) {
            json_t* root = json_loads(line.c_str(), 0, nullptr);
            if (!root) {
                ADD_FAILURE() << "not a trace line: " << line;
                continue;
            }
            auto text = [root](const char* k) {
                const char* s = json_string_value(json_object_get(root, k));
                return std::string(s ? s : "");
            };
            TraceEvent e{json_number_value(json_object_get(root, "t")), text("ev")};
            if (e.ev == "effect" || e.ev == "capture") e.what = text("path");
            else if (e.ev == "scene" || e.ev == "send") e.what = text("name");
            else if (e.ev == "setting") e.what = text("key");
            e.ok = json_is_true(json_object_get(root, "ok"));
            e.value = json_integer_value(json_object_get(root, "value"));
            out.push_back(std::move(e));
            json_decref(root);
        }
        return out;
    }
    // The effects of the last run, in order.
    std::vector<TraceEvent> effects() const {
        std::vector<TraceEvent> out;
        for (TraceEvent& e : events())
            if (e.ev == "effect") out.push_back(std::move(e));
        return out;
    }
    // The same without the guests' idle chatter.
    std::vector<TraceEvent> effectsButChatter() const {
        std::vector<TraceEvent> out;
        for (TraceEvent& e : effects())
            if (e.what.find("expressions-sound") == std::string::npos) out.push_back(std::move(e));
        return out;
    }

private:
    std::filesystem::path dir_;
    std::vector<std::string> trace_;
};
#endif

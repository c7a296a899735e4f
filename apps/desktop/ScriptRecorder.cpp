/*
 * Counts the frames between inputs and writes them as a single wait line ahead of the next input,
 * all into a ".part" file that close() renames to the final path.
 */
#include "apps/desktop/ScriptRecorder.h"
#include <cstdio>

ScriptRecorder::~ScriptRecorder() {
    if (file_) close();
}

bool ScriptRecorder::open(const std::string& path, const std::vector<std::string>& header) {
    path_ = path;
    temp_ = path + ".part";
    file_ = std::fopen(temp_.c_str(), "w");
    if (!file_) return false;
    for (const std::string& h : header) std::fprintf(file_, "# %s\n", h.c_str());
    frames_ = 0;
    return true;
}

std::string ScriptRecorder::waitLine(long long frames) {
    // Four decimals: at most 0.003 frames off, so the driver's rounding gives `frames` back.
    char buf[48];
    // 90 frames print as 1.5000 and shorten to "wait 1.5"; one frame stays "wait 0.0167".
    std::snprintf(buf, sizeof buf, "%.4f", double(frames) / 60.0);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the point, so 10.0000 becomes "10" and keeps its own zero.
    if (s.back() == '.') s.pop_back();
    return "wait " + s;
}

void ScriptRecorder::line(const std::string& text) {
    if (!file_) return;
    if (frames_ > 0) std::fprintf(file_, "%s\n", waitLine(frames_).c_str());
    frames_ = 0;
    std::fprintf(file_, "%s\n", text.c_str());
}

bool ScriptRecorder::close() {
    if (!file_) return false;
    if (frames_ > 0) std::fprintf(file_, "%s\n", waitLine(frames_).c_str());
    frames_ = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose() stands first so that it runs even after a failed flush.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok) ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        std::remove(temp_.c_str());
        std::fprintf(stderr, "cannot write the recording %s\n", path_.c_str());
    }
    return ok;
}

#include "apps/desktop/ScriptRecorder.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Missing, or a regular file (not a link): the only targets a rename may replace.
bool replaceable(const std::string& path, std::string& why) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
    return false;
}
} // namespace

ScriptRecorder::~ScriptRecorder() {
    if (file_) close();
}

bool ScriptRecorder::open(const std::string& path, const std::vector<std::string>& header) {
    path_ = path;
    error_.clear();
    if (!replaceable(path, error_)) return false;
    // Made exclusively under a new name: nothing planted beside the target is followed.
    temp_ = path + ".part-XXXXXX";
    int fd = ::mkstemp(temp_.data());
    file_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file_) {
        error_ = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp_.c_str());
        }
        return false;
    }
    ::fchmod(fd, 0644);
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

void ScriptRecorder::discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temp_.c_str());
}

bool ScriptRecorder::close() {
    if (!file_) return false;
    if (frames_ > 0) std::fprintf(file_, "%s\n", waitLine(frames_).c_str());
    frames_ = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        ::unlink(temp_.c_str());
        std::fprintf(stderr, "cannot write the recording %s\n", path_.c_str());
        return false;
    }
    // Something put in its place while the session ran is left alone; the recording stays under its own name.
    std::string why;
    if (!replaceable(path_, why) || std::rename(temp_.c_str(), path_.c_str()) != 0) {
        if (why.empty()) why = std::strerror(errno);
        std::fprintf(stderr, "cannot write the recording %s (%s); it is kept as %s\n", path_.c_str(), why.c_str(),
                     temp_.c_str());
        return false;
    }
    return true;
}

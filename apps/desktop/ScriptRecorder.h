// Writes a desktop session as a driver script: each input as a script line at
// its frame, with "wait" lines (whole 1/60 s frames) between them. Written to
// a temporary file and renamed on close, so no half-written script is left.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Starts the script at `path` with `header` as comment lines. False when it cannot be written.
    bool open(const std::string& path, const std::vector<std::string>& header);
    bool isOpen() const { return file_ != nullptr; }
    // An input happening now, before the next frame.
    void line(const std::string& text);
    void frame() { ++frames_; }
    // The trailing wait, then the rename. False (and the temporary file gone) on a write error.
    bool close();

    // "wait S" for `frames` frames, S short but rounding back to exactly `frames`.
    static std::string waitLine(long long frames);

private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_;
    long long frames_ = 0;
};

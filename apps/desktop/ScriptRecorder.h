// Writes a desktop session as a driver script: each input as a script line at
// its frame, with "wait" lines (whole 1/60 s frames) between them. Written to
// a temporary file of its own ("<path>.part-XXXXXX", made exclusively) and
// renamed on close, so no half-written script is left; only a missing path or
// a regular file is ever replaced.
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

    // Starts the script at `path` with `header` as comment lines. False (why in
    // error()) when it cannot be written, or `path` is there and no regular file.
    bool open(const std::string& path, const std::vector<std::string>& header);
    const std::string& error() const { return error_; }
    bool isOpen() const { return file_ != nullptr; }
    // An input happening now, before the next frame.
    void line(const std::string& text);
    void frame() { ++frames_; }
    // Drops the recording: the temporary file goes, nothing is renamed.
    void discard();
    // The trailing wait, then the rename. False on a write error (the temporary
    // file gone), or when the path is no longer replaceable (the recording kept
    // under its temporary name, said on standard error).
    bool close();

    // "wait S" for `frames` frames, S short but rounding back to exactly `frames`.
    static std::string waitLine(long long frames);

private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_, error_;
    long long frames_ = 0;
};

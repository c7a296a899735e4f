// The settings store's disk work, on a thread of its own (a build without
// threads writes on the caller, in the frame, as before): the main thread
// hands over each frame's file text and goes on; the writer makes the newest
// one durable (temporary file, fsync, rename over the file). Snapshots reach
// the file in the order they were handed over; one the writer has not begun
// when a newer arrives is skipped, never written after it. The main thread
// waits for the disk only in drain() (background, end, close).
//
// A failed write is kept and tried again with the next snapshot and at the
// next drain(). The writer never logs (the trace belongs to the main thread):
// drain() hands back the failure for the caller to report.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// Writes `text` as the whole of `path`, durably: on the disk before it
// replaces the old file, which stays whole if this fails (errno tells why).
// The rename reaches the disk with the next directory sync.
bool writeSnapshotDurably(const std::string& path, const std::string& text);

class SettingsWriter {
public:
    explicit SettingsWriter(std::string path) : path_(std::move(path)) {}
    ~SettingsWriter();   // drains, then stops the thread
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Main thread: takes the text; never waits for the disk.
    void hand(std::string text);
    // Main thread: waits until the newest snapshot is in the file (trying a
    // failed one once more) and the renames so far are synced to the disk.
    // 0 when it is; otherwise the errno of the failure, once until a write
    // succeeds again (the caller logs it).
    int drain();
    // False from a failed write until one succeeds (any thread may ask).
    bool failing() const;

private:
    void serve();
    void startLocked();
    void settle(bool ok, int err, std::string text);
    void writeOne(std::string text);   // without threads: the write, on the caller

    const std::string path_;
    mutable std::mutex m_;
    std::condition_variable work_, idle_;
    std::thread thread_;
    std::string pending_;       // newest snapshot not yet begun
    std::string failed_;        // newest snapshot, its write failed
    bool hasPending_ = false, busy_ = false, quit_ = false;
    bool renamed_ = false;      // written since the last directory sync
    bool reported_ = false;     // the current failure was handed to the caller
    int error_ = 0;             // errno of the failing write; 0 when the file is current
};

} // namespace engine

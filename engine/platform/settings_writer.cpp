#include "engine/platform/settings_writer.h"
#include "engine/platform/files.h"
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {

bool writeSnapshotDurably(const std::string& path, const std::string& text) {
    return Files::writeFileAtomic(path, text.data(), text.size(), false);
}

SettingsWriter::~SettingsWriter() {
    drain();
    {
        std::lock_guard lock(m_);
        quit_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SettingsWriter::startLocked() {
    // Started on first use: a store that never changes costs no thread.
    if (!thread_.joinable())
        thread_ = std::thread([this] {
            // Below the main thread: woken on a shared core it must not take
            // the frame's time. Its work is a few system calls a write.
            sched_param none{};
            if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) != 0)
                setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
            serve();
        });
}

void SettingsWriter::hand(std::string text) {
#ifdef HOTEL_NO_THREADS
    // A build without threads writes in the frame, as the store always did.
    failed_.clear();
    writeOne(std::move(text));
    return;
#endif
    {
        std::lock_guard lock(m_);
        pending_ = std::move(text);
        hasPending_ = true;
        failed_.clear();   // the newer snapshot holds all it held
        startLocked();
    }
    work_.notify_one();
}

void SettingsWriter::serve() {
    std::unique_lock lock(m_);
    for (;;) {
        work_.wait(lock, [this] { return quit_ || hasPending_; });
        if (!hasPending_) return;
        std::string text = std::move(pending_);
        pending_.clear();
        hasPending_ = false;
        busy_ = true;
        lock.unlock();
        const bool ok = writeSnapshotDurably(path_, text);
        const int err = errno;
        lock.lock();
        busy_ = false;
        settle(ok, err, std::move(text));
        if (!hasPending_) idle_.notify_all();
    }
}

// Under the lock (or on the only thread): what a write's outcome leaves.
void SettingsWriter::settle(bool ok, int err, std::string text) {
    if (ok) {
        renamed_ = true;
        error_ = 0;
        reported_ = false;
    } else {
        error_ = err ? err : EIO;
        if (!hasPending_) failed_ = std::move(text);   // tried again by drain() or the next hand()
    }
}

void SettingsWriter::writeOne(std::string text) {
    const bool ok = writeSnapshotDurably(path_, text);
    settle(ok, errno, std::move(text));
}

int SettingsWriter::drain() {
#ifdef HOTEL_NO_THREADS
    if (!failed_.empty()) {
        std::string retry = std::move(failed_);
        failed_.clear();
        writeOne(std::move(retry));
    }
#endif
    std::unique_lock lock(m_);
    if (!failed_.empty() && !hasPending_ && !busy_) {
        pending_ = std::move(failed_);
        failed_.clear();
        hasPending_ = true;
        work_.notify_one();
    }
    idle_.wait(lock, [this] { return !hasPending_ && !busy_; });
    if (renamed_) {
        Files::syncDirectoryOf(path_);
        renamed_ = false;
    }
    if (error_ && !reported_) {
        reported_ = true;
        return error_;
    }
    return 0;
}

bool SettingsWriter::failing() const {
    std::lock_guard lock(m_);
    return error_ != 0;
}

} // namespace engine

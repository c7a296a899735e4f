// A small pool of worker threads for pure work the main thread waits for
// (decoding a scene's pictures, encoding a capture). Jobs touch no engine state: no nodes, no
// Refs, no log, no trace; the main thread takes their results afterwards.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace engine::workers {

// Runs job(0) .. job(n - 1) on the workers and the calling thread, and returns
// when all have finished. Which thread runs which index is not fixed, so a job
// must write only its own result.
void parallelFor(size_t n, const std::function<void(size_t)>& job);

// The same, left running while the caller goes on: finish() lends a hand and
// returns once all have finished. One batch at a time: parallelFor, start and
// setThreads finish a started one first. Without workers the jobs run inside
// start(). The job is kept until finish().
void start(size_t n, std::function<void(size_t)> job);
void finish();

// Background tasks: pure work queued behind the batches, done by a worker
// when one is free while the caller goes on. wait() takes a task in, doing it
// on the caller then and there when no worker has begun it, so a result is
// always there when asked for, however slow the workers. Without workers
// nothing runs until wait(). cancel() drops a task no one has begun; one
// under way finishes on its worker (wait() still takes it in).
class Task;
using TaskRef = std::shared_ptr<Task>;
TaskRef post(std::function<void()> work);
void wait(const TaskRef& task);
bool cancel(const TaskRef& task);   // true when it had not begun

// What became of the background tasks since the last reset: done by a worker,
// done by a caller in wait(), cancelled before anyone began them.
struct Counts {
    size_t byWorkers = 0, byCallers = 0, cancelled = 0;
};
Counts counts();
void resetCounts();

// Threads besides the caller: by default one less than the cores this
// process may use, at most 3 (0: everything runs on the caller; on one core a
// thread of its own still does the background tasks, never a batch). Call
// from the main thread between batches; threads() answers those sharing batches.
void setThreads(int n);
int threads();

} // namespace engine::workers

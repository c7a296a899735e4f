#include "engine/base/workers.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace engine::workers {

namespace {
std::atomic<size_t> gByWorkers{0}, gByCallers{0}, gCancelled{0};
}

class Task {
public:
    explicit Task(std::function<void()> w) : work(std::move(w)) {}
    enum State { Queued, Running, Done, Cancelled };
    // Whoever moves it from Queued to Running does the work.
    bool claim() {
        int q = Queued;
        return state.compare_exchange_strong(q, Running);
    }
    void run() {
        work();
        work = nullptr;
        {
            std::lock_guard lock(m);
            state = Done;
        }
        done.notify_all();
    }
    std::function<void()> work;
    std::atomic<int> state{Queued};
    std::mutex m;
    std::condition_variable done;
};

namespace {

#ifdef HOTEL_NO_THREADS
constexpr int kMaxThreads = 0;   // a build without threads: every job runs on the caller
#else
constexpr int kMaxThreads = 64;
#endif

// The cores this process may run on (taskset, cgroups' cpusets), not the machine's.
int usableCores() {
#ifdef HOTEL_NO_THREADS
    return 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
#endif
}

class Pool {
public:
    static Pool& instance() {
        // Never destroyed: idle workers must not be joined during static teardown.
        // A helper per core besides the caller's, at most 3; on one core there
        // is no one to share a batch with, but one thread still does the
        // background tasks in the frames' gaps (a batch never waits for it).
        static Pool* p = [] {
            const int helpers = std::min(3, usableCores() - 1);
            return new Pool(helpers, std::max(helpers, 1));
        }();
        return *p;
    }

    void resize(int n) { resize(n, n); }
    void resize(int helpers, int threads) {
        finish();
        stop();
        threads = std::clamp(threads, 0, kMaxThreads);
        helpers_ = std::clamp(helpers, 0, threads);
        for (int i = 0; i < threads; ++i) {
            const bool helps = i < helpers_;
            threads_.emplace_back([this, helps] { serve(helps); });
        }
    }
    int size() const { return helpers_; }

    void run(size_t n, const std::function<void(size_t)>& job) {
        finish();
        if (n == 0) return;
        if (helpers_ == 0 || n == 1) {
            for (size_t i = 0; i < n; ++i) job(i);
            return;
        }
        begin(n, job);
        finish();
    }
    // Started and left running; finish() (or the next batch) takes it in.
    void start(size_t n, std::function<void(size_t)> job) {
        finish();
        if (helpers_ == 0) {
            for (size_t i = 0; i < n; ++i) job(i);
            return;
        }
        if (n == 0) return;
        owned_ = std::move(job);
        begin(n, owned_);
    }
    TaskRef post(std::function<void()> work) {
        auto t = std::make_shared<Task>(std::move(work));
        if (threads_.empty()) return t;   // done by wait()
        {
            std::lock_guard lock(m_);
            tasks_.push_back(t);
        }
        wake_.notify_one();
        return t;
    }

    // Lends a hand with what is left of the batch, then waits for the rest.
    void finish() {
        if (!job_) return;
        take(*job_);
        std::unique_lock lock(m_);
        // Every worker out of take() too: none may touch this batch's job or
        // counters once the next batch starts.
        done_.wait(lock, [this] { return left_ == 0 && active_ == 0; });
        job_ = nullptr;
        owned_ = nullptr;
    }
private:
    Pool(int helpers, int threads) { resize(helpers, threads); }
    void begin(size_t n, const std::function<void(size_t)>& job) {
        {
            std::lock_guard lock(m_);
            job_ = &job;
            count_ = n;
            next_ = 0;
            left_ = n;
            ++batch_;
        }
        wake_.notify_all();
    }

    // Indexes until none is left; the last one finished wakes the caller.
    void take(const std::function<void(size_t)>& job) {
        for (size_t i; (i = next_.fetch_add(1)) < count_;) {
            job(i);
            std::lock_guard lock(m_);
            if (--left_ == 0) done_.notify_one();
        }
    }

    void serve(bool helps) {
        uint64_t seen = 0;
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || (helps && batch_ != seen && job_) || !tasks_.empty(); });
            if (quit_) return;
            if (!helps || batch_ == seen || !job_) {   // no batch waiting: a background task
                TaskRef t = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                if (t->claim()) {
                    ++gByWorkers;   // before run(): whoever waits for it sees the count
                    t->run();
                }
                t.reset();
                lock.lock();
                continue;
            }
            seen = batch_;
            ++active_;
            const std::function<void(size_t)>& job = *job_;
            lock.unlock();
            take(job);
            lock.lock();
            if (--active_ == 0) done_.notify_one();
        }
    }

    void stop() {
        {
            std::lock_guard lock(m_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        tasks_.clear();   // whoever waits for one does it
        quit_ = false;
    }

    std::deque<TaskRef> tasks_;   // background tasks, first posted first
    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* job_ = nullptr;
    std::function<void(size_t)> owned_;   // a started batch's job
    size_t count_ = 0, left_ = 0;
    int active_ = 0;   // workers inside take()
    int helpers_ = 0;  // threads that take part in batches; the rest do background tasks only
    std::atomic<size_t> next_{0};
    uint64_t batch_ = 0;
    bool quit_ = false;
};

} // namespace

void parallelFor(size_t n, const std::function<void(size_t)>& job) { Pool::instance().run(n, job); }
void start(size_t n, std::function<void(size_t)> job) { Pool::instance().start(n, std::move(job)); }
void finish() { Pool::instance().finish(); }
TaskRef post(std::function<void()> work) { return Pool::instance().post(std::move(work)); }

void wait(const TaskRef& task) {
    if (!task) return;
    if (task->claim()) {
        ++gByCallers;
        task->run();
        return;
    }
    std::unique_lock lock(task->m);
    task->done.wait(lock, [&] { return task->state == Task::Done || task->state == Task::Cancelled; });
}

bool cancel(const TaskRef& task) {
    if (!task) return false;
    int q = Task::Queued;
    if (!task->state.compare_exchange_strong(q, Task::Cancelled)) return false;
    task->work = nullptr;
    ++gCancelled;
    return true;
}

Counts counts() { return {gByWorkers.load(), gByCallers.load(), gCancelled.load()}; }
void resetCounts() {
    gByWorkers = 0;
    gByCallers = 0;
    gCancelled = 0;
}

void setThreads(int n) { Pool::instance().resize(n); }
int threads() { return Pool::instance().size(); }

} // namespace engine::workers

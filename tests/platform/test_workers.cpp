// The worker pool's background tasks: a result is there when the caller takes
// it in, whoever did the work; a worker that is free does it while the caller
// goes on; a cancelled task that no one began never runs.
#include "engine/base/workers.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <future>
#include <tuple>
#include <vector>

namespace {

struct Workers : ::testing::Test {
    void TearDown() override { engine::workers::setThreads(kept); }
    const int kept = engine::workers::threads();
};

TEST_F(Workers, TasksAreDoneByTheTimeTheyAreWaitedFor) {
    for (int threads : {0, 1, 3}) {
        SCOPED_TRACE(threads);
        engine::workers::setThreads(threads);
        std::vector<long> out(64, -1);
        std::vector<engine::workers::TaskRef> tasks;
        for (size_t i = 0; i < out.size(); ++i)
            tasks.push_back(engine::workers::post([&out, i] {
                long s = 0;
                for (long k = 0; k < 20000; ++k) s += k % 7;
                out[i] = s + long(i);
            }));
        // A batch in between goes first and does not lose the tasks.
        std::vector<int> batch(8, 0);
        engine::workers::parallelFor(batch.size(), [&](size_t i) { batch[i] = 1; });
        EXPECT_EQ(std::count(batch.begin(), batch.end(), 1), 8);
        for (size_t i = out.size(); i-- > 0;) {   // backwards: most are taken from the queue here
            engine::workers::wait(tasks[i]);
            EXPECT_EQ(out[i], 59997 + long(i));
        }
        EXPECT_FALSE(engine::workers::cancel(tasks[0]));   // done: nothing to cancel
    }
}

TEST_F(Workers, ACancelledTaskNobodyBeganNeverRuns) {
    engine::workers::setThreads(0);   // nothing begins before wait()
    engine::workers::resetCounts();
    std::atomic<int> ran{0};
    engine::workers::TaskRef t = engine::workers::post([&] { ++ran; });
    EXPECT_TRUE(engine::workers::cancel(t));
    engine::workers::wait(t);   // returns at once
    engine::workers::setThreads(2);
    engine::workers::parallelFor(4, [](size_t) {});
    EXPECT_EQ(ran, 0);
    const auto c = engine::workers::counts();
    EXPECT_EQ(std::tie(c.byWorkers, c.byCallers, c.cancelled), std::make_tuple(size_t(0), size_t(0), size_t(1)));
}

// The caller never takes these in: only a worker woken for them can do them.
TEST_F(Workers, FreeWorkersDoPostedTasksWhileTheCallerGoesOn) {
    engine::workers::setThreads(2);
    engine::workers::resetCounts();
    std::promise<void> first, second;
    auto a = engine::workers::post([&] { first.set_value(); });
    first.get_future().wait();
    auto b = engine::workers::post([&] { second.set_value(); });
    second.get_future().wait();
    engine::workers::wait(a);
    engine::workers::wait(b);
    const auto c = engine::workers::counts();
    EXPECT_EQ(std::tie(c.byWorkers, c.byCallers, c.cancelled), std::make_tuple(size_t(2), size_t(0), size_t(0)));
}

} // namespace

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::engine {

/// Runs work off the main thread. Threads start as they are needed. Destroying the pool finishes what was queued.
class ThreadPool {
public:
    /// With one thread, work runs in the order it was queued.
    explicit ThreadPool(unsigned maxThreads = std::thread::hardware_concurrency());
    ~ThreadPool();

    /// From any thread. `then` runs on the main thread afterwards; if the work throws, the exception is thrown there
    /// instead, for the frame loop to report.
    void Run(std::function<void()> work, std::function<void()> then = {});

    /// Blocks until nothing is queued or running.
    void WaitUntilIdle();
    bool IsIdle() const;

private:
    struct Job {
        std::function<void()> Work;
        std::function<void()> Then;
    };

    void Serve();

    const unsigned _maxThreads;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Job> _jobs;
    std::size_t _unfinished = 0;
    bool _isClosing = false;
    std::vector<std::jthread> _threads;
};

}  // namespace quorvel::engine

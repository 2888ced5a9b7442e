/*
 * Queues jobs for a growing set of threads and posts each outcome to the main thread. One mutex
 * guards the queue, the count of unfinished jobs and the closing flag, and one condition variable
 * announces every change to them.
 */
#include "engine/services/thread_pool.hpp"

#include <algorithm>
#include <exception>

#include "engine/platform/main_thread.hpp"

namespace quorvel::engine {

// The count of hardware threads may be reported as 0, and a pool without threads would never
// finish a job.
ThreadPool::ThreadPool(unsigned maxThreads) : _maxThreads(std::max(1u, maxThreads)) {}

ThreadPool::~ThreadPool() {
    WaitUntilIdle();
    const std::lock_guard lock(_mutex);
    // The threads are joined after this body, once the lock is released. They are the last member,
    // so they end before the mutex and queue they use are destroyed.
    _isClosing = true;
    _changed.notify_all();
}

void ThreadPool::Run(std::function<void()> work, std::function<void()> then) {
    const std::lock_guard lock(_mutex);
    _jobs.push_back({std::move(work), std::move(then)});
    if (++_unfinished > _threads.size() && _threads.size() < _maxThreads) {
        _threads.emplace_back([this] { Serve(); });
    }
    _changed.notify_all();
}

void ThreadPool::WaitUntilIdle() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _unfinished == 0; });
}

bool ThreadPool::IsIdle() const {
    const std::lock_guard lock(_mutex);
    return _unfinished == 0;
}

void ThreadPool::Serve() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _isClosing || !_jobs.empty(); });
        if (_jobs.empty()) {
            return;
        }
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();

        std::exception_ptr error;
        try {
            job.Work();
        } catch (...) {
            error = std::current_exception();
        }
        // The job goes along, so that what it captured is released on the main thread.
        MainThread::Post([job = std::move(job), error = std::move(error)] {
            if (error) {
                std::rethrow_exception(error);
            }
            if (job.Then) {
                job.Then();
            }
        });

        lock.lock();
        // Lowered only after the post, so an idle pool has already handed over every callback,
        // though they may not have run.
        --_unfinished;
        _changed.notify_all();
    }
}

}  // namespace quorvel::engine

/*
 * Runs a thread beside the tests that ends the process once the current test's deadline has
 * passed. Google Test tells the listener when a test starts and ends; the listener notes the name,
 * deadline and running flag under a mutex, and the thread reads them under the same one. The
 * listener is added during static initialisation, before the tests run.
 */
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

// Under ctest a test program's tests share a process, whose time-out would name only the process. This ends the
// program when one test outlasts QUORVEL_TEST_TIMEOUT seconds, naming that test. Without the variable there is no
// limit.

namespace {

class Watchdog final : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(int seconds) : _limit(seconds) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    ~Watchdog() override {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        const std::lock_guard lock(_mutex);
        _test = std::string(test.test_suite_name()) + "." + test.name();
        _deadline = std::chrono::steady_clock::now() + _limit;
        _running = true;
        // Between tests the thread may be waiting with no time limit, so a new deadline has to
        // wake it.
        _wake.notify_all();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        const std::lock_guard lock(_mutex);
        // No wake-up is needed: a thread still waiting for the old deadline checks this flag when
        // it wakes.
        _running = false;
    }

private:
    void Watch() {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            if (!_running) {
                _wake.wait(lock);
            } else if (std::chrono::steady_clock::now() < _deadline) {
                _wake.wait_until(lock, _deadline);
            } else {
                // _Exit skips destructors, which a stuck test could hold up, and need not flush
                // the streams, so that is done first.
                std::fflush(stdout);
                std::fprintf(stderr, "\n%s timed out after %lld seconds\n", _test.c_str(),
                             static_cast<long long>(_limit.count()));
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    const std::chrono::seconds _limit;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::string _test;
    std::chrono::steady_clock::time_point _deadline;
    bool _running = false;
    bool _stopping = false;
    // Declared last because the thread starts here and Watch uses the members above.
    std::thread _thread{[this] { Watch(); }};
};

[[maybe_unused]] const bool kInstalled = [] {
    const char* seconds = std::getenv("QUORVEL_TEST_TIMEOUT");
    if (seconds != nullptr && std::atoi(seconds) > 0) {
        testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(std::atoi(seconds)));
    }
    return true;
}();

}  // namespace

/*
 * Holds work for the main thread in two queues. Post fills the first from whichever thread under a
 * mutex, and RunPosted empties it; the second belongs to the run, has no lock, and keeps work back
 * during a frame until RunWhileDrawing is called. Between rounds the main loop sleeps in Wait,
 * which registers Qt's event dispatcher with the first queue so that a Post can end the sleep
 * early.
 */
#include "engine/platform/main_thread.hpp"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>

#include "engine/qt/application.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine::MainThread {
namespace {

class Queue {
public:
    void Push(std::function<void()> work) {
        const std::lock_guard lock(_mutex);
        _work.push_back(std::move(work));
        // Waking under the lock keeps SetSleeper from clearing the pointer between the test and
        // the call.
        if (_sleeper) {
            _sleeper->wakeUp();
        }
    }

    /// Empty when nothing is queued.
    std::function<void()> Pop() {
        const std::lock_guard lock(_mutex);
        std::function<void()> work;
        if (!_work.empty()) {
            work = std::move(_work.front());
            _work.pop_front();
        }
        return work;
    }

    std::size_t Size() {
        const std::lock_guard lock(_mutex);
        return _work.size();
    }

    void SetSleeper(QAbstractEventDispatcher* dispatcher) {
        const std::lock_guard lock(_mutex);
        _sleeper = dispatcher;
    }

private:
    std::mutex _mutex;
    std::deque<std::function<void()>> _work;
    QAbstractEventDispatcher* _sleeper = nullptr;
};

/// Never destroyed: a worker may still post while the program exits.
Queue& Posted() {
    static auto* queue = new Queue;
    return *queue;
}

struct DrawingWork {
    std::deque<std::function<void()>> Queued;
    bool InFrame = false;
};

/// What one run left undone must not run in the next.
struct RunGuard {
    ~RunGuard() {
        while (Posted().Pop()) {
        }
    }
};

}  // namespace

void Post(std::function<void()> work) {
    Posted().Push(std::move(work));
}

void RunPosted() {
    RunState<RunGuard>();
    // The count is taken once, so work that posts more work cannot keep this loop going: with
    // three items queued, of which the first posts a fourth, three run now and the fourth waits
    // for the next call.
    for (std::size_t count = Posted().Size(); count > 0; --count) {
        // Pop has released the lock by the time the work runs, so the work may itself call Post.
        if (const std::function<void()> work = Posted().Pop()) {
            work();
        }
    }
}

void WhileDrawing(std::function<void()> work) {
    if (!RunState<DrawingWork>().InFrame) {
        return work();
    }
    RunState<DrawingWork>().Queued.push_back(std::move(work));
}

void SetInFrame(bool inFrame) {
    RunState<DrawingWork>().InFrame = inFrame;
}

void RunWhileDrawing() {
    auto& queued = RunState<DrawingWork>().Queued;
    std::exception_ptr failed;
    // Work added while this loop runs is still run by it. Each item leaves the deque before it is
    // called, and one that throws does not stop the rest: the first exception is kept and rethrown
    // once the queue is empty.
    while (!queued.empty()) {
        const std::function<void()> work = std::move(queued.front());
        queued.pop_front();
        try {
            work();
        } catch (...) {
            failed = failed ? failed : std::current_exception();
        }
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
}

bool HasWorkWhileDrawing() {
    return !RunState<DrawingWork>().Queued.empty();
}

bool HasPosted() {
    return Posted().Size() > 0;
}

void Wait(std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    qt::EnsureStarted();
    // The sleeper must be set before HasPosted is asked. Work posted earlier is then seen by the
    // check, and work posted later wakes the dispatcher; in the reverse order a post between the
    // two would wait out the timeout.
    Posted().SetSleeper(QCoreApplication::eventDispatcher());
    if (timeout > 0ms && !HasPosted()) {
        QTimer alarm;
        alarm.setTimerType(Qt::PreciseTimer);
        // The alarm is an event like others, which bounds the wait. Since other events end it too,
        // Wait may return well before the timeout.
        alarm.start(std::min<std::chrono::milliseconds>(timeout, 1h));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Posted().SetSleeper(nullptr);
    QCoreApplication::processEvents();
    // Without a running event loop, processEvents() leaves deleteLater() requests pending, so they
    // are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace quorvel::engine::MainThread

#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "shared/foundation/time/time_span.hpp"

namespace quorvel {

namespace engine {
class Component;
class WebCall;
}  // namespace engine

struct NextFrame {};

/// The next frame that the loop runs, without asking it for one: for a step that only looks at the input, which wakes
/// the loop by itself, so that a screen watching keys or the pointer still lets the loop rest.
struct NextFrameWithInput {};

/// A wait on the monotonic clock.
struct WaitFor {
    explicit WaitFor(TimeSpan span) : Span(span) {}
    explicit WaitFor(double seconds) : Span(TimeSpan::FromSeconds(seconds)) {}

    /// A wait of whole seconds for a poll whose moment matters little, which ends on the last whole second of the
    /// monotonic clock before its end (`WholeSecondBefore`), so that such polls wake the loop together.
    static WaitFor AboutOnTheSecond(int seconds) {
        WaitFor wait(static_cast<double>(seconds));
        wait.OnTheSecond = true;
        return wait;
    }

    TimeSpan Span;
    bool OnTheSecond = false;
};

/// The last whole second of the monotonic clock up to `now` + `span`, less a millisecond: for a span of a second or
/// more, after `now` and at most `span` from it. A wait of a whole second that is taken again as it ends comes out a
/// second long, at the same moments as every other such wait.
TimeSpan WholeSecondBefore(TimeSpan now, TimeSpan span);

/// A function that runs a step at a time: `co_yield NextFrame()`, `co_yield WaitFor(0.5)`, `co_yield
/// NextFrameWithInput()`, or `co_yield call` for a web request. Write it as a member or free function that takes its
/// arguments by value; a lambda's captures would be gone by the second step.
class Routine {
public:
    using Wait = std::variant<NextFrame, WaitFor, std::shared_ptr<engine::WebCall>, NextFrameWithInput>;

    struct promise_type {
        Wait Yielded;
        std::exception_ptr Error;

        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_always final_suspend() const noexcept { return {}; }
        std::suspend_always yield_value(Wait wait) {
            Yielded = std::move(wait);
            return {};
        }
        void return_void() const {}
        void unhandled_exception() { Error = std::current_exception(); }
    };

    Routine(Routine&& other) noexcept : _frame(std::exchange(other._frame, nullptr)) {}
    ~Routine();

    /// Runs up to the next wait and returns it, or nothing at the end. Throws what the routine threw.
    std::optional<Wait> Step();

private:
    using Frame = std::coroutine_handle<promise_type>;

    explicit Routine(Frame frame) : _frame(frame) {}

    Frame _frame;
};

/// Steps every routine once a frame. A routine sleeps while its container is inactive and ends when that is
/// destroyed, so it may use the container freely. It may stop itself, or any other.
namespace MyCoroutines {

using ErrorHandler = std::function<void(const std::string& condition, std::exception_ptr error)>;

/// Hears of each routine that fails. Without one the error goes to the stage.
void SetErrorHandler(ErrorHandler handler);

/// Takes the first step at once, and returns an ID above 0.
int StartCo(const engine::Component& container, Routine routine);
/// A routine of the application itself, which nothing pauses.
int StartCo(Routine routine);
/// An ID that is not running is ignored.
void StopCo(int id);
void StopAllCo(const engine::Component& container);
bool IsRunning(int id);

void Update();
/// How soon the next routine steps because of the clock: at once for one that waits a frame, nothing when every one
/// waits on a request or an inactive container.
std::optional<TimeSpan> NextStepIn();

}  // namespace MyCoroutines

}  // namespace quorvel

/*
 * Checks when deferred work runs: timers, results handed over by a worker thread, routines tied to
 * a container, and counted actions. The tests move the clock themselves and then run a pass,
 * either directly through `Update` or through the frames of the test client. Many steps add a text
 * to `Seen`, whose order and length show what ran and when.
 */
#include <array>

#include <gmock/gmock.h>

#include "client/platform/scheduling/counted_actions.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct Holder final : engine::Component {};

struct SchedulingTest : testing::Test, test::TestClient {
    Holder& Container = engine::Object::Create("Worker").Add<Holder>();
    std::vector<std::string> Seen;

    Action Note(std::string text) {
        return [this, text] { Seen.push_back(text); };
    }

    // Steps once before the first pause. The action and the pause are taken by value, so they live
    // on in the coroutine's frame after the caller's temporaries are gone.
    Routine Repeat(Action step, double pause) {
        while (true) {
            step();
            co_yield WaitFor(pause);
        }
    }
};

TEST_F(SchedulingTest, TimersFireOnceEachWhateverTheWallClockDoes) {
    TimerVM::Delay("Same", 50, Note("second"));
    TimerVM::Delay("Same", 50, Note("third"));
    TimerVM::Delay("Early", 10, [this] {
        Seen.push_back(ErrorHandlerVM::Marker1().substr(0, 9));
        TimerVM::Delay("Nested", -500, Note("next pass"));
    });
    // The wall clock drops back a day while the timers wait, yet 50 ms of running time make all
    // three due. They fire by due time, and the two due at 50 ms in the order they were added. The
    // nested timer waits for the next pass although its delay is negative.
    Clock.SetWallClock(Clock.UtcNow() - TimeSpan::FromDays(1));
    Clock.Advance(TimeSpan::FromMilliseconds(50));
    Timer::Update();
    EXPECT_THAT(Seen, ElementsAre("Early_10_", "second", "third"));
    Timer::Update();
    EXPECT_THAT(Seen, ElementsAre("Early_10_", "second", "third", "next pass"));
}

TEST_F(SchedulingTest, ATimerThatThrowsOnlyDelaysTheOthers) {
    TimerVM::Delay("Bad", 0, [] { throw std::runtime_error("bad"); });
    TimerVM::Delay("Good", 0, Note("good"));
    // The exception leaves `Update` before the good timer has run. The bad one is gone by then, or
    // the second pass would throw again.
    EXPECT_THROW(Timer::Update(), std::runtime_error);
    Timer::Update();
    EXPECT_THAT(Seen, ElementsAre("good"));
}

TEST_F(SchedulingTest, AWorkerHandsEverythingBackInOrder) {
    Threading::Init();
    std::vector<int> arrived;
    ThreadingVM::RunOnWorkerThread([&arrived] {
        for (int i = 0; i < 1000; ++i) {
            // `arrived` needs no lock, since the worker only posts actions and the UI thread alone
            // touches the vector.
            ThreadingVM::RunOnUIThread([&arrived, i] { arrived.push_back(i); });
        }
    });
    Ui.WaitUntil([&] { return arrived.size() == 1000; });
    EXPECT_TRUE(std::ranges::is_sorted(arrived));
}

TEST_F(SchedulingTest, ARoutineSleepsWithItsContainerAndEndsWithIt) {
    const int id = MyCoroutines::StartCo(Container, Repeat(Note("step"), 1));
    Advance(900);
    EXPECT_EQ(Seen.size(), 1);
    Container.SetActive(false);
    // Three seconds asleep cover three pauses, but waking makes up for them with one step, not
    // three.
    Advance(3000);
    EXPECT_EQ(Seen.size(), 1);
    Container.SetActive(true);
    Ui.Step();
    EXPECT_EQ(Seen.size(), 2);
    Container.Owner().Destroy();
    Advance(1500);
    EXPECT_EQ(Seen.size(), 2);
    EXPECT_FALSE(MyCoroutines::IsRunning(id));
}

// Polls of whole seconds end on whole seconds of the clock, so that those started apart come due together, each
// still as often as it asks.
TEST_F(SchedulingTest, PollsOfWholeSecondsStartedApartComeDueTogether) {
    const auto poll = [](int* polls, int seconds) -> Routine {
        while (true) {
            co_yield WaitFor::AboutOnTheSecond(seconds);
            ++*polls;
        }
    };
    std::array<int, 3> polls{};
    MyCoroutines::StartCo(Container, poll(&polls[0], 1));
    Clock.Advance(TimeSpan::FromMilliseconds(300));
    MyCoroutines::StartCo(Container, poll(&polls[1], 1));
    Clock.Advance(TimeSpan::FromMilliseconds(450));
    MyCoroutines::StartCo(Container, poll(&polls[2], 5));
    int moments = 0;
    // Ten seconds in ticks of 10 ms. The polls started at 0, 300 and 750 ms, so counted from their
    // own starts they would come due at about 10 + 10 + 2 = 22 separate moments. A tick in which
    // several counters change is one moment, so sharing whole seconds keeps the total near 10.
    for (int tick = 0; tick < 1000; ++tick) {
        Clock.Advance(TimeSpan::FromMilliseconds(10));
        const std::array<int, 3> before = polls;
        MyCoroutines::Update();
        moments += polls != before;
    }
    EXPECT_THAT(polls, ElementsAre(testing::AllOf(testing::Ge(9), testing::Le(11)),
                                   testing::AllOf(testing::Ge(9), testing::Le(11)),
                                   testing::AllOf(testing::Ge(1), testing::Le(3))));
    EXPECT_LE(moments, 11) << "the polls come due at the same moments";
}

TEST_F(SchedulingTest, ARoutineThatWatchesTheInputStepsInEveryFrameButAsksForNone) {
    const auto everyFrame = [this](Routine::Wait wait) -> Routine {
        while (true) {
            Seen.push_back("step");
            co_yield wait;
        }
    };
    const int watcher = MyCoroutines::StartCo(Container, everyFrame(NextFrameWithInput()));
    // The routine has stepped once at its start, and the two updates below make three. Its wait
    // names no time to wake at, whereas a plain `NextFrame` wants a frame at once.
    EXPECT_EQ(UntilScheduledWork(), TimeSpan::MaxValue);
    MyCoroutines::Update();
    MyCoroutines::Update();
    EXPECT_EQ(Seen.size(), 3);

    MyCoroutines::StopCo(watcher);
    MyCoroutines::StartCo(Container, everyFrame(NextFrame()));
    EXPECT_EQ(UntilScheduledWork(), TimeSpan::Zero);
}

TEST_F(SchedulingTest, ARoutineMayStopItselfAndThoseAfterIt) {
    // This routine starts while `Seen` is empty and does nothing, then the second notes one step
    // as it starts. In the next frame this one stops them both from inside its own step, so the
    // second does not step again.
    MyCoroutines::StartCo(Container, Repeat([this] { Seen.empty() ? void() : MyCoroutines::StopAllCo(Container); }, 0));
    MyCoroutines::StartCo(Container, Repeat(Note("step"), 0));
    Ui.Step(3);
    EXPECT_EQ(Seen.size(), 1);
}

TEST_F(SchedulingTest, AFailingRoutineIsReportedOnceAndDropped) {
    MyCoroutines::SetErrorHandler([this](const std::string& condition, auto) { Seen.push_back(condition); });
    const int id = MyCoroutines::StartCo(Container, Repeat([] { throw std::runtime_error("broken"); }, 0));
    // The first step runs inside `StartCo`, so the routine has failed and is gone before its ID
    // comes back.
    EXPECT_FALSE(MyCoroutines::IsRunning(id));
    Ui.Step(3);
    EXPECT_THAT(Seen, ElementsAre("MyCoroutine_Worker: broken"));
}

TEST_F(SchedulingTest, CountedActionsRunAtTheEdgesOnly) {
    const OneTimeInvokeAction once(Note("once"));
    // Copies share whether the action has run: invoking this temporary copy uses up the original
    // too.
    EXPECT_TRUE(OneTimeInvokeAction(once).Invoke());
    EXPECT_FALSE(once.Invoke());

    InstanceCounter counter(Note("first"), Note("last"));
    counter.Increment();
    counter.Increment();
    counter.Decrement();
    counter.Decrement();
    EXPECT_THAT([&] { counter.Decrement(); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr("negative")));
    EXPECT_THAT(Seen, ElementsAre("once", "first", "last"));
}

}  // namespace
}  // namespace quorvel

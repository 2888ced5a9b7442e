/*
 * Times the UI on one view, a page holding a list of 1000 rows, while it is scrolled, has one
 * label changed, is left alone, and is opened and closed. The first three benchmarks show the view
 * before the timed loop and time one Step per iteration; the last times the building and the
 * removal themselves.
 */
#include <ranges>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

// A frame here is all of our own work, from input to the finished draw list. The graphics driver's is left out.
namespace quorvel::bench {
namespace {

using namespace engine;

constexpr int kRows = 1000;

class LongList final : public View {
public:
    ScrollViewRef Scroller;
    LabelRef FirstName;

private:
    void Build() override {
        Page("Players", {}, List(Each(std::views::iota(0, kRows), PlayerRow)).As(FirstName)).As(Scroller);
    }

    // Derives the texts from the rank alone, so they are the same in every run: rank 61 reads
    // "Level 1, 427 games won" with the badge 2339.
    static Node PlayerRow(int rank) {
        return ListRow(
                   IconTile("person"),
                   Titled(fmt::format("Player {}", rank), fmt::format("Level {}, {} games won", rank % 60, rank * 7)),
                   Badge(fmt::format("{}", 2400 - rank), Tone::Accent), SecondaryButton("Invite").Small())
            .Clickable();
    }
};

/// Turns the wheel under the mouse in every frame, back and forth over the whole list.
void UiScrollLongList(benchmark::State& state) {
    test::Driver ui;
    const auto& list = ui.Show<LongList>();
    ui.Hover("Player 3");
    float notches = -1;
    for (auto _ : state) {
        const float position = list.Scroller->NormalizedPosition().y;
        // Turns round close to either end and otherwise keeps its direction: 0.005 gives 1, 0.995
        // gives -1, and 0.5 leaves it as it was.
        notches = position < 0.01f ? 1 : position > 0.99f ? -1 : notches;
        ui.Loop().Inject(RawWheel{.Position = Input().MousePosition(), .Delta = {0, notches}});
        state.counters["drawn"] += ui.Step();
    }
    // Divides the sum over the frames by their number, so the counter reads as an average per
    // frame.
    state.counters["drawn"].flags = benchmark::Counter::kAvgIterations;
}

void UiChangeOneRowOfLongList(benchmark::State& state) {
    test::Driver ui;
    const auto& list = ui.Show<LongList>();
    int revision = 0;
    for (auto _ : state) {
        // Counts up before use, so the text differs in each frame, starting with "Player 1".
        list.FirstName->SetText(fmt::format("Player {}", ++revision));
        ui.Step();
    }
}

void UiUntouchedWindow(benchmark::State& state) {
    test::Driver ui;
    ui.Show<LongList>();
    for (auto _ : state) {
        state.counters["drawn"] += ui.Step();
    }
}

void UiOpenLongList(benchmark::State& state) {
    test::Driver ui;
    for (auto _ : state) {
        // Destroyed within the iteration, so that the lists do not pile up in the one driver.
        ui.Show<LongList>().Owner().Destroy();
    }
}

BENCHMARK(UiScrollLongList)->Unit(benchmark::kMillisecond);
BENCHMARK(UiChangeOneRowOfLongList)->Unit(benchmark::kMillisecond);
BENCHMARK(UiUntouchedWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(UiOpenLongList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

#include <benchmark/benchmark.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

/// The first Idle level left open: its clock steps every tenth of a second, the counters and the map's border follow
/// it, and otherwise nothing moves. A frame is a sixtieth of a second.
void IdleSessionFrame(benchmark::State& state) {
    test::TestApp game;
    game.Click(game.Shown<MainMenuScene>().KelvBtn);
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    // The first zoom onto the starting territory.
    game.Advance(3000);
    const KelvSessionScene& scene = game.Shown<KelvSessionScene>();
    const double ageBefore = scene.Session->Age;
    int drawn = 0;
    int frames = 0;
    for (auto _ : state) {
        drawn += game.Ui.Step();
        ++frames;
    }
    state.counters["drawn"] = static_cast<double>(drawn) / std::max(frames, 1);
    state.counters["session seconds a frame"] = (scene.Session->Age - ageBefore) / std::max(frames, 1);
}

// Two minutes of play: an untouched device stops the clock after ten.
BENCHMARK(IdleSessionFrame)->Unit(benchmark::kMillisecond)->Iterations(7200);

}  // namespace
}  // namespace quorvel

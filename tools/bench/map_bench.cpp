#include <benchmark/benchmark.h>

#include "engine/input/input_system.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/world_passes.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

// The map of a big game: 4,000 territories, coloured and numbered, with fog, arrows and a selection. A frame is our
// own work up to the finished draw list; the graphics driver's is left out.
namespace quorvel::bench {
namespace {

using namespace engine;

constexpr int kTerritories = 4000;

const test::GeneratedMap& BigMap() {
    static const test::GeneratedMap map = test::GridOfTerritories(kTerritories, true);
    return map;
}

int Scatter(int seed) {
    auto x = static_cast<std::uint32_t>(seed) * 2654435761u;
    x ^= x >> 16;
    x *= 2246822519u;
    return static_cast<int>(x >> 8);
}

int DrawCalls(const engine::Camera& camera) {
    return static_cast<int>(PassOf(camera).Draws.size());
}

/// From nothing to a coloured map on the screen.
void MapOpen4000Territories(benchmark::State& state) {
    test::Driver ui;
    BigMap();
    for (auto _ : state) {
        auto stage = std::make_unique<test::MapStage>(ui, BigMap().Details, BigMap().Vision);
        stage->PaintSample();
        ui.Step();
        state.PauseTiming();
        stage.reset();
        ui.Step();
        state.ResumeTiming();
    }
}

/// Drags the map back and forth, close enough that numbers fill the screen.
void MapPan4000Territories(benchmark::State& state) {
    test::Driver ui;
    test::MapStage stage(ui, BigMap().Details, BigMap().Vision);
    stage.PaintSample();
    stage.Map.MapCamera().AnimateTo({2, -10, 16, 9}, {}, true);
    ui.Settle();
    ui.Pointer(PointerPhase::Down, {640, 400});
    float direction = 1;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 60 == 0) {
            direction = -direction;
        }
        const Vector2 before(stage.Camera.Transform().Position());
        ui.Pointer(PointerPhase::Move, Input().MousePosition() + Vector2(6 * direction, 3 * direction));
        state.counters["moved"] += Vector2(stage.Camera.Transform().Position()) != before;
    }
    state.counters["moved"].flags = benchmark::Counter::kAvgIterations;
    state.counters["draw calls"] = DrawCalls(stage.Camera);
    ui.Pointer(PointerPhase::Up, Input().MousePosition());
}

/// Turns the wheel in and out over the whole map, so that every number is laid out again in each frame.
void MapZoom4000Territories(benchmark::State& state) {
    test::Driver ui;
    test::MapStage stage(ui, BigMap().Details, BigMap().Vision);
    stage.PaintSample();
    // Close enough that the numbers change size with the zoom.
    stage.Map.MapCamera().AnimateTo({2, -10, 16, 9}, {}, true);
    ui.Settle();
    int frames = 0;
    for (auto _ : state) {
        const float notches = (frames++ / 8) % 2 == 0 ? 0.5f : -0.5f;
        ui.Loop().Inject(RawWheel{.Position = {640, 400}, .Delta = {0, notches}});
        state.counters["drawn"] += ui.Step();
    }
    state.counters["drawn"].flags = benchmark::Counter::kAvgIterations;
    state.counters["draw calls"] = DrawCalls(stage.Camera);
}

/// A turn played back: fifty territories change hands and numbers in each frame.
void MapPlayback4000Territories(benchmark::State& state) {
    test::Driver ui;
    test::MapStage stage(ui, BigMap().Details, BigMap().Vision);
    stage.PaintSample();
    ui.Settle();
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int i = 0; i < 50; ++i) {
            TerritorySvgObjectVM& territory =
                stage.VM().Territory(TerritoryIDType(1 + (turn * 50 + i * 79) % kTerritories));
            territory.SetFill({turn % 2 == 0 ? 0x23a0ff : 0xff7d00});
            territory.Show(std::nullopt, Armies(turn % 300));
        }
        state.counters["drawn"] += ui.Step();
    }
    state.counters["drawn"].flags = benchmark::Counter::kAvgIterations;
    state.counters["draw calls"] = DrawCalls(stage.Camera);
}

/// What lies under the pointer, anywhere on the screen.
void MapHitTest4000Territories(benchmark::State& state) {
    test::Driver ui;
    test::MapStage stage(ui, BigMap().Details, BigMap().Vision);
    ui.Settle();
    int hits = 0;
    int i = 0;
    for (auto _ : state) {
        // Scattered over the screen, on land and sea alike.
        const Vector2 point(static_cast<float>(Scatter(2 * i) % 1280), static_cast<float>(Scatter(2 * i + 1) % 800));
        hits += stage.Map.ObjectAtScreenPoint(point) != nullptr;
        ++i;
    }
    state.counters["hit share"] = static_cast<double>(hits) / std::max(i, 1);
}

/// A player thinks, and nothing moves.
void MapUntouched4000Territories(benchmark::State& state) {
    test::Driver ui;
    test::MapStage stage(ui, BigMap().Details, BigMap().Vision);
    stage.PaintSample();
    ui.Settle();
    for (auto _ : state) {
        state.counters["drawn"] += ui.Step();
    }
    state.counters["drawn"].flags = benchmark::Counter::kAvgIterations;
}

BENCHMARK(MapOpen4000Territories)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapPan4000Territories)->Unit(benchmark::kMillisecond);
BENCHMARK(MapZoom4000Territories)->Unit(benchmark::kMillisecond);
BENCHMARK(MapPlayback4000Territories)->Unit(benchmark::kMillisecond);
BENCHMARK(MapHitTest4000Territories)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapUntouched4000Territories)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::bench

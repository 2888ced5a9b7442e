#include <benchmark/benchmark.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/games.hpp"
#include "client/ui/navigation/scene.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/controls/button.hpp"
#include "engine/graphics/draw_list.hpp"
#include "engine/input/input_system.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/world_passes.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/maps/generated_maps.hpp"

// The live screen itself on a map of 4,000 territories: the game's own screen, panels and all, over a game hosted on
// this device. A frame is our own work up to the finished draw list; the graphics driver's is left out.
namespace quorvel::bench {
namespace {

using namespace engine;

constexpr int kTerritories = 4000;
constexpr int kPlayers = 40;

const test::GeneratedMap& BigMap() {
    static const test::GeneratedMap map = test::GridOfTerritories(kTerritories, true);
    return map;
}

/// The whole game, with a game of 40 players on the big map waiting on this device, its drawing kept as a download
/// would have kept it.
struct BigGame {
    BigGame() {
        const ScopedRandomSeed seed(3);
        GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
        // A published map's drawing is used as it was stored, without asking whether it has changed.
        MapDetails map = *BigMap().Details;
        map.StateForClient = MapState::Public;
        Game = std::make_shared<ServerGameSP>(test::StartLocalGame(rules, std::move(map), kPlayers));
        Game->Game.ID = SPEIdentity::NextGameID();
        auto settings = std::make_shared<GameSettings>(Game->Settings());
        settings->SinglePlayer = true;
        Game->Game.LinkSettings(settings);
        const MapDetails& stored = Game->Map();
        LocalStorageVM::SharedBucket()->SetValue(
            VisionCacheManager::CacheKey(stored.ID, VisionCacheManager::VisionType(&stored)),
            CompressionUtility::CompressBytes(WriteVision(*BigMap().Vision)), true);
    }

    Live* Screen() const { return App.Showing<Live>(); }

    Live& Open() {
        Open::SinglePlayerGame(App.Stack(), Game);
        WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        return *Screen();
    }

    /// Once the first flight of the camera to the player's territories is over.
    void LetTheOpeningEnd() {
        App.Settle();
        App.Advance(5000);
        App.Ui.WaitUntil([this] { return !Screen()->Map().IsAnimating(); });
        App.Advance(1000);
    }

    /// Shows the end of the log when it gives up, which is where a wait that failed says why.
    void WaitUntil(const std::function<bool()>& condition) {
        try {
            App.Ui.WaitUntil(condition, TimeSpan::FromSeconds(60));
        } catch (...) {
            const std::string log = Logging::GetBuffer();
            fmt::print(stderr, "{}\n", log.substr(log.size() > 6000 ? log.size() - 6000 : 0));
            throw;
        }
    }

    void Close() {
        Screen()->CloseBtn->Clicked.Raise();
        App.Settle();
    }

    /// Of the map and of the panels over it.
    int DrawCalls() const {
        DrawList list;
        list.Reset({1280, 800});
        PaintCanvases(list);
        const Camera* camera = Screen()->GetScene()->WorldCameraOpt();
        return static_cast<int>(list.Batches().size() + (camera ? PassOf(*camera).Draws.size() : 0));
    }

    test::TestApp App;
    LocalGamePtr Game;
};

/// From the click that opens the game to its map on the screen, ready for orders.
void LiveOpen4000Territories(benchmark::State& state) {
    BigGame game;
    for (auto _ : state) {
        game.Open();
        game.App.Settle();
        state.PauseTiming();
        game.Close();
        state.ResumeTiming();
    }
}

/// Drags the map of the open game back and forth.
void LivePan4000Territories(benchmark::State& state) {
    BigGame game;
    Live& live = game.Open();
    game.LetTheOpeningEnd();
    live.VM()->MapRender.AnimateTo({200, 200, 1600, 1100});
    game.App.Ui.WaitUntil([&live] { return !live.Map().IsAnimating(); });
    const MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
    game.App.Ui.Pointer(PointerPhase::Down, {640, 420});
    float direction = 1;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 60 == 0) {
            direction = -direction;
        }
        const auto before = camera.ScreenToMap({640, 420});
        game.App.Ui.Pointer(PointerPhase::Move, Input().MousePosition() + Vector2(6 * direction, 3 * direction));
        state.counters["moved"] += camera.ScreenToMap({640, 420}) != before;
    }
    state.counters["moved"].flags = benchmark::Counter::kAvgIterations;
    state.counters["draw calls"] = game.DrawCalls();
    game.App.Ui.Pointer(PointerPhase::Up, Input().MousePosition());
}

/// The latest turn played back on the open game: every one of the 40 players deploys and attacks, and the replay
/// steps from order to order as the player watches.
void LivePlayback4000Territories(benchmark::State& state) {
    BigGame game;
    // The bots' orders and the luck of the attacks are drawn here, so that every run plays back the same turn, which
    // lasts longer than the benchmark.
    const ScopedRandomSeed seed(3);
    Live& live = game.Open();
    game.LetTheOpeningEnd();
    LiveVM& vm = *live.VM();
    const GamePlayer& us = vm.Links.RequireUs();
    for (const auto& [id, territory] : vm.Links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == us.ID()) {
            const int income = us.Income(0, vm.Links.LatestStanding()).Total();
            vm.BuildingTurn().LoadOrders({test::Deploy(us.ID().GetValue(), income, id.GetValue())});
            break;
        }
    }
    game.App.Click("Commit");
    if (game.App.Ui.Has("Yes, I don't need to attack this turn")) {
        game.App.Click("Yes, I don't need to attack this turn");
    }
    game.WaitUntil([&vm] { return vm.IsIn(LiveStateKind::WatchingLatestTurn); });
    int drawn = 0;
    int steps = 0;
    for (auto _ : state) {
        drawn += game.App.Ui.Step();
        ++steps;
        if (!vm.IsIn(LiveStateKind::WatchingLatestTurn)) {
            state.PauseTiming();
            state.counters["draw calls"] = game.DrawCalls();
            state.SkipWithError("The playback ended before the benchmark did");
            break;
        }
    }
    state.counters["draw calls"] = game.DrawCalls();
    state.counters["drawn"] = static_cast<double>(drawn) / std::max(steps, 1);
}

/// The player thinks over the turn, and nothing moves.
void LiveUntouched4000Territories(benchmark::State& state) {
    BigGame game;
    game.Open();
    game.LetTheOpeningEnd();
    int drawn = 0;
    for (auto _ : state) {
        drawn += game.App.Ui.Step();
    }
    state.counters["drawn"] = drawn;
}

BENCHMARK(LiveOpen4000Territories)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LivePan4000Territories)->Unit(benchmark::kMillisecond);
BENCHMARK(LivePlayback4000Territories)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(LiveUntouched4000Territories)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::bench

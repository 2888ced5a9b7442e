#include <chrono>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include "client/live/live_screen.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/ui.hpp"
#include "shared/ai/bot.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/autopilot/autopilot_vm.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"

// A level is opened here as a player opens it from the level path: the whole game runs, with its data folder, its
// saves and the real live screen, through the frame loop that the tests drive.
namespace quorvel::bench {
namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

/// What the program holds on its heap, which unlike the resident size does not count what the allocator keeps.
double HeapInUseMiB() {
    return static_cast<double>(mallinfo2().uordblks) / kMiB;
}

/// Every built-in level of the path after the tutorial.
std::vector<TemplateIDType> CampaignLevels() {
    std::vector<TemplateIDType> levels;
    for (const TemplateIDType level : LevelProgression::Levels()) {
        if (level != BuiltInTemplate::Tutorial && BuiltInTemplate::TryGetBuiltInTemplate(level)) {
            levels.push_back(level);
        }
    }
    return levels;
}

/// A real window that times the drawing of the frames that it is given.
class TimedWindow final : public engine::Window {
public:
    TimedWindow() : _window(engine::Window::Open({.Title = "Quorvel bench"})) {}

    int Presented = 0;
    Clock::duration Presenting{};

    ScreenInfo Screen() const override { return _window->Screen(); }
    std::vector<PlatformEvent> WaitForEvents(std::chrono::milliseconds timeout) override {
        return _window->WaitForEvents(timeout);
    }
    void Present(const Frame& frame) override {
        const Clock::time_point start = Clock::now();
        _window->Present(frame);
        Presenting += Clock::now() - start;
        ++Presented;
    }
    bool IsExposed() const override { return _window->IsExposed(); }
    Bitmap Capture(const Frame& frame) override { return _window->Capture(frame); }
    void SetCursor(CursorShape shape) override { _window->SetCursor(shape); }
    void SetCursor(const Bitmap& picture, Vector2Int hotSpot) override { _window->SetCursor(picture, hotSpot); }
    void SetTextInput(const std::optional<TextInputState>& state) override { _window->SetTextInput(state); }
    void SetFullScreen(bool fullScreen) override { _window->SetFullScreen(fullScreen); }
    bool IsFullScreen() const override { return _window->IsFullScreen(); }
    void SetWindowedSize(Vector2Int size) override { _window->SetWindowedSize(size); }

private:
    std::unique_ptr<engine::Window> _window;
};

/// Where the frames go: a real window, where they are drawn as a player sees them, or else nowhere.
struct Display {
    explicit Display(bool real)
        : Window(real ? std::make_unique<TimedWindow>() : nullptr),
          Driver(Window ? std::make_unique<test::Driver>(*Window) : std::make_unique<test::Driver>()) {}

    std::unique_ptr<TimedWindow> Window;
    std::unique_ptr<test::Driver> Driver;
};

struct Game : Display, test::TestApp {
    explicit Game(bool realWindow = false) : Display(realWindow), TestApp(*Display::Driver) {
        // As for a player who has skipped every level: each one opens without a question.
        SPEData data;
        for (const TemplateIDType level : CampaignLevels()) {
            data.GetOrCreateLevelResults(level).Skipped = true;
        }
        LocalResultsVM::Save(data);
        // The menu read the results when it opened.
        Restart();
    }

    Live* Screen() const { return Showing<Live>(); }
    LiveVM& VM() const { return *Screen()->VM(); }

    void Open(TemplateIDType level) {
        SPEManager::StartLevelWithoutSaveCheck(Stack(), BuiltInTemplate::GetBuiltInTemplate(level).Template());
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); }, TimeSpan::FromSeconds(60));
        VM().TurnAdvanced.Add([this] { ++TurnsAdvanced; });
        Settle();
        if (VM().BalloonsActive()) {
            Ui.WaitUntil([this] { return Ui.Has("Play"); }, TimeSpan::FromSeconds(10));
            Click("Play");
            Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
            Settle();
        }
    }

    void Close() {
        Click(Screen()->CloseBtn);
        Ui.WaitUntil([this] { return !Screen(); });
        // The screen's objects are freed after the frame, and its slide takes a moment.
        Settle();
        Advance(1000);
    }

    bool Building() const {
        return VM().IsIn(LiveStateKind::BuildingTurn) && VM().BuildingTurn().IsInitialized() && !WaitText();
    }

    /// The production bot fills in the player's orders, or picks, as the autopilot would.
    void FillInOrders() {
        Ui.WaitUntil([this] { return Building(); }, TimeSpan::FromSeconds(60));
        AutopilotVM(VM()).Play(Stack(), Bot::Prod2_0, /*alsoCommit=*/false, /*skipOverwritePrompt=*/true);
        Ui.Step();
        Ui.WaitUntil([this] { return !WaitText(); });
        Settle();
    }

    /// What had been drawn when the player let go of the button that commits.
    struct Release {
        Clock::time_point At;
        int Presented = 0;
        Clock::duration Presenting{};
    };

    /// Clicks Commit and returns when the click that sends the orders was let go: a button acts on its release, and
    /// the frame of its pressed look was drawn while the player held it. With nothing to attack, the player says so.
    Release Commit() {
        Release release = PressAndRelease("Commit");
        if (Ui.Has("Yes, I don't need to attack this turn")) {
            Settle();
            LetTheWindowRest();
            release = PressAndRelease("Yes, I don't need to attack this turn");
        }
        return release;
    }

    /// A player looks at the screen for a while before clicking, long after the window has drawn the final picture
    /// of a draft, which it does on real time.
    void LetTheWindowRest() {
        if (Window) {
            for (const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300); Clock::now() < end;) {
                MainThread::Wait(std::chrono::milliseconds(5));
                Ui.Step();
            }
        }
    }

    /// How many new turns the screen has taken in. It enters the playback of each in the same step, before drawing.
    int TurnsAdvanced = 0;
    int TurnsBefore = 0;

    /// Returns after the frame in which the screen took in the new turn and began to play it back, that frame drawn.
    void WaitForPlayback() {
        Ui.WaitUntil([this] { return TurnsAdvanced > TurnsBefore; }, TimeSpan::FromSeconds(60));
    }

    Release PressAndRelease(const std::string& button) {
        const engine::Vector2 point = Ui.CenterOf(button);
        Ui.Pointer(engine::PointerPhase::Move, point);
        Ui.Pointer(engine::PointerPhase::Down, point);
        Release release{Clock::now(), Window ? Window->Presented : 0, Window ? Window->Presenting : Clock::duration()};
        Ui.Pointer(engine::PointerPhase::Up, point);
        return release;
    }

    /// Picks first on a level that has them, until the player has a turn of orders to commit.
    void ReachOrders() {
        Ui.WaitUntil([this] { return Building(); }, TimeSpan::FromSeconds(60));
        while (VM().Links.IsDistributing()) {
            FillInOrders();
            Click("Commit picks");
            Ui.WaitUntil([this] { return Building() && !VM().Links.IsDistributing(); }, TimeSpan::FromSeconds(60));
            Settle();
        }
        // The cards that the last turn earned are shown first.
        while (Ui.Has("Done")) {
            Click("Done");
        }
        FillInOrders();
    }
};

/// Opens the first level and leaves it, again and again, as a player going back and forth between the menu and a
/// game would. Reports the memory after the 10th time and after the last.
void OpenAndCloseAGame200Times(benchmark::State& state) {
    const ScopedRandomSeed seed{1};
    for (auto _ : state) {
        Game game;
        for (int round = 1; round <= 200; ++round) {
            game.Open(BuiltInTemplate::First);
            game.Close();
            // The log keeps its last lines in memory, which fill by the 25th round or so.
            if (round == 10 || round == 50 || round == 200) {
                state.counters[fmt::format("resident_{}_MiB", round)] = ResidentMiB();
                state.counters[fmt::format("heap_{}_MiB", round)] = HeapInUseMiB();
            }
        }
    }
}

/// From the click on Commit (its release, which is when a button acts) to the first frame of the turn's playback: the
/// turn resolved with the bots' orders, the game saved and the new turn shown (`turn_ms`), and that frame's picture
/// drawn whole by whatever OpenGL the machine has, which is Mesa's software renderer under `LIBGL_ALWAYS_SOFTWARE=1`
/// (`draw_ms`).
void CommitToPlayback(benchmark::State& state) {
    const ScopedRandomSeed seed{1};
    const TemplateIDType level{static_cast<int>(state.range(0))};
    state.SetLabel(BuiltInTemplate::GetBuiltInTemplate(level).ToString());
    Game game;
    game.Open(level);
    for (auto _ : state) {
        game.ReachOrders();
        // The drawing context is made by the first picture, which the player's window has long had.
        game.Ui.Screenshot();
        game.TurnsBefore = game.TurnsAdvanced;
        const Clock::time_point start = game.Commit().At;
        game.WaitForPlayback();
        const Clock::time_point shown = Clock::now();
        game.Ui.Screenshot();
        state.counters["turn_ms"] = Milliseconds(shown - start);
        state.counters["draw_ms"] = Milliseconds(Clock::now() - shown);
        state.counters["wall_ms"] = Milliseconds(Clock::now() - start);
    }
}

/// The same in a real window, where each frame is drawn as a player sees it: while the world moves, a software
/// renderer draws it without multisampling. `draw_ms` is the time that the window took over all the frames meanwhile,
/// `frames` how many it drew, the first frame of the playback included.
void CommitToPlaybackInAWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("needs a display: run it under xvfb-run");
        return;
    }
    const ScopedRandomSeed seed{1};
    const TemplateIDType level{static_cast<int>(state.range(0))};
    state.SetLabel(BuiltInTemplate::GetBuiltInTemplate(level).ToString());
    Game game(/*realWindow=*/true);
    game.Open(level);
    for (auto _ : state) {
        game.ReachOrders();
        game.LetTheWindowRest();
        game.TurnsBefore = game.TurnsAdvanced;
        const Game::Release release = game.Commit();
        game.WaitForPlayback();
        const double elapsed = Milliseconds(Clock::now() - release.At);
        const double drawing = Milliseconds(game.Window->Presenting - release.Presenting);
        state.counters["wall_ms"] = elapsed;
        state.counters["draw_ms"] = drawing;
        state.counters["turn_ms"] = elapsed - drawing;
        state.counters["frames"] = game.Window->Presented - release.Presented;
    }
}

void EveryCampaignLevel(benchmark::internal::Benchmark* benchmark) {
    for (const TemplateIDType level : CampaignLevels()) {
        benchmark->Arg(level.GetValue());
    }
}

BENCHMARK(OpenAndCloseAGame200Times)->Iterations(1)->Unit(benchmark::kSecond);
// One round each, since a game that has played a turn is no longer at its start.
BENCHMARK(CommitToPlayback)->Apply(EveryCampaignLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CommitToPlaybackInAWindow)
    ->Arg(BuiltInTemplate::First.GetValue())
    ->Arg(BuiltInTemplate::Ebc.GetValue())
    ->Arg(BuiltInTemplate::Boss4.GetValue())
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <malloc.h>
#include <sys/resource.h>

#include "app/application.hpp"
#include "client/live/live_screen.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/qt/area_present.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

// Starts the game, or a bare window for comparison, and prints when it became usable (as seconds since the epoch,
// for the caller to subtract the moment it started the process), then what the process costs while it sits idle:
//
//   ready 1767000000.123456
//   cpu 0.42          percent of one core, over the idle time (not for the bare window unless it ticks)
//   frames 1.20       frames run a second over it, drawn or not
//   drawn 0.10        frames drawn a second over it
//   rss 150.3         MiB resident at the end of it
//   peak 160.0        MiB at most
//
// With --idle-level the idle time is taken on the first Idle level instead, opened from the main menu as the Idle
// button opens it. With --level ID it is taken in that level of the path, started as its station starts it, once the
// game has loaded; the memory there is printed as "level-rss" and "level-peak", and the main menu's before it as
// "menu-rss", taken after the idle time there. With --back as well, the level is then left for the main menu, and the
// idle time is taken there again. The seconds from starting the level to its having loaded are printed as
// "level-open", and its map as "level-map ID NAME" and "level-territories N". What stands before a level is answered
// as a player would, each answer printed as "answered ...": the levels of the path before it are recorded as skipped,
// as accepting the offer to skip each one records; a message box takes its first answer, or the one that starts a new
// game or does not skip; and the level's intro is closed by its Play button. With --again as well, the main menu's
// memory after the level is printed as "back-rss" after the idle time there, and the level is opened and left once
// more, its opening printed as "again-level-open".
//
// With --list-levels it prints the templates that come with the game and open as levels, "level ID NAME" a line, and
// ends.
//
// With --smaps FILE the process's mappings (/proc/self/smaps) are copied there once the figures are printed.
//
// With --no-teardown the game ends at once after the figures, without freeing anything, so that a heap profiler
// counts as leaked exactly what the game held at that moment.
//
// With --bare --tick the bare window, once usable, clears an area the size of the Idle screen's counters once a second
// and shows only that area, as the game shows a frame in which only its counters changed; its idle time is measured
// as the game's. It is the least that a screen whose counters change each second can cost with the window's driver.
//
// With --settle SECONDS the idle time begins that long after the screen became usable, once its opening animations
// (a camera's flight, a highlight) are over.
//
// With --keep-intro the level's intro is left open, and the idle time is taken with it over the map.
//
// Usage: quorvel-launch [--list-levels] [--bare [--tick]] [--idle-level] [--level ID [--back [--again] | --keep-intro]]
//                       [--idle SECONDS] [--settle SECONDS] [--data-dir DIR] [--no-teardown] [--smaps FILE]
namespace quorvel {
namespace {

constexpr engine::Vector2Int kDesktopSize{1280, 800};
/// The game is usable once the main menu has been drawn and nothing slides or waits: at the start of the frame
/// after one that the window showed. The bare window counts its second frame shown.
constexpr int kLeastFramesToBeUsable = 2;

struct Arguments {
    bool Bare = false;
    /// The bare window shows a small area of its own once a second.
    bool Tick = false;
    bool ListLevels = false;
    bool IdleLevel = false;
    std::optional<TemplateIDType> Level;
    bool Back = false;
    bool Again = false;
    /// The level's intro is left open over the map, as a player who has not read it yet leaves it.
    bool KeepIntro = false;
    bool NoTeardown = false;
    double IdleSeconds = 10;
    /// How long the screen is left after it became usable before the idle time begins, so that its opening
    /// animations are over.
    double SettleSeconds = 0;
    std::filesystem::path DataDirectory;
    /// Where the process's mappings are copied at the end, for a breakdown of what it holds.
    std::filesystem::path MappingsFile;
};

double SecondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// A "VmRSS"-style line of /proc/self/status, in MiB.
double MemoryMiB(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key)) {
            // Such as "VmRSS:     151236 kB".
            const std::size_t digits = line.find_first_of("0123456789");
            long kibibytes = 0;
            std::from_chars(line.data() + std::min(digits, line.size()), line.data() + line.size(), kibibytes);
            return static_cast<double>(kibibytes) / 1024;
        }
    }
    return 0;
}

/// What the C library's allocator holds: "heap-used" MiB in live blocks, "heap-held" MiB taken from the system.
void PrintHeap(std::string_view prefix) {
    const struct mallinfo2 info = mallinfo2();
    constexpr double kMiB = 1024.0 * 1024.0;
    fmt::print("{}heap-used {:.1f}\n{}heap-held {:.1f}\n", prefix,
               static_cast<double>(info.uordblks + info.hblkhd) / kMiB, prefix,
               static_cast<double>(info.arena + info.hblkhd) / kMiB);
}

/// Watches the frames from the first one drawn until the idle time has passed.
class Watch {
public:
    Watch(double idleSeconds, double settleSeconds) : _idleSeconds(idleSeconds), _settleSeconds(settleSeconds) {}

    /// Call once a frame, with the count of frames drawn so far where there is one. Returns true when it is time
    /// to stop.
    bool Frame(bool usable, std::optional<std::uint64_t> drawn = std::nullopt) {
        ++_frames;
        _drawn = drawn;
        const bool shown = drawn ? *drawn >= 1 : _frames >= kLeastFramesToBeUsable;
        if (!_readyAt && usable && shown) {
            _readyAt = SecondsSinceEpoch();
            fmt::print("ready {:.6f}\n", *_readyAt);
            std::fflush(stdout);
            _settledAt = Now() + _settleSeconds;
        }
        if (_settledAt && !_measuring && Now() >= *_settledAt) {
            _measuring = true;
            _idleStart = Now();
            _cpuAtStart = CpuSeconds();
            _framesAtStart = _frames;
            _drawnAtStart = drawn;
        }
        return _measuring && Now() - _idleStart >= _idleSeconds;
    }

    /// The idle time has begun.
    bool IsMeasuring() const { return _measuring; }

    /// The window has become usable.
    bool IsReady() const { return _readyAt.has_value(); }

    /// Until the idle time ends, or until it begins once the screen has settled, so that a resting loop wakes for
    /// both.
    std::optional<double> SecondsLeft() const {
        if (!_settledAt) {
            return std::nullopt;
        }
        return std::max(0.0, _measuring ? _idleStart + _idleSeconds - Now() : *_settledAt - Now());
    }

    void Report() const {
        if (_idleSeconds > 0) {
            fmt::print("cpu {:.2f}\n", 100 * (CpuSeconds() - _cpuAtStart) / (Now() - _idleStart));
            fmt::print("frames {:.2f}\n", (_frames - _framesAtStart) / (Now() - _idleStart));
            if (_drawn && _drawnAtStart) {
                fmt::print("drawn {:.2f}\n", static_cast<double>(*_drawn - *_drawnAtStart) / (Now() - _idleStart));
            }
        }
        fmt::print("rss {:.1f}\npeak {:.1f}\n", MemoryMiB("VmRSS"), MemoryMiB("VmHWM"));
        PrintHeap("");
        // Beside it, what the process would read had the allocator given back the freed pages that it still holds:
        // the same unless the game left some behind.
        malloc_trim(0);
        fmt::print("rss-trimmed {:.1f}\n", MemoryMiB("VmRSS"));
    }

private:
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double _idleSeconds;
    double _settleSeconds;
    int _frames = 0;
    std::optional<double> _readyAt;
    std::optional<double> _settledAt;
    bool _measuring = false;
    double _idleStart = 0;
    double _cpuAtStart = 0;
    int _framesAtStart = 0;
    std::optional<std::uint64_t> _drawn;
    std::optional<std::uint64_t> _drawnAtStart;
};

/// The least that Qt draws with OpenGL: a window that clears itself, redrawn only when asked. With `tick`, once usable,
/// it draws and shows one small area a second instead.
class BareWindow final : public QOpenGLWindow {
public:
    BareWindow(Watch& watch, bool tick) : _watch(watch), _tick(tick) {
        connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
            if (_watch.Frame(true)) {
                QGuiApplication::quit();
            } else if (!_tick || !_watch.IsReady()) {
                update();
            } else if (!_ticks.isActive()) {
                _ticks.start(1000);
            }
        });
        connect(&_ticks, &QTimer::timeout, this, [this] {
            Tick();
            if (_watch.Frame(true)) {
                QGuiApplication::quit();
            }
        });
    }

private:
    /// About the Idle screen's counters, in the top bar: from the lower left corner, as the framebuffer counts.
    static constexpr int kAreaX = 475;
    static constexpr int kAreaY = 760;
    static constexpr int kAreaWidth = 330;
    static constexpr int kAreaHeight = 29;

    void paintGL() override {
        context()->functions()->glClearColor(0.1f, 0.1f, 0.12f, 1);
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
    }

    /// Clears the area to a colour of its own each second, and shows only it where the driver can; elsewhere the
    /// whole frame is drawn and swapped.
    void Tick() {
        makeCurrent();
        if (!_present) {
            _present = engine::qt::AreaPresent::ForCurrent(*context());
        }
        if (!*_present) {
            paintGL();
        }
        QOpenGLFunctions& gl = *context()->functions();
        const float shade = static_cast<float>(++_tickCount % 8) / 8;
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(kAreaX, kAreaY, kAreaWidth, kAreaHeight);
        gl.glClearColor(shade, 0.1f, 0.12f, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
        if (*_present) {
            (*_present)->Show(kAreaX, kAreaY, kAreaWidth, kAreaHeight);
        } else {
            context()->swapBuffers(context()->surface());
        }
        doneCurrent();
    }

    Watch& _watch;
    bool _tick;
    QTimer _ticks;
    /// Looked for at the first tick: none inside where the driver cannot show part of a frame.
    std::optional<std::optional<engine::qt::AreaPresent>> _present;
    int _tickCount = 0;
};

int RunBare(int argc, char** argv, Watch& watch, bool tick) {
    QGuiApplication application(argc, argv);
    BareWindow window(watch, tick);
    window.resize(kDesktopSize.x, kDesktopSize.y);
    window.show();
    const int result = QGuiApplication::exec();
    watch.Report();
    return result;
}

bool SceneIsUsable(std::string_view name) {
    const SceneController* tab = App().Started() ? SceneControllers::LastOpt() : nullptr;
    return tab && tab->ActiveScene() && tab->ActiveScene()->Name() == name && !tab->Stack().PendingAction() &&
           !tab->ModalContainer().IsActiveSelf();
}

bool MainMenuIsUsable() {
    return SceneIsUsable("Main Menu");
}

/// Opens the Idle mode once the main menu is up; usable once its first level shows.
bool IdleLevelIsUsable() {
    static bool opened = false;
    if (!opened && MainMenuIsUsable()) {
        opened = true;
        Open::Kelv(SceneControllers::LastOpt()->Stack());
    }
    return opened && SceneIsUsable("Idle");
}

/// Opens the level once the main menu is up, and with `back` leaves it for the main menu once the idle time in it has
/// passed; usable once the game has loaded, and then once the main menu is back.
class LevelVisit {
public:
    LevelVisit(TemplateIDType level, bool back, bool again, bool keepIntro, double idleSeconds)
        : _level(level), _back(back), _again(again), _keepIntro(keepIntro), _idleSeconds(idleSeconds) {}

    /// Once the idle time has begun, the intro is no longer looked for: its search walks every object of the level
    /// and would be the largest part of what the idle time measures.
    bool Usable(bool measuring) {
        switch (_phase) {
            case Phase::Menu:
                if (MainMenuIsUsable()) {
                    _phase = Phase::OnTheMenu;
                    _since = std::chrono::steady_clock::now();
                }
                return false;
            case Phase::OnTheMenu:
                if (Waited()) {
                    fmt::print("{}-rss {:.1f}\n", _secondVisit ? "back" : "menu", MemoryMiB("VmRSS"));
                    PrintHeap(_secondVisit ? "back-" : "menu-");
                    _phase = Phase::Opening;
                    _since = std::chrono::steady_clock::now();
                    if (!_secondVisit) {
                        UnlockBySkipping(SceneControllers::LastOpt()->Stack(), _level);
                    }
                    SPEManager::StartLevel(SceneControllers::LastOpt()->Stack(), _level);
                }
                return false;
            case Phase::Opening:
                AnswerWhatStandsBefore();
                if (const Live* live = InTheLevel()) {
                    fmt::print("{}level-open {:.3f}\n", _secondVisit ? "again-" : "",
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - _since).count());
                    if (!_secondVisit) {
                        PrintMap(*live);
                    }
                    _phase = Phase::InLevel;
                    _since = std::chrono::steady_clock::now();
                    return !_back;
                }
                return false;
            case Phase::InLevel:
                if (!measuring && !_keepIntro) {
                    CloseTheIntro();
                }
                if (!_back) {
                    return true;
                }
                if (Waited()) {
                    const char* prefix = _secondVisit ? "again-" : "";
                    fmt::print("{}level-rss {:.1f}\n{}level-peak {:.1f}\n", prefix, MemoryMiB("VmRSS"), prefix,
                               MemoryMiB("VmHWM"));
                    PrintHeap(_secondVisit ? "again-level-" : "level-");
                    _phase = Phase::Back;
                    SceneControllers::LastOpt()->Stack().PopToRoot();
                }
                return false;
            case Phase::Back:
                if (MainMenuIsUsable() && _again && !_secondVisit) {
                    _secondVisit = true;
                    _phase = Phase::OnTheMenu;
                    _since = std::chrono::steady_clock::now();
                    return false;
                }
                return MainMenuIsUsable();
        }
        return false;
    }

    /// While the idle time in the level runs, before going back.
    std::optional<double> SecondsLeft() const {
        if (_phase != Phase::OnTheMenu && (_phase != Phase::InLevel || !_back)) {
            return std::nullopt;
        }
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - _since).count();
        return std::max(0.0, _idleSeconds - spent);
    }

private:
    enum class Phase { Menu, OnTheMenu, Opening, InLevel, Back };

    bool Waited() const {
        return std::chrono::steady_clock::now() - _since >= std::chrono::duration<double>(_idleSeconds);
    }

    /// A level further along the path opens only once those before it are won or skipped: the probe skips them,
    /// as a player does who accepts the offer to skip each one.
    static void UnlockBySkipping(StackRef stack, TemplateIDType level) {
        const std::optional<int> position = LevelProgression::PositionOf(level);
        if (!position) {
            return;
        }
        SPEManager::PathSPEData(stack, [level, position](SPEData& data) {
            if (LevelProgression::IsUnlocked(level, data)) {
                return;
            }
            int skipped = 0;
            for (const TemplateIDType earlier : LevelProgression::Levels().first(static_cast<std::size_t>(*position))) {
                if (!data.HasWonOrSkipped(earlier)) {
                    data.GetOrCreateLevelResults(earlier).Skipped = true;
                    ++skipped;
                }
            }
            LocalResultsVM::Save(data);
            fmt::print("answered skipped {} levels before it\n", skipped);
        });
    }

    /// Answers a message box that stands before the level as a player would, by the button's own action, and says
    /// which it answered: a new game rather than a saved one, not skipping the level, and otherwise the first answer.
    void AnswerWhatStandsBefore() {
        SceneController* tab = App().Started() ? SceneControllers::LastOpt() : nullptr;
        Alert* alert = tab ? tab->ActiveAlertOpt.Get() : nullptr;
        if (!alert || alert->Buttons.empty() || !alert->Owner().IsActiveInHierarchy() || alert == _answered.Get()) {
            return;
        }
        std::size_t chosen = 0;
        for (std::size_t at = 0; at < alert->Buttons.size(); ++at) {
            const std::string& text = alert->Buttons[at]->Text();
            if (text == "No, start a new game" || text == "Not yet" || text == "Start a new game") {
                chosen = at;
            }
        }
        fmt::print("answered \"{}\" with \"{}\"\n", alert->Text->Text(), alert->Buttons[chosen]->Text());
        _answered = tab->ActiveAlertOpt;
        alert->Buttons[chosen]->Activate();
    }

    /// A level's intro waits on the map for its Play button.
    void CloseTheIntro() {
        SceneController* tab = App().Started() ? SceneControllers::LastOpt() : nullptr;
        if (!tab) {
            return;
        }
        for (SPBalloon* balloon : tab->Owner().GetAllInChildren<SPBalloon>()) {
            if (balloon != _closedIntro.Get() && balloon->Owner().IsActiveInHierarchy() &&
                balloon->ProceedBtn->Owner().IsActiveInHierarchy() && balloon->ProceedBtn->Text() == "Play") {
                _closedIntro = balloon;
                fmt::print("answered the intro \"{}\" with \"Play\"\n", balloon->MainLabel->Text());
                balloon->ProceedBtn->Activate();
                return;
            }
        }
    }

    static const Live* InTheLevel() {
        SceneController* tab = App().Started() ? SceneControllers::LastOpt() : nullptr;
        if (!tab || tab->Stack().PendingAction()) {
            return nullptr;
        }
        for (const Live* live : tab->Owner().GetAllInChildren<Live>()) {
            if (live->Owner().IsActiveInHierarchy() && live->IsLoaded()) {
                return live;
            }
        }
        return nullptr;
    }

    static void PrintMap(const Live& live) {
        const LiveVM* vm = live.ActiveVM();
        const MapDetails* map = vm ? vm->Links.Map.get() : nullptr;
        if (map) {
            fmt::print("level-map {} {}\nlevel-territories {}\n", map->ID,
                       map->FamilyForClient ? map->FamilyForClient->Name : std::string(), map->Territories.size());
        }
    }

    TemplateIDType _level;
    bool _back;
    bool _again;
    bool _keepIntro;
    bool _secondVisit = false;
    double _idleSeconds;
    Phase _phase = Phase::Menu;
    engine::Handle<Alert> _answered;
    engine::Handle<SPBalloon> _closedIntro;
    std::chrono::steady_clock::time_point _since;
};

int RunGame(const Arguments& arguments, Watch& watch) {
    Options options;
    options.DataDirectory = arguments.DataDirectory;
    const Bytes icon = engine::ReadWholeFile(engine::ResourceDirectory() / "Sprites" / "quorvel.svg");
    const auto window =
        engine::Window::Open({.Title = "Quorvel", .Size = kDesktopSize, .IconSvg = std::string(AsText(icon))});
    engine::FrameLoop loop(*window);
    const Application application(options, SettingsFile::Load(options.Settings));
    std::optional<LevelVisit> visit;
    if (arguments.Level) {
        visit.emplace(*arguments.Level, arguments.Back, arguments.Again, arguments.KeepIntro, arguments.IdleSeconds);
    }
    loop.FrameStarted.Add([&] {
        const bool usable = visit                 ? visit->Usable(watch.IsMeasuring())
                            : arguments.IdleLevel ? IdleLevelIsUsable()
                                                  : MainMenuIsUsable();
        if (watch.Frame(usable, loop.FramesDrawn())) {
            loop.Quit();
        }
    });
    loop.Resting.Add([&](TimeSpan& soonest) {
        for (const std::optional<double> left : {watch.SecondsLeft(), visit ? visit->SecondsLeft() : std::nullopt}) {
            if (left) {
                soonest = std::min(soonest, TimeSpan::FromSeconds(*left));
            }
        }
    });
    loop.Run();
    watch.Report();
    if (!arguments.MappingsFile.empty()) {
        // Read as a stream: the file's size reads as nothing.
        std::ifstream mappings("/proc/self/smaps");
        std::ofstream(arguments.MappingsFile) << mappings.rdbuf();
    }
    if (arguments.NoTeardown) {
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    }
    return EXIT_SUCCESS;
}

/// Every template that comes with the game and opens as a level, in the order they are kept, one a line:
/// "level ID NAME".
int ListLevels() {
    for (const LazyLoadGameTemplate& entry : BuiltInTemplate::All()) {
        if (GameTemplate::IsBuiltIn(entry.ID) &&
            entry.Template().TemplateCategory == TemplateCategoryType::SinglePlayerLevel) {
            fmt::print("level {} {}\n", entry.ID, entry.TemplateName);
        }
    }
    return EXIT_SUCCESS;
}

Arguments Parse(const std::vector<std::string>& words) {
    Arguments arguments;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const auto value = [&] {
            if (at + 1 >= words.size()) {
                throw std::runtime_error(words[at] + " needs a value");
            }
            return words[++at];
        };
        if (words[at] == "--idle-level") {
            arguments.IdleLevel = true;
        } else if (words[at] == "--level") {
            arguments.Level = TemplateIDType(SharedUtility::ParseIntOr(value(), 0));
        } else if (words[at] == "--no-teardown") {
            arguments.NoTeardown = true;
        } else if (words[at] == "--back") {
            arguments.Back = true;
        } else if (words[at] == "--again") {
            arguments.Again = true;
        } else if (words[at] == "--keep-intro") {
            arguments.KeepIntro = true;
        } else if (words[at] == "--list-levels") {
            arguments.ListLevels = true;
        } else if (words[at] == "--bare") {
            arguments.Bare = true;
        } else if (words[at] == "--tick") {
            arguments.Tick = true;
        } else if (words[at] == "--idle") {
            arguments.IdleSeconds = SharedUtility::ParseIntOr(value(), 10);
        } else if (words[at] == "--settle") {
            arguments.SettleSeconds = SharedUtility::ParseIntOr(value(), 0);
        } else if (words[at] == "--smaps") {
            arguments.MappingsFile = value();
        } else if (words[at] == "--data-dir") {
            arguments.DataDirectory = value();
        } else {
            throw std::runtime_error(
                "usage: quorvel-launch [--list-levels] [--bare [--tick]] [--idle-level] "
                "[--level ID [--back [--again] | --keep-intro]] [--idle SECONDS] [--settle SECONDS] [--data-dir DIR] "
                "[--no-teardown] [--smaps FILE]");
        }
    }
    return arguments;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    using namespace quorvel;
    try {
        const Arguments arguments = Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (arguments.ListLevels) {
            return ListLevels();
        }
        if (arguments.Tick && !arguments.Bare) {
            throw std::runtime_error("--tick is for the bare window");
        }
        // The bare window draws nothing more once it is up, so it has no idle time to measure unless it ticks.
        Watch watch(arguments.Bare && !arguments.Tick ? 0 : arguments.IdleSeconds, arguments.SettleSeconds);
        return arguments.Bare ? RunBare(argc, argv, watch, arguments.Tick) : RunGame(arguments, watch);
    } catch (const std::exception& error) {
        fmt::print(stderr, "quorvel-launch: {}\n", error.what());
        return EXIT_FAILURE;
    }
}

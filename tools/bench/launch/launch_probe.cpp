#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/resource.h>

#include "app/application.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/numbers/parsing.hpp"

// Starts the game, or a bare window for comparison, and prints when it became usable (as seconds since the epoch,
// for the caller to subtract the moment it started the process), then what the process costs while it sits idle:
//
//   ready 1767000000.123456
//   cpu 0.42          percent of one core, over the idle time (not for the bare window)
//   rss 150.3         MiB resident at the end of it
//   peak 160.0        MiB at most
//
// With --idle-level the idle time is taken on the first Idle level instead, opened from the main menu as the Idle
// button opens it.
//
// Usage: quorvel-launch [--bare] [--idle-level] [--idle SECONDS] [--data-dir DIR]
namespace quorvel {
namespace {

constexpr engine::Vector2Int kDesktopSize{1280, 800};
/// The game is usable once the main menu has been drawn and nothing slides or waits: its second frame at the least.
constexpr int kLeastFramesToBeUsable = 2;

struct Arguments {
    bool Bare = false;
    bool IdleLevel = false;
    double IdleSeconds = 10;
    std::filesystem::path DataDirectory;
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

/// Watches the frames from the first one drawn until the idle time has passed.
class Watch {
public:
    explicit Watch(double idleSeconds) : _idleSeconds(idleSeconds) {}

    /// Call once a frame. Returns true when it is time to stop.
    bool Frame(bool usable) {
        ++_frames;
        if (!_readyAt && usable && _frames >= kLeastFramesToBeUsable) {
            _readyAt = SecondsSinceEpoch();
            fmt::print("ready {:.6f}\n", *_readyAt);
            std::fflush(stdout);
            _idleStart = Now();
            _cpuAtStart = CpuSeconds();
            _framesAtStart = _frames;
        }
        return _readyAt && Now() - _idleStart >= _idleSeconds;
    }

    /// Until the idle time ends, once it has begun, so that a resting loop wakes to end it.
    std::optional<double> SecondsLeft() const {
        return _readyAt ? std::optional(std::max(0.0, _idleStart + _idleSeconds - Now())) : std::nullopt;
    }

    void Report() const {
        if (_idleSeconds > 0) {
            fmt::print("cpu {:.2f}\n", 100 * (CpuSeconds() - _cpuAtStart) / (Now() - _idleStart));
            fmt::print("frames {:.2f}\n", (_frames - _framesAtStart) / (Now() - _idleStart));
        }
        fmt::print("rss {:.1f}\npeak {:.1f}\n", MemoryMiB("VmRSS"), MemoryMiB("VmHWM"));
    }

private:
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double _idleSeconds;
    int _frames = 0;
    std::optional<double> _readyAt;
    double _idleStart = 0;
    double _cpuAtStart = 0;
    int _framesAtStart = 0;
};

/// The least that Qt draws with OpenGL: a window that clears itself, redrawn only when asked.
class BareWindow final : public QOpenGLWindow {
public:
    explicit BareWindow(Watch& watch) : _watch(watch) {
        connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
            if (_watch.Frame(true)) {
                QGuiApplication::quit();
            } else {
                update();
            }
        });
    }

private:
    void paintGL() override {
        context()->functions()->glClearColor(0.1f, 0.1f, 0.12f, 1);
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
    }

    Watch& _watch;
};

int RunBare(int argc, char** argv, Watch& watch) {
    QGuiApplication application(argc, argv);
    BareWindow window(watch);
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

int RunGame(const Arguments& arguments, Watch& watch) {
    Options options;
    options.DataDirectory = arguments.DataDirectory;
    const Bytes icon = engine::ReadWholeFile(engine::ResourceDirectory() / "Sprites" / "quorvel.svg");
    const auto window =
        engine::Window::Open({.Title = "Quorvel", .Size = kDesktopSize, .IconSvg = std::string(AsText(icon))});
    engine::FrameLoop loop(*window);
    const Application application(options, SettingsFile::Load(options.Settings));
    loop.FrameStarted.Add([&] {
        if (watch.Frame(arguments.IdleLevel ? IdleLevelIsUsable() : MainMenuIsUsable())) {
            loop.Quit();
        }
    });
    loop.Resting.Add([&](TimeSpan& soonest) {
        if (const std::optional<double> left = watch.SecondsLeft()) {
            soonest = std::min(soonest, TimeSpan::FromSeconds(*left));
        }
    });
    loop.Run();
    watch.Report();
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
        } else if (words[at] == "--bare") {
            arguments.Bare = true;
        } else if (words[at] == "--idle") {
            arguments.IdleSeconds = SharedUtility::ParseIntOr(value(), 10);
        } else if (words[at] == "--data-dir") {
            arguments.DataDirectory = value();
        } else {
            throw std::runtime_error("usage: quorvel-launch [--bare] [--idle-level] [--idle SECONDS] [--data-dir DIR]");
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
        // The bare window draws nothing more once it is up, so it has no idle time to measure.
        Watch watch(arguments.Bare ? 0 : arguments.IdleSeconds);
        return arguments.Bare ? RunBare(argc, argv, watch) : RunGame(arguments, watch);
    } catch (const std::exception& error) {
        fmt::print(stderr, "quorvel-launch: {}\n", error.what());
        return EXIT_FAILURE;
    }
}

#include "engine/platform/window.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/types.h>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/offscreen_window.hpp"
#include "engine/services/clipboard.hpp"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;

/// An X server for this process alone, which ends with it, together with any client it still serves (such as a
/// clipboard owner that outlived its test).
class PrivateDisplay {
public:
    PrivateDisplay() {
        // The shell names the server at once; the server names its display once it is ready.
        std::FILE* output = popen("Xvfb -displayfd 1 -screen 0 800x600x24 2>/dev/null & echo pid $!", "r");
        _read = std::fscanf(output, " pid %d %d", &_server, &_number);
        pclose(output);
    }

    ~PrivateDisplay() {
        if (_server > 0) {
            kill(_server, SIGTERM);
        }
    }

    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Started() const { return _read == 2; }
    int Number() const { return _number; }

private:
    pid_t _server = -1;
    int _number = -1;
    int _read = 0;
};

/// Points this process at its private display, started for its first test that needs one: the windowing layer keeps
/// its connection to the display that it first met.
void StartPrivateDisplay() {
    static const PrivateDisplay display;
    ASSERT_TRUE(display.Started());
    setenv("DISPLAY", fmt::format(":{}", display.Number()).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

/// Marks the process that `RunAloneInAProcess` started.
constexpr const char* kAlone = "QUORVEL_WINDOW_TEST_ALONE";

/// Runs the current test again in a process of its own, for what a process can set up only once, and takes on its
/// outcome: it passes only if the test ran there and passed.
void RunAloneInAProcess() {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string command =
        fmt::format("{}=1 '{}' --gtest_filter='{}.{}' 2>&1", kAlone,
                    std::filesystem::read_symlink("/proc/self/exe").string(), test.test_suite_name(), test.name());
    std::FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    for (char part[512]; std::fgets(part, sizeof part, output);) {
        said += part;
    }
    const int status = pclose(output);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("[  PASSED  ] 1 test."), std::string::npos) << said;
}

struct Describe {
    std::string operator()(const RawPointer& e) const {
        return fmt::format("pointer {} button {} at {} {}", int(e.Phase), int(e.Button), e.Position.x, e.Position.y);
    }
    std::string operator()(const RawWheel& e) const { return fmt::format("wheel {}", e.Delta.y); }
    std::string operator()(const RawKey& e) const {
        return fmt::format("key {} {}{}", int(e.Key), e.Down ? "down" : "up", e.Held.Control ? " control" : "");
    }
    std::string operator()(const RawText& e) const { return "text " + e.Text; }
    std::string operator()(const RawComposition& e) const { return "composing " + e.Text; }
    std::string operator()(WindowEvent e) const { return fmt::format("window {}", int(e)); }
};

/// The threads of this process that Mesa's software renderer draws on.
int SoftwareDrawingThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name.starts_with("llvmpipe-");
    }
    return count;
}

/// What the display server shows of the window with that title, from the lower left corner as frames count.
class ShownPicture {
public:
    explicit ShownPicture(const std::string& title) {
        Display* display = XOpenDisplay(nullptr);
        std::FILE* output = popen(fmt::format("xdotool search --name '{}'", title).c_str(), "r");
        unsigned long window = 0;
        const int read = std::fscanf(output, "%lu", &window);
        pclose(output);
        EXPECT_EQ(read, 1) << title;
        XWindowAttributes attributes{};
        if (read == 1 && XGetWindowAttributes(display, window, &attributes)) {
            _height = attributes.height;
            _image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        }
        XCloseDisplay(display);
    }

    ~ShownPicture() {
        if (_image) {
            XDestroyImage(_image);
        }
    }

    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    /// As 0xRRGGBB.
    unsigned long At(int x, int y) const { return _image ? XGetPixel(_image, x, _height - 1 - y) & 0xFFFFFF : 0; }

private:
    XImage* _image = nullptr;
    int _height = 0;
};

/// Runs the command, then returns the events up to the expected one.
std::vector<std::string> Provoke(Window& window, const std::string& command, const PlatformEvent& expected) {
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string last = std::visit(Describe(), expected);
    std::vector<std::string> seen;
    for (int waits = 0; waits < 300 && !std::ranges::count(seen, last); ++waits) {
        for (const PlatformEvent& event : window.WaitForEvents(100ms)) {
            seen.push_back(std::visit(Describe(), event));
        }
    }
    EXPECT_THAT(seen, testing::Contains(last)) << command;
    return seen;
}

TEST(WindowDeathTest, WithoutADisplayItExplainsInOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unsetenv(variable);
    }
    EXPECT_THROW(Window::Open({}), PlatformError);
    setenv("DISPLAY", ":4321", 1);
    EXPECT_EXIT(Window::Open({}), testing::ExitedWithCode(1), "^Cannot open a window[^\n]*\n$");
}

/// The graphics start beside the rest of the program, so a driver without them is found after the window opened: the
/// frame loop still stops with the one line that opening it used to give.
TEST(WindowDeathTest, WithoutOpenGL33TheLoopStopsAndExplainsInOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NO_FATAL_FAILURE(StartPrivateDisplay());
    const auto drawOnce = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        const auto window = Window::Open({});
        Frame frame;
        frame.Interface.Reset(window->Screen().Size);
        window->Present(frame);
        try {
            window->ThrowIfUnusable();
        } catch (const PlatformError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            std::exit(1);
        }
        std::exit(0);
    };
    EXPECT_EXIT(drawOnce(), testing::ExitedWithCode(1), "neither OpenGL 3.3 nor OpenGL ES 3.0");
}

TEST(Window, DrawsAndHearsARealDisplay) {
    ASSERT_NO_FATAL_FAILURE(StartPrivateDisplay());
    const auto window = Window::Open({.Title = "Under test", .Size = {400, 400}});
    const std::string target = "xdotool search --name 'Under test' ";
    Provoke(*window, "true", WindowEvent::Exposed);

    Frame frame;
    frame.Interface.Reset(window->Screen().Size);
    frame.Interface.DrawRect({0, 0, 10, 10}, kWhite);
    window->Present(frame);
    EXPECT_EQ(window->Capture(frame).At(5, 5), kWhite.ToBytes());

    Provoke(*window, target + "windowfocus mousemove --window %1 30 0 click 3",
            RawPointer{PointerPhase::Up, {30.5f, 399.5f}, MouseButton::Right});
    Provoke(*window, "xdotool click 5", RawWheel{.Delta = {0, -1}});
    Provoke(*window, "xdotool key shift+a", RawText{"A"});
    EXPECT_THAT(Provoke(*window, "xdotool key Return ctrl+v", RawKey{.Key = KeyCode::V, .Held = {.Control = true}}),
                testing::Not(testing::Contains(testing::StartsWith("text"))));

    Provoke(*window, target + "windowsize 500 350", WindowEvent::Resized);
    EXPECT_EQ(window->Screen().Size, Vector2Int(500, 350));

    Provoke(*window, "printf 'é' | xclip -selection clipboard >/dev/null 2>&1; xdotool key x", RawText{"x"});
    EXPECT_EQ(Clipboard::Text(), "é");
    // Taking the clipboard back is what ends xclip.
    Clipboard::SetText("");

    std::raise(SIGTERM);
    Provoke(*window, "true", WindowEvent::CloseRequested);
}

TEST(Window, ASoftwareRendererDrawsOnTheThreadsChosenForTheWindow) {
    const std::vector<std::tuple<Vector2Int, int, int>> cases = {
        {{1280, 800}, 15, 2}, {{1920, 1080}, 15, 4}, {{390, 844}, 15, 1},
        {{3840, 2160}, 6, 6}, {{0, 0}, 15, 1},       {{1280, 800}, 0, 1},
    };
    for (const auto& [size, cores, threads] : cases) {
        EXPECT_EQ(DrawingThreadsFor(size, cores), threads) << size.x << "x" << size.y << " on " << cores;
    }

    // The renderer chooses its threads once a process, for its first window, and the driver is chosen there too: the
    // window is opened in a process of its own, drawn by the software renderer whatever the machine's graphics are.
    if (std::getenv(kAlone) == nullptr) {
        return RunAloneInAProcess();
    }
    ASSERT_NO_FATAL_FAILURE(StartPrivateDisplay());
    unsetenv("LP_NUM_THREADS");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    const auto window = Window::Open({.Title = "Threads", .Size = {400, 400}, .DrawingThreads = 3});
    Provoke(*window, "true", WindowEvent::Exposed);
    Frame frame;
    frame.Interface.Reset(window->Screen().Size);
    frame.Interface.DrawRect({0, 0, 10, 10}, kWhite);
    window->Present(frame);
    ASSERT_TRUE(Graphics::DeviceName().starts_with("llvmpipe")) << "drawn by " << Graphics::DeviceName();
    EXPECT_EQ(SoftwareDrawingThreads(), 3);
}

/// A frame that changed only in part is drawn and shown only there, and a resize after such frames still gets the
/// whole picture at the new size.
TEST(Window, ShowsAFrameThatChangedInPartAndThenOneOfANewSize) {
    ASSERT_NO_FATAL_FAILURE(StartPrivateDisplay());
    const auto window = Window::Open({.Title = "In part", .Size = {200, 150}});
    Provoke(*window, "true", WindowEvent::Exposed);
    constexpr Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};
    constexpr unsigned long kShownBlue = 0x0000FF, kShownRed = 0xFF0000, kShownGreen = 0x00FF00, kShownWhite = 0xFFFFFF;
    const auto frame = [&](const Rect& square, const Color& colour) {
        Frame made;
        made.Background = kBlue;
        made.Interface.Reset(window->Screen().Size);
        made.Interface.DrawRect({10, 10, 20, 20}, kWhite);
        made.Interface.DrawRect(square, colour);
        return made;
    };

    // The first frame after the window was exposed is drawn whole, and so is the next, which the renderer then keeps.
    window->Present(frame({150, 100, 20, 20}, kRed));
    window->Present(frame({150, 100, 20, 20}, kRed));
    window->Present(frame({150, 100, 20, 20}, kGreen));
    {
        const ShownPicture shown("In part");
        EXPECT_EQ(shown.At(160, 110), kShownGreen) << "the changed square is shown";
        EXPECT_EQ(shown.At(20, 20), kShownWhite);
        EXPECT_EQ(shown.At(100, 75), kShownBlue);
    }

    Provoke(*window, "xdotool search --name 'In part' windowsize 260 180", WindowEvent::Resized);
    ASSERT_EQ(window->Screen().Size, Vector2Int(260, 180));
    window->Present(frame({230, 150, 20, 20}, kGreen));
    window->Present(frame({230, 150, 20, 20}, kGreen));
    window->Present(frame({230, 150, 20, 20}, kRed));
    const ShownPicture shown("In part");
    EXPECT_EQ(shown.At(240, 160), kShownRed);
    EXPECT_EQ(shown.At(20, 20), kShownWhite);
    for (const Vector2Int at : {Vector2Int{250, 5}, Vector2Int{5, 175}, Vector2Int{210, 170}, Vector2Int{100, 75}}) {
        EXPECT_EQ(shown.At(at.x, at.y), kShownBlue) << "beyond the old size, at " << at.x << " " << at.y;
    }
}

/// As a tool that draws without a window and then opens one, such as the benchmark: on the same thread, after text.
TEST(Window, OpensAfterPicturesWereDrawnWithoutIt) {
    ASSERT_NO_FATAL_FAILURE(StartPrivateDisplay());
    Window::UseDisplay();
    Frame frame;
    frame.Interface.Reset({40, 40});
    frame.Interface.DrawRect({0, 0, 10, 10}, kWhite);
    OffscreenWindow offscreen({.Size = {40, 40}});
    EXPECT_EQ(offscreen.Capture(frame).At(5, 5), kWhite.ToBytes());

    const auto window = Window::Open({.Title = "After pictures", .Size = {400, 400}});
    Provoke(*window, "true", WindowEvent::Exposed);
    frame.Interface.Reset(window->Screen().Size);
    frame.Interface.DrawRect({0, 0, 10, 10}, kWhite);
    window->Present(frame);
    EXPECT_EQ(window->Capture(frame).At(5, 5), kWhite.ToBytes());
}

}  // namespace
}  // namespace quorvel::engine

#include "engine/platform/window.hpp"

#include <QGuiApplication>
#include <QIcon>
#include <QInputMethodQueryEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include <sys/eventfd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/graphics/gl/context.hpp"
#include "engine/graphics/gl/renderer.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/qt/application.hpp"
#include "engine/qt/area_present.hpp"
#include "engine/qt/images.hpp"
#include "engine/qt/input.hpp"

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNoOpenGL = "Cannot draw: the graphics driver offers neither OpenGL 3.3 nor OpenGL ES 3.0.";
constexpr auto kRefinementDelay = 120ms;
constexpr const char* kSoftwareThreadsVariable = "LP_NUM_THREADS";

/// In the order of CursorShape.
constexpr Qt::CursorShape kCursors[] = {
    Qt::ArrowCursor,   Qt::PointingHandCursor, Qt::IBeamCursor, Qt::SizeAllCursor, Qt::SizeHorCursor,
    Qt::SizeVerCursor, Qt::SizeFDiagCursor,    Qt::CrossCursor, Qt::BusyCursor,    Qt::ForbiddenCursor};

QSurfaceFormat FormatFor(QSurfaceFormat::RenderableType type) {
    QSurfaceFormat format;
    format.setRenderableType(type);
    format.setVersion(3, type == QSurfaceFormat::OpenGL ? 3 : 0);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    return format;
}

/// Makes the context, which on first use loads the graphics driver: with a software renderer that is the longest
/// single step of the start. On X it is made on a thread of its own while the game builds its first screen, and the
/// window, whose pixels must suit the context, is made once the context is there.
class ContextMaker {
public:
    ContextMaker() {
        if (QGuiApplication::platformName() == "xcb") {
            _thread = std::thread([this] { Make(QGuiApplication::instance()->thread()); });
        }
    }

    ~ContextMaker() {
        if (_thread.joinable()) {
            _thread.join();
        }
    }

    ContextMaker(const ContextMaker&) = delete;
    ContextMaker& operator=(const ContextMaker&) = delete;

    /// Whether `Take` would not wait.
    bool IsReady() const { return !_thread.joinable() || _made; }

    /// Waits for the context and hands it over, for the main thread to use. Throws PlatformError.
    std::unique_ptr<QOpenGLContext> Take() {
        if (_thread.joinable()) {
            _thread.join();
        } else if (!_context && !_failed) {
            Make(nullptr);
        }
        if (_failed) {
            std::rethrow_exception(_failed);
        }
        return std::move(_context);
    }

private:
    /// With `home`, the context is moved to that thread when made.
    void Make(QThread* home) {
        try {
            auto context = std::make_unique<QOpenGLContext>();
            if (!TryCreate(*context, FormatFor(QSurfaceFormat::OpenGL)) &&
                !TryCreate(*context, FormatFor(QSurfaceFormat::OpenGLES))) {
                throw PlatformError(kNoOpenGL);
            }
            if (home) {
                // The share group goes with its context: it is deleted later on its own thread when its last
                // context goes, and this thread has ended by then.
                context->shareGroup()->moveToThread(home);
                context->moveToThread(home);
            }
            _context = std::move(context);
        } catch (...) {
            _failed = std::current_exception();
        }
        _made = true;
    }

    static bool TryCreate(QOpenGLContext& context, const QSurfaceFormat& format) {
        context.setFormat(format);
        return context.create() && context.format().version() >= format.version();
    }

    std::unique_ptr<QOpenGLContext> _context;
    std::exception_ptr _failed;
    std::atomic<bool> _made = false;
    std::thread _thread;
};

class WindowContext final : public gl::Context {
public:
    WindowContext(QWindow& window, std::unique_ptr<QOpenGLContext> context)
        : _window(window), _context(std::move(context)) {
        gl::ReleaseHeadlessContext();
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.setFormat(_context->format());
        window.create();
        if (!_context->makeCurrent(&window)) {
            throw PlatformError(kNoOpenGL);
        }
    }

    void MakeCurrent() override { _context->makeCurrent(&_window); }
    GLuint Framebuffer() const { return _context->defaultFramebufferObject(); }
    void Swap() { _context->swapBuffers(&_window); }

    /// Offers to show only part of the frames from now on, where the driver can; the context must be current.
    void OfferPartialShows() { _areaPresent = qt::AreaPresent::ForCurrent(*_context); }

    /// Shows the frame just drawn into the back buffer, of which only `presented` changed: a software renderer on X
    /// then copies only those pixels to the window, and nothing for a frame that did not change. Elsewhere the whole
    /// buffer is swapped.
    void Show(const gl::Presented& presented) {
        if (!_areaPresent || (!presented.IsUnchanged && !presented.Area)) {
            Swap();
        } else if (const std::optional<Rect>& area = presented.Area) {
            _areaPresent->Show(static_cast<int>(area->X), static_cast<int>(area->Y), static_cast<int>(area->Width),
                               static_cast<int>(area->Height));
        }
    }

private:
    QWindow& _window;
    std::unique_ptr<QOpenGLContext> _context;
    std::optional<qt::AreaPresent> _areaPresent;
};

/// Turns SIGTERM and SIGINT into a call on the main thread, so that the game can save. A second one kills as usual.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> onSignal) {
        QObject::connect(&_notifier, &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
            eventfd_t count = 0;
            eventfd_read(Descriptor(), &count);
            onSignal();
        });
        Handle([](int) { eventfd_write(Descriptor(), 1); });
    }

    ~TerminationWatch() { Handle(SIG_DFL); }

private:
    static int Descriptor() {
        static const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        return descriptor;
    }

    static void Handle(void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    QSocketNotifier _notifier{Descriptor(), QSocketNotifier::Read};
};

/// Collects what Qt says about the window, for the frame loop to fetch.
class EventWindow final : public QWindow {
public:
    std::vector<PlatformEvent> Events;
    std::optional<TextInputState> TextInput;
    /// Set when the window's contents may have been lost or resized, until a frame is drawn whole.
    bool Damaged = true;

private:
    bool event(QEvent* event) override {
        if (_input.Translate(*event)) {
            event->accept();
            return true;
        }
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::ScreenChangeInternal:
                Damaged = true;
                Events.emplace_back(WindowEvent::Resized);
                break;
            case QEvent::Expose:
                Damaged = true;
                Events.emplace_back(WindowEvent::Exposed);
                break;
            case QEvent::FocusIn: Events.emplace_back(WindowEvent::FocusGained); break;
            case QEvent::FocusOut: Events.emplace_back(WindowEvent::FocusLost); break;
            case QEvent::WindowStateChange: NotePause(windowStates().testFlag(Qt::WindowMinimized)); break;
            case QEvent::InputMethodQuery: Answer(*static_cast<QInputMethodQueryEvent*>(event)); return true;
            case QEvent::Close:
                Events.emplace_back(WindowEvent::CloseRequested);
                event->ignore();
                return true;
            default: break;
        }
        return QWindow::event(event);
    }

    void NotePause(bool paused) {
        if (std::exchange(_isPaused, paused) != paused) {
            Events.emplace_back(paused ? WindowEvent::Paused : WindowEvent::Resumed);
        }
    }

    void Answer(QInputMethodQueryEvent& query) const {
        query.setValue(Qt::ImEnabled, TextInput.has_value());
        if (TextInput) {
            Qt::InputMethodHints hints;
            hints.setFlag(Qt::ImhHiddenText, TextInput->Password).setFlag(Qt::ImhSensitiveData, TextInput->Password);
            hints.setFlag(Qt::ImhPreferNumbers, TextInput->Numeric).setFlag(Qt::ImhMultiLine, TextInput->MultiLine);
            query.setValue(Qt::ImHints, hints.toInt());

            const Rect& caret = TextInput->Caret;
            const qreal scale = devicePixelRatio();
            query.setValue(Qt::ImCursorRectangle,
                           QRectF(caret.X / scale, height() - caret.YMax() / scale, 1, caret.Height / scale));
        }
        query.accept();
    }

    qt::InputTranslator _input{*this, [this](PlatformEvent event) { Events.push_back(std::move(event)); }};
    bool _isPaused = false;
};

class DesktopWindow final : public Window {
public:
    explicit DesktopWindow(const WindowOptions& options) {
        _window.setTitle(qt::ToQt(options.Title));
        _window.setMinimumSize({options.MinimumSize.x, options.MinimumSize.y});
        _window.resize(QSize(options.Size.x, options.Size.y).boundedTo(_window.screen()->availableSize()));
        if (const auto icon = options.IconSvg.empty() ? std::nullopt : Bitmap::FromSvg(options.IconSvg)) {
            _window.setIcon(QPixmap::fromImage(qt::ToQt(*icon)));
        }
        _refinement.setSingleShot(true);
        _refinement.callOnTimeout([this] { _window.Events.emplace_back(WindowEvent::Exposed); });
        // Until the first frame needs it, as does anything that asks the active renderer.
        gl::Renderer::SetPending([this]() -> gl::Renderer& { return Renderer(); });
    }

    ~DesktopWindow() override { gl::Renderer::SetPending({}); }

    ScreenInfo Screen() const override {
        const float scale = _window.devicePixelRatio();
        return {.Size = glm::max(Vector2Int(glm::round(Vector2(_window.width(), _window.height()) * scale)), 1),
                .Scale = scale,
                .Dpi = static_cast<float>(_window.screen()->physicalDotsPerInch()) * scale};
    }

    std::vector<PlatformEvent> WaitForEvents(std::chrono::milliseconds timeout) override {
        // The window shows as soon as it can, even before anything is drawn into it.
        if (!_renderer && !_unusable && _contextMaker.IsReady()) {
            TryMakeRenderer();
        }
        MainThread::Wait(_window.Events.empty() ? timeout : 0ms);
        return std::exchange(_window.Events, {});
    }

    void Present(const Frame& frame) override {
        // The first frame makes the window, which shows it; what it draws is shown once the window has been exposed.
        if (!TryMakeRenderer()) {
            return;
        }
        if (_window.isExposed()) {
            // On X a software renderer copies each frame to the window and keeps it, so a frame drawn only where it
            // changed comes out whole; elsewhere, and after the window was exposed or resized, all of it is drawn.
            const bool keepsPicture = _keepsPicture && !std::exchange(_window.Damaged, false);
            const gl::Presented presented =
                _renderer->Present(frame, _context->Framebuffer(), Screen().Size, keepsPicture);
            _context->Show(presented);
            presented.IsDraft ? _refinement.start(kRefinementDelay) : _refinement.stop();
            _renderer->ThrowWhatFailedWhileDrawing();
        }
    }

    Bitmap Capture(const Frame& frame) override { return Renderer().Capture(frame, Screen().Size); }

    bool IsExposed() const override { return _renderer && _window.isExposed(); }

    void ThrowIfUnusable() const override {
        if (_unusable) {
            std::rethrow_exception(_unusable);
        }
    }

    void ReleaseAbandoned() override {
        // As drawing does, only while the window can be drawn into; otherwise at the next frame that draws.
        if (_renderer && _window.isExposed()) {
            _renderer->ReleaseAbandoned();
        }
    }

    void Rest() override {
        if (_renderer && _window.isExposed()) {
            _renderer->Rest();
        }
    }

    void SetCursor(CursorShape shape) override { _window.setCursor(kCursors[static_cast<int>(shape)]); }

    void SetCursor(const Bitmap& picture, Vector2Int hotSpot) override {
        _window.setCursor(QCursor(QPixmap::fromImage(qt::ToQt(picture)), hotSpot.x, hotSpot.y));
    }

    void SetTextInput(const std::optional<TextInputState>& state) override {
        if (state == _window.TextInput) {
            return;
        }
        QInputMethod& inputMethod = *QGuiApplication::inputMethod();
        if (!state) {
            inputMethod.reset();
        }
        _window.TextInput = state;
        inputMethod.update(Qt::ImQueryAll);
        inputMethod.setVisible(state.has_value());
    }

    void SetFullScreen(bool fullScreen) override {
        _window.setWindowStates(_window.windowStates().setFlag(Qt::WindowFullScreen, fullScreen));
    }

    bool IsFullScreen() const override { return _window.windowStates().testFlag(Qt::WindowFullScreen); }

    void SetWindowedSize(Vector2Int size) override {
        SetFullScreen(false);
        _window.resize(size.x, size.y);
    }

private:
    /// False, and the window unusable, when the graphics cannot start.
    bool TryMakeRenderer() {
        if (!_unusable) {
            try {
                Renderer();
            } catch (const PlatformError&) {
                _unusable = std::current_exception();
            }
        }
        return !_unusable;
    }

    gl::Renderer& Renderer() {
        ThrowIfUnusable();
        if (!_renderer) {
            auto context = std::make_unique<WindowContext>(_window, _contextMaker.Take());
            _context = context.get();
            _renderer.emplace(std::move(context));
            _keepsPicture = _renderer->DrawsInSoftware() && QGuiApplication::platformName() == "xcb";
            if (_keepsPicture) {
                _context->OfferPartialShows();
            }
            _window.show();
            _window.requestActivate();
        }
        return *_renderer;
    }

    EventWindow _window;
    /// Started as the window is made, so that it has the longest to run beside the rest of the start.
    ContextMaker _contextMaker;
    /// Owned by the renderer.
    WindowContext* _context = nullptr;
    std::optional<gl::Renderer> _renderer;
    /// Asks for the frame again once a draft has stood still.
    QTimer _refinement;
    bool _keepsPicture = false;
    std::exception_ptr _unusable;
    TerminationWatch _termination{[this] { _window.Events.emplace_back(WindowEvent::CloseRequested); }};
};

}  // namespace

int DrawingThreadsFor(Vector2Int size, int cores) {
    constexpr double kPixelsEach = 720.0 * 720.0;
    const double pixels = static_cast<double>(std::max(size.x, 0)) * std::max(size.y, 0);
    return std::clamp(static_cast<int>(std::lround(pixels / kPixelsEach)), 1, std::max(cores, 1));
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // Mesa's software renderer reads its thread count once, as it starts for the display.
    if (!std::getenv(kSoftwareThreadsVariable)) {
        const int threads =
            options.DrawingThreads > 0
                ? options.DrawingThreads
                : DrawingThreadsFor(options.Size, static_cast<int>(std::thread::hardware_concurrency()));
        setenv(kSoftwareThreadsVariable, std::to_string(threads).c_str(), 1);
    }
#if defined(__GLIBC__)
    // Large blocks, such as textures and the driver's buffers, go back to the system when freed. Left to itself the
    // C library raises this threshold once the first of them is freed and keeps the later ones in its heap, so what a
    // game leaves behind would stay resident on the menu.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    UseDisplay();
    return std::make_unique<DesktopWindow>(options);
}

void Window::UseDisplay() {
    qt::StartOnDisplay();
}

}  // namespace quorvel::engine

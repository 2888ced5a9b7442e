#include "engine/graphics/gl/renderer.hpp"

#include <algorithm>

#include "engine/graphics/gl/uploads.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/main_thread.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine::gl {
namespace {

Renderer* activeRenderer = nullptr;
std::function<Renderer&()> pendingRenderer;

std::unique_ptr<Context> MadeCurrent(std::unique_ptr<Context> context) {
    context->MakeCurrent();
    return context;
}

Bitmap ReadBoundFramebuffer(Vector2Int size) {
    Bitmap picture(size);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, picture.Pixels().data());
    for (Color32& pixel : picture.Pixels()) {
        if (pixel.A != 0 && pixel.A != 255) {
            for (std::uint8_t* channel : {&pixel.R, &pixel.G, &pixel.B}) {
                *channel = std::min(255, (*channel * 255 + pixel.A / 2) / pixel.A);
            }
        }
    }
    return picture;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Context> context)
    : _context(MadeCurrent(std::move(context))),
      _pool(std::make_shared<ObjectPool>()),
      _deviceName(GetString(GL_RENDERER)),
      _interface(*_pool),
      _world(*_pool),
      _previous(std::exchange(activeRenderer, this)) {
    glGetIntegerv(GL_MAX_SAMPLES, &_maxSamples);
}

Renderer::~Renderer() {
    activeRenderer = _previous;
}

Renderer& Renderer::Active() {
    // A window's before one drawn without a display, even one made earlier: what is drawn now must be on the
    // window's device, where the frames are.
    if (pendingRenderer) {
        return pendingRenderer();
    }
    if (activeRenderer) {
        return *activeRenderer;
    }
    // Never destroyed: the driver has shut down by the time statics are.
    return *new Renderer(CreateHeadlessContext());
}

void Renderer::SetPending(std::function<Renderer&()> make) {
    pendingRenderer = std::move(make);
}

Presented Renderer::Present(const Frame& frame, GLuint framebuffer, Vector2Int size, bool keepsPicture) {
    Begin();
    Surface::Format format = WorldFormat(size);
    const bool isDraft = format.Samples > 0 && _deviceName.starts_with("llvmpipe") && HasCameraMoved(frame);
    if (isDraft) {
        format.Samples = 0;
    }
    if (!keepsPicture || isDraft) {
        _presented.Forget();
        Draw(frame, framebuffer, format);
        return {.IsDraft = isDraft};
    }
    const std::optional<Rect> area = ChangedArea(frame, format);
    if (!_presented.HasCompared()) {
        _presented.Compare(frame.Interface);
    }
    Presented presented{.IsUnchanged = !area};
    if (area) {
        const bool whole = *area == Rect{0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
        if (!whole) {
            presented.Area = area;
        }
        Draw(frame, framebuffer, format, presented.Area);
    }
    _presented.Keep();
    _presentedBackground = frame.Background;
    _presentedSize = size;
    return presented;
}

std::optional<Rect> Renderer::ChangedArea(const Frame& frame, const Surface::Format& format) {
    const Rect whole{0, 0, static_cast<float>(format.Size.x), static_cast<float>(format.Size.y)};
    const bool worldSame = frame.World.empty() ? _worldShown.Passes.empty()
                                               : frame.World == _worldShown.Passes &&
                                                     frame.Background.WithAlpha(1) == _worldShown.Background &&
                                                     format == _worldShown.Format;
    if (!_presented.IsKept() || _presentedSize != format.Size || _presentedBackground != frame.Background ||
        !worldSame) {
        return whole;
    }
    const std::optional<Rect> changed = _presented.ChangedArea(frame.Interface);
    if (!changed) {
        return std::nullopt;
    }
    // Out to whole pixels, as the scissor takes them.
    const Vector2 min = glm::floor(changed->Min());
    const Vector2 max = glm::ceil(changed->Max());
    const Rect area = Rect::FromMinMax(min, max).Intersection(whole);
    return area.IsEmpty() ? std::nullopt : std::optional(area);
}

void Renderer::Draw(const Frame& frame, GLuint framebuffer, const Surface::Format& format,
                    const std::optional<Rect>& within) {
    const Vector2Int size = format.Size;
    if (frame.World.empty()) {
        // A screen without a world, such as the menus, has no use for the world's buffers, which at a window's size
        // and with multisampling come to tens of megabytes.
        _worldShown = {};
        if (_worldMultisampled.Framebuffer() != 0 || _worldResolved.Framebuffer() != 0) {
            _worldMultisampled.Release();
            _worldResolved.Release();
            // Now rather than at the next frame, which may be long in coming on a screen at rest.
            _pool->DeleteAbandoned();
            glFinish();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (within) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(within->X), static_cast<GLint>(within->Y), static_cast<GLsizei>(within->Width),
                      static_cast<GLsizei>(within->Height));
        }
        ClearTo(frame.Background.WithAlpha(1));
        glDisable(GL_SCISSOR_TEST);
    } else {
        WorldPicture picture{frame.World, frame.Background.WithAlpha(1), format};
        if (picture != _worldShown) {
            _worldShown = {};
            if (format.Samples > 0) {
                DrawWorld(picture, _worldMultisampled);
                RunWhileDrawing();
                // Only the colours are copied into it, so it needs no depth of its own.
                _worldResolved.Bind(*_pool, {.Size = size});
                Blit(_worldMultisampled.Framebuffer(), _worldResolved.Framebuffer(), size);
            } else {
                DrawWorld(picture, _worldResolved);
                RunWhileDrawing();
            }
            _worldShown = std::move(picture);
        }
        within ? BlitArea(_worldResolved.Framebuffer(), framebuffer, size, *within)
               : Blit(_worldResolved.Framebuffer(), framebuffer, size);
    }
    _interface.Paint(frame.Interface, size, within);
    RunWhileDrawing();
}

/// A software renderer draws the world on threads of its own from the flush until a copy of it is asked for, so work
/// that waits on the disk is done here rather than before the frame.
void Renderer::RunWhileDrawing() {
    if (!MainThread::HasWorkWhileDrawing()) {
        return;
    }
    glFlush();
    try {
        MainThread::RunWhileDrawing();
    } catch (...) {
        if (!_failedWhileDrawing) {
            _failedWhileDrawing = std::current_exception();
        }
    }
}

void Renderer::ThrowWhatFailedWhileDrawing() {
    if (const std::exception_ptr failed = std::exchange(_failedWhileDrawing, nullptr)) {
        std::rethrow_exception(failed);
    }
}

Bitmap Renderer::Capture(const Frame& frame, Vector2Int size) {
    Begin();
    Surface surface;
    surface.Bind(*_pool, {size});
    Draw(frame, surface.Framebuffer(), WorldFormat(size));
    Bitmap picture = ReadBoundFramebuffer(size);
    ThrowWhatFailedWhileDrawing();
    return picture;
}

void Renderer::RenderToTexture(const WorldPass& pass, Texture& target) {
    Assert::Fatal(target.IsRenderTarget(), "The texture is not a render target");
    Begin();
    Surface scratch;
    DrawWorld({{pass}, kClear, WorldFormat(target.Size())}, scratch);
    Blit(scratch.Framebuffer(), FramebufferFor(target), target.Size());
    target.MarkRendered();
}

Bitmap Renderer::ReadPixels(const Texture& target) {
    Begin();
    const Object framebuffer = FramebufferFor(target);
    return ReadBoundFramebuffer(target.Size());
}

void Renderer::ReleaseAbandoned() {
    if (_pool->HasAbandoned()) {
        Begin();
        glFlush();
    }
}

void Renderer::Rest() {
    if (_worldMultisampled.Framebuffer() == 0) {
        return;
    }
    // The picture of the world stays in the resolved buffer, which is all that a frame shows while nothing changes;
    // the samples are made afresh when the world is next drawn.
    Begin();
    _worldMultisampled.Release();
    _pool->DeleteAbandoned();
    glFinish();
}

void Renderer::Begin() {
    _context->MakeCurrent();
    _pool->DeleteAbandoned();
}

bool Renderer::HasCameraMoved(const Frame& frame) const {
    return !frame.World.empty() && !_worldShown.Passes.empty() &&
           frame.World.front().WorldToClip != _worldShown.Passes.front().WorldToClip;
}

Surface::Format Renderer::WorldFormat(Vector2Int size) const {
    const int samples = std::min(Graphics::AntiAliasing(), _maxSamples);
    return {.Size = size, .Samples = samples > 1 ? samples : 0, .HasDepth = true};
}

void Renderer::DrawWorld(const WorldPicture& picture, Surface& surface) {
    surface.Bind(*_pool, picture.Format);
    ClearTo(picture.Background);
    for (const WorldPass& pass : picture.Passes) {
        _world.Paint(pass, picture.Format.Size, picture.Background);
    }
}

Object Renderer::FramebufferFor(const Texture& target) {
    Object framebuffer = _pool->Create(Kind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, BindTexture(*_pool, target), 0);
    return framebuffer;
}

}  // namespace quorvel::engine::gl

#include "engine/graphics/gl/renderer.hpp"

#include <algorithm>
#include <limits>

#include "engine/graphics/gl/uploads.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/mesh.hpp"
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

/// How far past the triangles that changed a redraw reaches: the samples of a pixel that a triangle's edge crosses,
/// whose centre may lie outside it.
constexpr float kEdgePixels = 2;
/// A changed part larger than this share of the window is drawn whole, which costs the same and checks less.
constexpr float kLargestPart = 0.5f;

/// Grows `min` and `max` to take in, in pixels of the target, the triangles of a sub-mesh that touch the vertices
/// of `runs`. False when some of them are behind the camera, whose place on the screen is not a box of corners.
bool TakeInChangedTriangles(const Mesh& mesh, int subMesh, std::span<const Mesh::VertexRun> runs,
                            const Matrix4& localToClip, Vector2 corner, Vector2 extent, Vector2& min, Vector2& max) {
    if (runs.empty() || subMesh >= mesh.SubMeshCount()) {
        return true;
    }
    const std::vector<Vector3>& vertices = mesh.Vertices();
    std::vector<bool> changed(vertices.size());
    for (const Mesh::VertexRun& run : runs) {
        std::fill(changed.begin() + std::min<std::size_t>(run.First, changed.size()),
                  changed.begin() + std::min<std::size_t>(run.End, changed.size()), true);
    }
    const std::vector<std::uint32_t>& indices = mesh.Triangles(subMesh);
    if (std::ranges::any_of(indices, [&](std::uint32_t index) { return index >= vertices.size(); })) {
        return true;  // not drawn at all
    }
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (!changed[indices[i]] && !changed[indices[i + 1]] && !changed[indices[i + 2]]) {
            continue;
        }
        for (std::size_t k = i; k < i + 3; ++k) {
            const Vector4 clip = localToClip * Vector4(vertices[indices[k]], 1);
            if (!(clip.w > 1e-6f)) {
                return false;
            }
            const Vector2 pixel = corner + (Vector2(clip) / clip.w * 0.5f + 0.5f) * extent;
            min = glm::min(min, glm::clamp(pixel, corner, corner + extent));
            max = glm::max(max, glm::clamp(pixel, corner, corner + extent));
        }
    }
    return true;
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
    _partOfWorldFound.reset();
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
    if (!_presented.IsKept() || _presentedSize != format.Size || _presentedBackground != frame.Background) {
        return whole;
    }
    std::optional<Rect> world;
    if (!worldSame) {
        world =
            frame.World.empty() ? std::nullopt : ChangedPartOfWorld(frame.World, frame.Background.WithAlpha(1), format);
        _partOfWorldFound.emplace(world);
        if (!world) {
            return whole;
        }
    }
    std::optional<Rect> changed = _presented.ChangedArea(frame.Interface);
    if (world && !world->IsEmpty()) {
        changed = changed ? changed->Union(*world) : *world;
    }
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
    const std::uint64_t use = NextUse();
    if (!within) {
        _wholeUse = use;
    }
    std::optional<OpaqueCover> cover;
    if (frame.World.empty()) {
        _worldUse = use;
        // A screen without a world, such as the menus, has no use for the world's buffers, which at a window's size
        // and with multisampling come to tens of megabytes, nor for the world's programs and the code compiled for
        // them, some megabytes more.
        _worldShown = {};
        const bool releasing = _worldMultisampled.Framebuffer() != 0 || _worldResolved.Framebuffer() != 0 ||
                               _partResolved.Framebuffer() != 0;
        if (releasing) {
            _worldMultisampled.Release();
            _worldResolved.Release();
            _partMultisampled.Release();
            _partResolved.Release();
            _world.ForgetPrograms();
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
        if (releasing) {
            // A software renderer bins each frame into one of several pictures that it keeps queued, and a picture
            // keeps the room of what was last binned into it until it is taken again. In a level, where the world
            // is flushed to be drawn on its own threads while the interface is binned, that is two of them, and the
            // menu, which never flushes in a frame, takes only the first again: the second would hold a level's
            // interface for as long as the menu shows. Clearing once more after a flush, while the first is still
            // being drawn, takes the second and gives its room back; the picture is the same.
            glFlush();
            ClearTo(frame.Background.WithAlpha(1));
            glFinish();
        }
        glDisable(GL_SCISSOR_TEST);
    } else {
        WorldPicture picture{frame.World, frame.Background.WithAlpha(1), format};
        if (picture != _worldShown) {
            // Where only some meshes' colours or coordinates changed, the kept picture is drawn again only there:
            // every draw of every pass, in order, under a scissor, which gives those pixels as a whole redraw does.
            const std::optional<Rect> part = _partOfWorldFound
                                                 ? *std::exchange(_partOfWorldFound, std::nullopt)
                                                 : ChangedPartOfWorld(picture.Passes, picture.Background, format);
            _worldShown = {};
            const bool showsNoChange = part && part->IsEmpty();
            if (!showsNoChange) {
                // Every draw is made, whole or within the part, so all of the world's textures are used now.
                _worldUse = use;
            }
            if (showsNoChange) {
                // The picture kept is already the one this world gives.
            } else if (format.Samples > 0 && part && _worldMultisampled.Framebuffer() == 0) {
                DrawPartOfWorld(picture, *part);
            } else if (format.Samples > 0) {
                DrawWorld(picture, _worldMultisampled, part);
                RunWhileDrawing();
                // Only the colours are copied into it, so it needs no depth of its own.
                _worldResolved.Bind(*_pool, {.Size = size});
                part ? BlitArea(_worldMultisampled.Framebuffer(), _worldResolved.Framebuffer(), size, *part)
                     : Blit(_worldMultisampled.Framebuffer(), _worldResolved.Framebuffer(), size);
            } else {
                DrawWorld(picture, _worldResolved, part);
                RunWhileDrawing();
            }
            _worldShown = std::move(picture);
        }
        // Within a part that an opaque panel of the interface covers, such as a counter's, the world does not show.
        cover = within ? OpaqueCoverOf(frame.Interface, *within) : std::nullopt;
        if (!cover) {
            within ? BlitArea(_worldResolved.Framebuffer(), framebuffer, size, *within)
                   : Blit(_worldResolved.Framebuffer(), framebuffer, size);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        }
    }
    _interface.Paint(frame.Interface, size, within, cover);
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
    // The record of the interface keeps the room of the largest frame lately drawn, such as a level's.
    _presented.GiveBackSpareRoom();
    // Pictures that the last frame did not show and that can be drawn again, such as the thumbnails of a list scrolled
    // away or of a screen covered by another, go from the device until they are shown again.
    ForgetUnusedPictures(*_pool, std::min(_worldUse, _wholeUse));
    const bool hasSamples = _worldMultisampled.Framebuffer() != 0 || _partMultisampled.Framebuffer() != 0;
    if (!hasSamples && !_pool->HasAbandoned()) {
        return;
    }
    // The picture of the world stays in the resolved buffer, which is all that a frame shows while nothing changes;
    // the samples are made afresh when the world is next drawn.
    Begin();
    _worldMultisampled.Release();
    _partMultisampled.Release();
    _partResolved.Release();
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

void Renderer::DrawPartOfWorld(const WorldPicture& picture, const Rect& part) {
    // The window's samples were given back while it rested, and a change within a part of the world, such as a
    // territory taken, needs only the part's: drawn there with the whole picture's camera, resolved, and copied into
    // the kept picture at its place.
    const Vector2Int origin(part.Min());
    const Vector2Int extent = Vector2Int(part.Max()) - origin;
    _partMultisampled.Bind(*_pool, {.Size = extent, .Samples = picture.Format.Samples, .HasDepth = true});
    glDisable(GL_SCISSOR_TEST);
    ClearTo(picture.Background);
    for (const WorldPass& pass : picture.Passes) {
        _world.Paint(pass, picture.Format.Size, picture.Background, part, origin);
    }
    RunWhileDrawing();
    _partResolved.Bind(*_pool, {.Size = extent});
    Blit(_partMultisampled.Framebuffer(), _partResolved.Framebuffer(), extent);
    _worldResolved.Bind(*_pool, {.Size = picture.Format.Size});
    BlitAt(_partResolved.Framebuffer(), _worldResolved.Framebuffer(), extent, origin);
}

void Renderer::DrawWorld(const WorldPicture& picture, Surface& surface, const std::optional<Rect>& within) {
    surface.Bind(*_pool, picture.Format);
    if (within) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(within->X), static_cast<GLint>(within->Y), static_cast<GLsizei>(within->Width),
                  static_cast<GLsizei>(within->Height));
    }
    ClearTo(picture.Background);
    glDisable(GL_SCISSOR_TEST);
    for (const WorldPass& pass : picture.Passes) {
        _world.Paint(pass, picture.Format.Size, picture.Background, within);
    }
}

std::optional<Rect> Renderer::ChangedPartOfWorld(std::span<const WorldPass> passes, const Color& background,
                                                 const Surface::Format& format) const {
    const std::vector<WorldPass>& shown = _worldShown.Passes;
    if (shown.empty() || background != _worldShown.Background || format != _worldShown.Format ||
        passes.size() != shown.size()) {
        return std::nullopt;
    }
    const Vector2 size(format.Size);
    Vector2 min(std::numeric_limits<float>::infinity());
    Vector2 max(-std::numeric_limits<float>::infinity());
    for (std::size_t p = 0; p < passes.size(); ++p) {
        const WorldPass& pass = passes[p];
        const WorldPass& was = shown[p];
        if (pass.WorldToClip != was.WorldToClip || pass.Viewport != was.Viewport || pass.Background != was.Background ||
            pass.LightDirection != was.LightDirection || pass.LightColor != was.LightColor ||
            pass.Draws.size() != was.Draws.size()) {
            return std::nullopt;
        }
        // In pixels as the painter rounds the viewport.
        const Vector2 corner = glm::round(pass.Viewport.Min() * size);
        const Vector2 extent = glm::round(pass.Viewport.Max() * size) - corner;
        for (std::size_t d = 0; d < pass.Draws.size(); ++d) {
            const WorldDraw& draw = pass.Draws[d];
            const WorldDraw& before = was.Draws[d];
            if (draw == before) {
                continue;
            }
            if (draw.Geometry != before.Geometry || draw.SubMesh != before.SubMesh || draw.Surface != before.Surface ||
                draw.LocalToWorld != before.LocalToWorld || !draw.Geometry || !draw.Surface ||
                draw.Surface->RevisionWithTextures() > before.Revision) {
                return std::nullopt;
            }
            const auto runs = draw.Geometry->VerticesChangedSince(before.Revision);
            if (!runs || !TakeInChangedTriangles(*draw.Geometry, draw.SubMesh, *runs,
                                                 pass.WorldToClip * draw.LocalToWorld, corner, extent, min, max)) {
                return std::nullopt;
            }
        }
    }
    if (!(min.x <= max.x)) {
        return Rect{};
    }
    const Rect whole{0, 0, size.x, size.y};
    const Rect part = Rect::FromMinMax(glm::floor(min - kEdgePixels), glm::ceil(max + kEdgePixels)).Intersection(whole);
    if (part.IsEmpty()) {
        return Rect{};
    }
    if (part.Width * part.Height > kLargestPart * whole.Width * whole.Height) {
        return std::nullopt;
    }
    return part;
}

Object Renderer::FramebufferFor(const Texture& target) {
    Object framebuffer = _pool->Create(Kind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, BindTexture(*_pool, target), 0);
    return framebuffer;
}

}  // namespace quorvel::engine::gl

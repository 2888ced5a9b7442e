#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/graphics/gl/context.hpp"
#include "engine/graphics/gl/painters.hpp"
#include "engine/graphics/interface_changes.hpp"

namespace quorvel::engine::gl {

/// What presenting a frame changed in the framebuffer.
struct Presented {
    /// Drawn without multisampling while the camera moves: drawing the same frame again gives the final picture.
    bool IsDraft = false;
    /// Nothing in it changed.
    bool IsUnchanged = false;
    /// Where it changed, in whole pixels from the lower left corner, when only there; none when all of it may have.
    std::optional<Rect> Area;
};

/// Draws frames with one context. It keeps the picture of the world, so a frame in which only the interface changed
/// does not draw the map again.
class Renderer {
public:
    /// The newest renderer is the active one.
    explicit Renderer(std::unique_ptr<Context> context);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Starts one without a display when there is none.
    static Renderer& Active();
    /// A window that makes its renderer only when first drawn into names here how to make it and find it, so that
    /// whatever asks for the active renderer gets the window's rather than one without a display. Empty to forget it.
    static void SetPending(std::function<Renderer&()> make);

    const std::string& DeviceName() const { return _deviceName; }

    /// Multisampling halves the frame rate of a software renderer, so there a moving camera gets a draft without it.
    ///
    /// With `keepsPicture`, the framebuffer still holds the last frame presented into it, and a frame in which only
    /// some of the interface changed is drawn again only there: a counter that ticks then costs its own few pixels
    /// rather than the window's. Without it the whole frame is drawn.
    Presented Present(const Frame& frame, GLuint framebuffer, Vector2Int size, bool keepsPicture = false);
    /// Whether a window whose contents stay from one frame to the next should say so: a software renderer, which
    /// copies its frames to the window, is the one that gains from it.
    bool DrawsInSoftware() const { return _deviceName.starts_with("llvmpipe") || _deviceName.starts_with("softpipe"); }
    /// What the main thread's work that overlapped the drawing threw, once the frame is shown.
    void ThrowWhatFailedWhileDrawing();
    /// Deletes the objects of meshes and textures that have died since the last frame, now rather than at the next
    /// frame that draws, which on a screen at rest may be long in coming.
    void ReleaseAbandoned();
    /// Gives back the multisampled buffers of the world while nothing is being drawn: on a software renderer they are
    /// tens of megabytes of the process's own memory. The next world drawn is the same as it would have been.
    void Rest();
    Bitmap Capture(const Frame& frame, Vector2Int size);
    /// The bytes that the world's multisampled buffers hold now, which a software renderer keeps in the process.
    std::size_t SampleBytes() const { return _worldMultisampled.SampleBytes() + _partMultisampled.SampleBytes(); }
    void RenderToTexture(const WorldPass& pass, Texture& target);
    Bitmap ReadPixels(const Texture& target);

private:
    /// All that the kept picture of the world depends on.
    struct WorldPicture {
        std::vector<WorldPass> Passes;
        Color Background;
        Surface::Format Format;

        bool operator==(const WorldPicture&) const = default;
    };

    void Begin();
    void Draw(const Frame& frame, GLuint framebuffer, const Surface::Format& format,
              const std::optional<Rect>& within = std::nullopt);
    /// Where a frame differs from the last one presented, in whole pixels; none when it looks the same, and the whole
    /// window when the world, the background or the size changed.
    std::optional<Rect> ChangedArea(const Frame& frame, const Surface::Format& format);
    /// Where the world's picture differs from the one shown, in whole pixels, when all that changed is what some
    /// draws' meshes hold for their vertices: an empty area when nothing shows the change. None when the world must
    /// be drawn whole: when anything else changed, when what changed is not known, or when it covers much of it.
    std::optional<Rect> ChangedPartOfWorld(std::span<const WorldPass> passes, const Color& background,
                                           const Surface::Format& format) const;
    void RunWhileDrawing();
    bool HasCameraMoved(const Frame& frame) const;
    Surface::Format WorldFormat(Vector2Int size) const;
    void DrawWorld(const WorldPicture& picture, Surface& surface, const std::optional<Rect>& within = std::nullopt);
    /// Draws the world again within `part` of the kept picture, in samples of the part's own size.
    void DrawPartOfWorld(const WorldPicture& picture, const Rect& part);
    Object FramebufferFor(const Texture& target);

    std::unique_ptr<Context> _context;
    std::shared_ptr<ObjectPool> _pool;
    std::string _deviceName;
    GLint _maxSamples = 0;
    InterfacePainter _interface;
    WorldPainter _world;

    Surface _worldMultisampled;
    Surface _worldResolved;
    /// A changed part of the world drawn while `_worldMultisampled` is given back, and its resolved colours.
    Surface _partMultisampled;
    Surface _partResolved;
    WorldPicture _worldShown;
    /// What the framebuffer that keeps its picture was last given.
    InterfaceRecord _presented;
    Color _presentedBackground;
    Vector2Int _presentedSize{0, 0};
    /// The uses of the textures (`NextUse`) in which the world now shown and the whole interface were last drawn.
    std::uint64_t _worldUse = 0;
    /// What `ChangedPartOfWorld` found for the frame being presented, so that drawing it need not look again.
    std::optional<std::optional<Rect>> _partOfWorldFound;
    std::uint64_t _wholeUse = 0;
    Renderer* _previous;
    std::exception_ptr _failedWhileDrawing;
};

}  // namespace quorvel::engine::gl

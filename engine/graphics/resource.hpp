#pragma once

#include <cstdint>
#include <memory>

namespace quorvel::engine {

/// Grows whenever any texture, mesh or material changes, so the frame loop can tell that the picture may be stale.
std::uint64_t GraphicsRevision();
std::uint64_t NextGraphicsRevision();

/// The renderer's copy of a resource on the graphics device.
struct DeviceCopy {
    virtual ~DeviceCopy() = default;
};

/// The base of textures, meshes and materials. They are plain data, usable without a window; the renderer uploads
/// them when it first draws them and again after a change. Main thread only.
class GraphicsResource {
public:
    /// Differs after every change, and between any two resources that hold different data.
    std::uint64_t Revision() const { return _revision; }
    /// For the renderer.
    std::unique_ptr<DeviceCopy>& OnDevice() const { return _onDevice; }

protected:
    GraphicsResource() = default;
    GraphicsResource(const GraphicsResource&) : GraphicsResource() {}
    GraphicsResource& operator=(const GraphicsResource&) = delete;
    ~GraphicsResource() = default;

    /// Returns the new revision.
    std::uint64_t MarkChanged() { return _revision = NextGraphicsRevision(); }

private:
    std::uint64_t _revision = NextGraphicsRevision();
    mutable std::unique_ptr<DeviceCopy> _onDevice;
};

}  // namespace quorvel::engine

#include "engine/world/world_passes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/mesh_renderer.hpp"

namespace quorvel::engine {
namespace {

/// The active parts of the world. The interface is not searched: nothing of the world hangs under it.
struct Contents {
    struct Placed {
        const MeshRenderer* Renderer;
        Matrix4 LocalToWorld;
    };

    std::vector<const Camera*> Cameras;
    std::vector<Placed> Renderers;
    const DirectionalLight* Light = nullptr;

    explicit Contents(const Stage& stage) {
        for (const Object* root : stage.Roots()) {
            Gather(*root, Matrix4(1));
        }
    }

    void Gather(const Object& object, const Matrix4& parentToWorld) {
        if (object.IsUi() || !object.IsActiveSelf()) {
            return;
        }
        const Matrix4 localToWorld = parentToWorld * object.Transform().LocalToParent();
        for (const auto& component : object.Components()) {
            if (component->IsEnabled()) {
                Note(*component, localToWorld);
            }
        }
        for (int i = 0; i < object.ChildCount(); ++i) {
            Gather(object.Child(i), localToWorld);
        }
    }

    void Note(const Component& component, const Matrix4& localToWorld) {
        if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&component)) {
            Renderers.push_back({renderer, localToWorld});
        } else if (const auto* camera = dynamic_cast<const Camera*>(&component)) {
            Cameras.push_back(camera);
        } else if (!Light) {
            Light = dynamic_cast<const DirectionalLight*>(&component);
        }
    }
};

/// Whether all corners lie beyond one and the same side of the view.
bool IsOutOfView(const Bounds& bounds, const Matrix4& localToClip) {
    unsigned beyondAll = ~0u;
    for (const Vector3& corner : bounds.Corners()) {
        const Vector4 clip = localToClip * Vector4(corner, 1);
        unsigned beyond = 0;
        for (int axis = 0; axis < 3; ++axis) {
            beyond = beyond << 2 | (clip[axis] < -clip.w) << 1 | (clip[axis] > clip.w);
        }
        beyondAll &= beyond;
    }
    return beyondAll != 0;
}

struct QueuedDraw {
    /// The render queue, then the nearness.
    std::pair<int, float> Order;
    WorldDraw Draw;
};

void Enqueue(const Contents::Placed& placed, float distance, std::vector<QueuedDraw>& queue) {
    const MeshRenderer& renderer = *placed.Renderer;
    const Mesh& mesh = *renderer.Mesh();
    const int materials = static_cast<int>(renderer.Materials().size());
    for (int subMesh = 0; subMesh < mesh.SubMeshCount(); ++subMesh) {
        if (const auto& material = renderer.Materials()[std::min(subMesh, materials - 1)]) {
            const bool isOpaque = material->Options().Blend == BlendMode::Opaque;
            queue.push_back({{renderer.RenderQueue().value_or(material->RenderQueue()),
                              isOpaque ? std::numeric_limits<float>::lowest() : -distance},
                             {renderer.Mesh(), subMesh, material, placed.LocalToWorld,
                              std::max(mesh.Revision(), material->RevisionWithTextures())}});
        }
    }
}

WorldPass BuildPass(const Camera& camera, const Contents& contents) {
    const CameraSettings& settings = camera.Settings();
    const Matrix4 worldToView = camera.WorldToView();
    WorldPass pass{camera.Projection() * worldToView, settings.Viewport, settings.Background};
    if (contents.Light) {
        pass.LightDirection = contents.Light->Direction();
        pass.LightColor = contents.Light->Radiance();
    }

    std::vector<QueuedDraw> queue;
    for (const Contents::Placed& placed : contents.Renderers) {
        const MeshRenderer& renderer = *placed.Renderer;
        if (!renderer.Mesh() || renderer.Materials().empty() ||
            !(settings.CullingMask >> renderer.Owner().Layer() & 1)) {
            continue;
        }
        const Bounds& bounds = renderer.Mesh()->LocalBounds();
        const float distance = TransformPoint(worldToView * placed.LocalToWorld, bounds.Center()).z;
        if (std::isfinite(distance) && !IsOutOfView(bounds, pass.WorldToClip * placed.LocalToWorld)) {
            Enqueue(placed, distance, queue);
        }
    }
    std::ranges::stable_sort(queue, {}, &QueuedDraw::Order);
    for (QueuedDraw& queued : queue) {
        pass.Draws.push_back(std::move(queued.Draw));
    }
    return pass;
}

}  // namespace

std::vector<WorldPass> CollectWorldPasses(const Stage& stage) {
    Contents contents(stage);
    std::ranges::stable_sort(contents.Cameras, {}, [](const Camera* camera) { return camera->Settings().Depth; });
    std::vector<WorldPass> passes;
    for (const Camera* camera : contents.Cameras) {
        if (!camera->Target() && !camera->PixelRect().IsEmpty()) {
            passes.push_back(BuildPass(*camera, contents));
        }
    }
    return passes;
}

WorldPass PassOf(const Camera& camera) {
    return BuildPass(camera, Contents(camera.Owner().Stage()));
}

}  // namespace quorvel::engine

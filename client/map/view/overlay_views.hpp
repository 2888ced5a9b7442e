#pragma once

#include <functional>
#include <memory>

#include "engine/math/vector.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/map/map_view.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// The view of an overlay sprite: meshes under one object, drawn in the queues that the map hands out in the order
/// of the sprite tree.
class OverlayView : public ISpriteView {
public:
    ~OverlayView() override;

    engine::Object& Root() const { return *_object; }
    /// Takes queues from `first` on, and returns how many it took.
    virtual int SetRenderQueue(int first) = 0;
    /// Texts and markers keep the size of the army numbers, which is this glyph width in world units.
    virtual void SetCharWidth(float /*charWidth*/) {}

protected:
    explicit OverlayView(engine::Object& parent, const char* name);

private:
    engine::ObjectRef _object;
};

/// An arrow lies this far in front of the map, in world units, and its arc rises from there.
inline constexpr float ArrowZ = -0.05f;

/// What an arrow needs of the map that it stands over.
struct ArrowStage {
    /// The depth, in world units, at which an arrow's end rests on a territory: on the map for a flat one, and on
    /// top of the territory's body for a 3D one.
    std::function<float(TerritoryIDType)> EndDepth;
    /// Where the camera is in the world. A point of the map that a click names is traced back toward it onto the
    /// arrow's arc, where the arrow is seen.
    std::function<engine::Vector3()> Eye;
    /// Whether the map is a 3D one, whose bodies rise toward the camera: boxes and stars that stand on no arrow lie
    /// in front of them. Flat without it.
    std::function<bool()> ThreeD;
};

std::unique_ptr<OverlayView> MakeArrowView(BasicArrowVM& arrow, engine::Object& parent, const ArrowStage& stage);
/// A box shown along an arrow stands on the arrow's arc.
std::unique_ptr<OverlayView> MakeBoxView(ArmiesInBox& box, engine::Object& parent, const ArrowStage& stage);
std::unique_ptr<OverlayView> MakeBoxView(StringInBox& box, engine::Object& parent, const ArrowStage& stage);
std::unique_ptr<OverlayView> MakeStarView(PickStar& star, engine::Object& parent, const ArrowStage& stage);

}  // namespace quorvel

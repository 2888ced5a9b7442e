#pragma once

#include <memory>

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

std::unique_ptr<OverlayView> MakeArrowView(BasicArrowVM& arrow, engine::Object& parent);
std::unique_ptr<OverlayView> MakeBoxView(ArmiesInBox& box, engine::Object& parent);
std::unique_ptr<OverlayView> MakeBoxView(StringInBox& box, engine::Object& parent);
std::unique_ptr<OverlayView> MakeStarView(PickStar& star, engine::Object& parent);

}  // namespace quorvel

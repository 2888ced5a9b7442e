#pragma once

#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class MapRenderRoot;

/// The plus and minus buttons in a corner of the map, for players with a mouse but no wheel or fingers to pinch. They
/// zoom about the middle of what the panels leave free.
class MagnifyingButtons final : public engine::View {
public:
    /// How far one press zooms, in notches of the wheel.
    static constexpr float kNotchesPerClick = 5;

    explicit MagnifyingButtons(MapRenderRoot& map);

    /// The buttons under `container`, or nothing on a touch screen, where fingers pinch.
    static MagnifyingButtons* CreateOpt(engine::Object& container, MapRenderRoot& map);

    engine::ButtonRef PlusButton;
    engine::ButtonRef MinusButton;
    /// The panel that holds both buttons, which what covers the map keeps clear of.
    engine::ObjectRef Panel;

private:
    void Build() override;

    engine::Handle<MapRenderRoot> _map;
};

}  // namespace quorvel

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/graphics/texture.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

class MapRenderRoot;
class Scene;
class SpecialUnit;
struct CustomScenarioTerritory;
struct MapDetails;

/// The map of a custom scenario, drawn in a screen's world beneath its panel, each territory in its slot's colour
/// with its armies and units. The editor and the viewer share it.
class ScenarioMap {
public:
    /// `area` takes the pointer where the panel leaves the map showing; the map is drawn under `worldName`.
    ScenarioMap(engine::Object& area, Scene& scene, StackRef stack, const std::string& worldName = "World");
    ~ScenarioMap();
    ScenarioMap(const ScenarioMap&) = delete;
    ScenarioMap& operator=(const ScenarioMap&) = delete;

    /// Lets go of the map's views, as the screen's objects go.
    void Dispose();
    /// Null once the screen's objects are gone.
    MapRenderRoot* RootOpt() const;
    /// Throws once the screen's objects are gone.
    MapRenderVM& VM() const;

    /// `loaded` runs once the map is drawn; taps on nothing go to `unhandledClick`.
    void Load(std::shared_ptr<const MapDetails> map, std::function<BonusLinkLabel(const BonusDetails&)> bonusLabel,
              std::function<void(ModifierKeys)> unhandledClick, std::function<void()> loaded);
    /// Where the territory's middle is on the screen, once the map is drawn.
    std::optional<engine::Vector2> ScreenPointOf(TerritoryIDType territoryID) const;
    /// Paints one territory as the scenario starts it.
    void Paint(const CustomScenarioTerritory& territory) const;
    /// Keeps the map clear of the panel along this edge, the left on a wide screen and the bottom on a phone.
    void Reserve(engine::Insets reserved);
    /// Keeps the map clear of the panel beside it (below it on a phone), once both have their place.
    void KeepBeside(const engine::Object& mapArea, const engine::Object& panel);
    /// A layer over the screen but for the panel, which `KeepBeside` keeps clear of it, for what stands over the map
    /// and must leave the panel to be tapped, such as the inspector.
    engine::Object& FreeAreaLayer(engine::Object& screen);

    /// Territories and bonus links that are tapped go to these and no further; either may be left empty.
    void ForwardTaps(std::function<void(TerritoryIDType)> territory,
                     std::function<void(const BonusDetails&)> bonusLink) const;

    /// A screen of a map and its panel: the map's area fills the screen, and the panel floats over it, a column
    /// `width` wide down the left of a wide screen, or at most `phoneHeight` tall along the bottom of a phone.
    static engine::Node MapWithPanel(engine::ObjectRef& mapArea, engine::Node panel, float width, float phoneHeight);

    /// "C" for slot 2.
    static std::string SlotLetters(SlotType slot);
    static engine::Color SlotColor(SlotType slot);
    /// The unit's picture, cut from the army numbers' atlas.
    static engine::Sprite UnitPicture(const SpecialUnit& unit);

    /// Holds the zoom buttons, for a mouse without a wheel; empty on a touch screen.
    engine::ObjectRef MagnifyingButtonsContainer;

private:
    void KeepLayerBeside(const engine::Rect& panel);

    engine::Handle<MapRenderRoot> _root;
    engine::ObjectRef _freeArea;
    std::optional<engine::Insets> _freeAreaInsets;
    Scene& _scene;
    bool _fitted = false;
    bool _hasMagnifyingButtons = false;
};

}  // namespace quorvel

#pragma once

#include <memory>

#include "client/live/map/live_map.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/map/map_view.hpp"

namespace quorvel {

/// A plain map: each territory a chip at its middle, in its owner's colour, with its armies on it. It stands in
/// while no drawn map is installed, and it plays a whole game: a click on a chip is a click on the territory.
class TerritoryBoard final : public LiveMap, public IMapView {
public:
    /// Keeps clear of what the scene says its interface covers.
    TerritoryBoard(engine::Object& area, Scene& scene, StackRef stack);
    ~TerritoryBoard() override;

    MapRenderVM& VM() override { return *_vm; }
    std::optional<engine::Vector2> ScreenPointOf(TerritoryIDType territoryID) const override;

    // IMapView.
    void LoadComplete() override;
    void RevealMap() override;
    void SpriteIsDirty(SvgObjectVM& object) override;
    void SelectionChanged(TerritorySvgObjectVM& territory) override;
    void BonusLinkLabelChanged(BonusLinkSvgObjectVM&) override {}
    std::unique_ptr<ISpriteView> CreateView(BasicArrowVM& arrow) override;
    std::unique_ptr<ISpriteView> CreateView(ArmiesInBox& box) override;
    std::unique_ptr<ISpriteView> CreateView(StringInBox& box) override;
    std::unique_ptr<ISpriteView> CreateView(PickStar& star) override;
    void SpriteInserted() override {}
    void StartTicking() override { _ticking = true; }
    void HighlightTerritories(const std::vector<TerritoryIDType>&, float) override {}
    void DehighlightTerritories() override {}
    void AnimateTo(const RectangleVM&, std::function<void()> arrivedOpt) override;
    void Flash(SvgObjectVM&) override {}

    /// Places the chips again, for the area's size and the space that the panels leave.
    void Arrange();

private:
    void Paint(TerritorySvgObjectVM& territory);

    engine::ObjectRef _area;
    Scene& _scene;
    std::unique_ptr<MapRenderVM> _vm;
    Dictionary<TerritoryIDType, engine::ButtonRef> _chips;
    bool _ticking = false;
};

}  // namespace quorvel

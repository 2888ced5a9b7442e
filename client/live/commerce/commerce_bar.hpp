#pragma once

#include <functional>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class CommercePurchaseDialog;
class Live;
class LiveVM;
class TerritorySvgObjectVM;

/// The gold of a commerce game on the turn's status panel: what this turn's orders leave of it, a button that shows
/// what it buys, and the bar that stands in for the panel's rows while the player places cities.
class CommerceBar final : public engine::View {
public:
    engine::ButtonRef GoldContainer;
    engine::LabelRef GoldLabel;
    engine::ObjectRef BuildCityContainer;
    engine::LabelRef BuildCitiesGoldLabel;
    engine::ButtonRef DoneBuildingCitiesBtn;

    /// `showMainRows` hides the panel's other rows while cities are placed, and shows them again.
    void Init(Live& live, std::function<void(bool)> showMainRows);

    /// The gold after this turn's orders, or none outside a commerce game.
    std::optional<int> GoldDisplay() const { return _goldDisplay; }
    void RefreshGoldLabel();

    void GoldButtonClicked();
    void StartBuildingCities();
    void DoneBuildingCitiesClicked();
    bool IsBuildingCities() const { return _buildingCities; }
    /// While cities are placed every click on the map tries to buy one, and is used.
    bool BuildingCityClick(TerritorySvgObjectVM& territory);

    CommercePurchaseDialog* PurchaseDialog() const { return _purchaseDialogOpt.Get(); }

private:
    void Build() override;
    void ShowCityBar(bool shown);

    Live* _live = nullptr;
    LifetimePtr<LiveVM> _vm;
    std::function<void(bool)> _showMainRows;
    engine::Handle<CommercePurchaseDialog> _purchaseDialogOpt;
    std::optional<int> _goldDisplay;
    bool _buildingCities = false;
    TweenRunnerZk _goldBounce;
};

}  // namespace quorvel

#pragma once

#include <deque>
#include <optional>
#include <string>

#include "shared/model/orders/placement_orders.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

class GameLinks;

/// "+5" above a territory. In a replay the number rises and fades.
class DeployVisual final : public MapVisual {
public:
    /// For the orders list.
    static std::optional<std::string> Tooltip(const GameLinks& links, const GameOrderDeploy& deploy);

    explicit DeployVisual(const Subject& subject);

    std::optional<RectangleVM> GetJumpToActionSpot() const override { return SpotAt({_order.DeployOn}); }
    void NotifyOrderChanged() override;
    void RefreshColor() override { _text->UpdateColor(PlayerColor()); }
    void FireStanding() override;

private:
    void ApplyLook() override;
    void Play(int batchSize) override;
    void Animate(float elapsed) override;

    const GameOrderDeploy& _order;
    std::optional<ArmiesInBox> _text;
    float _duration = 0;
};

/// A label on each territory where cities are bought.
class PurchaseVisual final : public MapVisual {
public:
    explicit PurchaseVisual(const Subject& subject);

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
    void NotifyOrderChanged() override;
    void FireStanding() override;

private:
    void ApplyLook() override;
    void Play(int batchSize) override;
    std::vector<TerritoryIDType> Territories() const;

    const GameOrderPurchase& _order;
    std::deque<StringInBox> _labels;
};

/// A star with the rank of a pick. Teammates' stars are smaller, and stand around the player's own.
class PickVisual final : public MapVisual {
public:
    explicit PickVisual(const Subject& subject);

    std::optional<RectangleVM> GetJumpToActionSpot() const override { return SpotAt({_order.TerritoryID}); }
    void NotifyOrderChanged() override { _star.SetPickString(std::to_string(_order.PickIndex + 1)); }
    void RefreshColor() override { _star.UpdateColor(PlayerColor()); }

private:
    void ApplyLook() override { _name.SetAlpha(IsFaded() ? 0 : 1); }
    PointVM StarPosition() const;

    const GameOrderPick& _order;
    PickStar _star;
    StringInBox _name;
};

}  // namespace quorvel

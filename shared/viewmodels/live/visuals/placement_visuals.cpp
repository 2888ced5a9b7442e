#include "shared/viewmodels/live/visuals/placement_visuals.hpp"

#include <numbers>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

std::optional<std::string> DeployVisual::Tooltip(const GameLinks& links, const GameOrderDeploy& deploy) {
    if (links.GameDetails().Players.contains(deploy.PlayerID) && !links.IsUs(deploy.PlayerID)) {
        return "Player: " + links.PlayerName(deploy.PlayerID) + (deploy.Free ? " (free)" : "");
    }
    return deploy.Free ? std::optional("(free)") : std::nullopt;
}

DeployVisual::DeployVisual(const Subject& subject)
    : MapVisual("DeployVisual", subject), _order(OrderRaw->As<GameOrderDeploy>()) {
    NotifyOrderChanged();
}

void DeployVisual::NotifyOrderChanged() {
    _text.emplace(Root, ArmiesInBox::Content{"+", Armies(_order.NumArmies)},
                  ArmiesInBox::Style{.FontSize = 11, .FillColor = PlayerColor()});
    ApplyLook();
    AddChild(*_text);
}

void DeployVisual::ApplyLook() {
    _text->SetPosition(Above(_order.DeployOn, kLabelHeight));
    _text->SetAlpha(1);
}

void DeployVisual::FireStanding() {
    Standing().FireSingleTerritoryArmyAdd(_order.DeployOn, Armies(_order.NumArmies));
    FireStandingUpdates();
}

void DeployVisual::Play(int batchSize) {
    FireStanding();
    AudioVM::Play(AudioVM::Sound::WatchDeploy);
    _duration = batchSize == 1 ? 900 : 550 + 180 * static_cast<float>(batchSize);
    StartAnimating();
}

void DeployVisual::Animate(float elapsed) {
    constexpr float kRise = 40;
    constexpr float kFadeMilliseconds = 300;
    _text->SetAlpha((_duration - elapsed) / kFadeMilliseconds);
    _text->SetPosition(Above(_order.DeployOn, kRise * elapsed / _duration));
    if (elapsed >= _duration) {
        StopAnimating();
        Finish();
    }
}

PurchaseVisual::PurchaseVisual(const Subject& subject)
    : MapVisual("PurchaseVisual", subject), _order(OrderRaw->As<GameOrderPurchase>()) {
    NotifyOrderChanged();
}

void PurchaseVisual::NotifyOrderChanged() {
    _labels.clear();
    for (const auto& [territoryID, count] : _order.BuildCities) {
        std::string text = count == 1 ? "Build City" : fmt::format("Build {} Cities", count);
        AddChild(_labels.emplace_back(Root, std::move(text), Above(territoryID, kLabelHeight)));
    }
    ApplyLook();
}

void PurchaseVisual::ApplyLook() {
    for (StringInBox& label : _labels) {
        label.SetAlpha(IsFaded() ? 0 : 1);
    }
}

std::vector<TerritoryIDType> PurchaseVisual::Territories() const {
    return SharedUtility::ToVector(Keys(_order.BuildCities));
}

std::optional<RectangleVM> PurchaseVisual::GetJumpToActionSpot() const {
    if (_order.BuildCities.empty()) {
        return std::nullopt;
    }
    const auto middle = [this](TerritoryIDType id) { return Root.MiddlePointOf(id); };
    return RectangleVM::EncapsulatePoints(SharedUtility::Select(Territories(), middle), 20);
}

void PurchaseVisual::FireStanding() {
    MapVisual::FireStanding();
    Standing().FireUpdateTerritories(Territories());
}

void PurchaseVisual::Play(int batchSize) {
    MapVisual::Play(batchSize);
    AudioVM::Play(AudioVM::Sound::City);
}

PickVisual::PickVisual(const Subject& subject)
    : MapVisual("PickVisual", subject),
      _order(OrderRaw->As<GameOrderPick>()),
      _star(Root, StarPosition(), PlayerColor(), TeammatesFadedOrders ? 0.75f : 1),
      _name(Root, Root.MapData().Territories.at(_order.TerritoryID).Name, Above(_order.TerritoryID, 25)) {
    NotifyOrderChanged();
    AddChild(_star);
    AddChild(_name);
}

PointVM PickVisual::StarPosition() const {
    const PointVM middle = Root.MiddlePointOf(_order.TerritoryID);
    if (!TeammatesFadedOrders) {
        return middle;
    }

    const GamePlayer& us = Live.Links.RequireUs();
    std::vector<PlayerIDType> teammates;
    for (const auto& [id, player] : Live.Links.GameDetails().Players) {
        if (player.Team == us.Team && id != us.ID()) {
            teammates.push_back(id);
        }
    }
    const auto place = static_cast<float>(SharedUtility::IndexOfOrThrow(teammates, _order.PlayerID));
    const float angle = 2 * std::numbers::pi_v<float> * place / static_cast<float>(teammates.size());
    return ArrowPath{middle, angle}.PointAt(9);
}

}  // namespace quorvel

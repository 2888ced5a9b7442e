/*
 * Shows card plays on the map and finds the camera spot for them. The airlift moves: its
 * constructor draws the whole arrow, Play takes the armies off the source and starts the clock,
 * and Animate lands them on the target. The labels put a text above one territory and redraw that
 * territory. The sight cards only turn their order into a rectangle, which a card that wears off
 * does too, through the play it wraps.
 */
#include "shared/viewmodels/live/visuals/card_visuals.hpp"

#include "shared/model/orders/hand_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

// A gift holds its territory in a different field from the other labelled cards, so it is tried
// first.
TerritoryIDType TargetOf(const GameOrder& play) {
    const auto* gift = play.TryAs<GameOrderPlayCardGift>();
    return gift ? gift->TerritoryID : play.As<GameOrderPlayCardOnTerritory>().TargetTerritoryID;
}

// Unwraps a card that wore off to the play behind it; any other order comes back unchanged.
const GameOrder& CardPlayOf(const GameOrder& order) {
    const auto* woreOff = order.TryAs<ActiveCardWoreOff>();
    return woreOff ? *woreOff->Card : order;
}

}  // namespace

// _order has to be initialised first, because the arrow's ends and, through Airlifted(), the
// number are read from it.
AirliftVisual::AirliftVisual(const Subject& subject)
    : MapVisual("AirliftVisual", subject),
      _order(OrderRaw->As<GameOrderPlayCardAirlift>()),
      _arrow(Root,
             ArrowPath::Between(Root.MiddlePointOf(_order.FromTerritoryID), Root.MiddlePointOf(_order.ToTerritoryID)),
             PlayerColor(), _order.FromTerritoryID, _order.ToTerritoryID),
      _text(Root, {.Armies = Airlifted()}, {.FillColor = PlayerColor(), .ShownAlongThisArrowOpt = &_arrow}) {
    DrawArrow(0, _arrow.Path.Length);
    AddChild(_arrow);
    AddChild(_text);
}

Armies AirliftVisual::Airlifted() const {
    return _order.ResultsKnown() ? _order.Result().GetArmiesAirlifted() : _order.Armies();
}

// Both arguments are distances from the start of the path, so from 100 to 300 the number sits at
// 200.
void AirliftVisual::DrawArrow(float offset, float length) {
    _arrow.DrawBasicArrow(offset, length);
    _text.SetPosition(_arrow.Path.PointAt((offset + length) / 2));
}

std::optional<RectangleVM> AirliftVisual::GetJumpToActionSpot() const {
    return SpotAt({_order.FromTerritoryID, _order.ToTerritoryID});
}

void AirliftVisual::ApplyLook() {
    _arrow.SetAlpha(IsFaded() ? 0.5f : 1);
    _text.SetAlpha(IsFaded() ? 0 : 1);
}

void AirliftVisual::FireStanding() {
    Standing().FireSingleTerritoryArmyRemove(_order.FromTerritoryID, Airlifted());
    Standing().FireSingleTerritoryArmyAdd(_order.ToTerritoryID, Airlifted());
}

// Only the first half of FireStanding happens here; the armies are on neither territory until
// Animate ends the flight.
void AirliftVisual::Play(int) {
    AudioVM::Play(AudioVM::Sound::WatchAirlift);
    Standing().FireSingleTerritoryArmyRemove(_order.FromTerritoryID, Airlifted());
    StartAnimating();
}

void AirliftVisual::Animate(float elapsed) {
    // The head crosses in the first half of the flight, and the tail in the second.
    constexpr float kHalfFlight = 2000;
    const float fullDistance = _arrow.Path.Length;
    // A path of 400 keeps at least 40 of arrow visible and travels 360: after 1000 ms the head is
    // at 220, after 3000 ms the tail is at 180.
    const float shortest = std::min(0.3f * fullDistance, 40.f);
    const float travel = fullDistance - shortest;
    const float progress = elapsed / kHalfFlight;

    if (progress < 1) {
        DrawArrow(0, shortest + progress * travel);
    } else if (progress < 2) {
        DrawArrow((progress - 1) * travel, fullDistance);
    } else {
        // The callback in Finish comes last, when the armies have landed and the ticks have ended.
        Standing().FireSingleTerritoryArmyAdd(_order.ToTerritoryID, Airlifted());
        StopAnimating();
        Finish();
    }
}

CardLabelVisual::CardLabelVisual(std::string_view name, const Subject& subject, std::string label)
    : MapVisual(name, subject),
      _territoryID(TargetOf(*OrderRaw)),
      _text(Root, std::move(label), Above(_territoryID, kLabelHeight)) {
    AddChild(_text);
}

// The base class redraws just the order's standing updates, so the target is added here unless it
// is fogged.
void CardLabelVisual::FireStanding() {
    if (Standing().DisplayingStanding().Territories.at(_territoryID).FogLevel != StandingFogLevel::Fogged) {
        Standing().FireUpdateTerritories({_territoryID});
    }
    MapVisual::FireStanding();
}

RectangleVM ReconVisual::GetJumpToActionSpotStatic(const MapDetails& map, const GameOrderPlayCardReconnaissance& card) {
    return GetJumpRectForTerrs(map, std::vector{card.TargetTerritory});
}

std::optional<RectangleVM> ReconVisual::GetJumpToActionSpot() const {
    return GetJumpToActionSpotStatic(Root.MapData(), OrderRaw->As<GameOrderPlayCardReconnaissance>());
}

std::optional<RectangleVM> SurvVisual::GetJumpToActionSpot() const {
    return GetJumpRectForBonus(Root.MapData(), OrderRaw->As<GameOrderPlayCardSurveillance>().TargetBonus);
}

std::optional<RectangleVM> CardWoreOffVisual::GetJumpToActionSpot() const {
    const GameOrder& play = CardPlayOf(*OrderRaw);
    if (const auto* reconnaissance = play.TryAs<GameOrderPlayCardReconnaissance>()) {
        return ReconVisual::GetJumpToActionSpotStatic(Root.MapData(), *reconnaissance);
    }
    if (const auto* surveillance = play.TryAs<GameOrderPlayCardSurveillance>()) {
        return GetJumpRectForBonus(Root.MapData(), surveillance->TargetBonus);
    }
    return std::nullopt;
}

}  // namespace quorvel

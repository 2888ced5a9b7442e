/*
 * Picks the visual for an order and holds what the visuals share: entering and leaving the scene,
 * camera spots, redrawing and replay. BeginPlayAnimation clears the last replay, stores the
 * callback and calls Play. From there a visual either stands still until a timer calls Finish, or
 * gets ticks through Animate until it stops them and calls Finish itself. Finish is the one place
 * that runs the callback.
 */
#include "shared/viewmodels/live/visuals/map_visual.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/visuals/attack_transfer_visual.hpp"
#include "shared/viewmodels/live/visuals/card_visuals.hpp"
#include "shared/viewmodels/live/visuals/event_visuals.hpp"
#include "shared/viewmodels/live/visuals/placement_visuals.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

/// For the orders that have nothing to show.
class GenericVisual final : public MapVisual {
public:
    explicit GenericVisual(const Subject& subject) : MapVisual("GenericVisual", subject) {}
};

// An event has to be asked whether it touches cards; for the other orders the type decides.
bool ChangesCards(const GameOrder& order) {
    if (const auto* event = order.TryAs<GameOrderEvent>()) {
        return event->TouchesCards();
    }
    return order.Is<GameOrderPlayCard>() || order.Is<GameOrderPlayCardFogged>() || order.Is<GameOrderReceiveCard>() ||
           order.Is<ActiveCardWoreOff>();
}

AudioVM::Sound SoundOf(const GameOrder& order) {
    using enum AudioVM::Sound;
    if (order.Is<GameOrderPlayCard>() || order.Is<GameOrderReceiveCard>()) {
        return PlayCard;
    }
    if (order.Is<GameOrderStateTransition>()) {
        return WatchStateTransition;
    }
    return order.Is<GameOrderDiscard>() ? Discard : WatchGeneric;
}

}  // namespace

// The order must not be null. Kinds without a case get the GenericVisual, which relies on the base
// class for its redraw and its replay.
std::unique_ptr<MapVisual> MapVisual::Create(LiveVM& live, OrderPtr order, bool teammateFadedOrder) {
    Assert::Fatal(order, "order is null");
    const Subject subject{live, std::move(order), teammateFadedOrder};
    // The kind is read through the subject, because the order has been moved into it.
    switch (subject.Order->Kind()) {
        using enum OrderKind;
        case AttackTransfer: return std::make_unique<AttackTransferVisual>(subject);
        case Deploy: return std::make_unique<DeployVisual>(subject);
        case Pick: return std::make_unique<PickVisual>(subject);
        case Purchase: return std::make_unique<PurchaseVisual>(subject);
        case PlayCardAirlift: return std::make_unique<AirliftVisual>(subject);
        case PlayCardAbandon: return std::make_unique<AbandonVisual>(subject);
        case PlayCardBlockade: return std::make_unique<BlockadeVisual>(subject);
        case PlayCardGift: return std::make_unique<GiftVisual>(subject);
        case PlayCardBomb: return std::make_unique<BombVisual>(subject);
        case PlayCardDiplomacy: return std::make_unique<DiplomacyVisual>(subject);
        case PlayCardReconnaissance: return std::make_unique<ReconVisual>(subject);
        case PlayCardSurveillance: return std::make_unique<SurvVisual>(subject);
        case ActiveCardWoreOff: return std::make_unique<CardWoreOffVisual>(subject);
        case StateTransition: return std::make_unique<StateTransitionVisual>(subject);
        case BossEvent: return std::make_unique<BossEventVisual>(subject);
        case Event: return std::make_unique<EventVisual>(subject);
        default: return std::make_unique<GenericVisual>(subject);
    }
}

// Decides by the type of the order alone, so no visual has to be built to ask.
bool MapVisual::UsesFadedVisual(const GameOrder& order) {
    return order.Is<GameOrderAttackTransfer>() || order.Is<GameOrderPick>() || order.Is<GameOrderPlayCardAirlift>() ||
           order.Is<GameOrderPlayCardGift>() || order.Is<GameOrderPlayCardOnTerritory>();
}

// Works from the middle points of the territories and not from their outlines.
RectangleVM MapVisual::GetJumpRectForTerrs(const MapDetails& map, std::span<const TerritoryIDType> territories) {
    const auto middle = [&](TerritoryIDType id) { return MiddlePoint(map.Territories.at(id)); };
    return RectangleVM::EncapsulatePoints(SharedUtility::Select(territories, middle), 0);
}

RectangleVM MapVisual::GetJumpRectForBonus(const MapDetails& map, BonusIDType bonusID) {
    return GetJumpRectForTerrs(map, map.Bonuses.at(bonusID).Territories);
}

MapVisual::MapVisual(std::string_view name, const Subject& subject)
    : SpriteVM(name, subject.Live.MapRender),
      OrderRaw(subject.Order),
      TeammatesFadedOrders(subject.TeammatesFadedOrders),
      Live(subject.Live) {}

void MapVisual::Show() {
    Enter(false);
}

void MapVisual::Fade() {
    Enter(true);
}

// The flag is set before ApplyLook, which reads it to choose the alphas. A visual that is already
// in the scene changes its look but keeps its place among the children.
void MapVisual::Enter(bool faded) {
    _isFaded = faded;
    ApplyLook();
    if (IsInScene()) {
        return;
    }
    if (TeammatesFadedOrders) {
        // A teammate's faded order goes in ahead of the layer's other children, and other orders
        // go in after them.
        Root.AnimationsLayer.InsertChild(*this, 0);
    } else {
        Root.AnimationsLayer.AddChild(*this);
    }
}

void MapVisual::Hide() {
    if (IsInScene()) {
        Parent()->RemoveChild(*this);
    }
}

// Without a spot the camera stays where it is.
void MapVisual::JumpToAction() {
    if (const auto spot = GetJumpToActionSpot()) {
        Root.AnimateTo(*spot);
    }
}

StandingManager& MapVisual::Standing() const {
    return Live.Standing();
}

int MapVisual::PlayerColor() const {
    return StandingManager::PlayerColor(OrderRaw->PlayerID, Live.Links).Color;
}

RectangleVM MapVisual::SpotAt(std::initializer_list<TerritoryIDType> territories) const {
    return GetJumpRectForTerrs(Root.MapData(), territories);
}

// Y grows downward, so the distance is subtracted: a middle at 300 and a distance of 20 give 280.
PointVM MapVisual::Above(TerritoryIDType territoryID, float distance) const {
    const PointVM middle = Root.MiddlePointOf(territoryID);
    return {middle.X, middle.Y - distance};
}

// An order without standing updates gives an empty list, which FireStandingUpdates then does not
// send.
std::vector<TerritoryIDType> MapVisual::UpdatedTerritories() const {
    if (!OrderRaw->StandingUpdates) {
        return {};
    }
    return SharedUtility::Select(*OrderRaw->StandingUpdates, &TerritoryStanding::ID);
}

void MapVisual::FireStandingUpdates() {
    if (const auto updated = UpdatedTerritories(); !updated.empty()) {
        Standing().FireUpdateTerritories(updated);
    }
}

// The default takes the changed territories from the order's standing updates; visuals that know
// more about their order override it.
void MapVisual::FireStanding() {
    FireStandingUpdates();
    if (ChangesCards(*OrderRaw)) {
        Standing().FireCardChange();
    }
}

// The abort has to come before the new callback is stored, since it clears that field.
void MapVisual::BeginPlayAnimation(int batchSize, Action callWhenDoneOpt) {
    AbortAnimation();
    _callWhenDoneOpt = std::move(callWhenDoneOpt);
    Play(batchSize);
}

// Drops the callback without running it, so whoever waited for the old replay is not told.
// AnimationStopped runs only if the visual was ticking.
void MapVisual::AbortAnimation() {
    _animation.Reset();
    _callWhenDoneOpt = nullptr;
    if (IsTicking()) {
        StopAnimating();
    }
}

// The replay of visuals that do not override it: a sound, the redraw and a pause of one second.
void MapVisual::Play(int) {
    PlayStill(SoundOf(*OrderRaw), 1000, "MapVisual.BeginPlayAnimation");
}

// The map changes at the start and the time is spent afterwards: a bomb shows its result at once
// and then holds for 2000 ms.
void MapVisual::PlayStill(AudioVM::Sound sound, int milliseconds, std::string timer) {
    AudioVM::Play(sound);
    FireStanding();
    FinishAfter(milliseconds, std::move(timer));
}

// The clock is set before the first tick, or Animate would measure from an earlier start. Ticking
// at once draws the first frame without a wait.
void MapVisual::StartAnimating() {
    RestartClock();
    BeginTicks();
    Tick();
}

void MapVisual::RestartClock() {
    _clockStart = TimeZk::Monotonic();
}

// Animate gets the time since the clock started, not since the last frame. The clock runs on while
// animations are suppressed, so a replay held from 1000 to 1500 ms goes on at 1500.
void MapVisual::Tick() {
    if (!Live.IsDisposed() && !Live.Views.Screen.SuppressAnimations()) {
        Animate(static_cast<float>((TimeZk::Monotonic() - _clockStart).TotalMilliseconds()));
    }
}

// Ends the ticks, then lets the visual restore its resting look. It does not run the callback; a
// replay that is complete calls Finish as well.
void MapVisual::StopAnimating() {
    EndTicks();
    AnimationStopped();
}

void MapVisual::Finish() {
    // The field is emptied before the call, so the callback may start a new replay here without
    // its own callback being wiped, and a second Finish does nothing.
    if (const Action done = std::exchange(_callWhenDoneOpt, nullptr)) {
        done();
    }
}

void MapVisual::FinishAfter(int milliseconds, std::string timer) {
    // The delayed call is bound through _animation, which AbortAnimation resets.
    TimerVM::Delay(std::move(timer), milliseconds, _animation.Bind([this] { Finish(); }));
}

}  // namespace quorvel

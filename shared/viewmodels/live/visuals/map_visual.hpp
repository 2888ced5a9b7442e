#pragma once

#include <memory>
#include <optional>
#include <span>

#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class LiveVM;
class StandingManager;
struct MapDetails;

/// An order's picture on the map, and its animation in a replay. It is off the map until it is shown or faded.
class MapVisual : public SpriteVM {
public:
    /// A teammate's visual lies beneath the player's own.
    static std::unique_ptr<MapVisual> Create(LiveVM& live, OrderPtr order, bool teammateFadedOrder = false);
    /// Whether such an order stays on the map, faded, while it is not selected.
    static bool UsesFadedVisual(const GameOrder& order);

    static RectangleVM GetJumpRectForTerrs(const MapDetails& map, std::span<const TerritoryIDType> territories);
    static RectangleVM GetJumpRectForBonus(const MapDetails& map, BonusIDType bonusID);

    /// What every kind of visual is made from.
    struct Subject {
        LiveVM& Live;
        OrderPtr Order;
        bool TeammatesFadedOrders = false;
    };

    const OrderPtr OrderRaw;
    const bool TeammatesFadedOrders;

    void Show();
    void Fade();
    void Hide();
    bool IsInScene() const { return Parent() != nullptr; }
    bool IsFaded() const { return _isFaded; }

    /// What the camera should show of this order.
    virtual std::optional<RectangleVM> GetJumpToActionSpot() const { return std::nullopt; }
    /// Flies the camera there, if there is such a spot.
    void JumpToAction();
    virtual void NotifyOrderChanged() {}
    virtual void RefreshColor() {}

    /// Shows the order's effect on the map at once. The displayed standing must have the order applied.
    virtual void FireStanding();
    /// Shows the effect by and by. `batchSize` orders play together. The callback may destroy this visual.
    void BeginPlayAnimation(int batchSize, Action callWhenDoneOpt);
    /// The callback will not run.
    void AbortAnimation();

protected:
    /// How far above a territory's middle a label stands.
    static constexpr float kLabelHeight = 18;

    MapVisual(std::string_view name, const Subject& subject);

    LiveVM& Live;

    StandingManager& Standing() const;
    int PlayerColor() const;
    RectangleVM SpotAt(std::initializer_list<TerritoryIDType> territories) const;
    /// The point so far above a territory's middle.
    PointVM Above(TerritoryIDType territoryID, float distance) const;
    std::vector<TerritoryIDType> UpdatedTerritories() const;
    void FireStandingUpdates();

    /// Gives the parts their full or their faded look.
    virtual void ApplyLook() {}

    /// Starts the animation, which must come to a `Finish`. By default the effect shows at once, for a second.
    virtual void Play(int batchSize);
    /// `timer` labels the wait in error reports.
    void PlayStill(AudioVM::Sound sound, int milliseconds, std::string timer);
    /// Has `Animate` called now and in every frame until `StopAnimating`.
    void StartAnimating();
    /// Gets the time since `StartAnimating` or `RestartClock`.
    virtual void Animate(float /*milliseconds*/) {}
    void RestartClock();
    void StopAnimating();
    /// Returns the parts to how they look at rest.
    virtual void AnimationStopped() {}
    /// Nothing may touch the visual after this.
    void Finish();
    void FinishAfter(int milliseconds, std::string timer);

private:
    void Tick() final;
    void Enter(bool faded);

    bool _isFaded = false;
    Action _callWhenDoneOpt;
    TimeSpan _clockStart;
    Lifetime _animation;
};

}  // namespace quorvel

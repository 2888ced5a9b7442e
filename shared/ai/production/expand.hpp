#pragma once

#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/orders_manager.hpp"

namespace quorvel::Prod {

/// The stage that takes new land for the sake of its bonuses. It runs twice: for the best targets before anything is
/// spent on the front, and for the rest afterwards.
class Expand {
public:
    enum class Targets { HighlyWeighted, All };

    virtual ~Expand() = default;

    virtual void Go(int remainingUndeployed, Targets targets) = 0;
    /// The planned expansion out of one of these territories that best deserves more armies, or null.
    virtual OrderBook::Move* HelpExpansion(const TerritorySet& territories) const = 0;
};

/// Expands a step at a time, into the neutral and fogged territories next to ours.
class ExpandNormal final : public Expand {
public:
    ExpandNormal(const BotState& bot, OrdersManager& orders);

    void Go(int remainingUndeployed, Targets targets) override;
    OrderBook::Move* HelpExpansion(const TerritorySet& territories) const override;

private:
    /// A bonus that can be completed in reasonable time.
    struct PossibleExpandTargetBonus {
        BonusIDType ID;
        float BaseWeight = 0;
        BonusPath Path;
        CaptureTerritories ToTake;
        int DeployedTowardsCapturing = 0;

        /// A bonus that we have begun on this turn wins a tie.
        float Weight() const { return DeployedTowardsCapturing > 0 ? BaseWeight + 0.1f : BaseWeight; }
    };

    struct PossibleExpandTarget {
        TerritoryIDType ID;
        /// Those of its bonuses that were weighed.
        std::vector<BonusIDType> Bonuses;
        float WeightFromCriticalPath = 0;
    };

    void WeighBonuses(const TerritoryList& candidates);
    std::optional<PossibleExpandTargetBonus> TryWeigh(BonusIDType bonusID) const;
    std::optional<CaptureTerritories> TurnsToTake(BonusIDType bonusID, const BonusPath& path) const;
    PossibleExpandTarget CreateTarget(TerritoryIDType id) const;
    float Weight(const PossibleExpandTarget& target) const;

    void TryTake(const PossibleExpandTarget& target, int& budget);

    std::string Describe(const PossibleExpandTarget& target) const;

    const BotState& _bot;
    OrdersManager& _orders;
    Dictionary<BonusIDType, PossibleExpandTargetBonus> _bonuses;
    Dictionary<TerritoryIDType, PossibleExpandTarget> _attackableNeutrals;
};

}  // namespace quorvel::Prod

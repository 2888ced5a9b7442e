#pragma once

#include "shared/ai/production/expand.hpp"
#include "shared/ai/production/multi_attack_plan.hpp"

namespace quorvel::Prod {

/// Expands a whole bonus at a time: one stack walks to it and through it in a single turn. What cannot be spent that
/// way goes to ordinary expansion.
class MultiAttackExpand final : public Expand {
public:
    MultiAttackExpand(const BotState& bot, OrdersManager& orders);

    void Go(int remainingUndeployed, Targets targets) override;
    OrderBook::Move* HelpExpansion(const TerritorySet& territories) const override;

private:
    /// The state of one call of `Go`.
    struct Pass {
        int ArmiesLeft = 0;
        int MaxDistance = 0;
        Dictionary<BonusIDType, float> BonusWeights;
    };

    Dictionary<BonusIDType, float> WeighBonuses() const;
    /// Orders one chain of attacks, if any stack can afford one.
    bool TryExpand(Pass& pass);
    bool TryExpandFrom(TerritoryIDType border, Pass& pass);
    bool TryCapture(TerritoryIDType border, const TerritoryList& plan, Pass& pass);
    void Execute(TerritoryIDType border, const TerritoryList& plan, TerritoryIDType deployedOn);

    int StackOn(TerritoryIDType id) const;
    int ArmiesToTake(const TerritoryList& chain) const;

    const BotState& _bot;
    OrdersManager& _orders;
    /// As things will stand once the chains planned so far have been walked.
    GameStanding _multiAttackStanding;
    ExpandNormal _normal;
    /// For each territory that a chain captures, where that chain's armies are deployed.
    Dictionary<TerritoryIDType, TerritoryIDType> _stackStartedFrom;
};

}  // namespace quorvel::Prod

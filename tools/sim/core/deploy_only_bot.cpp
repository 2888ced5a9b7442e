/*
 * Works out picks and deployments from the view alone: each call builds a fresh Seat from it and
 * asks that Seat for territories and income. The bot has no fields, so nothing carries over from
 * one turn to the next. The class is local to this source, and callers get it through the factory
 * at the end as an ISendrakAI.
 */
#include "tools/sim/core/deploy_only_bot.hpp"

#include "shared/ai/common/picking.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/ai/common/settings_advice.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel::sim {
namespace {

class DeployOnlyBot final : public ISendrakAI {
public:
    std::vector<TerritoryIDType> GetPicks(const BotView& view) override {
        const Seat seat(view);
        // Scenario territories are returned whole, without the cut to MaxPicks below.
        if (const auto scenario = Picking::ScenarioTerritories(seat)) {
            return *scenario;
        }
        TerritoryList picks = Picking::Available(seat.Standing);
        // Taking the smaller count keeps resize from padding the list with default ids: with 3
        // available and 10 allowed, 3 remain.
        picks.resize(std::min<std::size_t>(picks.size(), static_cast<std::size_t>(Picking::MaxPicks(seat))));
        return picks;
    }

    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        OrderList orders;
        const TerritoryList& ours = seat.OurTerritories();
        // The call to front() below needs at least one territory.
        if (ours.empty()) {
            return orders;
        }
        const PlayerIncome& income = seat.BaseIncome();
        // The armies of a bonus that must stay in it go to one of its territories, the rest to the first we hold.
        int free = income.FreeArmies;
        // With 5 free armies, 3 bound to a bonus where we hold a territory and 2 to one where we
        // hold none, the first bonus gets an order for 3, the other 2 become free, and the front
        // territory gets 7.
        for (const auto& [bonus, armies] : income.BonusRestrictions) {
            const TerritoryList& inBonus = seat.TerritoriesOf(bonus);
            const auto held = std::ranges::find_if(inBonus, [&](TerritoryIDType id) { return seat.Owns(id); });
            if (held == inBonus.end()) {
                free += armies;
            } else if (armies > 0) {
                orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, *held));
            }
        }
        if (free > 0) {
            orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, free, ours.front()));
        }
        return orders;
    }

    std::string Name() const override { return "DeployOnly"; }
    std::string Description() const override { return "Deploys its income and does nothing else."; }
    bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const override {
        return SettingsAdvice(settings).Warn(settings.CommerceGame(), SettingsAdvice::kNoCommerce).Verdict(whyNot);
    }
    bool RecommendsSettings(const GameSettingsBase&, std::string& whyNot) const override {
        whyNot.clear();
        return true;
    }
};

}  // namespace

std::unique_ptr<ISendrakAI> MakeDeployOnlyBot() {
    return std::make_unique<DeployOnlyBot>();
}

}  // namespace quorvel::sim

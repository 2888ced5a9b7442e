#include "shared/viewmodels/live/history/order_grouping.hpp"

#include <algorithm>

#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/visuals/attack_transfer_visual.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel {
namespace {

bool AnyMove(const OrderRows& batch, auto match) {
    return std::ranges::any_of(batch,
                               [&](const OrderRow& row) { return match(row->Order->As<GameOrderAttackTransfer>()); });
}

bool ShouldGroupAttacks(const GameLinks& links, const GameStanding& standing, const OrderRows& batch,
                        const GameOrderAttackTransfer& next) {
    const auto& last = batch.back()->Order->As<GameOrderAttackTransfer>();
    if (AnyMove(batch, [&](const auto& move) { return move.Result()->IsSuccessful && move.To == next.From; })) {
        return false;
    }
    if (last.Result()->ActualArmies == Armies(1) && next.Result()->ActualArmies == Armies(1)) {
        return true;
    }

    const PlayerIDType lastDefender = dynamic_cast<AttackTransferVisual&>(batch.back()->Visual()).DefenderID().value();
    const PlayerIDType nextDefender = standing.Territories.at(next.To).OwnerPlayerID;
    if (lastDefender == TerritoryStanding::NeutralPlayerID && nextDefender == TerritoryStanding::NeutralPlayerID) {
        // The viewer should see who got there first.
        return !AnyMove(batch, [&](const auto& move) {
            return move.To == next.To && move.PlayerID != next.PlayerID &&
                   (links.IsUs(move.PlayerID) || links.IsUs(next.PlayerID));
        });
    }
    const auto involved = {last.PlayerID, next.PlayerID, lastDefender, nextDefender};
    return links.Us() && std::ranges::none_of(involved, [&](PlayerIDType player) { return links.IsUs(player); });
}

}  // namespace

bool SkipOrderAnimation(const GameOrder& order) {
    if (const auto* airlift = order.TryAs<GameOrderPlayCardAirlift>()) {
        return airlift->Result().GetArmiesAirlifted().IsEmpty();
    }
    const auto* move = order.TryAs<GameOrderAttackTransfer>();
    if (!move) {
        return false;
    }
    const GameOrderAttackTransferResult& result = *move->Result();
    const bool isWhollyHidden = result.ActualArmies.Fogged() && !result.IsSuccessful &&
                                result.AttackingArmiesKilled.Fogged() &&
                                (result.DefendingArmiesKilled.Fogged() || result.DefendingArmiesKilled.IsEmpty());
    return result.IsNullified() || isWhollyHidden;
}

bool ShouldGroup(const GameLinks& links, const GameStanding& standing, const OrderRows& batch, const GameOrder& next) {
    const GameOrder& last = *batch.back()->Order;
    if (last.Kind() != next.Kind() || links.Settings->TemplateIDUsed == BuiltInTemplate::Tutorial) {
        return false;
    }
    switch (next.Kind()) {
        case OrderKind::ReceiveCard:
        case OrderKind::PlayCardReinforcement: return true;
        case OrderKind::Deploy: return ConfigurationVM::GroupDeployments.Get();
        case OrderKind::AttackTransfer: {
            const auto& move = next.As<GameOrderAttackTransfer>();
            const bool isAttack = move.Result()->IsAttack;
            return ConfigurationVM::GroupAttackTransfers.Get() &&
                   last.As<GameOrderAttackTransfer>().Result()->IsAttack == isAttack &&
                   (!isAttack || ShouldGroupAttacks(links, standing, batch, move));
        }
        default: return false;
    }
}

}  // namespace quorvel

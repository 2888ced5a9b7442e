/*
 * Keeps planned orders sorted by phase, records them on the territories they concern and turns
 * them into game orders. AddOrder does the sorting, and the MovesCommitter functions append the
 * same shared order objects to the territories' lists, so a change to an order shows in the plan
 * and on the map alike. MovesCleaner empties those lists, folds duplicate orders together and
 * commits what is left. Convert comes last, because its deploys and attacks carry IDs and no
 * longer point at bot territories.
 */
#include "shared/ai/search_bot/move/moves.hpp"

#include <map>

#include <fmt/format.h>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"

namespace quorvel::Veduridevev {

std::string BotOrderAttackTransfer::ToString() const {
    return fmt::format("{} -[{}]-> {} {} ({})", From->ToString(), Armies.ToString(), To->ToString(), To->OwnerPlayerID,
                       Source);
}

// A wrapped order may have no phase, but AddOrder needs one to place it, so an order without a
// phase must not be put into Moves.
TurnPhase BotOrderGeneric::OccursInPhase() const {
    const std::optional<TurnPhase> phase = Order->OccursInPhase();
    Assert::Fatal(phase.has_value(), "An order without a phase");
    return *phase;
}

void Moves::AddOrder(BotOrderPtr orderToAdd) {
    const TurnPhase phase = orderToAdd->OccursInPhase();
    // Stops at the first strictly later phase, so orders of equal phase keep the order in which
    // they were added. With phases 1, 1, 3 a new 1 goes to index 2 and a new 3 to the end.
    const auto later =
        std::ranges::find_if(Orders, [&](const BotOrderPtr& order) { return order->OccursInPhase() > phase; });
    Orders.insert(later, std::move(orderToAdd));
}

// The orders are shared, not copied. `newMoves` must be another object than this one, since
// inserting into the list being walked would invalidate the loop.
void Moves::MergeMoves(const Moves& newMoves) {
    for (const BotOrderPtr& order : newMoves.Orders) {
        AddOrder(order);
    }
}

int Moves::GetTotalDeployment() const {
    int total = 0;
    for (const BotOrderPtr& order : Orders) {
        if (const auto* deploy = dynamic_cast<const BotOrderDeploy*>(order.get())) {
            total = SaturatingAdd(total, deploy->Armies);
        }
    }
    return total;
}

// Keeps the list's order. A generic order passes through as the same object, while the other two
// kinds are built anew.
OrderList Moves::Convert() const {
    OrderList result;
    for (const BotOrderPtr& order : Orders) {
        if (const auto* deploy = dynamic_cast<const BotOrderDeploy*>(order.get())) {
            result.push_back(std::make_shared<GameOrderDeploy>(deploy->PlayerID, deploy->Armies, deploy->Territory->ID,
                                                               /*free=*/false));
        } else if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(order.get())) {
            result.push_back(std::make_shared<GameOrderAttackTransfer>(move->PlayerID, move->From->ID, move->To->ID,
                                                                       AttackTransferEnum::AttackTransfer,
                                                                       /*byPercent=*/false, move->Armies,
                                                                       /*attackTeammates=*/false));
        } else if (const auto* generic = dynamic_cast<const BotOrderGeneric*>(order.get())) {
            result.push_back(generic->Order);
        } else {
            // A new kind of BotOrder needs its own branch above, or converting any plan that holds
            // one throws.
            throw std::runtime_error("Unexpected order type");
        }
    }
    return result;
}

// The pointers share the plan's own orders, so changing the armies of a returned move changes the
// plan.
std::vector<MovePtr> Moves::AttackTransfers() const {
    std::vector<MovePtr> moves;
    for (const BotOrderPtr& order : Orders) {
        if (auto move = std::dynamic_pointer_cast<BotOrderAttackTransfer>(order)) {
            moves.push_back(std::move(move));
        }
    }
    return moves;
}

std::vector<DeployPtr> Moves::Deploys() const {
    std::vector<DeployPtr> deploys;
    for (const BotOrderPtr& order : Orders) {
        if (auto deploy = std::dynamic_pointer_cast<BotOrderDeploy>(order)) {
            deploys.push_back(std::move(deploy));
        }
    }
    return deploys;
}

void MovesCommitter::CommittPlaceArmiesMove(const DeployPtr& placeArmiesMove) {
    placeArmiesMove->Territory->Deployment.push_back(placeArmiesMove);
}

// Any type other than the two tested, such as Null, records nothing and reports nothing.
void MovesCommitter::CommittPlaceArmiesMove(const DeployPtr& placeArmiesMove, DeploymentType type) {
    if (type == DeploymentType::Conservative) {
        placeArmiesMove->Territory->ConservativeDeployment.push_back(placeArmiesMove);
    } else if (type == DeploymentType::Normal) {
        placeArmiesMove->Territory->Deployment.push_back(placeArmiesMove);
    }
}

// The move stands on the lists of both its ends before the map update runs. Deployments, by
// contrast, are only listed and trigger no update here.
void MovesCommitter::CommittAttackTransferMove(BotMain& state, const MovePtr& attackTransferMove) {
    attackTransferMove->From->OutgoingMoves.push_back(attackTransferMove);
    attackTransferMove->To->IncomingMoves.push_back(attackTransferMove);
    MapUpdater::UpdateMap(state, *attackTransferMove);
}

// Generic orders are passed over, as they name no bot territory. Each call appends, so committing
// the same plan twice would list its orders twice.
void MovesCommitter::CommittMoves(BotMain& state, const Moves& moves) {
    for (const BotOrderPtr& order : moves.Orders) {
        if (auto move = std::dynamic_pointer_cast<BotOrderAttackTransfer>(order)) {
            CommittAttackTransferMove(state, move);
        } else if (auto deploy = std::dynamic_pointer_cast<BotOrderDeploy>(order)) {
            CommittPlaceArmiesMove(deploy);
        }
    }
}

// The lists must be emptied first because MergeMoves ends by committing the whole plan again;
// otherwise each surviving move would stand on its territories twice. The full map update then
// works from the merged lists.
void MovesCleaner::CleanupMoves(BotMain& state, Moves& moves) {
    DeleteOldMovesFromMap(state);
    MergeMoves(state, moves);
    MapUpdater::UpdateMap(state);
}

void MovesCleaner::DeleteOldMovesFromMap(BotMain& state) {
    for (BotTerritory* territory : state.VisibleMap->Territories()) {
        territory->OutgoingMoves.clear();
        territory->IncomingMoves.clear();
        // Deployments recorded on territories that are not ours survive the cleaning, and
        // ConservativeDeployment is left alone everywhere.
        if (territory->IsOwned()) {
            territory->Deployment.clear();
        }
    }
}

// Later duplicates are added to the first order, which keeps its place: deploys of 3 and 4 on one
// territory become a single 7. The raw pointers stay valid because an order entered in either
// table is not erased afterwards.
void MovesCleaner::MergeMoves(BotMain& state, Moves& moves) {
    Dictionary<TerritoryIDType, BotOrderDeploy*> firstDeploy;
    std::map<std::pair<TerritoryIDType, TerritoryIDType>, BotOrderAttackTransfer*> firstMove;
    // The index moves on only when an order is kept, since erasing one shifts the next into the
    // same position.
    for (std::size_t i = 0; i < moves.Orders.size();) {
        BotOrder* order = moves.Orders[i].get();
        bool keep = true;
        if (auto* deploy = dynamic_cast<BotOrderDeploy*>(order)) {
            if (deploy->Armies < 1) {
                keep = false;
            } else if (const auto found = firstDeploy.find(deploy->Territory->ID); found != firstDeploy.end()) {
                found->second->Armies = SaturatingAdd(found->second->Armies, deploy->Armies);
                keep = false;
            } else {
                firstDeploy.emplace(deploy->Territory->ID, deploy);
            }
        } else if (auto* move = dynamic_cast<BotOrderAttackTransfer*>(order)) {
            // The pair has a direction, so moves from A to B and from B to A are not merged.
            const std::pair edge(move->From->ID, move->To->ID);
            if (move->Armies.IsEmpty()) {
                keep = false;
            } else if (const auto found = firstMove.find(edge); found != firstMove.end()) {
                BotOrderAttackTransfer& first = *found->second;
                first.Armies = first.Armies.Add(move->Armies);
                // The first message other than None wins: None, Snipe, EarlyAttack merge to Snipe.
                // The Source stays that of the first move.
                if (first.Message == AttackMessage::None) {
                    first.Message = move->Message;
                }
                keep = false;
            } else {
                firstMove.emplace(edge, move);
            }
        }
        if (keep) {
            ++i;
        } else {
            moves.Orders.erase(moves.Orders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    MovesCommitter::CommittMoves(state, moves);
}

}  // namespace quorvel::Veduridevev

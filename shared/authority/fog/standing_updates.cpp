/*
 * Collects the territories whose look may change for a viewer through one order, and stores fogged
 * copies of them in that order. The work has two halves around the applying of the order: the
 * constructor reads the standing before it, and WriteStandingUpdates reads the one after it. A
 * Selection gathers IDs from whichever standing it was given. The two sets are merged, and each
 * territory in them is then fogged from the later standing, so the first half decides only which
 * territories are sent and not what they show.
 */
#include "shared/authority/fog/standing_updates.hpp"

#include <algorithm>

#include <fmt/ranges.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

constexpr PlayerIDType kNeutral = TerritoryStanding::NeutralPlayerID;

/// Gathers territories of one standing, each once, in the order in which they come up.
class Selection {
public:
    // Both references are kept, so a Selection must not outlive its standing. Which of the two
    // public order methods may be called depends on whether that standing is from before or after
    // the order.
    Selection(const FogViewer& viewer, const GameStanding& standing) : _viewer(viewer), _standing(standing) {}

    HashSet<TerritoryIDType> Territories;

    /// Asked of the standing before the order.
    void AddDiscoveredBy(const GameOrder& order) {
        VisitOrder(
            order, [&](const GameOrderStateTransition& transition) { AddDiscoveredBy(transition); },
            [&](const GameOrderAttackTransfer& move) {
                // The move must already have its result. Both lists of losses are searched,
                // because a commander can fall while attacking as well as while defending.
                AddLostWithCommanders(move.Result()->AttackingArmiesKilled);
                AddLostWithCommanders(move.Result()->DefendingArmiesKilled);
            },
            [](const GameOrderPlayCardBomb&) {},
            [&](const GameOrderPlayCardOnTerritory& blockade) {
                // A blockade counts the whole garrison as lost, so it has to be read while it is
                // still there.
                const Armies& lost = _standing.Territories.at(blockade.TargetTerritoryID).NumArmies;
                AddLostWithCommanders(lost);
                // Everyone sees a boss, and so its territory; a blockade that takes it may take that sight too.
                if (std::ranges::any_of(lost.SpecialUnits(), &SpecialUnit::IsAlwaysVisible)) {
                    Territories.insert(blockade.TargetTerritoryID);
                }
            },
            [](const GameOrder&) {});
    }

    /// Asked of the standing after the order.
    void AddChangedBy(const GameOrder& order) {
        VisitOrder(
            order,
            [&](const GameOrderAttackTransfer& move) {
                // An ordinary move changes the armies at its two ends and no borders, so
                // neighbours are left out. A capture that concerns the viewer's side is handled in
                // WriteStandingUpdates instead.
                Territories.insert({move.From, move.To});
            },
            [&](const GameOrderPlayCard& play) { AddInSightOf(play); },
            [&](const ActiveCardWoreOff& woreOff) { AddInSightOf(*woreOff.Card); }, [](const GameOrderPlayCardBomb&) {},
            [&](const GameOrderPlayCardOnTerritory& blockade) {
                if (WatchesFallOf(blockade.PlayerID)) {
                    // Land that turns neutral no longer gives its old side a view of what lies
                    // next to it, so the neighbours may change level too.
                    AddWithNeighbours(blockade.TargetTerritoryID);
                }
            },
            [&](const GameOrderPlayCardGift& gift) {
                // A spectator's sight does not hang on who borders what, and no updates are
                // gathered for one here.
                if (_viewer.PlayerID()) {
                    AddWithNeighbours(gift.TerritoryID);
                }
            },
            [&](const GameOrderEvent& event) { AddModified(event.TerritoryModifications); },
            [&](const GameOrderBossEvent& event) { AddModified(event.ModifyTerritories); }, [](const GameOrder&) {});
    }

    void AddWithNeighbours(TerritoryIDType territoryID) {
        Territories.insert(territoryID);
        AddNeighbours(territoryID);
    }

private:
    void AddNeighbours(TerritoryIDType territoryID) {
        SharedUtility::AddRange(Territories, Keys(_viewer.Map().Territories.at(territoryID).ConnectedTo));
    }

    // Owners are those of the Selection's own standing, so a player's land must be asked for
    // before it passes to someone else.
    std::vector<TerritoryIDType> OwnedBy(PlayerIDType playerID) const {
        std::vector<TerritoryIDType> owned;
        for (const TerritoryStanding& territory : Values(_standing.Territories)) {
            if (territory.OwnerPlayerID == playerID) {
                owned.push_back(territory.ID);
            }
        }
        return owned;
    }

    /// Whether the viewer's sight changes when that player's land turns neutral.
    bool WatchesFallOf(PlayerIDType playerID) const {
        // Spying on neutral counts as well, since the land comes into view at the moment it
        // becomes neutral.
        return _viewer.IsAlly(playerID) || _viewer.IsSpyingOn(playerID, _standing) ||
               _viewer.IsSpyingOn(kNeutral, _standing);
    }

    void AddRevealedByElimination(PlayerIDType playerID) {
        if (!WatchesFallOf(playerID)) {
            return;
        }
        const std::vector<TerritoryIDType> owned = OwnedBy(playerID);
        SharedUtility::AddRange(Territories, owned);
        for (const TerritoryIDType territoryID : owned) {
            // The neighbours can drop from the adjacent level to the distant one when this land no
            // longer belongs to the side.
            AddNeighbours(territoryID);
        }
    }

    void AddLostWithCommanders(const Armies& lost) {
        for (const SpecialUnitPtr& unit : lost.SpecialUnits()) {
            if (unit->Kind() == SpecialUnitKind::Commander) {
                // The player who falls is the owner of the unit, whichever side of the fight it
                // stood on.
                AddRevealedByElimination(unit->OwnerID);
            }
        }
    }

    void AddDiscoveredBy(const GameOrderStateTransition& transition) {
        const GamePlayerState state = transition.NewState;
        // In both cases the standing is still the one before the order, so the land can be found
        // under the leaving player's ID.
        if (state == GamePlayerState::SurrenderAccepted || state == GamePlayerState::Booted) {
            AddRevealedByElimination(transition.PlayerID);
        } else if (state == GamePlayerState::Eliminated && _viewer.Settings().Commanders &&
                   _viewer.IsSpyingOn(kNeutral, _standing)) {
            // The commander may have fallen out of sight, and its owner's land is neutral by now.
            SharedUtility::AddRange(Territories, OwnedBy(kNeutral));
        }
    }

    /// What a card shows to the side that played it, for as long as it lasts.
    void AddInSightOf(const GameOrderPlayCard& card) {
        // This serves both the start and the wearing off of a card: the same territories are sent
        // again, and their levels show whether sight was gained or lost.
        if (!_viewer.IsAlly(card.PlayerID)) {
            return;
        }
        if (const auto* spy = card.TryAs<GameOrderPlayCardSpy>()) {
            SharedUtility::AddRange(Territories, OwnedBy(spy->TargetPlayerID));
        } else if (const auto* surveillance = card.TryAs<GameOrderPlayCardSurveillance>()) {
            SharedUtility::AddRange(Territories, _viewer.Map().Bonuses.at(surveillance->TargetBonus).Territories);
        } else if (const auto* reconnaissance = card.TryAs<GameOrderPlayCardReconnaissance>()) {
            AddWithNeighbours(reconnaissance->TargetTerritory);
        }
    }

    void AddModified(std::span<const TerritoryModification> modifications) {
        for (const TerritoryModification& modification : modifications) {
            if (modification.SetOwnerOpt) {
                // A new owner can alter what is seen next door, so the neighbours go in as well as
                // the territory.
                AddNeighbours(modification.TerritoryID);
                Territories.insert(modification.TerritoryID);
            }
        }
        for (const TerritoryModification& modification : modifications) {
            // A unit that everyone sees reveals only the spot where it stands, so here no
            // neighbours are added.
            if (std::ranges::any_of(modification.AddSpecialUnits, &SpecialUnit::IsAlwaysVisible)) {
                Territories.insert(modification.TerritoryID);
            }
        }
    }

    const FogViewer& _viewer;
    const GameStanding& _standing;
};

}  // namespace

StandingUpdateWriter::StandingUpdateWriter(const FogViewer& viewer, GameOrder& order,
                                           const GameStanding& standingBefore)
    : _viewer(viewer), _order(order) {
    if (const auto* move = order.TryAs<GameOrderAttackTransfer>()) {
        const PlayerIDType defender = standingBefore.Territories.at(move->To).OwnerPlayerID;
        // The defender is taken from the standing before the order, because after a capture the
        // attacker owns the territory. If a teammate takes a territory from an enemy, or an enemy
        // takes one from a teammate, this is true; a repelled attack or a plain transfer leaves it
        // false.
        _movesOurBorder = move->Result()->IsAttack && move->Result()->IsSuccessful &&
                          (viewer.IsAlly(move->PlayerID) || viewer.IsAlly(defender));
    }
    Selection discovery(viewer, standingBefore);
    discovery.AddDiscoveredBy(order);
    // Only the IDs are kept. The Selection refers to the earlier standing, which may have moved on
    // by the time the updates are written.
    _discovery = std::move(discovery.Territories);
}

void StandingUpdateWriter::WriteStandingUpdates(const GameStanding& standingAfter) {
    // Each fogged copy of an order is written once; a second pass would mean a copy shared between viewers.
    Assert::Fatal(!_order.StandingUpdates);
    // Without fog the order keeps no updates at all, and the check on spy cards does not run.
    if (_viewer.Settings().FogLevel == GameFogLevel::NoFog) {
        return;
    }
    Selection changed(_viewer, standingAfter);
    if (_movesOurBorder) {
        // A captured territory shifts the border, so all that touches it is sent again and not
        // just the two ends of the move.
        changed.AddWithNeighbours(_order.As<GameOrderAttackTransfer>().To);
    } else {
        changed.AddChangedBy(_order);
    }
    SharedUtility::AddRange(changed.Territories, _discovery);

    // An empty selection leaves the updates unset. That includes a spy card on a player without
    // land, for which the check below would otherwise fail.
    if (!changed.Territories.empty()) {
        _order.StandingUpdates = SharedUtility::Select(
            changed.Territories, [&](TerritoryIDType id) { return _viewer.FogTerritory(id, standingAfter); });
        RequireSpiedLandShown();
    }
}

void StandingUpdateWriter::RequireSpiedLandShown() const {
    const auto* spy = _order.TryAs<GameOrderPlayCardSpy>();
    // Past this point the viewer has a seat, since a spectator has no allies, and so the message
    // below can dereference the ID. The updates must be filled in before this is called.
    if (!spy || !_viewer.IsAlly(spy->PlayerID)) {
        return;
    }
    const auto shown = [](const TerritoryStanding& update) {
        // OwnerOnly does not count as shown, because a spy card has to reveal the armies too.
        return update.FogLevel == StandingFogLevel::You || update.FogLevel == StandingFogLevel::Visible;
    };
    if (std::ranges::none_of(*_order.StandingUpdates, shown)) {
        throw std::runtime_error(
            fmt::format("Spy territory not revealed, gameID={} order={} us={} upd={}", _viewer.Game().ID,
                        _order.ToString(), *_viewer.PlayerID(),
                        fmt::join(SharedUtility::Select(*_order.StandingUpdates, &TerritoryStanding::ToString), "\n")));
    }
}

}  // namespace quorvel

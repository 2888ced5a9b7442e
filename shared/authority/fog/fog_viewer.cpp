/*
 * Decides what one player, or a spectator, may see of a game and makes copies of its standing with
 * the rest taken out. The constructor fixes the viewer's side and whether the fog has lifted; the
 * later questions compare owners with that side. FogLevelOf gives a territory its level, and the
 * copying methods turn that level into what is left in the copy. Levels have to be worked out from
 * the full standing, since they depend on owners, special units and active cards that fogging
 * removes.
 */
#include "shared/authority/fog/fog_viewer.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

// The Fogged branch passes on nothing but the ID, so the real owner and armies do not reach the
// copy. OwnerOnly keeps the owner and replaces the armies, and any other level changes only the
// label.
void ApplyFogToTerritoryStanding(TerritoryStanding& territory, StandingFogLevel level) {
    territory.FogLevel = level;
    if (level == StandingFogLevel::Fogged) {
        territory = TerritoryStanding::CreateFogged(territory.ID);
    } else if (level == StandingFogLevel::OwnerOnly) {
        territory.NumArmies = Armies::CreateFogged();
    }
}

}  // namespace

// When both halves of a pair are equal, bordering a territory gives no extra sight, and FogLevelOf
// relies on this to skip its neighbour search.
FogReach FogReachOf(GameFogLevel fog) {
    using enum StandingFogLevel;
    switch (fog) {
        case GameFogLevel::NoFog: return {Visible, Visible};
        case GameFogLevel::LightFog: return {Visible, OwnerOnly};
        case GameFogLevel::ModerateFog: return {OwnerOnly, OwnerOnly};
        case GameFogLevel::Foggy: return {Visible, Fogged};
        case GameFogLevel::VeryFoggy: return {OwnerOnly, Fogged};
        case GameFogLevel::ExtremeFog: return {Fogged, Fogged};
    }
    throw std::runtime_error("Unknown fog level");
}

FogViewer::FogViewer(const GameZk& game, std::optional<PlayerIDType> playerID, bool finishedGamesHaveFog)
    : _game(game),
      _settings(game.LinkedSettings()),
      _map(game.LinkedMap()),
      _fogHasLifted(game.State == GameState::Finished && !finishedGamesHaveFog) {
    // An ID that has no seat in this game is dropped, which leaves the viewer a spectator with an
    // empty side. IsAlly is then false for everyone.
    if (playerID && game.Players.contains(*playerID)) {
        _playerID = playerID;
        _allies = SharedUtility::Where(Keys(game.Players),
                                       [&](PlayerIDType other) { return game.AreTeammates(*playerID, other); });
    }
}

bool FogViewer::IsAlly(PlayerIDType playerID) const {
    return SharedUtility::Contains(_allies, playerID);
}

// A spectator spies on nobody; the test of the ID comes first because the next part dereferences
// it.
bool FogViewer::IsSpyingOn(PlayerIDType playerID, const GameStanding& standing) const {
    return _playerID && SharedUtility::Contains(_game.PlayerIsSpyingOn(*_playerID, standing), playerID);
}

StandingFogLevel FogViewer::FogLevelForSpot(TerritoryIDType territoryID, const GameStanding& standing) const {
    return FogLevelOf(standing.Territories.at(territoryID), standing);
}

bool FogViewer::SeesArmies(TerritoryIDType territoryID, const GameStanding& standing) const {
    return ZkUtility::AreArmiesVisible(FogLevelForSpot(territoryID, standing));
}

StandingFogLevel FogViewer::FogLevelOf(const TerritoryStanding& territory, const GameStanding& standing) const {
    // Ownership is tested before anything else, so the side's own land is You even when the fog
    // has lifted.
    if (IsAlly(territory.OwnerPlayerID)) {
        return StandingFogLevel::You;
    }
    // One unit of this kind is enough to make the whole territory Visible, armies included,
    // however far away it is.
    if (_fogHasLifted || std::ranges::any_of(territory.NumArmies.SpecialUnits(), &SpecialUnit::IsAlwaysVisible) ||
        IsRevealedByCard(territory, standing)) {
        return StandingFogLevel::Visible;
    }
    const FogReach reach = FogReachOf(_settings.FogLevel);
    // With LightFog, a territory next to the viewer's side is Visible and one further off is
    // OwnerOnly. With ModerateFog both are OwnerOnly, so the neighbours are not looked at.
    return reach.Adjacent != reach.Distant && IsAdjacentTo(territory.ID, standing) ? reach.Adjacent : reach.Distant;
}

bool FogViewer::IsRevealedByCard(const TerritoryStanding& territory, const GameStanding& standing) const {
    const auto reveals = [&](const GameOrderPlayCard& card) {
        if (const auto* spy = card.TryAs<GameOrderPlayCardSpy>()) {
            // The owner is read from the territory as it is now, so land that the spied player
            // gains while the card is active comes into sight, and land that they lose drops out.
            return spy->TargetPlayerID == territory.OwnerPlayerID;
        }
        if (const auto* surveillance = card.TryAs<GameOrderPlayCardSurveillance>()) {
            return SharedUtility::Contains(_map.Territories.at(territory.ID).PartOfBonuses, surveillance->TargetBonus);
        }
        const auto* reconnaissance = card.TryAs<GameOrderPlayCardReconnaissance>();
        // A card of any other kind leaves this pointer null and reveals nothing.
        return reconnaissance && (reconnaissance->TargetTerritory == territory.ID ||
                                  _map.Territories.at(territory.ID).ConnectsTo(reconnaissance->TargetTerritory));
    };
    return std::ranges::any_of(standing.ActiveCards, [&](const ActiveCard& active) {
        // Only cards played by the viewer's side count, so a spectator gains no sight from a card.
        return IsAlly(active.Card->PlayerID) && reveals(*active.Card);
    });
}

bool FogViewer::IsAdjacentTo(TerritoryIDType territoryID, const GameStanding& standing) const {
    // Teammates' land counts as much as the viewer's own. A spectator borders nothing and so gets
    // the distant level.
    return std::ranges::any_of(Keys(_map.Territories.at(territoryID).ConnectedTo), [&](TerritoryIDType neighbour) {
        return IsAlly(standing.Territories.at(neighbour).OwnerPlayerID);
    });
}

bool FogViewer::SeesCardPlay(const GameOrderPlayCard& play, const GameStanding* standingOpt) const {
    if (IsAlly(play.PlayerID) || !_settings.CardPlayingsFogged) {
        return true;
    }
    // The standing is fetched only when a rule needs it. A null one is therefore fine for
    // diplomacy and sanctions, which look at the players alone, but fails for a bomb.
    const auto standing = [&]() -> const GameStanding& {
        if (!standingOpt) {
            switch (play.Kind()) {
                case OrderKind::PlayCardAbandon: Assert::Fail("Standing null with abandon card");
                case OrderKind::PlayCardBlockade: Assert::Fail("Standing null with blockade card");
                default: Assert::Fail("Standing null with {}", OrderTypeName(play.Kind()));
            }
        }
        return *standingOpt;
    };
    // A change of owner shows wherever the territory or its new owner does.
    const auto seesHandover = [&](TerritoryIDType territoryID, PlayerIDType receiver) {
        // The receiver is tested first, so a gift to the viewer's side is seen without consulting
        // the standing. Otherwise OwnerOnly is enough, because a handover changes the owner, while
        // a bomb needs sight of the armies.
        return IsAlly(receiver) || IsSpyingOn(receiver, standing()) ||
               FogLevelForSpot(territoryID, standing()) != StandingFogLevel::Fogged;
    };
    return VisitOrder(
        static_cast<const GameOrder&>(play),
        [&](const GameOrderPlayCardBomb& bomb) { return SeesArmies(bomb.TargetTerritoryID, standing()); },
        [&](const GameOrderPlayCardOnTerritory& blockade) {
            return seesHandover(blockade.TargetTerritoryID, TerritoryStanding::NeutralPlayerID);
        },
        [&](const GameOrderPlayCardGift& gift) { return seesHandover(gift.TerritoryID, gift.GiftTo); },
        [&](const GameOrderPlayCardAirlift& airlift) {
            // Sight of the armies at either end shows the whole airlift.
            return SeesArmies(airlift.FromTerritoryID, standing()) || SeesArmies(airlift.ToTerritoryID, standing());
        },
        [&](const GameOrderPlayCardDiplomacy& peace) { return IsAlly(peace.PlayerOne) || IsAlly(peace.PlayerTwo); },
        [&](const GameOrderPlayCardSanctions& sanctions) { return IsAlly(sanctions.SanctionedPlayerID); },
        [](const GameOrder&) { return false; });
}

TerritoryStanding FogViewer::FogTerritory(TerritoryIDType territoryID, const GameStanding& standing) const {
    TerritoryStanding territory = standing.Territories.at(territoryID);
    // The level is computed from the copy while it is still whole, before the call alters it.
    ApplyFogToTerritoryStanding(territory, FogLevelOf(territory, standing));
    return territory;
}

GameStanding FogViewer::FogStanding(const GameStanding& standing) const {
    GameStanding fogged = standing;
    if (_settings.CardHoldingsAndReceivesFogged) {
        // The hands of other sides are removed as whole entries, not emptied, so a reader of the
        // copy must expect players to be absent.
        SharedUtility::RemoveWhere(fogged.Cards, [&](const auto& hand) { return !IsAlly(hand.first); });
    }
    // No standing is passed, so a card kind whose rule asks for one must not be among the active
    // cards when another side's plays are fogged.
    std::erase_if(fogged.ActiveCards, [&](const ActiveCard& active) { return !SeesCardPlay(*active.Card, nullptr); });
    fogged.Resources = FogResources(standing);
    for (TerritoryStanding& territory : Values(fogged.Territories)) {
        // The level comes from the untouched standing. In the copy, active cards are already gone
        // and neighbours handled earlier may have lost their owners, so the result would depend on
        // the order of the loop.
        ApplyFogToTerritoryStanding(territory, FogLevelOf(territory, standing));
    }
    return fogged;
}

Dictionary<PlayerIDType, ResourceAmounts> FogViewer::FogResources(const GameStanding& standing) const {
    Dictionary<PlayerIDType, ResourceAmounts> resources = standing.Resources;
    // This goes by the state of the game alone: until it is finished, only the purses of the
    // viewer's side stay in the copy.
    if (_game.State != GameState::Finished) {
        SharedUtility::RemoveWhere(resources, [&](const auto& purse) { return !IsAlly(purse.first); });
    }
    return resources;
}

}  // namespace quorvel

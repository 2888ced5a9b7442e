/*
 * Applies card plays to a standing, and compares and re-targets the orders that play them.
 * `ApplySpecific` is the common path: it takes the card out of the standing, checks that it fits
 * the order, records an active card if the settings ask for one, and last calls the kind's
 * `ApplyEffect`. That does nothing unless the kind overrides it, as the gift, the blockades, the
 * bomb and the airlift do. A standing may be a fogged view, so the effects test what is visible
 * before they change or check it.
 */
#include "shared/model/orders/card_plays.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

// Reached only when the card was found in the standing. The card must be of the order's kind, and
// `Armies` must be set for a reinforcement card and for no other.
void CheckCardFitsPlay(const CardInstance& card, CardIDType played, const GameZk& game) {
    if (card.CardID != played) {
        game.ThrowModError(
            fmt::format("GameOrderPlayCard and CardInstance have different CardIDs.  CardInstance={} Order={}",
                        card.CardID, played));
    }
    const bool isReinforcement = played == CardType::Reinforcement.CardID;
    if (isReinforcement && !card.Armies) {
        game.ThrowModError("Reinforcement card must use ReinforcementCardInstance");
    }
    if (!isReinforcement && card.Armies) {
        game.ThrowModError(fmt::format("CardID {} must use NoParameterCardInstance", played));
    }
}

/// Half an army is lost.
int Scale(const Armies& armies, double factor) {
    // With a factor of 0.5, 7 armies give 3.5 and so 3, and a single army gives 0. A product too
    // large for an int is held at the limit.
    return SharedUtility::Round(factor * armies.NumArmies(), Halves::TowardZero, BeyondRange::Saturates);
}

/// Special units do not survive a blockade, with all that the loss of a commander entails.
void Blockade(GameStanding& standing, TerritoryStanding& target, double multiplyAmount) {
    if (target.FogLevel == StandingFogLevel::Fogged) {
        return;
    }
    // Armies can be fogged although the territory is not wholly so. Then there is no count to
    // multiply, and only the change to neutral below takes place.
    if (!target.NumArmies.Fogged()) {
        // The new value is built from a count alone, which is what drops the special units.
        // `before` keeps them, because the next call has to find the commanders among them.
        const Armies before = std::exchange(target.NumArmies, Armies(Scale(target.NumArmies, multiplyAmount)));
        standing.DefeatOwnersOfCommanders(before);
    }
    target.SetToNeutral();
}

/// Checks only what this standing shows, so that it also serves for a fogged view.
void CheckAirlift(const GameZk& game, PlayerIDType playerID, const Armies& moved, const TerritoryStanding& from,
                  const TerritoryStanding& to) {
    Assert::Fatal(!ZkUtility::IsOwnerVisible(from.FogLevel) || from.OwnerPlayerID == playerID, "From incorrect owner");
    const bool receiverIsKnown = ZkUtility::IsOwnerVisible(to.FogLevel);
    Assert::Fatal(!receiverIsKnown || game.AreTeammates(to.OwnerPlayerID, playerID), "To incorrect owner");
    // Hidden armies cannot be counted, so a fogged source passes.
    Assert::Fatal(from.NumArmies.Fogged() || from.NumArmies.NumArmies() >= moved.NumArmies(), "Too many armies");
    for (const SpecialUnitPtr& unit : moved.SpecialUnits()) {
        // The argument is true when the armies go to a teammate rather than to the player's own
        // territory. An unknown receiver skips the test.
        Assert::Fatal(!receiverIsKnown || unit->CanBeAirlifted(to.OwnerPlayerID != playerID),
                      "Cannot airlift, to.OwnerPlayerID={}, Parent.PlayerID={}", to.OwnerPlayerID, playerID);
    }
}

Armies HandedTo(PlayerIDType receiver, const Armies& armies) {
    SpecialUnitList units;
    for (const SpecialUnitPtr& unit : armies.SpecialUnits()) {
        // A clone takes the new owner, so the units in `armies` keep theirs.
        const auto given = unit->Clone();
        given->OwnerID = receiver;
        units.push_back(given);
    }
    return {armies.NumArmies(), std::move(units)};
}

}  // namespace

bool GameOrderPlayCard::SwapPlayerIDs(const Dictionary<PlayerIDType, PlayerIDType>& pidMap) {
    const std::vector<PlayerIDType*> targets = TargetPlayers();
    const auto isMapped = [&](const PlayerIDType* playerID) { return pidMap.contains(*playerID); };
    // All targets are looked up before anything is written, which keeps a refused order unchanged
    // and makes `at` below sure to succeed. If player 4 targets 2, a map of 2 to 9 is enough and 4
    // stays as the player; a map of 4 to 9 alone is refused.
    if (targets.empty() ? !isMapped(&PlayerID) : !std::ranges::all_of(targets, isMapped)) {
        return false;
    }
    PlayerID = SharedUtility::GetOr(pidMap, PlayerID, PlayerID);
    for (PlayerIDType* target : targets) {
        *target = pidMap.at(*target);
    }
    return true;
}

std::vector<PlayerIDType*> GameOrderPlayCard::TargetPlayers() {
    return {};
}

// Equality.

bool GameOrderPlayCard::OrderEqualsSpecific(const GameOrder& other) const {
    // `TargetEquals` may cast the other order to its own class, so both must be of the same kind.
    const auto& play = other.As<GameOrderPlayCard>();
    return CardInstanceID == play.CardInstanceID && TargetEquals(play);
}

bool GameOrderPlayCard::TargetEquals(const GameOrderPlayCard&) const {
    return true;
}

// Replaces the comparison by listed fields that `ListedCardPlay` would give.
bool GameOrderPlayCardAirlift::TargetEquals(const GameOrderPlayCard& other) const {
    const auto& airlift = other.As<GameOrderPlayCardAirlift>();
    return FromTerritoryID == airlift.FromTerritoryID && ToTerritoryID == airlift.ToTerritoryID &&
           Armies() == airlift.Armies();
}

// Effects.

void GameOrderPlayCard::ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const {
    // The hand may be hidden in this standing; the card takes effect all the same.
    if (const auto card = CardStock::RemoveCardFromStanding(game, standing, PlayerID, CardInstanceID)) {
        CheckCardFitsPlay(*card, CardID(), game);
    }
    const CardGame& settings = *game.LinkedSettings().Cards.at(CardID());
    if (settings.IsStoredInActiveOrders()) {
        Assert::Fatal(turnNumber >= 0, "turnNumber is negative");
        // Played on turn 3 with a duration of 2, the card gets 3 + 2 + 1 = 6. The sum is made in
        // 64 bits and then brought into the range of an int.
        standing.ActiveCards.push_back(
            {.ExpiresAfterTurn = SaturateToInt(std::int64_t{turnNumber} + settings.ActiveOrderDuration() + 1),
             .Card = ShareAs<GameOrderPlayCard>()});
    }
    ApplyEffect(game, standing);
}

void GameOrderPlayCard::ApplyEffect(const GameZk&, GameStanding&) const {}

void GameOrderPlayCardGift::ApplyEffect(const GameZk&, GameStanding& standing) const {
    TerritoryStanding& territory = standing.Territories.at(TerritoryID);
    // The card is already spent here, so a gift that fails this test or the next one still costs
    // it.
    if (territory.OwnerPlayerID != PlayerID || standing.PlayerState.at(GiftTo) != GamePlayerState::Playing) {
        return;
    }
    if (!territory.NumArmies.Fogged()) {
        // One unit that cannot be given stops the whole gift, territory included.
        if (!std::ranges::all_of(territory.NumArmies.SpecialUnits(), &SpecialUnit::CanBeGiftedViaGiftCard)) {
            return;
        }
        territory.NumArmies = HandedTo(GiftTo, territory.NumArmies);
    }
    territory.OwnerPlayerID = GiftTo;
}

// Does not test who owns the territory, as the other blockade does.
void GameOrderPlayCardAbandon::ApplyEffect(const GameZk& game, GameStanding& standing) const {
    Blockade(standing, standing.Territories.at(TargetTerritoryID),
             game.LinkedSettings().GetCard<CardGameAbandon>().MultiplyAmount);
}

void GameOrderPlayCardBlockade::ApplyEffect(const GameZk& game, GameStanding& standing) const {
    TerritoryStanding& target = standing.Territories.at(TargetTerritoryID);
    if (target.OwnerPlayerID == PlayerID) {
        Blockade(standing, target, game.LinkedSettings().GetCard<CardGameBlockade>().MultiplyAmount);
    }
}

void GameOrderPlayCardBomb::ApplyEffect(const GameZk&, GameStanding& standing) const {
    TerritoryStanding& target = standing.Territories.at(TargetTerritoryID);
    // The player's own territory is left alone, as is one whose owner or armies are hidden.
    if (target.FogLevel != StandingFogLevel::Fogged && target.OwnerPlayerID != PlayerID && !target.NumArmies.Fogged()) {
        target.NumArmies = target.NumArmies.WithCount(Scale(target.NumArmies, 0.5));
    }
}

void GameOrderPlayCardAirlift::ApplyEffect(const GameZk& game, GameStanding& standing) const {
    // The type is qualified because the method `Armies()` hides its name in this class. The amount
    // comes from the result, not from what the order asked for, so the order must be resolved
    // first.
    const quorvel::Armies moved = Result().GetArmiesAirlifted();
    if (moved.IsEmpty()) {
        return;
    }
    Assert::Fatal(standing.Territories.contains(FromTerritoryID), "From does not exist");
    Assert::Fatal(standing.Territories.contains(ToTerritoryID), "To does not exist");
    TerritoryStanding& from = standing.Territories.at(FromTerritoryID);
    TerritoryStanding& to = standing.Territories.at(ToTerritoryID);
    // Runs before either territory is changed, while the source still holds the armies that leave.
    CheckAirlift(game, PlayerID, moved, from, to);
    from.NumArmies = from.NumArmies.Subtract(moved);
    to.NumArmies = to.NumArmies.Add(moved);
}

std::shared_ptr<GameOrderResult> GameOrderPlayCardAirliftResult::Clone() const {
    return std::make_shared<GameOrderPlayCardAirliftResult>(*this);
}

}  // namespace quorvel

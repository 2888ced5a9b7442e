// The one-line texts by which logs and error reports show orders.

#include <fmt/ranges.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/all_orders.hpp"

namespace quorvel {
namespace {

using LoggingVM::Bool;

// `text` may be a callable or a pointer to a member function, as the callers below pass both. No
// items give an empty string.
std::string Join(const auto& items, std::string_view separator, auto text) {
    return fmt::to_string(fmt::join(SharedUtility::Select(items, text), separator));
}

/// Each entry of a dictionary as its key, `between` and its value.
std::string JoinEntries(const auto& entries, std::string_view between, std::string_view separator) {
    // With " " between and ", " as separator, the entries 5 to 2 and 7 to 1 become "5 2, 7 1". The
    // lambda holds `between` by reference, which is sound because the join is finished before this
    // returns.
    return Join(entries, separator,
                [&](const auto& entry) { return fmt::format("{}{}{}", entry.first, between, entry.second); });
}

// Tells absent updates from an empty list: the first reads "null", the second "0=".
std::string UpdatesText(const std::optional<std::vector<TerritoryStanding>>& updates) {
    if (!updates) {
        return "null";
    }
    // The count comes first, then the updates. Each brings its own three trailing spaces, which is
    // why the separator is empty.
    return fmt::format("{}={}", updates->size(),
                       Join(*updates, "", [](const TerritoryStanding& update) { return update.ToString() + "   "; }));
}

// Players and their amounts are both separated by ", ", so a new player is recognised by "pid=":
// two amounts for player 3 and one for player 4 read "pid=3 res=A->50, B->2, pid=4 res=A->10".
std::string ResourcesText(const GameOrderEvent::PlayerResources& resources) {
    const auto amountText = [](const auto& amount) {
        return fmt::format("{}->{}", EnumName(amount.first), amount.second);
    };
    return Join(resources, ", ", [&](const auto& entry) {
        return fmt::format("pid={} res={}", entry.first, Join(entry.second, ", ", amountText));
    });
}

}  // namespace

std::string GameOrderResult::ToString() const {
    return "GameOrderResult";
}

// Damage is listed as unit ID, "=" and amount, two spaces apart. Where no special unit was hurt,
// nothing follows "SuDamage=".
std::string GameOrderAttackTransferResult::ToString() const {
    return fmt::format(
        "IsAttack={}, ActualArmies={}, AttackersKilled={}, DefendersKilled={}, IsSuccessful={}, SuDamage={}",
        Bool(IsAttack), ActualArmies.ToString(), AttackingArmiesKilled.ToString(), DefendingArmiesKilled.ToString(),
        Bool(IsSuccessful), JoinEntries(DamageToSpecialUnits, "=", "  "));
}

// `ResultObj` may be null, and then its part is left out altogether. Otherwise the result's own
// text follows the army count directly, before the standing updates.
std::string GameOrderAttackTransfer::ToString() const {
    return fmt::format("{} by {} from {} to {}, ByPercent={}, NumArmies = {}{}, StandingUpdates={}",
                       EnumName(AttackTransfer), PlayerID, From, To, Bool(ByPercent), NumArmies.ToString(),
                       ResultObj ? "... Result " + ResultObj->ToString() : "", UpdatesText(StandingUpdates));
}

// " Free" is added just for a free deployment; a paid one has no mark.
std::string GameOrderDeploy::ToString() const {
    return fmt::format("Deploy by {} on {}. NumArmies={}{}", PlayerID, DeployOn, NumArmies, Free ? " Free" : "");
}

// Cities are given as territory and count: 2 on territory 5 and 1 on territory 7 read
// "BuildCities=5 2, 7 1". The player is not part of the text.
std::string GameOrderPurchase::ToString() const {
    return "BuildCities=" + JoinEntries(BuildCities, " ", ", ");
}

std::string GameOrderPick::ToString() const {
    return "GameOrder";
}

std::string GameOrderStateTransition::ToString() const {
    return fmt::format("State transition for {}. Transitioning to {}, turningIntoAI={}, takingOverForAI={}", PlayerID,
                       EnumName(NewState), Bool(TurningIntoAI), Bool(TakingOverForAI));
}

// Names the unit alone. Which boss event it was shows in `FriendlyDescription`, which goes by
// `BossIndex`.
std::string GameOrderBossEvent::ToString() const {
    return fmt::format("BossEvent ID={}", SpecialUnitID);
}

// The brackets mark where free text starts and ends, so an empty message or payload still shows as
// "()".
std::string GameOrderCustom::ToString() const {
    return fmt::format("Msg=({}) Payload=({})", Message, Payload);
}

// For the viewers "null" means everyone, while an empty set prints nothing after the "=".
// `MetadataOpt` and `ModID` are left out, so income modifiers, added resources and card changes do
// not show here.
std::string GameOrderEvent::ToString() const {
    return fmt::format("Msg=({}) VisibleToOpt={} TerrMods={} SetResourceOpt={}", Message,
                       VisibleToOpt ? Join(*VisibleToOpt, ",", &PlayerIDType::ToString) : "null",
                       Join(TerritoryModifications, ", ", &TerritoryModification::ToString),
                       SetResourceOpt ? ResourcesText(*SetResourceOpt) : "null");
}

std::string GameOrderPlayCard::ToString() const {
    const std::string by = fmt::format("Player {}", PlayerID);
    // The type given to `As` has to agree with the case it stands in, because the target fields
    // exist just on that kind of play. The airlift has no case, as it overrides this method.
    switch (Kind()) {
        case OrderKind::PlayCardReinforcement:
            return fmt::format("GameOrderPlayCardReinforcement ID={}, PlayerID={}", CardInstanceID, PlayerID);
        case OrderKind::PlayCardSpy:
            return fmt::format("{} plays Spy card {} targetting {}", by, CardInstanceID,
                               As<GameOrderPlayCardSpy>().TargetPlayerID);
        case OrderKind::PlayCardAbandon:
            return fmt::format("{} plays Emergency Blockade card {} targetting territory {}", by, CardInstanceID,
                               As<GameOrderPlayCardAbandon>().TargetTerritoryID);
        case OrderKind::PlayCardOrderPriority:
            return fmt::format("{} plays Order Priority card {}", by, CardInstanceID);
        case OrderKind::PlayCardOrderDelay: return fmt::format("{} plays Order Delay card {}", by, CardInstanceID);
        // The braces are needed: without them the jump to a later case would pass the
        // initialisation of `gift`, which C++ forbids.
        case OrderKind::PlayCardGift: {
            const auto& gift = As<GameOrderPlayCardGift>();
            return fmt::format("{} plays gift card {} on territory {} to {}", by, CardInstanceID, gift.TerritoryID,
                               gift.GiftTo);
        }
        // Names the two players under the agreement, who need not include the one who plays the
        // card. The card's instance ID is not shown.
        case OrderKind::PlayCardDiplomacy: {
            const auto& diplomacy = As<GameOrderPlayCardDiplomacy>();
            return fmt::format("{} plays diplomacy card on {} and {}", by, diplomacy.PlayerOne, diplomacy.PlayerTwo);
        }
        case OrderKind::PlayCardSanctions:
            return fmt::format("{} plays Sanctions card {} on {}", by, CardInstanceID,
                               As<GameOrderPlayCardSanctions>().SanctionedPlayerID);
        case OrderKind::PlayCardReconnaissance:
            return fmt::format("{} played a Reconnaissance card {} targetting {}", by, CardInstanceID,
                               As<GameOrderPlayCardReconnaissance>().TargetTerritory);
        case OrderKind::PlayCardSurveillance:
            return fmt::format("{} plays Surveillance card {} targetting {}", by, CardInstanceID,
                               As<GameOrderPlayCardSurveillance>().TargetBonus);
        case OrderKind::PlayCardBlockade:
            return fmt::format("{} plays Blockade card {} targetting territory {}", by, CardInstanceID,
                               As<GameOrderPlayCardBlockade>().TargetTerritoryID);
        case OrderKind::PlayCardBomb:
            return fmt::format("{} plays Bomb card {} targetting territory {}", by, CardInstanceID,
                               As<GameOrderPlayCardBomb>().TargetTerritoryID);
        // Takes in the plays without a case above, custom ones included, by the name of their card
        // type. A new kind of play therefore gets a usable line at once, but without its target.
        default:
            return fmt::format("{} plays {}, CardInstanceID={}", by, CardType::GetByID(CardID()).Name, CardInstanceID);
    }
}

// Replaces the general text of `GameOrderPlayCard`, since an airlift has two territories and an
// army to show.
std::string GameOrderPlayCardAirlift::ToString() const {
    return fmt::format("Player {} airlifts {} using {} from {} to {}", PlayerID, Armies().ToString(), CardInstanceID,
                       FromTerritoryID, ToTerritoryID);
}

// The first number counts kinds of card, not pieces: 3 pieces of one card and 5 of another read
// "receives 2 cards". The whole cards are then listed by instance ID and type name.
std::string GameOrderReceiveCard::ToString() const {
    const auto instanceText = [](const CardInstance& card) {
        return fmt::format("{} {}", card.ID, CardType::GetByID(card.CardID).Name);
    };
    return fmt::format("Player {} receives {} cards ({} instances created) InstanceIDs={}", PlayerID, CardIDs.size(),
                       InstancesCreated.size(), Join(InstancesCreated, ",", instanceText));
}

std::string GameOrderDiscard::ToString() const {
    return fmt::format("Player {} discards card {}", PlayerID, CardInstanceID);
}

// The order holds just the instance ID, so the kind of card cannot be told from this text.
std::string GameOrderPlayCardFogged::ToString() const {
    return fmt::format("Player {} played in the fog CardInstanceID={}", PlayerID, CardInstanceID);
}

// Does not touch `Card`, so it also works on a default-constructed order, where that pointer is
// still null.
std::string ActiveCardWoreOff::ToString() const {
    return "Active card wore off";
}

}  // namespace quorvel

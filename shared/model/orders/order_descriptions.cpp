// The sentences of the orders list.

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

/// The words for what an order refers to.
struct Wording {
    // Held by reference, so a `Wording` must not outlive the call that builds it.
    const GameOrder& Order;
    const GameZk& Game;
    // May be null. Names of players and territories can still be found then, but cards in hand
    // become unknown.
    const GameStanding* Standing;

    std::string Player(PlayerIDType playerID) const {
        // Neutral is tested first because it has no entry in `Players` to look up. Any other ID
        // must belong to a player of the game.
        return playerID == TerritoryStanding::NeutralPlayerID ? "Neutral"
                                                              : Game.Players.at(playerID).DisplayName(Standing, true);
    }

    std::string Actor() const { return Player(Order.PlayerID); }

    /// "Bomb" while the order is still to happen, "Ann bombs" afterwards.
    std::string Verb(std::string_view instruction, std::string_view report) const {
        // The actor is named just in the report. An instruction is addressed to the player who
        // gives the order, so it starts with the bare verb.
        return Order.ResultsKnown() ? fmt::format("{} {}", Actor(), report) : std::string(instruction);
    }

    // Refers into the linked map, which spares a copy but ties the name to the life of that map.
    const std::string& Territory(TerritoryIDType territoryID) const {
        return Game.LinkedMap().Territories.at(territoryID).Name;
    }

    /// How long the card that the order plays stays in effect.
    std::string Duration() const {
        // Usable for card plays only, as it asks the order for its card. That card must also be in
        // the game's settings, which give the duration.
        const CardIDType cardID = Order.As<GameOrderPlayCard>().CardID();
        return SharedUtility::FormatWithNoun(Game.LinkedSettings().Cards.at(cardID)->ActiveOrderDuration(), "turn");
    }

    /// A special unit's owner is named where that is not the owner of the territory it leaves.
    std::string Leaving(TerritoryIDType from, const Armies& armies, bool capital, bool byPercent) const {
        // More lenient than `Player`: an ID with no player behind it reads as "Neutral" instead of
        // failing the lookup.
        const auto ownerName = [this](PlayerIDType playerID) {
            return Game.Players.contains(playerID) ? Game.Players.at(playerID).DisplayName() : "Neutral";
        };
        // Read from the standing that was passed in, so the owner is the one at that moment.
        // Without a standing the owner stays absent, and the formatting has no territory owner to
        // compare with.
        const auto owner = Standing ? std::optional(Standing->Territories.at(from).OwnerPlayerID) : std::nullopt;
        return armies.FormatArmies(capital, byPercent, ownerName, owner);
    }

    /// Null when the card is spent or its hand is hidden.
    const CardInstance* Card(CardInstanceIDType id) const { return Standing ? Standing->TryFindCard(id) : nullptr; }
};

/// "an Airlift Card"
std::string WithArticle(CardIDType cardID) {
    const CardType& type = CardType::GetByID(cardID);
    return fmt::format("{} {}", type.AorAn(), type.Name);
}

std::string PiecesReceived(CardIDType cardID, int count, const GameSettings& settings) {
    // A card of a single piece is always received whole, so pieces are not mentioned: 1 reads "an
    // Airlift Card" and 3 read "3 Airlift Cards". A card in several pieces gives "a piece of an
    // Airlift Card" or "5 pieces of an Airlift Card".
    if (settings.Cards.at(cardID)->NumPieces == 1) {
        return count == 1 ? WithArticle(cardID) : fmt::format("{} {}s", count, CardType::GetByID(cardID).Name);
    }
    return fmt::format("{} of {}", count == 1 ? "a piece" : fmt::format("{} pieces", count), WithArticle(cardID));
}

std::string_view Intent(AttackTransferEnum mode) {
    switch (mode) {
        case AttackTransferEnum::Attack: return "attack";
        case AttackTransferEnum::Transfer: return "transfer to";
        case AttackTransferEnum::AttackTransfer: return "attack/transfer";
    }
    // Reached just by a value outside the three modes. It stands after the switch, not in a
    // `default`, so compilers can still warn about an enumerator without a case.
    throw std::runtime_error(fmt::format("Unexpected attack/transfer mode {}", static_cast<int>(mode)));
}

std::string_view Outcome(const GameOrderAttackTransferResult& result) {
    // Comes first because success matters just for an attack; a transfer reads the same whatever
    // `IsSuccessful` holds.
    if (!result.IsAttack) {
        return "transferred to";
    }
    return result.IsSuccessful ? "captured" : "failed to take";
}

// Shared by the two blockade cards, whose sentences are alike: "Blockade Alaska" before the turn
// is played, "Ann blockades Alaska" after it.
std::string DescribeBlockade(const Wording& say, TerritoryIDType target) {
    return fmt::format("{} {}", say.Verb("Blockade", "blockades"), say.Territory(target));
}

}  // namespace

std::string GameOrderAttackTransfer::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // With a result, the sentence tells what happened, using the armies that really moved, as in
    // "5 armies captured Alaska from Yukon". `byPercent` is false there, since the result holds a
    // number even where the order gave a percentage.
    if (const GameOrderAttackTransferResult* result = Result()) {
        return fmt::format("{} {} {} from {}", say.Leaving(From, result->ActualArmies, true, false), Outcome(*result),
                           say.Territory(To), say.Territory(From));
    }
    // Still a plan, so the ordered amount is shown, as a percentage where the order says so. The
    // armies open the sentence in both forms, hence the `true` for capital letters.
    return fmt::format("{} from {} will {} {}", say.Leaving(From, NumArmies, true, ByPercent), say.Territory(From),
                       Intent(AttackTransfer), say.Territory(To));
}

// Reads the same before and after the turn, and names no player.
std::string GameOrderDeploy::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return fmt::format("Deploy {} to {}", NumArmies, say.Territory(DeployOn));
}

std::string GameOrderPurchase::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    std::vector<std::string> items;
    for (const auto& [territoryID, count] : BuildCities) {
        // Just the first item carries the verb and the noun, and the later ones lean on it: 2 on
        // Alaska and 3 on Yukon give the items "Build 2 cities on Alaska" and "3 on Yukon". The
        // test on `items` therefore has to come before the push.
        const std::string amount =
            items.empty() ? fmt::format("Build {} {}", count, count == 1 ? "city" : "cities") : fmt::to_string(count);
        items.push_back(fmt::format("{} on {}", amount, say.Territory(territoryID)));
    }
    return SharedUtility::AppendInEnglish(items);
}

// The bare name of the territory, with neither verb nor player.
std::string GameOrderPick::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    return Wording{*this, game, standing}.Territory(TerritoryID);
}

std::string GameOrderStateTransition::FriendlyDescription(const GameZk& game, const GameStanding*) const {
    // The two must agree both ways: a player returns to playing exactly when they take over from
    // the AI. The message tells which side was broken.
    Assert::Fatal(TakingOverForAI == (NewState == GamePlayerState::Playing),
                  TakingOverForAI ? "Taking over expected playing" : "Not taking over found playing");
    const GamePlayer& player = game.Players.at(PlayerID);
    const std::string name = player.DisplayName();
    switch (NewState) {
        case GamePlayerState::Playing: return name + " took back control from the AI";
        case GamePlayerState::Eliminated: return name + " was eliminated!";
        case GamePlayerState::SurrenderAccepted:
            // The brackets around each choice are needed, as `+` binds tighter than `?:`. With
            // instant surrender and an AI to follow, this reads "Ann has surrendered.  They will
            // now be replaced with an AI-controlled player." Without the AI there is no full stop.
            return name +
                   (game.LinkedSettings().InstantSurrender ? " has surrendered" : "'s surrender has been accepted") +
                   (TurningIntoAI ? ".  They will now be replaced with an AI-controlled player." : "");
        // The wording is left to the shared helper, which is also told whether an AI takes the
        // seat.
        case GamePlayerState::Booted: return ZkUtility::BootedMessage(player, game, TurningIntoAI);
        // A state that gets its own transition order needs a sentence above, or describing that
        // order throws.
        default: throw std::runtime_error("Unexpected state");
    }
}

std::string GameOrderBossEvent::FriendlyDescription(const GameZk&, const GameStanding*) const {
    // Just the indexes 2 to 4 have a sentence; an order with another index cannot be described and
    // throws.
    switch (BossIndex) {
        case 2: return "Boss grew in power!";
        case 3: return "Boss has cloned himself!";
        case 4: return "Boss has spawned some armies!";
        default: throw std::runtime_error(fmt::format("bossIndex {}", BossIndex));
    }
}

// Shown word for word, without the player's name, so the message has to make sense by itself.
std::string GameOrderCustom::FriendlyDescription(const GameZk&, const GameStanding*) const {
    return Message;
}

// Just the message is shown. The event's changes to territories, resources, income or cards are
// not described, so the message has to tell of them.
std::string GameOrderEvent::FriendlyDescription(const GameZk&, const GameStanding*) const {
    return Message;
}

std::string GameOrderPlayCardReinforcement::FriendlyDescription(const GameZk& game,
                                                                const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // Found while the card is still in a hand of the given standing. With a standing from after
    // the play, or with none, the sentence falls back to an unknown number.
    const CardInstance* card = say.Card(CardInstanceID);
    // A missing card is fine, but one that is found must hold its armies, because the next
    // statement reads them.
    Assert::Fatal(!card || card->Armies, "Reinforcement card must use ReinforcementCardInstance");
    return fmt::format("{} a reinforcement card for {}", say.Verb("Play", "plays"),
                       card ? Armies::FormatIntArmies(*card->Armies) : "an unknown number of armies");
}

std::string GameOrderPlayCardOrderPriority::FriendlyDescription(const GameZk& game,
                                                                const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // This card has neither a target nor a duration to tell.
    return say.Verb("Play", "plays") + " an order priority card";
}

std::string GameOrderPlayCardOrderDelay::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return say.Verb("Play", "plays") + " an order delay card";
}

std::string GameOrderPlayCardSpy::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // The target may be neutral, which `Player` handles. The duration comes from the game's
    // settings, not from the order.
    return fmt::format("{} a Spy Card on {} for {}", say.Verb("Play", "plays"), say.Player(TargetPlayerID),
                       say.Duration());
}

std::string GameOrderPlayCardReconnaissance::FriendlyDescription(const GameZk& game,
                                                                 const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return fmt::format("{} a Reconnaissance Card on {} for {}", say.Verb("Play", "played"),
                       say.Territory(TargetTerritory), say.Duration());
}

std::string GameOrderPlayCardSurveillance::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // The target is a bonus, not a territory, so its name is taken straight from the map.
    return fmt::format("{} a Surveillance Card on {} for {}", say.Verb("Play", "plays"),
                       game.LinkedMap().Bonuses.at(TargetBonus).Name, say.Duration());
}

std::string GameOrderPlayCardDiplomacy::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // The actor appears just in the report and may be someone other than the two players: "Invoke
    // diplomacy for" becomes "Ann invoked diplomacy for", and the rest stays the same.
    return fmt::format("{} diplomacy for {} between {} and {}", say.Verb("Invoke", "invoked"), say.Duration(),
                       say.Player(PlayerOne), say.Player(PlayerTwo));
}

std::string GameOrderPlayCardSanctions::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return fmt::format("{} sanctions for {} on {}", say.Verb("Invoke", "invoked"), say.Duration(),
                       say.Player(SanctionedPlayerID));
}

std::string GameOrderPlayCardGift::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // Names what is given and who gets it; the giver is named once the results are known.
    return fmt::format("{} {} to {}", say.Verb("Gift", "gifts"), say.Territory(TerritoryID), say.Player(GiftTo));
}

std::string GameOrderPlayCardAbandon::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    // Worded like the plain blockade below. The debug text is where this card is told apart, as
    // "Emergency Blockade".
    return DescribeBlockade({*this, game, standing}, TargetTerritoryID);
}

std::string GameOrderPlayCardBlockade::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    return DescribeBlockade({*this, game, standing}, TargetTerritoryID);
}

std::string GameOrderPlayCardBomb::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return fmt::format("{} {}", say.Verb("Bomb", "bombs"), say.Territory(TargetTerritoryID));
}

std::string GameOrderPlayCardAirlift::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    return fmt::format("{} {} from {} to {}", say.Verb("Airlift", "airlifts"),
                       say.Leaving(FromTerritoryID, Armies(), false, false), say.Territory(FromTerritoryID),
                       say.Territory(ToTerritoryID));
}

std::string GameOrderReceiveCard::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    std::vector<std::string> items;
    // The counts already include the pieces that went into whole cards, so `InstancesCreated` is
    // not mentioned: with 4 pieces to a card, one whole card and 3 spare pieces read "7 pieces of"
    // that card.
    for (const auto& [cardID, count] : CardIDs) {
        items.push_back(PiecesReceived(cardID, count, game.LinkedSettings()));
    }
    // Worded as a report in any case, without `Verb`, because receiving cards is not something a
    // player instructs.
    return fmt::format("{} received {}", say.Actor(), SharedUtility::AppendInEnglish(items));
}

std::string GameOrderDiscard::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    // The order holds just an instance ID, so the name has to come from the hand. A standing from
    // after the discard no longer has the card, and it then reads as unknown.
    const CardInstance* card = say.Card(CardInstanceID);
    return fmt::format("{} {}", say.Verb("Discard", "discards"),
                       card ? CardType::GetByID(card->CardID).Name : "an unknown card");
}

std::string GameOrderPlayCardFogged::FriendlyDescription(const GameZk& game, const GameStanding* standing) const {
    const Wording say{*this, game, standing};
    const CardInstance* card = say.Card(CardInstanceID);
    // Both outcomes bring their own article, "an Airlift Card" or "a card". The second is what a
    // viewer gets who cannot see the hand.
    return fmt::format("{} plays {} in the fog", say.Actor(), card ? WithArticle(card->CardID) : "a card");
}

std::string ActiveCardWoreOff::FriendlyDescription(const GameZk&, const GameStanding*) const {
    // The name comes from the play that the order holds, so no standing is needed. `Card` must be
    // set, which the default constructor does not do.
    return fmt::format("{} wore off", CardType::GetByID(Card->CardID()).Name);
}

}  // namespace quorvel

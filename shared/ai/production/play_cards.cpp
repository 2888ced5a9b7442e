/*
 * Plays a hand of cards for one turn. PlayCards offers each unused card to a single CardPlayer,
 * which picks the method for its kind; that method looks for a target and either adds an order or
 * returns false. Refused cards are the pool from which the required number is made up by
 * discarding. Earlier plays influence later ones through two pieces of shared state: the truces
 * made this turn and the territories that the orders manager is told to avoid.
 */
#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/stages.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kPlayCardsArea = "PlayCards";

class CardPlayer {
public:
    CardPlayer(const BotState& bot, OrdersManager& orders) : _bot(bot), _orders(orders) {}

    /// False when the bot does not understand the card or has no use for it now.
    bool TryPlay(const CardInstance& card) {
        switch (CardType::KindOf(card.CardID)) {
            case CardKind::Reinforcement: return PlayReinforcementCard(card);
            case CardKind::Sanctions: return PlaySanctionsCard(card);
            case CardKind::Bomb: return PlayBombCard(card);
            case CardKind::Blockade: return PlayBlockadeCard(card);
            case CardKind::Diplomacy: return PlayDiplomacyCard(card);
            default: return false;
        }
    }

private:
    // Needs no target, so it never refuses. It goes through the orders manager, where the other
    // kinds add straight to the order book.
    bool PlayReinforcementCard(const CardInstance& card) {
        AILog::Log(kPlayCardsArea, "Playing reinforcement card for {}", card.Armies.value());
        _orders.PlayReinforcementCard(card);
        return true;
    }

    PlayerIDType ChooseByThreat(const std::vector<PlayerIDType>& opponents) const {
        return _bot.ChooseByWeight(opponents, [this](PlayerIDType opponent) { return _bot.ThreatOf(opponent); });
    }

    bool PlaySanctionsCard(const CardInstance& card) {
        const std::vector<PlayerIDType> opponents = _bot.Opponents();
        if (opponents.empty()) {
            return false;
        }
        const PlayerIDType target = ChooseByThreat(opponents);
        AILog::Log(kPlayCardsArea, "Sanctioning {}", target);
        _orders.Book().Add<GameOrderPlayCardSanctions>(card.ID, _bot.PlayerID, target);
        return true;
    }

    // A truce ordered earlier this turn is not yet among the active cards of the standing, so
    // _newTruces is asked as well. An active truce counts only when it covers both the opponent
    // and us.
    bool IsAtPeaceWith(PlayerIDType opponent) const {
        return _newTruces.contains(opponent) ||
               std::ranges::any_of(_bot.Standing.ActiveCards, [&](const ActiveCard& active) {
                   const auto* truce = active.Card->TryAs<GameOrderPlayCardDiplomacy>();
                   return truce && truce->AffectsPlayer(opponent) && truce->AffectsPlayer(_bot.PlayerID);
               });
    }

    // A second diplomacy card in the same hand goes to a different opponent, and is refused once
    // there is peace with all of them.
    bool PlayDiplomacyCard(const CardInstance& card) {
        const auto opponents =
            Where(_bot.Opponents(), [this](PlayerIDType opponent) { return !IsAtPeaceWith(opponent); });
        if (opponents.empty()) {
            return false;
        }
        const PlayerIDType target = ChooseByThreat(opponents);
        AILog::Log(kPlayCardsArea, "Playing a diplomacy card between myself and {}",
                   _bot.Game.Players.at(target).ToString());
        _orders.Book().Add<GameOrderPlayCardDiplomacy>(card.ID, _bot.PlayerID, _bot.PlayerID, target);
        _newTruces.insert(target);
        return true;
    }

    bool PlayBombCard(const CardInstance& card) {
        // The factor is drawn once, so one threshold holds for all territories. With a factor of 2
        // and an income of 20 it is 40: a territory with 55 armies weighs 15, and one with 40 is
        // no target.
        const int minArmies = RoundHalfAway(_bot.Vary(2, 1, 3) * _bot.BaseIncome().Total());
        const auto excess = [&](TerritoryIDType id) {
            return SaturatingSubtract(_bot.ArmiesOn(id).ArmiesOrZero(), minArmies);
        };

        // A set, since an enemy territory next to several of ours would otherwise be entered, and
        // weighed, several times.
        TerritorySet targets;
        for (const TerritoryIDType ours : _bot.OurTerritories()) {
            for (const TerritoryIDType id : _bot.NeighborsOf(ours)) {
                if (_bot.IsOpponent(_bot.OwnerOf(id)) && excess(id) > 0) {
                    targets.insert(id);
                }
            }
        }
        if (targets.empty()) {
            return false;
        }
        const TerritoryIDType target = _bot.ChooseByWeight(targets.values_container(), excess);
        AILog::Log(kPlayCardsArea, "Bombing {}", _bot.TerrString(target));
        _orders.Book().Add<GameOrderPlayCardBomb>(card.ID, _bot.PlayerID, target);
        return true;
    }

    // A bonus that is as good as lost is spoilt for the winner by leaving a large neutral in it.
    bool PlayBlockadeCard(const CardInstance& card) {
        // The first bonus that works takes the card. When TryBlockade finds no candidate or cannot
        // deploy, the search goes on to the next bonus.
        for (const BonusDetails& bonus : Values(_bot.Map.Bonuses)) {
            if (IsBeingLost(bonus.Territories) && TryBlockade(card, bonus.Territories)) {
                return true;
            }
        }
        return false;
    }

    TerritoryList OpponentsIn(const TerritoryList& bonus) const {
        return Where(bonus, [this](TerritoryIDType id) { return _bot.IsOpponent(_bot.OwnerOf(id)); });
    }

    bool IsBeingLost(const TerritoryList& bonus) const {
        const auto isOurs = [this](TerritoryIDType id) { return _bot.Owns(id); };
        // TryBlockade marks its target as avoided, so this test also stops a second card from
        // going into the same bonus.
        const auto isOutOfPlay = [this](TerritoryIDType id) {
            return _bot.Territory(id).IsNeutral() || _orders.Avoids(id);
        };
        const TerritoryList theirs = OpponentsIn(bonus);
        if (theirs.empty() || std::ranges::none_of(bonus, isOurs) || std::ranges::any_of(bonus, isOutOfPlay)) {
            return false;
        }
        const double ourDefense = Sum(bonus, [this](TerritoryIDType id) -> double {
            return _bot.IsFriendly(id) ? _bot.ArmiesOn(id).DefensePower() : 0;
        });
        const double theirAttack = Sum(theirs, [this](TerritoryIDType id) -> double {
            return ExpansionHelper::GuessNumberOfArmies(_bot, id).AttackPower();
        });
        // With a factor of 2, a friendly defence of 10 is given up against an attack of 20 or
        // more.
        return _bot.Vary(2, 1, 3) * ourDefense <= theirAttack;
    }

    bool TryBlockade(const CardInstance& card, const TerritoryList& bonus) {
        // About a quarter of the free income, but at least 5: an income of 40 gives 10 at a factor
        // of 0.25, while 12 gives 3 and is raised to 5.
        const int armies = std::max(5, RoundHalfAway(_bot.Vary(0.25, 0.1, 0.4) * _orders.EffectiveIncome().FreeArmies));
        const TerritoryList theirs = OpponentsIn(bonus);
        const auto rulesOut = [&](TerritoryIDType neighbor) {
            return Contains(theirs, neighbor) || _bot.HoldsOurCommander(neighbor);
        };
        const TerritoryList candidates = Where(bonus, [&](TerritoryIDType id) {
            return _bot.Owns(id) && !_bot.ArmiesOn(id).HasSpecialUnits() &&
                   _bot.ArmiesOn(id).NumArmies() < 2 * armies && std::ranges::none_of(_bot.NeighborsOf(id), rulesOut);
        });
        if (candidates.empty()) {
            return false;
        }
        const TerritoryIDType target = _bot.Choose(candidates);
        // With 10 wanted and 4 present this is 6; with 12 present it is 0. The card is ordered
        // only after the deployment has been accepted.
        const int toDeploy = std::max(0, armies - _bot.ArmiesOn(target).NumArmies());
        if (!_orders.TryDeploy(target, toDeploy)) {
            return false;
        }
        AILog::Log(kPlayCardsArea, "Blockading {} with {} (had to deploy {})", _bot.TerrString(target), armies,
                   toDeploy);
        _orders.Book().Add<GameOrderPlayCardBlockade>(card.ID, _bot.PlayerID, target);
        _orders.AvoidTerritories.insert(target);
        return true;
    }

    const BotState& _bot;
    OrdersManager& _orders;
    HashSet<PlayerIDType> _newTruces;
};

}  // namespace

void PlayCards(const BotState& bot, OrdersManager& orders) {
    if (bot.IsHumanTeammateStillDeciding()) {
        return;
    }
    const std::vector<CardInstance> hand = bot.UnusedCards();
    if (bot.CardsMustPlay > 0) {
        AILog::Log(kPlayCardsArea, "Must play {} cards, have {}, teammate played {}", bot.CardsMustPlay,
                   bot.Cards.size(), bot.Cards.size() - hand.size());
    }

    CardPlayer player(bot, orders);
    // The filter does the playing: each card is tried as it is tested, and only the refused ones
    // remain.
    const auto unplayed = Where(hand, [&](const CardInstance& card) { return !player.TryPlay(card); });
    // With 3 to play and a hand of 4 of which 1 was played, 2 are discarded. If fewer are left
    // than needed, take stops at the end of the list.
    const int toDiscard = std::max(0, bot.CardsMustPlay - (Count(hand) - Count(unplayed)));
    for (const CardInstance& card : unplayed | std::views::take(toDiscard)) {
        AILog::Log(kPlayCardsArea, "Discarding card {}, type={}", card.ToString(), card.CardID);
        orders.Book().Add<GameOrderDiscard>(bot.PlayerID, card.ID);
    }
}

}  // namespace quorvel::Prod

/*
 * Checks orders before the turn accepts them and works out what they cost in gold. A player's list
 * goes through a Validator, which walks it once while it uses up cards and remembers moves,
 * targets and phases, then compares the totals with income, gold and the card limit. The totals
 * depend on what the walk has gathered, so the walk must come first. Orders added by mods go one
 * at a time through a ModOrderChecker, which remembers nothing and asks only whether the order
 * makes sense in this game. A violated rule is reported by an exception, so the first one ends the
 * check.
 */
#include "shared/model/orders/order_validation.hpp"

#include <algorithm>
#include <set>

#include <fmt/ranges.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

using CardPool = Dictionary<CardInstanceIDType, CardInstance>;

// An enum can hold a number that is none of its named values, so the kind is compared with each of
// them.
bool IsKnownKind(AttackTransferEnum kind) {
    return kind == AttackTransferEnum::Attack || kind == AttackTransferEnum::Transfer ||
           kind == AttackTransferEnum::AttackTransfer;
}

// A custom order without costs passes, and so does a cost of 0.
bool HasNegativeCost(const GameOrderCustom& custom) {
    return custom.CostOpt && std::ranges::any_of(*custom.CostOpt, [](const auto& cost) { return cost.second < 0; });
}

/// The rules of a player's orders that hold for an order that a mod adds for anyone: what it names must be in the
/// game, and its kinds, phases and numbers must be ones that the turn knows. Whose territories they are, and what
/// the player can pay, are the mod's to decide.
class ModOrderChecker {
public:
    // Keeps references only, so the game and the map must outlive the checker.
    ModOrderChecker(const GameZk& game, const MapDetails& map) : _game(game), _map(map) {}

    // Overload resolution takes the closest match, so this one gets the kinds that have no rule
    // below, and they pass. In Validator the same fallback refuses.
    void Check(const GameOrder&) {}

    void Check(const GameOrderDeploy& deploy) {
        Territory(deploy.DeployOn);
        // A mod may deploy 0 armies, while a player must deploy at least 1.
        Refuse(deploy.NumArmies < 0, fmt::format("A deployment cannot be of {} armies", deploy.NumArmies));
    }

    void Check(const GameOrderAttackTransfer& move) {
        Refuse(!IsKnownKind(move.AttackTransfer),
               fmt::format("{} is not a kind of attack or transfer", static_cast<int>(move.AttackTransfer)));
        // Both ends must exist, but nothing requires them to connect.
        Territory(move.From);
        Territory(move.To);
    }

    void Check(const GameOrderPurchase& purchase) {
        for (const auto& [territoryID, cities] : purchase.BuildCities) {
            Territory(territoryID);
            Refuse(cities < 0, fmt::format("A purchase cannot build {} cities", cities));
        }
    }

    void Check(const GameOrderCustom& custom) {
        // An empty optional compares as less than any phase, so an order without a phase passes.
        if (custom.OccursInPhaseOpt > TurnPhases::All.back()) {
            // The message is built before Refuse is called, whatever its first argument says. The
            // phase may be dereferenced only inside this branch, where it is known to exist.
            Refuse(true, fmt::format("{} is not a phase of the turn", static_cast<int>(*custom.OccursInPhaseOpt)));
        }
        Refuse(HasNegativeCost(custom), "A custom order cannot cost less than nothing");
    }

    // Spying is the one play here that may name the neutral player.
    void Check(const GameOrderPlayCardSpy& spy) { Player(spy.TargetPlayerID, true); }
    void Check(const GameOrderPlayCardReconnaissance& play) { Territory(play.TargetTerritory); }
    void Check(const GameOrderPlayCardSurveillance& play) {
        Refuse(!_map.Bonuses.contains(play.TargetBonus), fmt::format("Bonus {} is not on the map", play.TargetBonus));
    }
    void Check(const GameOrderPlayCardDiplomacy& play) {
        Player(play.PlayerOne, false);
        Player(play.PlayerTwo, false);
    }
    void Check(const GameOrderPlayCardSanctions& play) { Player(play.SanctionedPlayerID, false); }
    void Check(const GameOrderPlayCardGift& gift) {
        Territory(gift.TerritoryID);
        Player(gift.GiftTo, false);
    }
    // Takes the plays derived from GameOrderPlayCardOnTerritory that have no overload of their
    // own, so they share this one rule.
    void Check(const GameOrderPlayCardOnTerritory& play) { Territory(play.TargetTerritoryID); }
    void Check(const GameOrderPlayCardAirlift& airlift) {
        Territory(airlift.FromTerritoryID);
        Territory(airlift.ToTerritoryID);
    }

private:
    // The callers' messages are formatted even when nothing is refused, so their arguments must be
    // valid in either case.
    static void Refuse(bool refused, std::string_view message) {
        if (refused) {
            throw ScriptError(std::string(message));
        }
    }
    void Territory(TerritoryIDType territoryID) const {
        Refuse(!_map.Territories.contains(territoryID), fmt::format("Territory {} is not on the map", territoryID));
    }
    void Player(PlayerIDType playerID, bool neutralToo) const {
        Refuse(!_game.Players.contains(playerID) && !(neutralToo && playerID == TerritoryStanding::NeutralPlayerID),
               fmt::format("{} is not a player in the game", playerID));
    }

    const GameZk& _game;
    const MapDetails& _map;
};

/// One walk over one player's orders, with what it must remember on the way.
class Validator {
public:
    // Members are initialized in the order of their declaration, not of this list. _teamCards must
    // therefore stay declared before _unusedCards, which starts as a copy of it. The orders are a
    // span, so the caller's list has to outlive the validator.
    Validator(const GameZk& game, const GameStanding& standing, PlayerIDType playerID, std::span<const OrderPtr> orders)
        : _game(game),
          _settings(game.LinkedSettings()),
          _map(game.LinkedMap()),
          _standing(standing),
          _player(game.Players.at(playerID)),
          _playerID(playerID),
          _orders(orders),
          _teamCards(game.CountCards(playerID, standing).WholeCards),
          _unusedCards(_teamCards) {}

    // Must run before CheckEachOrder, so that a card a teammate has already spent is no longer
    // there to be claimed. Teammates who have not committed reserve nothing.
    void SetAsideCardsOfCommittedTeammates(const Dictionary<PlayerIDType, OrderList>& teammatesOrders) {
        for (const GamePlayer* teammate : Teammates()) {
            const OrderList* orders = SharedUtility::GetValueOrNull(teammatesOrders, teammate->ID());
            if (!orders || !teammate->HasCommittedOrders) {
                continue;
            }
            for (const OrderPtr& order : *orders) {
                if (const auto* play = order->TryAs<GameOrderPlayCard>()) {
                    SharedUtility::GetAndRemove(_unusedCards, play->CardInstanceID);
                } else if (const auto* discard = order->TryAs<GameOrderDiscard>()) {
                    SharedUtility::GetAndRemove(_unusedCards, discard->CardInstanceID);
                }
            }
        }
    }

    void CheckEachOrder() {
        // These two rules concern the list as a whole, so they are settled before the walk.
        Require(std::ranges::none_of(OrdersOf<GameOrderDeploy>(), &GameOrderDeploy::Free),
                ErrorTypes::DeploymentsCannotBeFree);
        Require(OrdersOf<GameOrderPurchase>().size() <= 1, ErrorTypes::CannotSendDuplicatePurchaseOrders);
        for (const OrderPtr& order : _orders) {
            if (const auto phase = order->OccursInPhase()) {
                // Phases may repeat but not go back: after an order of the third phase, one of the
                // second is refused. Orders without a phase may stand anywhere and do not move the
                // mark.
                Require(*phase >= _latestPhase, ErrorTypes::OrdersInIncorrectOrder);
                _latestPhase = *phase;
            }
            // The pointer is not const because claiming can change the card of the order.
            if (auto* play = order->TryAs<GameOrderPlayCard>()) {
                // The card has to be claimed before the kind's own rules run. The reinforcement
                // rule looks up the card instance and needs one that the team really holds.
                ClaimCard(*play);
            }
            // The visitor passes the order as its concrete type, so the compiler picks the Check
            // overload that fits it best.
            VisitOrder(*order, [this](const auto& specific) { Check(specific); });
        }
    }

    void CheckSpending(bool allowUnderDeployment) const {
        // The income includes the armies from reinforcement cards, which CheckEachOrder adds up.
        // Called before it, this would count none of them.
        PlayerIncomeTracker tracker(_player.Income(_armiesFromCards, _standing), _map);
        // In a commerce game without local deployments nothing is recorded in the tracker, and
        // gold alone limits the armies. With local deployments the tracker still has to accept
        // each one.
        if (!_settings.CommerceGame() || _settings.LocalDeployments) {
            for (const GameOrderDeploy* deploy : OrdersOf<GameOrderDeploy>()) {
                Require(tracker.TryRecordUsedArmies(deploy->DeployOn, deploy->NumArmies).Recorded,
                        _settings.LocalDeployments ? ErrorTypes::ArmiesNotDeployedLocally
                                                   : ErrorTypes::OrdersDeployIncorrectNumberOfUnits);
            }
        }
        if (_settings.CommerceGame()) {
            CheckGold();
        } else {
            // With an income of 5, deploying 4 passes only if under-deployment is allowed.
            // Deploying more than the income is refused either way.
            Require(allowUnderDeployment ? !tracker.OverDeployedStrict() : tracker.FullyDeployed(),
                    ErrorTypes::OrdersDeployIncorrectNumberOfUnits);
        }
    }

    /// It is the last of a team to commit who has to get the team down to the limit.
    void CheckCardsKept() const {
        // A teammate who is out of the game cannot commit any more, so only those still playing
        // count.
        const auto isStillToCommit = [](const GamePlayer* teammate) {
            return teammate->State == GamePlayerState::Playing && !teammate->HasCommittedOrders;
        };
        // By now the cards of this player's orders and of committed teammates are gone from the
        // pool. With a limit of 3 and 4 cards left, the orders pass only while some teammate has
        // yet to commit. A player without teammates must always get down to the limit.
        Require(std::ssize(_unusedCards) <= _settings.MaxCardsHold || std::ranges::any_of(Teammates(), isStillToCommit),
                ErrorTypes::MustUseCard);
    }

private:
    // The pointers lead into the game's own players and are not owned. The player himself is left
    // out.
    std::vector<const GamePlayer*> Teammates() const {
        std::vector<const GamePlayer*> teammates;
        for (const auto& [playerID, player] : _game.Players) {
            if (playerID != _playerID && _player.IsTeammate(player.Team)) {
                teammates.push_back(&player);
            }
        }
        return teammates;
    }

    // Keeps the sequence of the list, so deployments reach the income tracker in the order in
    // which they were given.
    template <class Order>
    std::vector<const Order*> OrdersOf() const {
        std::vector<const Order*> found;
        for (const OrderPtr& order : _orders) {
            if (order->Is<Order>()) {
                found.push_back(&order->As<Order>());
            }
        }
        return found;
    }

    PlayerIDType OwnerOf(TerritoryIDType territoryID) const { return _standing.Territory(territoryID).OwnerPlayerID; }
    bool Owns(TerritoryIDType territoryID) const { return OwnerOf(territoryID) == _playerID; }
    bool IsOnOurSide(PlayerIDType playerID) const { return _game.AreTeammates(playerID, _playerID); }
    bool IsPlaying(PlayerIDType playerID) const { return _game.Players.at(playerID).State == GamePlayerState::Playing; }

    std::string AllOrdersText(std::string_view separator) const {
        return fmt::to_string(fmt::join(SharedUtility::Select(_orders, &GameOrder::ToString), separator));
    }

    void CheckGold() const {
        const OrdersCost cost = GameValidateOrders::CostOfOrders(_orders, _standing, _settings);
        const std::string armies = fmt::format("armiesDeploying={} armiesFromReinforcementCards={}",
                                               cost.ArmiesDeploying, cost.ArmiesFromReinforcementCards);
        const int gold = _standing.NumResources(_playerID, ResourceType::Gold);
        // Gold that exactly covers the cost is enough: 10 pays for 10.
        if (gold < cost.Total()) {
            throw ServerException(
                ErrorTypes::InsufficientGold,
                fmt::format("pid={} have={} totalCost={} costOfDeployments={} costOtherThanDeployments={} {}",
                            _playerID, gold, cost.Total(), cost.CostOfDeployments, cost.CostOtherThanDeployments,
                            armies));
        }
        // Armies from cards must all be placed even though gold limits the rest. If cards give 5,
        // deploying 4 is refused, while deploying 5 buys nothing extra.
        if (cost.ArmiesDeploying < cost.ArmiesFromReinforcementCards) {
            throw ServerException(ErrorTypes::OrdersDeployIncorrectNumberOfUnits, armies);
        }
    }

    // Takes the card out of the pool, so no later order in the list can spend it again. If it is
    // already gone, the order itself is rewritten to an equal card, and the caller sees that
    // change. Say a committed teammate used A of two equal cards A and B: a play of A then becomes
    // a play of B.
    void ClaimCard(GameOrderPlayCard& play) {
        if (!_unusedCards.contains(play.CardInstanceID)) {
            play.CardInstanceID = EquivalentUnusedCard(play);
        }
        _unusedCards.erase(play.CardInstanceID);
    }

    /// Teammates choose their cards at the same time, and may well both pick the first of a stack.
    CardInstanceIDType EquivalentUnusedCard(const GameOrderPlayCard& play) const {
        // Looked up among all the team's cards and not the unused ones, because a card that has
        // been spent must still tell what an equal one looks like. It is null when the team never
        // had the card, and then nothing can match.
        const CardInstance* wanted = SharedUtility::GetValueOrNull(_teamCards, play.CardInstanceID);
        for (const CardInstance& card : Values(_unusedCards)) {
            if (wanted && card.ZkEquals(*wanted)) {
                return card.ID;
            }
        }
        // The log tells the two failures apart: a card that the team holds but that has no equal
        // left, and one that it does not hold at all. The full list of orders is added only for
        // the second.
        LoggingVM::LogGame(
            _game.ID,
            fmt::format("CardInstanceUnavailable trying to play {} card {}.  Available={}.  origCardsAvailable={}{}",
                        wanted ? "non-swappable" : "non-existant", play.ToString(), fmt::join(Keys(_unusedCards), ","),
                        fmt::join(Keys(_teamCards), ","),
                        wanted ? "" : fmt::format("\n\n{} orders: \n{}", _orders.size(), AllOrdersText("\n"))));
        throw ServerException(ErrorTypes::CardInstanceUnavailable);
    }

    // The rules of each kind.

    /// The kinds that only the game itself issues.
    void Check(const GameOrder&) { throw ServerException(ErrorTypes::InvalidOrder); }

    // The closer overload gives this kind its own error instead of the general one above.
    void Check(const GameOrderReceiveCard&) { throw ServerException(ErrorTypes::CannotSendCardReceiveOrder); }

    void Check(const GameOrderDeploy& deploy) {
        Require(deploy.NumArmies >= 1, ErrorTypes::CannotDeployZero);
        if (!Owns(deploy.DeployOn)) {
            LoggingVM::Log(
                "ServerGameAdvanceTurn",
                fmt::format(
                    "Throwing CannotDeployWhereYouDoNotOwn.  turnNumber={} order={}, owner is {}.  All orders= \n{}",
                    _game.NumberOfTurns, deploy.ToString(), OwnerOf(deploy.DeployOn), AllOrdersText(" \n")));
            throw ServerException(ErrorTypes::CannotDeployWhereYouDoNotOwn);
        }
        // The insertion fails if the territory is already in the set, so a player's armies for one
        // territory must come in a single order.
        Require(_deployedOn.insert(deploy.DeployOn).second, ErrorTypes::CannotDeployMultipleTimesToSameTerritory);
    }

    void Check(const GameOrderAttackTransfer& move) {
        // A move of the combined kind needs neither of the settings for transfer only and attack
        // only, which are tested further down.
        Require(IsKnownKind(move.AttackTransfer), ErrorTypes::InvalidOrder);
        Require(_game.Connects(move.From, move.To), ErrorTypes::TerritoriesDoNotConnect);
        // The pair has a direction: A to B and B to A are two moves, while a second A to B is
        // refused.
        Require(_moves.emplace(move.From, move.To).second, ErrorTypes::CannotOrderSameTerritoryTwice);
        Require(!move.ByPercent || _settings.AllowPercentageAttacks, ErrorTypes::CannotDoPercentageAttackWhenDisabled);
        Require(move.AttackTransfer != AttackTransferEnum::Transfer || _settings.AllowTransferOnly,
                ErrorTypes::CannotTransferOnlyWhenDisabled);
        Require(move.AttackTransfer != AttackTransferEnum::Attack || _settings.AllowAttackOnly,
                ErrorTypes::CannotAttackOnlyWhenDisabled);
        // With multi-attack a move may start from a territory that the player does not own in this
        // standing.
        Require(Owns(move.From) || _settings.MultiAttack,
                ErrorTypes::CannotIssueAttackTransferFromTerritoryYouDoNotControl);
    }

    void Check(const GameOrderPurchase& purchase) {
        // All the rules apply to single entries, so a purchase without any cities passes in every
        // game.
        for (const auto& [territoryID, numCities] : purchase.BuildCities) {
            Require(_settings.CommerceGame() && _settings.CommerceCityBaseCost, ErrorTypes::CannotBuildCities);
            Require(numCities >= 0, ErrorTypes::CannotBuildNegativeCitites);
            Require(Owns(territoryID), ErrorTypes::CannotBuildCityOnAnotherPlayersTerritory);
        }
    }

    /// No pass of the turn would ever take an order of a later phase.
    void Check(const GameOrderCustom& custom) {
        // An absent phase compares as less than the last one and passes.
        Require(custom.OccursInPhaseOpt <= TurnPhases::All.back(), ErrorTypes::InvalidOrder);
        Require(!HasNegativeCost(custom), ErrorTypes::InvalidOrder);
    }

    void Check(const GameOrderDiscard& discard) {
        // The erase returns 0 when the card is not the team's or is already spent. Plays and
        // discards draw from the same pool, so one card cannot serve both. Unlike a play, a
        // discard is not moved to an equal card.
        Require(_unusedCards.erase(discard.CardInstanceID) > 0, ErrorTypes::CardInstanceDiscardedNotAvailable);
    }

    /// The cards that have no target.
    void Check(const GameOrderPlayCard&) {}

    void Check(const GameOrderPlayCardReinforcement& play) {
        // The lookup uses the full set because ClaimCard has just removed the card from the unused
        // ones.
        const std::optional<int> armies = _teamCards.at(play.CardInstanceID).Armies;
        Require(armies.has_value(), ErrorTypes::GameOrderPlayCardReinforcementContainsInvalidCardInstanceID);
        // Saturating, so a very large sum stays at the limit instead of wrapping round to a
        // negative number.
        _armiesFromCards = SaturatingAdd(_armiesFromCards, *armies);
        // The fixed amount is asserted only in games without mods. In other modes the card's own
        // number is taken as it is.
        if (!_settings.HasMods()) {
            const auto& card = _settings.GetCard<CardGameReinforcement>();
            Assert::Fatal(card.Mode != ReinforcementCardMode::Fixed || armies == card.FixedArmies,
                          "Reinf armies wrong");
        }
    }

    void Check(const GameOrderPlayCardSpy& spy) {
        const PlayerIDType target = spy.TargetPlayerID;
        Require(target != TerritoryStanding::AvailableForDistribution && target != TerritoryStanding::FogPlayerID,
                ErrorTypes::CannotSpyOnNonPlayer);
        // Handled apart because the neutral player is subject to a setting and not to the rules
        // for real opponents.
        if (target == TerritoryStanding::NeutralPlayerID) {
            Require(_settings.GetCard<CardGameSpy>().CanSpyOnNeutral, ErrorTypes::CannotSpyOnNeutral);
        } else {
            // The membership test must come first, since IsPlaying looks the player up in the
            // game.
            Require(_game.Players.contains(target) && IsPlaying(target), ErrorTypes::CannotSpyOnThatPlayer);
            Require(!IsOnOurSide(target), ErrorTypes::CannotSpyOnTeammateOrSelf);
        }
    }

    void Check(const GameOrderPlayCardAbandon& abandon) {
        Require(Owns(abandon.TargetTerritoryID), ErrorTypes::AbandonCardMustTargetYourTerritory);
        Require(_abandoned.insert(abandon.TargetTerritoryID).second,
                ErrorTypes::AbandonCannotBeUsedOnSameSpotMoreThanOnce);
    }

    void Check(const GameOrderPlayCardBlockade& blockade) {
        Require(Owns(blockade.TargetTerritoryID), ErrorTypes::CannotBlockadeTerritoryYouDoNotControl);
    }

    void Check(const GameOrderPlayCardGift& gift) {
        // Must precede the ownership test, which looks the territory up in the standing.
        if (!_standing.Territories.contains(gift.TerritoryID)) {
            throw ServerException(ErrorTypes::InvalidTerritory, fmt::format("Gift to {}", gift.TerritoryID));
        }
        Require(Owns(gift.TerritoryID), ErrorTypes::CannotGiftTerritoryYouDoNotOwn);
        Require(gift.GiftTo != _playerID, ErrorTypes::CannotGiftToYourself);
        Require(_gifted.insert(gift.TerritoryID).second, ErrorTypes::CannotGiftSameTerritoryMoreThanOnce);
        Require(IsPlaying(gift.GiftTo), ErrorTypes::CannotGiftToNonPlayingPlayer);
        // One special unit that cannot be given away is enough to refuse the whole gift, since the
        // territory goes with everything on it.
        for (const SpecialUnitPtr& unit : _standing.Territory(gift.TerritoryID).NumArmies.SpecialUnits()) {
            Require(unit->CanBeGiftedViaGiftCard(), ErrorTypes::CannotGiftSpecialUnit);
        }
    }

    void Check(const GameOrderPlayCardAirlift& airlift) {
        Require(airlift.FromTerritoryID != airlift.ToTerritoryID, ErrorTypes::CannotAirliftFromSameSpotAsOrigin);
        Require(Owns(airlift.FromTerritoryID), ErrorTypes::CannotAirliftFromWhereYouDoNotControl);
        // The destination is judged by its owner's team, so a teammate's territory will do. The
        // origin must be the player's own.
        Require(IsOnOurSide(OwnerOf(airlift.ToTerritoryID)), ErrorTypes::CannotAirliftToWhereYouDoNotControl);
        const Armies armies = airlift.Armies();
        for (const SpecialUnitPtr& unit : armies.SpecialUnits()) {
            // The argument is true when the destination belongs to someone else, so a unit can
            // allow one case and refuse the other.
            Require(unit->CanBeAirlifted(!Owns(airlift.ToTerritoryID)), ErrorTypes::CannotAirliftSpecialUnit);
        }
    }

    void Check(const GameOrderPlayCardDiplomacy& diplomacy) {
        const PlayerIDType one = diplomacy.PlayerOne;
        const PlayerIDType two = diplomacy.PlayerTwo;
        // Both must be known before their state is looked up below. Neither has to be the one who
        // plays the card.
        Require(_game.Players.contains(one) && _game.Players.contains(two), ErrorTypes::InvalidPlayer);
        Require(!_game.AreTeammates(one, two), ErrorTypes::CannotDoDiplomacyBetweenTeammates);
        Require(IsPlaying(one) && IsPlaying(two), ErrorTypes::DiplomacyPlayerInvalid);
    }

    void Check(const GameOrderPlayCardSanctions& sanctions) {
        Require(_game.Players.contains(sanctions.SanctionedPlayerID), ErrorTypes::InvalidPlayer);
        Require(IsPlaying(sanctions.SanctionedPlayerID), ErrorTypes::CannotSanctionPlayer);
    }

    void Check(const GameOrderPlayCardReconnaissance& reconnaissance) {
        if (!_map.Territories.contains(reconnaissance.TargetTerritory)) {
            throw ServerException(ErrorTypes::InvalidTerritory,
                                  fmt::format("Recon on {}", reconnaissance.TargetTerritory));
        }
    }

    void Check(const GameOrderPlayCardSurveillance& surveillance) {
        Require(_map.Bonuses.contains(surveillance.TargetBonus), ErrorTypes::InvalidBonus);
        // The value is asked of the game and not of the map, so it is the value that counts in
        // this game.
        Require(_game.BonusValue(surveillance.TargetBonus) != 0, ErrorTypes::CannotSurveillanceBonusValuedAtZero);
    }

    void Check(const GameOrderPlayCardBomb& bomb) {
        Require(!IsOnOurSide(OwnerOf(bomb.TargetTerritoryID)), ErrorTypes::CannotBombTeammates);
        const auto neighbours = Keys(_map.Territory(bomb.TargetTerritoryID).ConnectedTo);
        // A single neighbour of the target that the player owns is enough.
        Require(std::ranges::any_of(neighbours, [this](TerritoryIDType neighbour) { return Owns(neighbour); }),
                ErrorTypes::CannotBombNonAdjacent);
    }

    const GameZk& _game;
    const GameSettings& _settings;
    const MapDetails& _map;
    const GameStanding& _standing;
    const GamePlayer& _player;
    const PlayerIDType _playerID;
    const std::span<const OrderPtr> _orders;
    // Stays complete throughout, so spent cards can still be looked up.
    const CardPool _teamCards;

    // What is left to spend. It only shrinks: first by the committed teammates' cards, then by
    // each play and discard of this player.
    CardPool _unusedCards;
    // The starting point for the phase rule, replaced by the phase of each order that has one.
    TurnPhase _latestPhase = TurnPhase::Purchase;
    // Filled by the walk over the orders and read by CheckSpending.
    int _armiesFromCards = 0;
    // This and the sets below catch repeats within the one list being checked. They start empty
    // with each validator.
    std::set<std::pair<TerritoryIDType, TerritoryIDType>> _moves;
    HashSet<TerritoryIDType> _deployedOn;
    HashSet<TerritoryIDType> _abandoned;
    HashSet<TerritoryIDType> _gifted;
};

}  // namespace

// Saturating, so two huge costs give the largest number and not a negative one that any amount of
// gold would cover.
int OrdersCost::Total() const {
    return SaturatingAdd(CostOfDeployments, CostOtherThanDeployments);
}

void GameValidateOrders::ValidateOrders(const GameZk& game, const GameStanding& latestStanding,
                                        const Dictionary<PlayerIDType, OrderList>& teammatesOrders,
                                        PlayerIDType playerID, std::span<const OrderPtr> orders,
                                        OrderValidationOptions options) {
    // Everything after this dereferences the orders without asking, so a null has to be caught
    // first.
    Assert::Fatal(!SharedUtility::Contains(orders, OrderPtr()), "order is null");
    Validator validator(game, latestStanding, playerID, orders);
    validator.SetAsideCardsOfCommittedTeammates(teammatesOrders);
    validator.CheckEachOrder();
    // Orders still being drawn up need not add up yet. Each one has been checked by itself, but
    // income, gold and the card limit wait.
    if (!options.AllowInProgressOrders) {
        validator.CheckSpending(options.AllowUnderDeployment);
        validator.CheckCardsKept();
    }
}

// Looks at one order alone, without a standing or the orders around it. A violation surfaces as a
// ScriptError and not as the ServerException that a player's order gets.
void GameValidateOrders::ValidateModOrder(const GameZk& game, const GameOrder& order) {
    ModOrderChecker checker(game, game.LinkedMap());
    VisitOrder(order, [&checker](const auto& specific) { checker.Check(specific); });
}

OrdersCost GameValidateOrders::CostOfOrders(std::span<const OrderPtr> orders, const GameStanding& latestStanding,
                                            const GameSettings& settings) {
    const auto add = [](int& total, int amount) { total = SaturatingAdd(total, amount); };
    OrdersCost cost;
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            // A free deployment adds nothing to the armies to be paid for.
            add(cost.ArmiesDeploying, deploy->Free ? 0 : deploy->NumArmies);
            // Deployments skip the per-order cost below, because armies are priced together at the
            // end.
            continue;
        }
        add(cost.CostOtherThanDeployments, order->Cost(ResourceType::Gold, settings, 0, latestStanding));
        if (const auto* reinforcement = order->TryAs<GameOrderPlayCardReinforcement>()) {
            // The armies come from the card in the standing, so the order must name a card that
            // can be found there. value() throws if that card carries no armies.
            add(cost.ArmiesFromReinforcementCards,
                latestStanding.FindCard(reinforcement->CardInstanceID).Armies.value());
        }
    }
    // Only armies beyond those from cards are bought: deploying 10 with 4 from cards prices 6.
    // This has to wait for the end of the loop, when both totals are complete.
    cost.CostOfDeployments =
        settings.CostOfBuyingArmies(SaturatingSubtract(cost.ArmiesDeploying, cost.ArmiesFromReinforcementCards));
    return cost;
}

}  // namespace quorvel

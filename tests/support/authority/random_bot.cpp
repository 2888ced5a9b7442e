/*
 * Plans a bot's play one turn at a time, with dice deciding most choices. Each request for orders
 * builds a fresh RandomTurn over the given view, whose Plan measures distances, uses cards,
 * deploys and then moves. That order matters: the distances steer deployments and moves, cards add
 * to the armies that can be deployed, and deployments add to the armies that move. The steps
 * append to one order list and share records of what was deployed, given up and already moved.
 * Picks need none of this and are a shuffled list of the territories still open to choice.
 */
#include "tests/support/authority/random_bot.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::test {
namespace {

using namespace SharedUtility;
using RandomUtility::Random;
using Territories = std::vector<TerritoryIDType>;

bool OneIn(int chances) {
    return RandomUtility::RandomNumber(chances) == 0;
}

// Holds the state of one turn's planning. Its records start empty and Plan only adds to them, so
// an object serves for a single call. The view is kept by reference and must outlive it.
class RandomTurn {
public:
    // Members are initialised in the order of their declaration, not of this list. _mine is filled
    // through At and _me, so _view and _me must stay declared above it.
    explicit RandomTurn(const BotView& view)
        : _view(view),
          _settings(view.Settings),
          _me(view.PlayerID),
          _mine(Where(Keys(view.Map.Territories), [&](TerritoryIDType id) { return At(id).OwnerPlayerID == _me; })) {}

    OrderList Plan() {
        MeasureDistanceToFront();
        UseCards();
        DeployArmies();
        for (const TerritoryIDType from : RandomUtility::OrderByRandom(_mine)) {
            MoveFrom(from);
        }
        return _orders;
    }

private:
    const TerritoryStanding& At(TerritoryIDType id) const { return _view.Standing.Territories.at(id); }
    // Goes by team, unlike _mine, which holds only what this player owns.
    bool IsOurs(TerritoryIDType id) const { return _view.Game.AreTeammates(At(id).OwnerPlayerID, _me); }
    Territories Neighbours(TerritoryIDType id) const {
        return ToVector(Keys(_view.Map.Territories.at(id).ConnectedTo));
    }

    /// Nothing when every player still in the game is on our side, as in a level whose opponents have yet to join.
    std::optional<PlayerIDType> RandomEnemy() const {
        const auto isEnemy = [&](const GamePlayer* other) { return !_view.Game.AreTeammates(other->ID(), _me); };
        const auto playing = _view.Game.PlayingPlayers();
        // The result of RandomWhere is dereferenced at once, so at least one player must match
        // before it is called.
        if (std::ranges::none_of(playing, isEnemy)) {
            return std::nullopt;
        }
        return RandomUtility::RandomWhere(playing, isEnemy)->ID();
    }

    // Walks breadth-first from all foreign territories at once. They have distance 0, our land
    // beside them 1, the land behind that 2. If our side holds the whole map, _distance stays
    // empty and lookups through ValueOrZero give 0 everywhere.
    void MeasureDistanceToFront() {
        Territories reached = Where(Keys(_view.Map.Territories), [&](TerritoryIDType id) { return !IsOurs(id); });
        _distance = ToDictionary(reached, std::identity(), [](TerritoryIDType) { return 0; });
        // `reached` is also the queue and grows while it is walked. An index stays valid when
        // push_back moves the elements, where an iterator would not.
        for (std::size_t next = 0; next < reached.size(); ++next) {
            const int distance = _distance.at(reached[next]) + 1;
            for (const TerritoryIDType neighbour : Neighbours(reached[next])) {
                // emplace does nothing for a territory that already has a distance. The walk goes
                // outward step by step, so the first distance found is the shortest.
                if (_distance.emplace(neighbour, distance).second) {
                    reached.push_back(neighbour);
                }
            }
        }
    }

    /// A random one of those that are nearest to the enemy.
    TerritoryIDType Foremost(const Territories& territories) const {
        // The shuffle makes the choice among equal distances random. The list must not be empty,
        // as the result is dereferenced.
        const Territories shuffled = RandomUtility::OrderByRandom(territories);
        return *MinSelectorOrDefault(shuffled, [&](TerritoryIDType id) { return ValueOrZero(_distance, id); });
    }

    bool IsUsedByTeammate(const CardInstance& card) const {
        // A discard spends the card just as a play does, so either one rules it out for us.
        const auto uses = [&](const OrderPtr& order) {
            const auto* play = order->TryAs<GameOrderPlayCard>();
            const auto* discard = order->TryAs<GameOrderDiscard>();
            return (play && play->CardInstanceID == card.ID) || (discard && discard->CardInstanceID == card.ID);
        };
        return _view.TeammatesOrders && std::ranges::any_of(Values(*_view.TeammatesOrders), [&](const auto& teammate) {
                   return std::ranges::any_of(teammate.Orders.value(), uses);
               });
    }

    void UseCards() {
        int mustUse = _view.CardsMustPlay;
        for (const CardInstance& card : _view.Cards) {
            // The count falls only for cards that no teammate has used. With two that must be used
            // and four free cards, the first two are certain and the other two are each a coin
            // toss.
            if (!IsUsedByTeammate(card) && (mustUse-- > 0 || OneIn(2))) {
                // A card chosen here gives exactly one order: a play without a target comes back
                // null and turns into a discard, as does one card in eight straight away.
                const OrderPtr play = OneIn(8) ? nullptr : PlayOf(card);
                ZkUtility::AddOrder(_orders, play ? play : std::make_shared<GameOrderDiscard>(_me, card.ID));
            }
        }
    }

    template <class Play>
    OrderPtr Make(const CardInstance& card, auto... targets) const {
        return std::make_shared<Play>(card.ID, _me, targets...);
    }

    /// Null when the card has no lawful target.
    OrderPtr PlayOf(const CardInstance& card) {
        // These are drawn for every card, whether its kind needs them or not, so the player must
        // own a territory and that territory must have a neighbour.
        const TerritoryIDType own = Random(_mine);
        const TerritoryIDType other = Random(Keys(_view.Map.Territories));
        const TerritoryIDType near = Random(Neighbours(own));
        switch (CardType::KindOf(card.CardID)) {
            case CardKind::Reinforcement:
                // DeployArmies reads this sum later, so that the armies are placed in the same
                // turn as the card is played.
                _armiesFromCards += card.Armies.value();
                return Make<GameOrderPlayCardReinforcement>(card);
            case CardKind::Spy: {
                const bool onNeutral = _settings.GetCard<CardGameSpy>().CanSpyOnNeutral && OneIn(3);
                const std::optional<PlayerIDType> target =
                    onNeutral ? std::optional(TerritoryStanding::NeutralPlayerID) : RandomEnemy();
                return target ? Make<GameOrderPlayCardSpy>(card, *target) : nullptr;
            }
            case CardKind::EmergencyBlockade:
                // insert reports false for a territory already given up this turn, so a second
                // such card cannot name it again.
                return _givenUp.insert(own).second ? Make<GameOrderPlayCardAbandon>(card, own) : nullptr;
            case CardKind::Gift: {
                const std::optional<PlayerIDType> enemy = RandomEnemy();
                // The insert comes last because it leaves a mark: a gift refused for want of an
                // enemy, or because of special units, must not record the territory as given up.
                return enemy && !At(own).NumArmies.HasSpecialUnits() && _givenUp.insert(own).second
                           ? Make<GameOrderPlayCardGift>(card, own, *enemy)
                           : nullptr;
            }
            case CardKind::Airlift:
                // Takes only the plain armies and leaves special units behind. The count is that
                // of the standing, before this turn's deployments.
                return IsOurs(other) && other != own
                           ? Make<GameOrderPlayCardAirlift>(card, own, other, Armies(At(own).NumArmies.NumArmies()))
                           : nullptr;
            case CardKind::Surveillance: {
                const BonusIDType bonus = Random(Keys(_view.Map.Bonuses));
                return _view.Game.BonusValue(bonus) != 0 ? Make<GameOrderPlayCardSurveillance>(card, bonus) : nullptr;
            }
            case CardKind::OrderPriority: return Make<GameOrderPlayCardOrderPriority>(card);
            case CardKind::OrderDelay: return Make<GameOrderPlayCardOrderDelay>(card);
            case CardKind::Diplomacy: {
                const std::optional<PlayerIDType> enemy = RandomEnemy();
                return enemy ? Make<GameOrderPlayCardDiplomacy>(card, _me, *enemy) : nullptr;
            }
            case CardKind::Sanctions: {
                const std::optional<PlayerIDType> enemy = RandomEnemy();
                return enemy ? Make<GameOrderPlayCardSanctions>(card, *enemy) : nullptr;
            }
            case CardKind::Reconnaissance: return Make<GameOrderPlayCardReconnaissance>(card, other);
            case CardKind::Blockade: return Make<GameOrderPlayCardBlockade>(card, own);
            case CardKind::Bomb: return IsOurs(near) ? nullptr : Make<GameOrderPlayCardBomb>(card, near);
        }
        return nullptr;
    }

    /// Sometimes buys a city, and returns the armies that the rest of the gold buys.
    int SpendGold() {
        int gold = _view.Standing.NumResources(_me, ResourceType::Gold);
        if (_settings.CommerceCityBaseCost && OneIn(4)) {
            const auto city = std::make_shared<GameOrderPurchase>(_me, Random(_mine), 1);
            // With 10 gold, a city at 6 is bought and leaves 4 for armies; a city at 11 is passed
            // over and all 10 go to armies.
            if (const int cost = city->Cost(ResourceType::Gold, _settings, 0, _view.Standing); cost <= gold) {
                gold -= cost;
                ZkUtility::AddOrder(_orders, city);
            }
        }
        return _settings.HowManyArmiesCanAfford(gold);
    }

    void DeployArmies() {
        const PlayerIncome income = _view.Game.Players.at(_me).Income(_armiesFromCards, _view.Standing);
        PlayerIncomeTracker tracker(income, _view.Map);
        // Armies from cards are added by hand in a commerce game, as gold does not include them.
        // Otherwise they were already passed to Income.
        int budget = _settings.CommerceGame() ? SpendGold() + _armiesFromCards : income.Total();
        // Without tracking, the first site takes the whole budget. With it, a budget of 10 and
        // room for 4 on the first site leave 6 for the sites behind it.
        const bool isTracked = !_settings.CommerceGame() || _settings.LocalDeployments;

        Territories sites = RandomUtility::OrderByRandom(_mine);
        SortBy(sites, [&](TerritoryIDType id) { return ValueOrZero(_distance, id); });
        for (const TerritoryIDType site : sites) {
            const int armies = isTracked ? std::min(budget, tracker.MaxAdditionalCanDeployOn(site)) : budget;
            if (armies > 0) {
                // The tracker must learn of each deployment before it is asked about the next
                // site.
                tracker.TryRecordUsedArmies(site, armies, true);
                budget -= armies;
                _deployed[site] = armies;
                ZkUtility::AddOrder(_orders, std::make_shared<GameOrderDeploy>(_me, armies, site));
            }
        }
    }

    // Sends all that the territory holds, new deployments included. Foreign neighbours have
    // distance 0, so border land attacks, while inner land moves a step towards the front.
    void MoveFrom(TerritoryIDType from) {
        const TerritoryIDType to = Foremost(Neighbours(from));
        const Armies armies = At(from).NumArmies.Add(Armies(ValueOrZero(_deployed, from)));
        // An attack needs twice the defence to count as promising: 7 against 4 is hopeless, as 7
        // is less than 8, and then goes ahead only one time in ten.
        const bool isHopeless = !IsOurs(to) && armies.AttackPower() < 2 * At(to).NumArmies.DefensePowerOr(2);
        if (armies.IsEmpty() || (isHopeless && !OneIn(10))) {
            return;
        }
        AddMove(from, to, armies);
        // Under multi-attack the same force is ordered on from the territory it is about to
        // attack. Losses are not known yet, so the full number is named again.
        if (const TerritoryIDType onward = Foremost(Neighbours(to)); _settings.MultiAttack && !IsOurs(to)) {
            AddMove(to, onward, armies);
        }
    }

    void AddMove(TerritoryIDType from, TerritoryIDType to, const Armies& armies) {
        // Two territories that attack the same third one may both order the same onward move. Only
        // the first is kept.
        if (!_moves.emplace(from, to).second) {
            return;
        }
        // The second roll happens only if the first fails. With both kinds allowed, 10 in 100
        // moves are attack only, 9 transfer only and 81 either.
        const AttackTransferEnum kind = _settings.AllowAttackOnly && OneIn(10)     ? AttackTransferEnum::Attack
                                        : _settings.AllowTransferOnly && OneIn(10) ? AttackTransferEnum::Transfer
                                                                                   : AttackTransferEnum::AttackTransfer;
        const bool byPercent = _settings.AllowPercentageAttacks && OneIn(3);
        ZkUtility::AddOrder(
            _orders, std::make_shared<GameOrderAttackTransfer>(_me, from, to, kind, byPercent,
                                                               byPercent ? armies.WithCount(90) : armies, OneIn(50)));
    }

    const BotView& _view;
    const GameSettings& _settings;
    const PlayerIDType _me;
    const Territories _mine;

    OrderList _orders;
    int _armiesFromCards = 0;
    // Steps to the nearest foreign territory, 0 for foreign land itself.
    Dictionary<TerritoryIDType, int> _distance;
    Dictionary<TerritoryIDType, int> _deployed;
    HashSet<TerritoryIDType> _givenUp;
    std::set<std::pair<TerritoryIDType, TerritoryIDType>> _moves;
};

class RandomBot : public ISendrakAI {
public:
    Territories GetPicks(const BotView& view) override {
        const DistributionIDType mode = view.Settings.DistributionModeID;
        // A scenario distribution offers only the territories of this player's own scenario; other
        // modes start from the whole map. The filter below then drops what is not open to picking.
        const Territories choice =
            view.Map.IsScenarioDistribution(mode)
                ? view.Map.GetTerritoriesForScenario(mode, view.Game.Players.at(view.PlayerID).ScenarioID)
                : ToVector(Keys(view.Map.Territories));
        return RandomUtility::OrderByRandom(Where(choice, [&](TerritoryIDType id) {
            return view.Standing.Territories.at(id).OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
        }));
    }

    OrderList GetOrders(const BotView& view) override { return RandomTurn(view).Plan(); }

    std::string Name() const override { return "Random"; }
    std::string Description() const override { return "Plays at random, within the rules."; }
    // Accepts all settings, so a caller that redraws rules until the bot supports them stops at
    // the first draw.
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }
};

}  // namespace

std::unique_ptr<ISendrakAI> MakeRandomBot() {
    return std::make_unique<RandomBot>();
}

}  // namespace quorvel::test

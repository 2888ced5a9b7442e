/*
 * Builds a game's first standing and hands out its starting cards. A custom scenario is laid out
 * territory by territory, while a map mode first marks the whole map, then sets wastelands, and
 * then deals. Both write into one shared standing, where the owner field also tells which
 * territories are still open. With automatic distribution the open ones end up with players or
 * neutral; otherwise they stay open for the players' picks. Commanders come last, because their
 * homes are found by owner. Cards need a separate call, on a standing that already exists.
 */
#include "shared/authority/setup/distribution.hpp"

#include <limits>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/bosses.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;

constexpr PlayerIDType kNeutral = TerritoryStanding::NeutralPlayerID;
constexpr PlayerIDType kAvailable = TerritoryStanding::AvailableForDistribution;

// Replaces the whole entry, special units included, so units have to be added after the last call
// for a territory.
TerritoryStanding& Place(GameStanding& standing, TerritoryIDType territoryID, PlayerIDType owner, int armies) {
    return standing.Territories[territoryID] = {territoryID, owner, Armies(armies)};
}

// Finds homes by owner, so it must run once the territories are dealt, and it counts on each
// playing player holding at least one.
void PlaceCommandersAtRandom(const GameZk& game, GameStanding& standing) {
    for (const GamePlayer* player : game.PlayingPlayers()) {
        const auto isTheirs = [&](const TerritoryStanding& each) { return each.OwnerPlayerID == player->ID(); };
        const TerritoryIDType home = RandomUtility::RandomWhere(Values(standing.Territories), isTheirs).ID;
        standing.Territories.at(home).AddSpecialUnit(Commander::Create(player->ID()));
    }
}

/// Lays out the position that a custom scenario describes.
class CustomDistribution {
public:
    CustomDistribution(const GameZk& game, GameStanding& standing)
        : _game(game), _settings(game.LinkedSettings()), _standing(standing) {}

    void Run() {
        Assert::Fatal(_settings.CustomScenario, "CustomScenario is null");
        // A copy, so that filling in the scenario leaves the game's settings as they were.
        CustomScenario scenario = *_settings.CustomScenario;
        scenario.FillMissing(_game.LinkedMap(), _settings.InitialNonDistributionArmies);
        for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
            PlaceTerritory(territory);
        }

        // Without automatic distribution nobody owns a territory yet. The commanders then arrive
        // with the first pick that is granted to each player.
        if (!_settings.Commanders || !_settings.AutomaticTerritoryDistribution) {
            return;
        }
        // A scenario that placed no commander gets them at random. One that placed some, say 2 for
        // 3 players, is refused in multi-player, while in single-player the third player starts
        // without.
        if (_haveCommander.empty()) {
            PlaceCommandersAtRandom(_game, _standing);
        } else if (_settings.MultiPlayer() && _haveCommander.size() < _game.PlayingPlayers().size()) {
            throw ServerException(ErrorTypes::CannotOmitCommanders);
        }
    }

private:
    // A territory without a slot is neutral, and its units are not placed. One with a slot is
    // either opened for picking or given to the slot's holder, along with its units.
    void PlaceTerritory(const CustomScenarioTerritory& wanted) {
        if (!wanted.Slot) {
            Place(_standing, wanted.TerritoryID, kNeutral, wanted.InitialArmies);
        } else if (!_settings.AutomaticTerritoryDistribution) {
            // The scenario's armies are not lost: the draft reads them from the settings again
            // when it grants the territory.
            Place(_standing, wanted.TerritoryID, kAvailable, 0);
        } else {
            const PlayerIDType owner = HolderOf(*wanted.Slot);
            TerritoryStanding& territory = Place(_standing, wanted.TerritoryID, owner, wanted.InitialArmies);
            for (const SpecialUnitPtr& placeholder : wanted.Units()) {
                if (SpecialUnitPtr unit = UnitFor(*placeholder, owner)) {
                    territory.AddSpecialUnit(std::move(unit));
                }
            }
        }
    }

    /// The territories of a slot that nobody holds are neutral.
    PlayerIDType HolderOf(SlotType slot) const {
        // Slots must be unique among the playing players, or a territory would have two owners.
        // Two players in one slot stop the distribution with an error that names them.
        const auto holders = Where(_game.PlayingPlayers(), [&](const GamePlayer* each) { return each->Slot == slot; });
        if (holders.size() > 1) {
            throw std::runtime_error("Multiple players have the same slot: " +
                                     JoinToStrings(Select(holders, &GamePlayer::ToString), "; "));
        }
        return holders.empty() ? kNeutral : holders.front()->ID();
    }

    /// Null for a unit that has no place in this game.
    SpecialUnitPtr UnitFor(const SpecialUnit& placeholder, PlayerIDType owner) {
        // Bosses, even custom-placed ones, are dropped from multi-player games before their kind
        // is looked at.
        if (placeholder.IsBoss() && _settings.MultiPlayer()) {
            return nullptr;
        }
        switch (placeholder.Kind()) {
            case SpecialUnitKind::Commander: {
                // The insertion comes last, so an owner is recorded only when a commander is
                // really due. It fails for an owner who is already in the set, so a second
                // commander placeholder of the same player yields nothing.
                const bool isDue = _settings.Commanders && owner != kNeutral && _haveCommander.insert(owner).second;
                return isDue ? Commander::Create(owner) : nullptr;
            }
            case SpecialUnitKind::Boss1: return Boss1::Create(owner);
            case SpecialUnitKind::Boss2: return Boss2::Create(owner);
            case SpecialUnitKind::Boss3: return Boss3::Create(owner);
            case SpecialUnitKind::Boss4: return Boss4::Create(owner);
            case SpecialUnitKind::CustomSpecialUnit: break;
        }
        // Kinds that are not rebuilt above are cloned, so that the standing gets a unit of its own
        // and not the scenario's.
        return placeholder.Clone();
    }

    const GameZk& _game;
    const GameSettings& _settings;
    GameStanding& _standing;
    // The players whose commander came from the scenario. `UnitFor` fills it while the territories
    // are placed, and `Run` reads it only afterwards.
    HashSet<PlayerIDType> _haveCommander;
};

// Draws a scenario for each team without putting it back, so no two teams share one. The result is
// kept in the players' `ScenarioID`, from which `ScenarioSides` later rebuilds the sides.
void DealScenariosToTeams(GameZk& game, const ScenarioDistribution& distribution) {
    for (GamePlayer& player : Values(game.Players)) {
        // Cleared for all players, as the deal below reaches only those who are playing and would
        // leave an old value on the others.
        player.ScenarioID = 0;
    }
    const auto teams = GameZk::GroupByTeam(game.PlayingPlayers(), &GamePlayer::Team);
    const GameSettings& settings = game.LinkedSettings();
    // Each team uses up one scenario, so with 3 scenarios a fourth team would draw from an empty
    // list.
    Assert::Fatal(distribution.Names.size() >= teams.size(),
                  "More teams than scenarios. GameID={} players={} numScenarios={} numTeams={} "
                  "AtStartDivideIntoTeamsOf={} distributionModeID={} mapID={} autoDist={}",
                  game.ID, game.PlayingPlayers().size(), distribution.Names.size(), teams.size(),
                  settings.AtStartDivideIntoTeamsOf, settings.DistributionModeID, settings.MapID,
                  LoggingVM::Bool(settings.AutomaticTerritoryDistribution));

    std::vector<std::uint16_t> scenarios = ToVector(Keys(distribution.Names));
    for (const std::vector<GamePlayer*>& team : Values(teams)) {
        const std::uint16_t scenarioID = RandomUtility::ExtractRandomFromList(scenarios);
        for (GamePlayer* member : team) {
            member->ScenarioID = scenarioID;
        }
    }
}

/// Deals by one of the map's modes. Territories stay in the map's order, so that their order gives nothing away.
class MapDistribution {
public:
    // The mode is built from `_settings`, so that member must stay declared before `_mode`:
    // members are initialised in the order of their declaration.
    MapDistribution(GameZk& game, GameStanding& standing)
        : _game(game),
          _settings(game.LinkedSettings()),
          _standing(standing),
          _mode(game.LinkedMap().BuildDistribution(_settings.DistributionModeID,
                                                   [&](BonusIDType bonusID) { return game.BonusValue(bonusID); })),
          _players(Select(game.PlayingPlayers(), &GamePlayer::ID)) {}

    // Scenarios are dealt first because the automatic deal groups players by them.
    void Run() {
        if (_mode.Scenario()) {
            DealScenariosToTeams(_game, *_mode.Scenario());
        }
        MarkTerritoriesToDistribute();
        PlaceWastelands();
        // Checked after the wastelands, which use up open territories, and before any dealing. It
        // holds for games with picks as well.
        Require(Available().size() >= _players.size(), ErrorTypes::TooManyPlayers);
        if (_settings.AutomaticTerritoryDistribution) {
            DealAutomatically();
        }
    }

private:
    // A mode is either normal or a scenario one: when the first is absent, the second is taken to
    // be there.
    bool IsInMode(TerritoryIDType territoryID) const {
        return _mode.Normal() ? _mode.Normal()->Territories.contains(territoryID)
                              : _mode.Scenario()->Territories.contains(territoryID);
    }

    // Scans the standing anew on each call. The list is a snapshot, so callers may change owners
    // while they walk through it.
    std::vector<TerritoryIDType> Available() const {
        return Where(Keys(_standing.Territories),
                     [&](TerritoryIDType id) { return _standing.Territories.at(id).OwnerPlayerID == kAvailable; });
    }

    // Enters every territory of the map, so the later steps only overwrite entries that exist.
    void MarkTerritoriesToDistribute() {
        for (const TerritoryIDType territoryID : Keys(_game.LinkedMap().Territories)) {
            if (IsInMode(territoryID)) {
                Place(_standing, territoryID, kAvailable, 0);
            } else {
                Place(_standing, territoryID, kNeutral, _settings.InitialNonDistributionArmies);
            }
        }
    }

    /// They never fall on a scenario, and always leave a territory for each player.
    void PlaceWastelands() {
        if (_settings.NumberOfWastelands <= 0) {
            return;
        }
        int toPlace = _settings.NumberOfWastelands;
        // How many open territories may still become wastelands. With 10 open and 4 players it is
        // 6. It can be negative when there are too many players, which `Run` refuses right after.
        int spare = _mode.Scenario() ? 0 : Count(Available()) - Count(_players);
        for (const TerritoryIDType territoryID : RandomUtility::OrderByRandom(Keys(_standing.Territories))) {
            // Territories outside the mode are free to take and leave `spare` alone, since the
            // right side is evaluated only for those inside. When the walk ends early for lack of
            // room, fewer wastelands are placed than the settings ask for.
            if (!IsInMode(territoryID) || spare-- > 0) {
                Place(_standing, territoryID, kNeutral, _settings.WastelandSize);
                if (--toPlace == 0) {
                    return;
                }
            }
        }
    }

    void DealAutomatically() {
        if (_mode.Scenario()) {
            for (ScenarioSide& side : ScenarioSides(_game)) {
                // Counted before the list is moved away in the next call, where it could no longer
                // be relied on. The whole scenario is dealt, so 7 territories among 3 players give
                // 3, 2 and 2.
                const int count = Count(side.Territories);
                Deal(std::move(side.Territories), count, side.Players);
            }
        } else if (!_players.empty()) {
            // Without scenarios everybody gets the same number.
            const int count = Count(Available());
            // Rounded down to a multiple of the players: 23 territories among 4 players deal 20, 5
            // each, and leave 3. The check for players above keeps the remainder from dividing by
            // zero.
            Deal(Available(), count - count % Count(_players), _players);
        }
        // What the rounding, the limit per player or an undealt scenario left open becomes
        // neutral.
        for (const TerritoryIDType leftOver : Available()) {
            Place(_standing, leftOver, kNeutral, _settings.InitialNeutralsInDistribution);
        }
        if (_settings.Commanders) {
            PlaceCommandersAtRandom(_game, _standing);
        }
    }

    /// Hands out up to `count` random territories, one to each player in turn.
    void Deal(std::vector<TerritoryIDType> territories, int count, std::span<const PlayerIDType> players) {
        RandomUtility::RandomizeOrder(territories);
        // The limit is the largest int when none is set, so a plain product would overflow. With a
        // limit of 3 and 4 players, at most 12 territories are dealt. `count` must not exceed the
        // size of the list.
        count = std::min(count, SaturatingMultiply(StartingTerritoryLimit(_settings), Count(players)));
        for (int dealt = 0; dealt < count; ++dealt) {
            Place(_standing, territories[dealt], players[dealt % players.size()],
                  _settings.InitialPlayerArmiesPerTerritory);
        }
    }

    // Not const, because dealing scenarios writes to the players.
    GameZk& _game;
    const GameSettings& _settings;
    GameStanding& _standing;
    const DistributionMode _mode;
    const std::vector<PlayerIDType> _players;
};

// Pools the pieces of the whole team and turns them into as many whole cards as they make. A team
// of 3 with 4 initial pieces each, on a card of 5 pieces, has 12: 2 whole cards and 2 loose
// pieces.
void GiveInitialPieces(const GameZk& game, GameStanding& standing, const CardGame& card, PlayerIDType holder,
                       int teamSize) {
    const int pieces = SaturatingMultiply(teamSize, card.InitialPieces);
    // A card whose piece count is 0 or less makes no whole cards, which also avoids a division by
    // zero.
    const int wholeCards = card.NumPieces > 0 ? pieces / card.NumPieces : 0;
    CardStock::AddPieces(standing, card.ID, holder, pieces - wholeCards * card.NumPieces);
    for (int made = 0; made < wholeCards; ++made) {
        standing.CardsOf(holder).AddWholeCard(CardStock::CreateCardInstance(card.ID, game, nullptr));
    }
}

}  // namespace

// A custom scenario is told apart by its mode ID before `MapDistribution` is constructed, since
// that asks the map to build the mode.
GameStanding DistributeTerritories(GameZk& game) {
    GameStanding standing{.debug_TurnNumber = 0, .debug_OrdersApplied = 0};
    standing.Territories.reserve(game.LinkedMap().Territories.size());
    if (game.LinkedSettings().DistributionModeID == DistributionMode::CustomScenario) {
        CustomDistribution(game, standing).Run();
    } else {
        MapDistribution(game, standing).Run();
    }
    return standing;
}

void DistributeInitialCards(const GameZk& game, GameStanding& standing) {
    const auto teams = GameZk::GroupByTeam(game.PlayingPlayers(), &GamePlayer::Team);
    // The key is false for players without a team, and false sorts first, so they are served
    // before the teams.
    for (const auto& team : OrderBy(Values(teams), [](const auto& team) { return team.front()->Team != NoTeam; })) {
        for (const ClonePtr<CardGame>& card : Values(game.LinkedSettings().Cards)) {
            if (card->InitialPieces > 0) {
                GiveInitialPieces(game, standing, *card, team.front()->ID(), Count(team));
            }
        }
    }
}

// A setting below 1 means no limit. The result may then be the largest int, so callers multiply it
// with saturation.
int StartingTerritoryLimit(const GameSettings& settings) {
    const int limit = settings.LimitDistributionTerritories;
    return limit >= 1 ? limit : std::numeric_limits<int>::max();
}

// Valid only after the scenarios were dealt. A scenario that no playing player holds gives no
// side, so its territories are left for the caller to neutralise.
std::vector<ScenarioSide> ScenarioSides(const GameZk& game) {
    std::vector<ScenarioSide> sides;
    for (const auto& [scenarioID, players] : GroupBy(game.PlayingPlayers(), &GamePlayer::ScenarioID)) {
        sides.push_back({Select(players, &GamePlayer::ID), game.LinkedMap().GetTerritoriesForScenario(
                                                               game.LinkedSettings().DistributionModeID, scenarioID)});
    }
    return sides;
}

}  // namespace quorvel

/*
 * Builders that let a test describe a map, a game and its standing in a few chained calls. A
 * finished map goes into GameBuilder, and the game from Build into StandingBuilder, which takes
 * its territories and players from there. Most steps change the builder's own object at once, so
 * their order can matter, above all around Fog.
 */
#include "tests/support/model/builders.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/cards/card_game.hpp"

namespace quorvel::test {

MapBuilder MapBuilder::Line(int count) {
    MapBuilder line;
    // Added by itself so that a line of 1, which has no connections, still has its territory.
    line.Territory(1);
    for (int id = 1; id < count; ++id) {
        line.Connect(id, {id + 1});
    }
    return line;
}

MapBuilder& MapBuilder::Territory(int id) {
    // Connect comes here again for territories it has already met, so a repeated id is normal.
    // Centres lie in a row by id: territory 3 is at 30,10.
    _map.Territories.insert(
        {Tid(id),
         {.ID = Tid(id), .Name = fmt::format("Territory {}", id), .MiddlePointX = 10.0 * id, .MiddlePointY = 10}});
    return *this;
}

MapBuilder& MapBuilder::Connect(int from, std::initializer_list<int> to) {
    // Both ends are created as needed, but an empty list adds nothing, not even the territory it
    // starts from.
    for (const int neighbour : to) {
        Territory(from).Territory(neighbour);
        _map.Connect(Tid(from), Tid(neighbour));
    }
    return *this;
}

MapBuilder& MapBuilder::Bonus(int id, int amount, std::initializer_list<int> territories) {
    // Unlike Connect, this does not call Territory for the ids in its list.
    SharedUtility::Add(_map.Bonuses, Bid(id), {.ID = Bid(id), .Name = fmt::format("Bonus {}", id), .Amount = amount});
    for (const int territory : territories) {
        _map.AddToBonus(Bid(id), Tid(territory));
    }
    return *this;
}

GameBuilder::GameBuilder(MapDetails map) {
    // The ID is read here because the map is moved away below.
    _settings.MapID = map.ID;
    _game.ID = GameIDType(1000);
    _game.State = GameState::Playing;
    _game.LinkMap(std::make_shared<MapDetails>(std::move(map)));
}

GameBuilder& GameBuilder::Player(int id, int team) {
    return Seat(id, team, false);
}

GameBuilder& GameBuilder::AI(int id, int team) {
    return Seat(id, team, true);
}

GameBuilder& GameBuilder::Seat(int id, int team, bool isAI) {
    // Counted before the seat is added: the first gets number 1 and colour 0. Number and colour
    // follow the order of the calls, while the id only identifies and names the player.
    const int index = SharedUtility::Count(_game.Players);
    GamePlayer& seat =
        _game.AddPlayer(GamePlayer::Create(index + 1, Pid(id), _game, TeamIDType(team), false, isAI, std::nullopt));
    seat.State = GamePlayerState::Playing;
    seat.Color = GameColor::FromIndex(index);
    seat.Player = {.PlayerID = Pid(id), .DisplayName = fmt::format("{} {}", isAI ? "AI" : "Player", id)};
    return *this;
}

GameBuilder& GameBuilder::Settings(const std::function<void(GameSettings&)>& change) {
    change(_settings);
    return *this;
}

GameBuilder& GameBuilder::Card(const CardGame& card) {
    _settings.SetCard(card);
    return *this;
}

GameBuilder& GameBuilder::State(GameState state) {
    _game.State = state;
    return *this;
}

GameBuilder& GameBuilder::TurnsPlayed(int turns) {
    _game.NumberOfTurns = turns;
    return *this;
}

GameZk GameBuilder::Build() const {
    GameZk game = _game;
    // Settings are linked only now, as a fresh copy, so changes made in any earlier call count,
    // and later ones do not reach a game already built.
    game.LinkSettings(std::make_shared<GameSettings>(_settings));
    return game;
}

StandingBuilder::StandingBuilder(const GameZk& game) {
    // Every territory starts neutral with 2 armies, so a test states only what differs.
    for (const TerritoryIDType id : Keys(game.LinkedMap().Territories)) {
        _standing.Territories[id] = {id, TerritoryStanding::NeutralPlayerID, Armies(2)};
    }
    // Player states are copied here, so seats must be in the game before this builder is made.
    for (const auto& [id, player] : game.Players) {
        _standing.PlayerState[id] = player.State;
    }
}

StandingBuilder& StandingBuilder::Own(int player, std::initializer_list<int> territories, int armies) {
    for (const int id : territories) {
        // at() looks up an existing entry, so an id that is not on the map fails here instead of
        // adding a territory.
        TerritoryStanding& territory = _standing.Territories.at(Tid(id));
        territory.OwnerPlayerID = Pid(player);
        territory.NumArmies = territory.NumArmies.WithCount(armies);
    }
    return *this;
}

StandingBuilder& StandingBuilder::Unit(int territory, SpecialUnitPtr unit) {
    _standing.Territories.at(Tid(territory)).AddSpecialUnit(std::move(unit));
    return *this;
}

StandingBuilder& StandingBuilder::Cities(int territory, int count) {
    _standing.Territories.at(Tid(territory)).SetNumberOfStructures(StructureType::City, count);
    return *this;
}

StandingBuilder& StandingBuilder::Fog(std::initializer_list<int> territories, StandingFogLevel level) {
    for (const int id : territories) {
        TerritoryStanding& territory = _standing.Territories.at(Tid(id));
        territory.FogLevel = level;
        // Full fog replaces the whole entry, so an owner, armies, units or cities set earlier are
        // lost, and Own called afterwards would write an owner and a count into it again.
        // OwnerOnly keeps the owner and hides just the armies; other levels change only the mark.
        if (level == StandingFogLevel::Fogged) {
            territory = TerritoryStanding::CreateFogged(Tid(id));
        } else if (level == StandingFogLevel::OwnerOnly) {
            territory.NumArmies = Armies::CreateFogged();
        }
    }
    return *this;
}

StandingBuilder& StandingBuilder::Card(int player, const CardInstance& card) {
    _standing.CardsOf(Pid(player)).AddWholeCard(card);
    return *this;
}

StandingBuilder& StandingBuilder::Pieces(int player, CardIDType cardID, int count) {
    // This sets the number of pieces, so a second call for the same card replaces the first,
    // whereas Card adds one more card.
    _standing.CardsOf(Pid(player)).Pieces[cardID] = count;
    return *this;
}

StandingBuilder& StandingBuilder::Active(std::shared_ptr<const GameOrderPlayCard> play, int expiresAfterTurn) {
    // Calls add up, so several cards can be active at once.
    _standing.ActiveCards.push_back({expiresAfterTurn, std::move(play)});
    return *this;
}

StandingBuilder& StandingBuilder::Gold(int player, int amount) {
    _standing.SetResources(Pid(player), ResourceType::Gold, amount);
    return *this;
}

}  // namespace quorvel::test

namespace quorvel {

// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads stand
// in quorvel and not in quorvel::test. Failed comparisons then show the ToString text.
void PrintTo(const Armies& armies, std::ostream* out) {
    *out << armies.ToString();
}

void PrintTo(const TerritoryStanding& territory, std::ostream* out) {
    *out << territory.ToString();
}

}  // namespace quorvel

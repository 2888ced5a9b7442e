#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

// Small games for tests. The builders take ids as plain numbers:
//
//     const GameZk game = GameBuilder(MapBuilder::Line(3).Bonus(1, 4, {1, 2})).Player(1).AI(2);
//     const GameStanding standing = StandingBuilder(game).Own(1, {1, 2}, 5).Own(2, {3}, 8);
namespace quorvel::test {

constexpr PlayerIDType Pid(int id) {
    return PlayerIDType(id);
}
constexpr TerritoryIDType Tid(int id) {
    return TerritoryIDType(id);
}
constexpr BonusIDType Bid(int id) {
    return BonusIDType(id);
}

/// Builds a map with id 1 whose territories are named "Territory 1" and so on.
class MapBuilder {
public:
    /// Territories 1 to `count`, each bordering the next.
    static MapBuilder Line(int count);

    /// Adds the territory unless the map has it.
    MapBuilder& Territory(int id);
    /// Also adds the territories that the map lacks.
    MapBuilder& Connect(int from, std::initializer_list<int> to);
    MapBuilder& Bonus(int id, int amount, std::initializer_list<int> territories);

    MapDetails Build() const { return _map; }
    operator MapDetails() const { return _map; }

private:
    MapDetails _map{.ID = MapIDType(1)};
};

/// Builds a game in progress with the standard rules, linked to its settings and map.
class GameBuilder {
public:
    explicit GameBuilder(MapDetails map = CreateGridMap());

    /// A playing human named "Player 1" and so on, in the next free colour.
    GameBuilder& Player(int id, int team = NoTeam.GetValue());
    /// A playing AI named "AI 2" and so on.
    GameBuilder& AI(int id, int team = NoTeam.GetValue());
    GameBuilder& Settings(const std::function<void(GameSettings&)>& change);
    /// Puts a kind of card in play.
    GameBuilder& Card(const CardGame& card);
    GameBuilder& State(GameState state);
    GameBuilder& TurnsPlayed(int turns);

    GameZk Build() const;
    operator GameZk() const { return Build(); }

private:
    GameBuilder& Seat(int id, int team, bool isAI);

    GameZk _game;
    GameSettings _settings;
};

/// Builds a standing without fog, in which every territory starts neutral with two armies.
class StandingBuilder {
public:
    explicit StandingBuilder(const GameZk& game);

    /// Player 0 is the neutral one.
    StandingBuilder& Own(int player, std::initializer_list<int> territories, int armies = 1);
    StandingBuilder& Unit(int territory, SpecialUnitPtr unit);
    StandingBuilder& Cities(int territory, int count);
    /// Hides what a viewer does not see at that level.
    StandingBuilder& Fog(std::initializer_list<int> territories, StandingFogLevel level = StandingFogLevel::Fogged);
    StandingBuilder& Card(int player, const CardInstance& card);
    StandingBuilder& Pieces(int player, CardIDType cardID, int count);
    StandingBuilder& Active(std::shared_ptr<const GameOrderPlayCard> play, int expiresAfterTurn = 1);
    StandingBuilder& Gold(int player, int amount);

    GameStanding Build() const { return _standing; }
    operator GameStanding() const { return _standing; }

private:
    GameStanding _standing;
};

}  // namespace quorvel::test

// Failed expectations show these as text rather than as bytes.
namespace quorvel {

void PrintTo(const Armies& armies, std::ostream* out);
void PrintTo(const TerritoryStanding& territory, std::ostream* out);

}  // namespace quorvel

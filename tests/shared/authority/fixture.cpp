/*
 * Sets up small games on a line map and turns their state into short texts and lists that a test
 * can compare at once. Duel supplies the game. The forms of Shown build on one another, from a
 * game to its latest standing to a single territory. MoveSources and EventMessages filter a played
 * turn by order type and keep its sequence, while RefusalOf turns a thrown refusal into a value.
 */
#include "tests/shared/authority/fixture.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::test {

GameBuilder Duel(int territories, const Rules& rules, int players) {
    GameBuilder game(MapBuilder::Line(territories).Bonus(1, 0, {territories - 1, territories}));
    for (int player = 1; player <= players; ++player) {
        game.Player(player);
    }
    // Runs before the caller's rules, so that these can still set another minimum, such as 1 where
    // a test needs deployments.
    game.Settings([](GameSettings& settings) { settings.MinimumArmyBonus = 0; });
    return rules ? game.Settings(rules) : game;
}

std::string Shown(const GameStanding& standing, int territory) {
    const TerritoryStanding& shown = standing.Territories.at(Tid(territory));
    return fmt::format("{}:{}{}",
                       shown.OwnerPlayerID == TerritoryStanding::FogPlayerID ? "?" : shown.OwnerPlayerID.ToString(),
                       shown.NumArmies.Fogged() ? "?" : std::to_string(shown.NumArmies.NumArmies()),
                       std::string(shown.NumArmies.SpecialUnits().size(), '*'));
}

std::string Shown(const GameStanding& standing) {
    const auto text = [&](TerritoryIDType id) { return Shown(standing, id.GetValue()); };
    return SharedUtility::JoinToStrings(SharedUtility::Select(Keys(standing.Territories), text), " ");
}

std::string Shown(const ServerGame& game) {
    return Shown(*game.LatestTurnStanding);
}

std::vector<int> MoveSources(const GameTurn& turn) {
    return SharedUtility::Select(
        SharedUtility::Where(turn.Orders, &GameOrder::Is<GameOrderAttackTransfer>),
        [](const OrderPtr& move) { return move->As<GameOrderAttackTransfer>().From.GetValue(); });
}

std::vector<std::string> EventMessages(const GameTurn& turn) {
    return SharedUtility::Select(SharedUtility::Where(turn.Orders, &GameOrder::Is<GameOrderEvent>),
                                 [](const OrderPtr& event) { return event->As<GameOrderEvent>().Message; });
}

std::optional<ErrorTypes> RefusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ServerException& refusal) {
        // Only a ServerException counts as a refusal; any other exception passes through to the
        // caller.
        return refusal.ErrorType;
    }
    return std::nullopt;
}

}  // namespace quorvel::test

#pragma once

#include <gmock/gmock.h>

#include "shared/model/orders/all_orders.hpp"
#include "tests/support/authority/local_game.hpp"

namespace quorvel::test {

using Rules = std::function<void(GameSettings&)>;

/// Humans 1 to `players` on a line of territories. They have no income, so that they need not deploy.
GameBuilder Duel(int territories, const Rules& rules = {}, int players = 2);

/// "1:5" is five armies of player 1. Each "*" is a special unit, and "?" is what is fogged.
std::string Shown(const GameStanding& standing, int territory);
/// Every territory, in order: "1:5 0:2 2:3".
std::string Shown(const GameStanding& standing);
std::string Shown(const ServerGame& game);

/// The sources of the turn's moves, in the order in which they happened.
std::vector<int> MoveSources(const GameTurn& turn);
std::vector<std::string> EventMessages(const GameTurn& turn);

/// The refusal that the action ends in, if any.
std::optional<ErrorTypes> RefusalOf(const std::function<void()>& action);

/// Gives the player a card of the play's kind, and returns the order that plays it.
template <class Play>
OrderPtr Hold(StandingBuilder& standing, int player, auto... targets) {
    const auto play = std::make_shared<Play>(CardInstanceIDType(Guid::NewGuid()), Pid(player), targets...);
    standing.Card(player, {play->CardInstanceID, play->CardID()});
    return play;
}

}  // namespace quorvel::test

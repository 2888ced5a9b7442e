#include "server/games/lobby/coin_games.hpp"

#include <fmt/format.h>

#include "server/accounts/coins.hpp"
#include "server/games/hosted/hosted_game.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::server {
namespace {

bool IsCoinGame(const HostedGame& game) {
    return game.Settings().CoinEntryFee > 0 || game.Settings().ExtraCoins > 0;
}

std::string Purchase(const HostedGame& game) {
    return fmt::format("Game {}", game.Game.ID);
}

}  // namespace

void PayForCoinGame(Coins& paid, HostedGame& game) {
    if (!IsCoinGame(game)) {
        return;
    }
    const GameSettings& settings = game.Settings();
    const int fee = settings.CoinEntryFee;
    Require(fee >= 0 && fee <= GameCoinStructure::MaxEntryFee, ErrorTypes::EntryFeeInvalid);
    Require(fee == 0 || fee >= GameCoinStructure::MinEntryFee, ErrorTypes::CannotUseEntryFeeBelowMinimum);
    Require(settings.ExtraCoins >= 0 && settings.ExtraCoins <= GameCoinStructure::MaxExtraCoins,
            ErrorTypes::ExtraCoinsOutOfRange);
    Require(!game.MegaGame || fee == 0, ErrorTypes::CannotUseEntryFeeInMegaGame);
    const GameCoinStructure coins = GameCoinStructure::Create(fee, settings.ExtraCoins);
    // What is paid for is a contest between people, each for themselves.
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        Require(!seat.IsAI(), ErrorTypes::CannotUseAIInCoinGame);
        Require(seat.Team == NoTeam, ErrorTypes::CannotSpecifyTeamsInCoinGame);
    }
    for (const GameOpenSeat& seat : game.Game.OpenSeats) {
        Require(seat.Team == NoTeam, ErrorTypes::CannotSpecifyTeamsInCoinGame);
    }
    if (coins.MustBeTwoPlayers) {
        Require(game.Game.Players.size() + game.Game.OpenSeats.size() == 2,
                ErrorTypes::GameDoesNotMatchRequiredPlayerCount);
        game.RequiredPlayerCount = 2;
    }
    paid.Spend(game.Creator, coins.CreationCost + coins.ExtraCoins + fee, Purchase(game), CoinMovement::EntryFee);
    game.CoinPrize = coins.Prize;
    game.CoinCreationFee = coins.CreationCost;
}

void PayEntryFee(Coins& coins, const HostedGame& game, PlayerIDType player) {
    if (const int fee = game.Settings().CoinEntryFee; fee > 0) {
        coins.Spend(player, fee, Purchase(game), CoinMovement::EntryFee);
    }
}

void RefundEntryFee(Coins& coins, const HostedGame& game, PlayerIDType player) {
    if (const int fee = game.Settings().CoinEntryFee; fee > 0) {
        coins.Grant(player, fee, CoinMovement::EntryFee);
    }
}

void RefundCoinGame(Coins& coins, const HostedGame& game) {
    if (!IsCoinGame(game)) {
        return;
    }
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.PlayerID && seat.ID() != game.Creator && seat.State == GamePlayerState::Playing) {
            RefundEntryFee(coins, game, seat.ID());
        }
    }
    coins.Grant(game.Creator, game.CoinCreationFee + game.Settings().ExtraCoins + game.Settings().CoinEntryFee,
                CoinMovement::EntryFee);
}

}  // namespace quorvel::server

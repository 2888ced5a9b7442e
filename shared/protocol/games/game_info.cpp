#include "shared/protocol/games/game_info.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

GameInfoPlayer Summarize(const GamePlayer& player, std::string name) {
    return {
        .Color = player.Color,
        .ColorLockedIn = player.ColorLockedIn,
        .HasCommittedOrders = player.HasCommittedOrders,
        .HighestTurnWatched = player.HighestTurnWatched,
        .IsAI = player.IsAI(),
        .Name = std::move(name),
        .PlayerID = player.ID(),
        .State = player.State,
        .Team = player.Team,
        .WasOpenSeat = player.WasOpenSeat,
    };
}

}  // namespace

GameInfo GameInfo::CreateWithoutChatInfo(const GameZk& game, const GameSettings& settings,
                                         std::string cachedSettingString, const MapDetails& map, TimeSpan waitingFor,
                                         int coinEntryFee, int coinPrize,
                                         const std::function<std::string(const GamePlayer&)>& getPlayerName) {
    Assert::Fatal(getPlayerName, "getPlayerName is null");
    GameInfo info{
        .AtStartDivideIntoTeamsOfIfOpenGame = settings.AtStartDivideIntoTeamsOf,
        .AutoBoot = settings.AutoBootTime,
        .AutoGameIDOpt = settings.AutoGameID,
        .CoinEntryFee = coinEntryFee,
        .CoinPrize = coinPrize,
        .DirectBoot = settings.DirectBootTime,
        .FogLevel = settings.FogLevel,
        .GameID = game.ID,
        .LastTurnTime = game.LastTurnTime,
        .MapID = settings.MapID,
        .MapRev = map.VisionRevision,
        .MegaGame = settings.MegaGame,
        .Name = settings.Name,
        .NumberOfTurns = game.NumberOfTurns,
        .OpenSeats = SharedUtility::Select(game.OpenSeats, &GameOpenSeat::Team),
        .RealTimeGame = settings.RealTimeGame,
        .SeenEndGameWindow = true,
        .SettingsOpt = GameInfoSettings::Create(settings, &map),
        .State = game.State,
        .WaitingFor = waitingFor,
    };
    info.SettingsOpt->CachedSettingsString = std::move(cachedSettingString);
    if (settings.TournamentID) {
        info.TournamentOpt = {.State = TournamentState::WaitingForPlayers, .TournamentID = *settings.TournamentID};
    }
    for (const GamePlayer& player : Values(game.Players)) {
        info.Players.push_back(Summarize(player, getPlayerName(player)));
    }
    return info;
}

int GameInfo::TurnNumber() const {
    return SaturatingAdd(NumberOfTurns, 1);
}

std::string GameInfo::NameLowered() const {
    return ToLower(Name);
}

bool GameInfo::IsLotteryStatic(std::string_view nameLowered) {
    return ContainsText(nameLowered, "lottery") || ContainsText(nameLowered, "lotto");
}

}  // namespace quorvel

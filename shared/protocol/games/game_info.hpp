#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class BinaryIO;
class GameSettings;
class GameZk;
struct GamePlayer;
struct MapDetails;

struct GameInfoPlayer {
    std::optional<GameColor> Color;
    bool ColorLockedIn = false;
    bool HasCommittedOrders = false;
    int HighestTurnWatched = 0;
    bool IsAI = false;
    std::string Name;
    PlayerIDType PlayerID;
    GamePlayerState State = GamePlayerState::Invited;
    TeamIDType Team = NoTeam;
    bool WasOpenSeat = false;

    void Fields(auto& io) {
        io("Color", Color);
        io("ColorLockedIn", ColorLockedIn);
        io("HasCommittedOrders", HasCommittedOrders);
        io("HighestTurnWatched", HighestTurnWatched);
        io("IsAI", IsAI);
        io("Name", Name);
        io("PlayerID", PlayerID);
        io("State", State);
        io("Team", Team);
        io("WasOpenSeat", WasOpenSeat);
    }
};

/// Links a listed game to its tournament.
struct GameInfoTournament {
    std::optional<TournamentCoinStructure> CoinStructureOpt;
    TournamentState State{};
    int TournamentID = 0;

    void Fields(auto& io) {
        io("CoinStructureOpt", CoinStructureOpt);
        io("State", State);
        io("TournamentID", TournamentID);
    }
};

/// One game as a list shows it.
struct GameInfo {
    int AtStartDivideIntoTeamsOfIfOpenGame = 0;  ///< The size of the random teams; 0 or less for none.
    TimeSpan AutoBoot;
    std::optional<std::string> AutoGameIDOpt;
    int CoinEntryFee = 0;
    int CoinPrize = 0;
    TimeSpan DirectBoot;
    GameFogLevel FogLevel = GameFogLevel::Foggy;
    GameIDType GameID;
    DateTime LastTurnTime;
    MapIDType MapID;
    int MapRev = 0;
    std::optional<int> MegaGame;  ///< Its number of seats.
    std::string Name;
    int NumberOfTurns = 0;
    std::vector<TeamIDType> OpenSeats;
    std::vector<GameInfoPlayer> Players;
    bool PrivateMessagesWaiting = false;
    bool PublicChatWaiting = false;
    bool RealTimeGame = false;
    bool SeenEndGameWindow = false;
    std::optional<GameInfoSettings> SettingsOpt;
    GameState State = GameState::WaitingForPlayers;
    bool TeamChatWaiting = false;
    TimeSpan TimeBanked;
    std::optional<GameInfoTournament> TournamentOpt;
    TimeSpan WaitingFor;  ///< How long the current turn has been waiting.

    /// The row of a game that is hosted here.
    static GameInfo CreateWithoutChatInfo(const GameZk& game, const GameSettings& settings,
                                          std::string cachedSettingString, const MapDetails& map, TimeSpan waitingFor,
                                          int coinEntryFee, int coinPrize,
                                          const std::function<std::string(const GamePlayer&)>& getPlayerName);

    /// The turn being played.
    int TurnNumber() const;
    std::string NameLowered() const;
    bool IsLottery() const { return IsLotteryStatic(NameLowered()); }
    static bool IsLotteryStatic(std::string_view nameLowered);

    void Fields(auto& io) {
        io("AtStartDivideIntoTeamsOfIfOpenGame", AtStartDivideIntoTeamsOfIfOpenGame);
        io("AutoBoot", AutoBoot);
        io("AutoGameIDOpt", AutoGameIDOpt);
        io("CoinEntryFee", CoinEntryFee);
        io("CoinPrize", CoinPrize);
        io("DirectBoot", DirectBoot);
        io("FogLevel", FogLevel);
        io("GameID", GameID);
        io("LastTurnTime", LastTurnTime);
        io("MapID", MapID);
        io("MapRev", MapRev);
        io("MegaGame", MegaGame);
        io("Name", Name);
        io("NumberOfTurns", NumberOfTurns);
        io("OpenSeats", OpenSeats);
        io("Players", Players);
        io("PrivateMessagesWaiting", PrivateMessagesWaiting);
        io("PublicChatWaiting", PublicChatWaiting);
        io("RealTimeGame", RealTimeGame);
        io("SeenEndGameWindow", SeenEndGameWindow);
        io("SettingsOpt", SettingsOpt);
        io("State", State);
        io("TeamChatWaiting", TeamChatWaiting);
        io("TimeBanked", TimeBanked);
        io("TournamentOpt", TournamentOpt);
        io("WaitingFor", WaitingFor);
    }
};

}  // namespace quorvel

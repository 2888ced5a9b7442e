#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_player.hpp"

namespace quorvel {

class BinaryIO;

/// One season of the coin leaderboard.
struct CoinLeaderboard {
    static constexpr int CoinsRequiredForRank = 100;

    DateTime EndDate;
    int ID = 0;
    bool IsDark = false;
    bool IsFinished = false;
    DateTime StartDate;

    void Fields(auto& io) {
        io("EndDate", EndDate);
        io("ID", ID);
        io("IsDark", IsDark);
        io("IsFinished", IsFinished);
        io("StartDate", StartDate);
    }
};

/// One row of it.
struct CoinLeaderboardPlayerData {
    std::optional<ClanPlayerInfo> ClanOpt;
    int CoinsWon = 0;
    bool IsMember = false;
    PlayerIDType PlayerID;
    std::string PlayerName;
    int PlayerProfileToken = 0;
    std::optional<int> Rank;
    int Tag = 0;

    void Fields(auto& io) {
        io("ClanOpt", ClanOpt);
        io("CoinsWon", CoinsWon);
        io("IsMember", IsMember);
        io("PlayerID", PlayerID);
        io("PlayerName", PlayerName);
        io("PlayerProfileToken", PlayerProfileToken);
        io("Rank", Rank);
        io("Tag", Tag);
    }
};

/// A season with the rows around one player.
struct CoinLeaderboardData {
    CoinLeaderboard Data;
    std::vector<CoinLeaderboardPlayerData> Players;

    void Fields(auto& io) {
        io("Data", Data);
        io("Players", Players);
    }
};

/// The signed-in player's result in one season.
struct CoinLeaderboardPlayer {
    int CoinLeaderboardID = 0;
    int CoinsWon = 0;
    std::optional<int> DarkCoinsWon;
    std::optional<int> FinalRank;
    PlayerIDType PlayerID;
    bool ShowOnProfile = false;

    /// Three lines: the season, the rank if there is one, and the coins.
    std::string DescriptorText() const;

    void Fields(auto& io) {
        io("CoinLeaderboardID", CoinLeaderboardID);
        io("CoinsWon", CoinsWon);
        io("DarkCoinsWon", DarkCoinsWon);
        io("FinalRank", FinalRank);
        io("PlayerID", PlayerID);
        io("ShowOnProfile", ShowOnProfile);
    }
};

}  // namespace quorvel

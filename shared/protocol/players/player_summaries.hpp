/*
 * Carries what is known of other players when they appear in lists: friends, search results and
 * members of a clan. The friend and search replies wrap a vector of row structs, and each struct's
 * Fields method hands its members, by name and by reference, to whatever visitor is passed in. A
 * member left out of Fields does not reach that visitor. The two RowInfo overloads turn a friend
 * or a search result into the same PlayerInfo2, so one kind of row can show either.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/player_info2.hpp"

namespace quorvel {

class BinaryIO;

/// A friend.
struct PlayerInfo {
    int AverageTurnSpeedInSecondsMD = 0;  ///< In multi-day games.
    int AverageTurnSpeedInSecondsRT = 0;  ///< In real-time games.
    // Has three states: empty means that nothing was said, which is not the same as false. Testing
    // the optional itself only shows whether a value is there.
    std::optional<bool> CanJoinTournaments;
    std::optional<ClanPlayerInfo> ClanOpt;
    std::optional<GameColor> Color;
    bool HasSignedUp = false;
    bool Reserved = false;
    std::optional<DateTime> LastSeen;
    int Level = 0;
    std::string Name;
    DateTime OnVacationUntil;
    PlayerIDType PlayerID;
    int ProfileToken = 0;
    int Tag = 0;
    int TimesPlayedWithYou = 0;
    // At 0 the averages have no turns behind them, so an average of 0 does not mean a fast player.
    int TurnSpeedCount = 0;  ///< How many turns the averages rest on.

    std::string ToString() const;
    void Fields(auto& io) {
        io("AverageTurnSpeedInSecondsMD", AverageTurnSpeedInSecondsMD);
        io("AverageTurnSpeedInSecondsRT", AverageTurnSpeedInSecondsRT);
        io("CanJoinTournaments", CanJoinTournaments);
        io("ClanOpt", ClanOpt);
        io("Color", Color);
        io("HasSignedUp", HasSignedUp);
        io("Reserved", Reserved);
        io("LastSeen", LastSeen);
        io("Level", Level);
        io("Name", Name);
        io("OnVacationUntil", OnVacationUntil);
        io("PlayerID", PlayerID);
        io("ProfileToken", ProfileToken);
        io("Tag", Tag);
        io("TimesPlayedWithYou", TimesPlayedWithYou);
        io("TurnSpeedCount", TurnSpeedCount);
    }
};

struct GetFriendsReturn {
    std::vector<PlayerInfo> Players;
    // LastSeen and OnVacationUntil are moments, so they need this time to be measured against; the
    // device's clock may differ.
    DateTime ServerTime;

    void Fields(auto& io) {
        io("Players", Players);
        io("ServerTime", ServerTime);
    }
};

struct PlayerSearchResult {
    bool CanJoinTournaments = false;
    std::optional<ClanPlayerInfo> ClanOpt;
    std::optional<GameColor> Color;
    bool Reserved = false;
    int Level = 0;
    std::string Name;
    DateTime OnVacationUntil;
    PlayerIDType PlayerID;
    int ProfileToken = 0;
    int Tag = 0;

    void Fields(auto& io) {
        io("CanJoinTournaments", CanJoinTournaments);
        io("ClanOpt", ClanOpt);
        io("Color", Color);
        io("Reserved", Reserved);
        io("Level", Level);
        io("Name", Name);
        io("OnVacationUntil", OnVacationUntil);
        io("PlayerID", PlayerID);
        io("ProfileToken", ProfileToken);
        io("Tag", Tag);
    }
};

/// What a row of players says of a friend or of a search result.
PlayerInfo2 RowInfo(const PlayerInfo& player);
PlayerInfo2 RowInfo(const PlayerSearchResult& player);

// Unlike GetFriendsReturn, this brings no server time, so OnVacationUntil in a result must be
// compared with a time obtained elsewhere.
struct PlayerSearchReturn {
    std::vector<PlayerSearchResult> Results;

    void Fields(auto& io) { io("Results", Results); }
};

/// A row of a clan's member list.
struct PlayerMetadataForClan {
    bool CanJoinTournaments = false;
    // A length of time rather than a moment, so a row can be shown without knowing the server's
    // time.
    TimeSpan InactiveFor;
    bool Reserved = false;
    int Level = 0;
    std::string Name;
    int ProfileToken = 0;
    int Tag = 0;

    void Fields(auto& io) {
        io("CanJoinTournaments", CanJoinTournaments);
        io("InactiveFor", InactiveFor);
        io("Reserved", Reserved);
        io("Level", Level);
        io("Name", Name);
        io("ProfileToken", ProfileToken);
        io("Tag", Tag);
    }
};

}  // namespace quorvel

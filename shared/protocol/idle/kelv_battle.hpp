#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/game/player_info2.hpp"

namespace quorvel {

class BinaryIO;

struct KelvBattlePlayer {
    int BattleID = 0;
    std::optional<int> ClientVersion;
    DateTime Created;
    bool Disconnected = false;
    std::optional<int> FinalRank;
    std::optional<DateTime> LastConfirmedUpdateReceived;
    DateTime LastHeardFrom;
    std::optional<DateTime> LastPingDate;
    std::string LastPingToken;
    PlayerIDType PlayerID;
    PlayerInfo2 PlayerInfo;
    double TotalAP = 0;

    // What this client has seen of the player during the battle. It does not travel.
    std::optional<HashSet<TerritoryIDType>> TerritoriesOwned;
    double ArmiesPerSec = 0;
    double UnconqueredArmies = 0;
    std::optional<PlayerIDType> LastAttacked;
    int TimesAttackedAnotherPlayer = 0;
    int TimesWasAttacked = 0;

    bool Active() const { return !FinalRank && !Disconnected; }
    int NumTerritoriesOwned() const { return TerritoriesOwned ? static_cast<int>(TerritoriesOwned->size()) : 0; }

    void Fields(auto& io) {
        io("BattleID", BattleID);
        io("ClientVersion", ClientVersion);
        io("Created", Created);
        io("Disconnected", Disconnected);
        io("FinalRank", FinalRank);
        io("LastConfirmedUpdateReceived", LastConfirmedUpdateReceived);
        io("LastHeardFrom", LastHeardFrom);
        io("LastPingDate", LastPingDate);
        io("LastPingToken", LastPingToken);
        io("PlayerID", PlayerID);
        io("PlayerInfo", PlayerInfo);
        io("TotalAP", TotalAP);
    }
};

/// A race of several Idle players through the same level, with days of play squeezed into minutes.
struct KelvBattle {
    int ActionFrequencyMS = 0;  ///< A player may act once in this time.
    /// With the next three: an attack's strength is a straight line over the session's age, between two bounds.
    double AttackIntercept = 0;
    double AttackMaximum = 0;
    double AttackMinimum = 0;
    double AttackSlope = 0;
    bool CanTargetFewestUnconqueredArmies = false;
    int CheckinFrequencyMS = 0;  ///< Between updates while nothing changes.
    DateTime CreatedDate;
    double DesiredGameLengthInMinutes = 0;
    int DesiredPlayers = 0;
    double DesiredSimLengthInDays = 0;
    std::optional<DateTime> EndDate;
    std::optional<DateTime> FinishedOn;
    int ID = 0;
    std::optional<Bytes> LevelCompressed;
    Dictionary<PlayerIDType, KelvBattlePlayer> Players;
    std::optional<DateTime> StartDate;  ///< Absent while the players are gathering.
    int UpdateFrequencyMS = 0;          ///< The least time between updates.

    TimeSpan DesiredSimLength() const { return TimeSpan::FromDays(DesiredSimLengthInDays); }
    TimeSpan DesiredGameLength() const { return TimeSpan::FromMinutes(DesiredGameLengthInMinutes); }

    // `now` is on the server's clock.
    bool Started(DateTime now) const { return StartDate && now > *StartDate; }
    bool Finished(DateTime now) const { return FinishedOn || (EndDate && now > *EndDate); }
    bool Active(DateTime now) const { return Started(now) && !Finished(now); }

    /// The game seconds by which a session lags behind the battle's pace, which starts slow and ends fast.
    double TickSpeed(double totalSecondsElapsed, double sessionAgeWithoutTimeWarps) const;

    void Fields(auto& io) {
        io("ActionFrequencyMS", ActionFrequencyMS);
        io("AttackIntercept", AttackIntercept);
        io("AttackMaximum", AttackMaximum);
        io("AttackMinimum", AttackMinimum);
        io("AttackSlope", AttackSlope);
        io("CanTargetFewestUnconqueredArmies", CanTargetFewestUnconqueredArmies);
        io("CheckinFrequencyMS", CheckinFrequencyMS);
        io("CreatedDate", CreatedDate);
        io("DesiredGameLengthInMinutes", DesiredGameLengthInMinutes);
        io("DesiredPlayers", DesiredPlayers);
        io("DesiredSimLengthInDays", DesiredSimLengthInDays);
        io("EndDate", EndDate);
        io("FinishedOn", FinishedOn);
        io("ID", ID);
        io("LevelCompressed", LevelCompressed);
        io("Players", Players);
        io("StartDate", StartDate);
        io("UpdateFrequencyMS", UpdateFrequencyMS);
    }
};

struct KelvBattleWaitingForStartReturn {
    KelvBattle Battle;
    DateTime ServerTime;

    void Fields(auto& io) {
        io("Battle", Battle);
        io("ServerTime", ServerTime);
    }
};

/// The progress that a player reports to the others. It travels as compressed JSON.
struct KelvBattleUpdateContents {
    double ArmiesPerSecond = 0;
    HashSet<TerritoryIDType> TerritoriesOwned;
    double UnconqueredArmies = 0;
    /// Set, together with the attacker, when the update confirms an attack.
    std::optional<std::string> AttackIDOpt;
    std::optional<PlayerIDType> AttackedBy;

    /// Far more than the territories of the largest map take as text.
    static constexpr std::size_t kLargestText = std::size_t{1} << 20;

    Bytes Serialize() const;
    /// Throws for data that is not an update or expands beyond `kLargestText`.
    static KelvBattleUpdateContents Deserialize(ByteSpan data);
};

}  // namespace quorvel

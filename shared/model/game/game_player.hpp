#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/income/player_income.hpp"

namespace quorvel {

class BinaryIO;
class GameZk;
struct BonusDetails;
struct GameStanding;

/// The clan shown beside a player's name.
struct ClanPlayerInfo {
    ClanIDType ClanID;
    std::string Name;
    /// The revision of the clan's icon; below 1 it has none.
    int IconIncre = 0;

    bool operator==(const ClanPlayerInfo&) const = default;
    std::string ToString() const;

    void Fields(auto& io) {
        io("ClanID", ClanID);
        io("IconIncre", IconIncre);
        io("Name", Name);
    }
};

/// The profile of the person in a seat. Replies carry it apart from the seat.
struct GamePlayerPlayer {
    PlayerIDType PlayerID;
    int Level = 0;
    DateTime LastNudge;
    std::string DisplayName;
    DateTime SuspendedUntil;
    bool IsMember = false;
    DateTime OnVacationUntil;
    std::optional<ClanPlayerInfo> ClanOpt;
    int ProfileToken = 0;

    bool OnVacation() const;
    std::string ToString() const;

    void Fields(auto& io) {
        io("ClanOpt", ClanOpt);
        io("DisplayName", DisplayName);
        io("IsMember", IsMember);
        io("LastNudge", LastNudge);
        io("Level", Level);
        io("OnVacationUntil", OnVacationUntil);
        io("PlayerID", PlayerID);
        io("ProfileToken", ProfileToken);
        io("SuspendedUntil", SuspendedUntil);
    }
};

/// Takes one line of the explanation of an income.
using IncomeExplanation = std::function<void(const std::string& label, const std::string& value)>;

/// One seat of a game, held by a human or an AI.
struct GamePlayer {
    /// The game keeps this pointing at itself, also when it is copied or moved.
    const GameZk* Parent = nullptr;
    std::optional<GamePlayerPlayer> Player;
    bool RowReadOnly = false;
    int RowRevision = 0;
    int GamePlayerID = 0;
    /// Exactly one of these two is present.
    std::optional<PlayerIDType> PlayerID;
    std::optional<PlayerIDType> AIPlayerID;
    GameIDType GameID;
    GamePlayerState State = GamePlayerState::Invited;
    TeamIDType Team = NoTeam;
    std::optional<GameColor> Color;
    bool ColorLockedIn = false;
    std::uint16_t ScenarioID = 0;
    std::optional<SlotType> Slot;
    bool WasOpenSeat = false;
    DateTime DateInvited;

    bool HasCommittedOrders = false;
    bool HasUnCommitttedThisTurn = false;
    int OrdersRevision = 0;
    bool Surrendered = false;
    Dictionary<PlayerIDType, DateTime> PlayersAcceptedMySurrender;
    bool HumanTurnedIntoAI = false;
    int TimesComeBackFromAI = 0;
    bool AutopilotUsedForNLCFirstTurn = false;

    /// Since when the game has been waiting for this seat.
    DateTime TurnSince;
    DateTime SpeedRecordBase;
    std::vector<int> SpeedSamplesForBoot;
    TimeSpan LastGameSpeed;
    TimeSpan TimeBanked;
    std::optional<DateTime> BegunFirstTurn;
    std::optional<DateTime> EndedFirstTurn;
    std::optional<PlayerIDType> BootedBy;
    std::optional<TimeSpan> BootedDuration;
    int TimesBooted = 0;

    int HighestTurnWatched = 0;
    bool SeenEndGameWindow = false;
    bool MutePublicChat = false;
    bool MuteTeamChat = false;

    /// A seat that has just been invited. Hand it to `GameZk::AddPlayer`.
    static GamePlayer Create(int gamePlayerID, PlayerIDType playerID, const GameZk& game, TeamIDType desiredTeam,
                             bool wasOpenSeat, bool isAI, std::optional<SlotType> slot);

    PlayerIDType ID() const;
    bool IsAI() const { return AIPlayerID.has_value(); }
    bool IsAIOrHumanTurnedIntoAI() const { return IsAI() || HumanTurnedIntoAI; }
    const GameZk& LinkedGame() const;
    /// The name as of a standing, or as of now without one: "AI (was: Ann)" once an AI has taken over.
    std::string DisplayName(const GameStanding* standingOpt = nullptr, bool includeAIWas = false) const;

    static bool AreSameTeam(TeamIDType team1, TeamIDType team2) { return team1 != NoTeam && team1 == team2; }
    bool IsTeammate(TeamIDType otherTeam) const { return AreSameTeam(Team, otherTeam); }
    /// "Team A"
    static std::string TeamName(TeamIDType team);

    bool OwnsBonus(const GameStanding& standing, const BonusDetails& bonus) const;
    PlayerIncome Income(int armiesFromReinforcementCards, const GameStanding& standing, bool bypassArmyCap = false,
                        bool ignoreSanctionCards = false) const;
    PlayerIncome IncomeWithExplanation(int armiesFromReinforcementCards, const GameStanding& standing,
                                       bool bypassArmyCap, bool ignoreSanctionCards,
                                       const IncomeExplanation& explanationOpt) const;

    double AverageMoveSpeed() const;
    /// How long the seat may keep the game waiting; `TimeSpan::MaxValue` is for ever.
    TimeSpan BootableAt(BootTimer timer, const std::function<DateTime()>& getVacationEndDate) const;
    bool CanBoot(BootTimer timer, const std::function<DateTime()>& getVacationEndDate) const;
    bool CanNudge(const GameZk& game, DateTime playersLastNudge) const;
    static const Dictionary<int, std::string>& NudgeMessages();

    std::string ToString() const;

    void Fields(auto& io) {
        io("AIPlayerID", AIPlayerID);
        io("AutopilotUsedForNLCFirstTurn", AutopilotUsedForNLCFirstTurn);
        io("BegunFirstTurn", BegunFirstTurn);
        io("BootedBy", BootedBy);
        io("BootedDuration", BootedDuration);
        io("Color", Color);
        io("ColorLockedIn", ColorLockedIn);
        io("DateInvited", DateInvited);
        io("EndedFirstTurn", EndedFirstTurn);
        io("GameID", GameID);
        io("GamePlayerID", GamePlayerID);
        io("HasCommittedOrders", HasCommittedOrders);
        io("HasUnCommitttedThisTurn", HasUnCommitttedThisTurn);
        io("HighestTurnWatched", HighestTurnWatched);
        io("HumanTurnedIntoAI", HumanTurnedIntoAI);
        io("LastGameSpeed", LastGameSpeed);
        io("MutePublicChat", MutePublicChat);
        io("MuteTeamChat", MuteTeamChat);
        io("OrdersRevision", OrdersRevision);
        io("PlayerID", PlayerID);
        io("PlayersAcceptedMySurrender", PlayersAcceptedMySurrender);
        io("RowRevision", RowRevision);
        io("ScenarioID", ScenarioID);
        io("SeenEndGameWindow", SeenEndGameWindow);
        io("Slot", Slot);
        io("SpeedRecordBase", SpeedRecordBase);
        io("SpeedSamplesForBoot", SpeedSamplesForBoot);
        io("State", State);
        io("Surrendered", Surrendered);
        io("Team", Team);
        io("TimeBanked", TimeBanked);
        io("TimesBooted", TimesBooted);
        io("TimesComeBackFromAI", TimesComeBackFromAI);
        io("TurnSince", TurnSince);
        io("WasOpenSeat", WasOpenSeat);
    }
};

/// A seat that anyone may still take.
struct GameOpenSeat {
    int OpenSeatID = 0;
    TeamIDType Team = NoTeam;
    std::optional<SlotType> Slot;

    bool operator==(const GameOpenSeat&) const = default;
    std::string ToString() const;

    void Fields(auto& io) {
        io("OpenSeatID", OpenSeatID);
        io("Slot", Slot);
        io("Team", Team);
    }
};

}  // namespace quorvel

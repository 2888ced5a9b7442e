#include "shared/model/game/game_player.hpp"

#include <algorithm>
#include <numeric>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/turn_clock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

constexpr TimeSpan kTimeBetweenNudges = TimeSpan::FromHours(24);
constexpr TimeSpan kWaitBeforeNudging = TimeSpan::FromHours(Constants::HoursToNudge);

}  // namespace

std::string ClanPlayerInfo::ToString() const {
    return fmt::format("{}: {}", ClanID, Name);
}

bool GamePlayerPlayer::OnVacation() const {
    return OnVacationUntil > TimeZk::Now();
}

std::string GamePlayerPlayer::ToString() const {
    return fmt::format("PlayerID {}, DisplayName {}", PlayerID, DisplayName);
}

GamePlayer GamePlayer::Create(int gamePlayerID, PlayerIDType playerID, const GameZk& game, TeamIDType desiredTeam,
                              bool wasOpenSeat, bool isAI, std::optional<SlotType> slot) {
    GamePlayer player{.Parent = &game,
                      .GamePlayerID = gamePlayerID,
                      .GameID = game.ID,
                      .Team = desiredTeam,
                      .Slot = slot,
                      .WasOpenSeat = wasOpenSeat};
    (isAI ? player.AIPlayerID : player.PlayerID) = playerID;
    player.DateInvited = player.TurnSince = player.SpeedRecordBase = TimeZk::Now();
    return player;
}

PlayerIDType GamePlayer::ID() const {
    Assert::Fatal(PlayerID || AIPlayerID, "Neither ID has value");
    return PlayerID ? *PlayerID : *AIPlayerID;
}

const GameZk& GamePlayer::LinkedGame() const {
    Assert::Fatal(Parent, "Parent is not set");
    return *Parent;
}

std::string GamePlayer::DisplayName(const GameStanding* standingOpt, bool includeAIWas) const {
    if (!Player) {
        return "";
    }
    const bool turnedIntoAI = standingOpt ? standingOpt->IsHumanTurnedIntoAI.contains(ID()) : HumanTurnedIntoAI;
    return turnedIntoAI && includeAIWas ? fmt::format("AI (was: {})", Player->DisplayName) : Player->DisplayName;
}

std::string GamePlayer::TeamName(TeamIDType team) {
    Assert::Fatal(team != NoTeam);
    return "Team " + SharedUtility::ToHumanLetters(team.GetValue());
}

double GamePlayer::AverageMoveSpeed() const {
    const double sum = std::accumulate(SpeedSamplesForBoot.begin(), SpeedSamplesForBoot.end(), 0.0);
    return SpeedSamplesForBoot.empty() ? 0 : sum / static_cast<double>(SpeedSamplesForBoot.size());
}

TimeSpan GamePlayer::BootableAt(BootTimer timer, const std::function<DateTime()>& getVacationEndDate) const {
    const GameZk& game = LinkedGame();
    const GameSettings& settings = game.LinkedSettings();
    if (game.State != GameState::DistributingTerritories && game.State != GameState::Playing) {
        Assert::Fail("State is {}", EnumName(game.State));
    }
    const TimeSpan bootTime = settings.GetBootTime(timer);
    if (bootTime == TimeSpan::MaxValue) {
        return bootTime;
    }
    const TimeSpan allowed = bootTime + TimeBanked;
    if (settings.AllowVacations && !IsAI()) {
        const DateTime vacationEnd = getVacationEndDate();
        if (vacationEnd > TimeZk::Now()) {
            return std::max(vacationEnd - game.LastTurnTime, allowed);
        }
    }
    return allowed;
}

bool GamePlayer::CanBoot(BootTimer timer, const std::function<DateTime()>& getVacationEndDate) const {
    return LinkedGame().TurnFor(*this) > BootableAt(timer, getVacationEndDate);
}

bool GamePlayer::CanNudge(const GameZk& game, DateTime playersLastNudge) const {
    // Only a turn is timed by the corrected clock, which a lobby may not know yet.
    const bool timed = game.State == GameState::DistributingTerritories || game.State == GameState::Playing;
    return CanNudgeAt(*this, game, playersLastNudge, game.ServerTime, timed ? CorrectedNow() : game.ServerTime);
}

bool CanNudgeAt(const GamePlayer& seat, const GameZk& game, DateTime playersLastNudge, DateTime readAt, DateTime now) {
    if (readAt - playersLastNudge < kTimeBetweenNudges) {
        return false;
    }
    switch (game.State) {
        case GameState::WaitingForPlayers:
            return seat.State == GamePlayerState::Invited &&
                   readAt - game.LinkedSettings().Created >= kWaitBeforeNudging;
        case GameState::DistributingTerritories:
        case GameState::Playing:
            return !seat.HasCommittedOrders && TurnForAt(seat.LinkedGame(), now) >= kWaitBeforeNudging;
        case GameState::Finished: return false;
    }
    throw std::runtime_error("Need handler");
}

const Dictionary<int, std::string>& GamePlayer::NudgeMessages() {
    static const Dictionary<int, std::string> messages = {
        {0, "It's your turn."},
        {1, "Go already!"},
        {2, "Please take your turn when you are able."},
        {3, "You're holding up our game!"},
    };
    return messages;
}

std::string GamePlayer::ToString() const {
    using SharedUtility::TextOf;
    return fmt::format(
        "GameID = {}, PlayerID={}, IsAI={}, Team={}, State={}, Player is null = {}, Surrendered={}, "
        "HumanTurnedIntoAI={},Slot={}, HasCommitted={} TimeBanked={}",
        GameID, ID(), TextOf(IsAI()), Team, EnumName(State), Player ? "No" : "Yes", TextOf(Surrendered),
        TextOf(HumanTurnedIntoAI), TextOf(Slot), TextOf(HasCommittedOrders), quorvel::ToString(TimeBanked));
}

std::string GameOpenSeat::ToString() const {
    return fmt::format("ID={}, Team={}, Slot={}", OpenSeatID, Team, SharedUtility::TextOf(Slot));
}

}  // namespace quorvel

/*
 * Keeps a player's level records and AP balance in step as levels are started, won or cannibalized
 * and as battles are won. GetLevel creates a record on first use, while the queries look one up
 * without creating it. AP paid for a level goes to its record, to AvailableAP and to the player's
 * TotalAPEarned together. Cannibalizing pays part of a level's AP early, and the next win
 * subtracts that part. Battle wins pass their rewards through GrantReward, which marks them in
 * RewardsEarned so that WinBattle skips them later.
 */
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/battles/kelv_battle_rewards.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"

// A player's record of levels and battles, and the AP they pay.

namespace quorvel {

std::string KelvPlayerLevel::ToString() const {
    std::vector<std::string> powers;
    for (const auto& [power, count] : PowersEarned) {
        powers.push_back(fmt::format("{}={}", EnumName(power), count));
    }
    return fmt::format("TotalAPEarned={} Start={} Win={} cannib={} pow={}", ZkUtility::FormatFloat(TotalAPEarned, 2),
                       TimesStarted, TimesWon, ZkUtility::FormatFloat(APCannibalized, 2),
                       SharedUtility::JoinStrings(powers, " "));
}

KelvPlayerReward::KelvPlayerReward(std::string id, double ap, std::optional<KelvArtifactRarity> randomArtifact,
                                   std::optional<KelvPowerType> power, std::optional<std::string> message,
                                   std::shared_ptr<KelvArtifact> actualArtifactGenerated)
    : ID(std::move(id)),
      AP(ap),
      RandomArtifact(randomArtifact),
      Power(power),
      MessageOpt(std::move(message)),
      ActualArtifactGenerated(std::move(actualArtifactGenerated)) {
    Assert::Fatal(AP >= 0, "ap negative");
    // Each kind of prize present counts as 1. AP 100 with a power sums to 2 and fails, and AP 0
    // with nothing else sums to 0 and fails, so an artifact or power reward must pass AP 0.
    Assert::Fatal((AP > 0 ? 1 : 0) + (RandomArtifact ? 1 : 0) + (Power ? 1 : 0) == 1, "Must have exactly one reward");
}

KelvPlayerReward KelvPlayerReward::WithMessage(std::string message) const {
    KelvPlayerReward copy = *this;
    copy.MessageOpt = std::move(message);
    return copy;
}

KelvPlayerReward KelvPlayerReward::WithArtifact(std::shared_ptr<KelvArtifact> artifact) const {
    KelvPlayerReward copy = *this;
    copy.ActualArtifactGenerated = std::move(artifact);
    return copy;
}

std::string KelvPlayerReward::ToFriendlyString() const {
    std::vector<std::string> parts;
    if (AP > 0) {
        parts.push_back(SharedUtility::DoubleToString(AP) + " AP");
    }
    if (RandomArtifact) {
        parts.push_back(RarityName(*RandomArtifact) + " artifact");
    }
    if (Power) {
        parts.push_back(KelvPower::Name(*Power) + " power");
    }
    return SharedUtility::AppendInEnglish(parts, "and");
}

// Returns a reference into Levels, so callers' changes stay in the player. A level met for the
// first time gets an empty record dated now.
KelvPlayerLevel& KelvPlayer::GetLevel(KelvLevelIDType levelID) {
    auto found = Levels.find(levelID);
    if (found == Levels.end()) {
        KelvPlayerLevel level;
        level.CreatedDate = TimeZk::Now();
        found = Levels.emplace(levelID, level).first;
    }
    return found.value();
}

void KelvPlayer::StartLevel(const KelvSession& session) {
    if (!session.LevelID) {
        return;
    }
    KelvPlayerLevel& level = GetLevel(*session.LevelID);
    level.TimesStarted += 1;
    level.MostRecentStart = TimeZk::Now();
}

// Shrinks the level's base value once per win since the last ascend, then applies the bonuses.
// With a base of 100 and a reduction of 0.1, two earlier wins leave 100 * 0.9 * 0.9 = 81 before
// the multiplier. A level without a record keeps the full base.
double KelvPlayer::APForNextWin(const KelvLevelInfo& levelInfo, bool subtractCannibalized) const {
    double base = levelInfo.BaseAPValue;
    const auto record = Levels.find(levelInfo.ID);
    if (record != Levels.end()) {
        for (int i = 0; i < record->second.TimesWon; ++i) {
            base *= 1 - LevelAPReductionOnWin;
        }
    }
    // The bonuses are summed first, so they do not compound: 0.2 from advancements, 0.1 from the
    // clan and an SAAdditionalAP of 2 give 1 + 0.2 + 0.1 + 0.5 = 1.8.
    const double multiplier = 1 + GetAdvancementValue(KelvAPType::APIncreased) +
                              GetClanRewardValue(ClanWarRewardType::APBoost) + SAAdditionalAP * 0.25;
    const double ap = base * multiplier;
    if (record != Levels.end() && subtractCannibalized) {
        return ap - record->second.APCannibalized;
    }
    return ap;
}

void KelvPlayer::WinLevel(const KelvSession& session) {
    Assert::Fatal(session.LevelID.has_value(), "Session has no LevelID");
    const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(*session.LevelID);
    // Computed before the record changes, because APForNextWin reads TimesWon and APCannibalized.
    // If the full win is 100 and 30 was already cannibalized, this is 70.
    const double win = APForNextWin(info, true);
    KelvPlayerLevel& record = GetLevel(info.ID);
    record.TimesWon += 1;
    record.TotalAPEarned += win;
    record.APCannibalized = 0;
    record.TotalSessionAge += session.Age;
    record.MostRecentWin = TimeZk::Now();
    const double elapsed = (IdleClock::UtcNowST().Date() - session.StartDate.Date()).TotalSeconds();
    if (!record.FastestWinByTime || *record.FastestWinByTime > elapsed) {
        record.FastestWinByTime = elapsed;
    }
    if (!record.FastestWinByAge || *record.FastestWinByAge > session.Age) {
        record.FastestWinByAge = session.Age;
    }
    AvailableAP += win;
    TotalAPEarned += win;
    TotalSessionAge += session.Age;
    // Only path levels move this mark, and it only rises here, so winning a lower level again
    // leaves the unlocks as they are.
    if (KelvLevelInfo::IsPath(info.ID) && (!HighestLevelWon || *HighestLevelWon < info.ID)) {
        HighestLevelWon = info.ID;
    }
}

// Gives the whole amount due for the captured share, not the increase since last time. It uses the
// same reduction per win as APForNextWin but none of its bonuses.
double KelvPlayer::APEarnedFromCannibalizing(const KelvLevelInfo& levelInfo, const KelvPlayerLevel& playerLevel,
                                             double percentOfLevelBeaten) {
    double base = levelInfo.BaseAPValue;
    for (int i = 0; i < playerLevel.TimesWon; ++i) {
        base *= 1 - LevelAPReductionOnWin;
    }
    return base * PercentOfLevelReservedForWins * percentOfLevelBeaten;
}

void KelvPlayer::CannibalizeLevel(const KelvSessionPlayer& sessionPlayer) {
    const KelvSession& session = sessionPlayer.Session();
    Assert::Fatal(session.LevelID.has_value(), "Session has no LevelID");
    Assert::Fatal(!session.FinishedDateOpt, "Already victory in this level");
    const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(*session.LevelID);
    KelvPlayerLevel& record = GetLevel(info.ID);
    const double total = APEarnedFromCannibalizing(info, record, sessionPlayer.PercentOfTerritoriesCaptured());
    Assert::Fatal(total >= 0, "totalCannibalized={}", total);
    record.TotalSessionAge += session.Age;
    TotalSessionAge += session.Age;
    // The total covers the whole play, so only its growth is paid. With 10 paid before and 25 due
    // now, 15 is added and 25 stored; a total of 8 would pay nothing and keep the 10.
    const double delta = total - record.APCannibalized;
    if (delta < 0) {
        return;
    }
    record.APCannibalized = total;
    record.TotalAPEarned += delta;
    AvailableAP += delta;
    TotalAPEarned += delta;
}

// Needs a level won since the last ascend that has earned AP. The record takes the amount in
// TotalAPAdded, while the player's own TotalAPEarned includes it.
void KelvPlayer::AddAPToVictory(KelvLevelIDType levelID, double apToAdd) {
    auto record = Levels.find(levelID);
    Assert::Fatal(record != Levels.end(), "Levels");
    Assert::Fatal(record->second.TimesWon != 0, "TimesWon == 0");
    Assert::Fatal(record->second.TotalAPEarned > 0, "TotalAPEarned == 0");
    record.value().TotalAPAdded += apToAdd;
    AvailableAP += apToAdd;
    TotalAPEarned += apToAdd;
}

int KelvPlayer::TimesEarnedPowerFromLevel(KelvPowerType power, std::optional<KelvLevelIDType> level) const {
    if (!level) {
        return 0;
    }
    const auto record = Levels.find(*level);
    if (record == Levels.end()) {
        return 0;
    }
    const auto earned = record->second.PowersEarned.find(power);
    return earned == record->second.PowersEarned.end() ? 0 : earned->second;
}

// Walks back from the level, one step more than the allowed skips, until it meets a level already
// reached or the start of the path. With consecutive IDs, level 5 won and one skip, level 7 fails
// against 6 and then passes against 5, while level 8 stays locked.
bool KelvPlayer::IsLevelUnLocked(KelvLevelIDType levelID) const {
    const KelvLevelInfo* info = KelvLevelInfo::TryGetLevelByID(levelID);
    if (info && info->SuperAscendOnly && !HasSuperAscended()) {
        return false;
    }
    const int skips = TruncateToInt(GetAdvancementValue(KelvAPType::SkipLevels));
    if (skips < 0) {
        return false;
    }
    const int won = HighestLevelWon ? HighestLevelWon->GetValue() : 0;
    KelvLevelIDType id = levelID;
    for (int i = 0; i <= skips; ++i) {
        const std::optional<KelvLevelIDType> previous = KelvLevelInfo::PreviousLevelID(id);
        if (!previous || won >= previous->GetValue()) {
            return true;
        }
        id = *previous;
    }
    return false;
}

// Walks forward instead: with consecutive IDs, level 5 won and one skip, it goes to 6 and then 7.
// Where no next level exists, the last one found is kept.
KelvLevelIDType KelvPlayer::HighestLevelUnlocked() const {
    KelvLevelIDType start(1);
    if (HighestLevelWon) {
        start = KelvLevelInfo::NextLevelID(*HighestLevelWon, HasSuperAscended()).value_or(*HighestLevelWon);
    }
    const int skips = TruncateToInt(GetAdvancementValue(KelvAPType::SkipLevels));
    for (int i = 0; i < skips; ++i) {
        const std::optional<KelvLevelIDType> next = KelvLevelInfo::NextLevelID(start, HasSuperAscended());
        if (!next) {
            break;
        }
        start = *next;
    }
    return start;
}

// The least-won level decides: wins of 3, 1 and 2 give 1, and one unwon level gives 0 at once.
int KelvPlayer::BeatenAllLevelsTimes(bool thisAscention) const {
    int least = std::numeric_limits<int>::max();
    for (const KelvLevelInfo& info : KelvLevelInfo::Path(false)) {
        const auto record = Levels.find(info.ID);
        if (record == Levels.end()) {
            return 0;
        }
        const int wins = record->second.TimesWon + (thisAscention ? 0 : record->second.TimesWonPrirorToAscend);
        if (wins == 0) {
            return 0;
        }
        least = std::min(least, wins);
    }
    return least;
}

bool KelvPlayer::BeatenLastLevel() const {
    const auto record = Levels.find(KelvLevelInfo::Path(false).back().ID);
    return record != Levels.end() && record->second.TimesWon > 0;
}

namespace {

// The tests run from the best rank down, so each limit needs only its upper end: rank 10 gives 20,
// rank 19 gives 15 and rank 20 gives 10.
int BattlePointsFor(int rank) {
    if (rank == 1)
        return 50;
    if (rank == 2)
        return 40;
    if (rank == 3)
        return 35;
    if (rank == 4)
        return 30;
    if (rank == 5)
        return 25;
    if (rank <= 10)
        return 20;
    if (rank <= 19)
        return 15;
    return 10;
}

}  // namespace

std::vector<KelvPlayerReward> KelvPlayer::WinBattle(int rank, int& bpEarned) {
    Assert::Fatal(rank > 0, "rank too low");
    bpEarned = BattlePointsFor(rank);
    // Added before the point awards are checked, so this battle can itself reach a threshold: 480
    // points and a first place make 530, enough for an award at 500.
    TotalBP += bpEarned;
    BattlesWon[rank] += 1;
    std::vector<KelvPlayerReward> granted;
    for (const auto& [rewardRank, reward] : KelvBattleRewards::RankRewards()) {
        // A better finish also qualifies for the rewards of worse ranks, so rank 2 can still
        // collect an unearned reward for rank 5. The break below limits this to one rank reward a
        // battle, the first eligible in RankRewards order.
        if (rewardRank < rank || RewardsEarned.contains(reward.ID)) {
            continue;
        }
        const std::string message =
            fmt::format("for getting {}{}{}", rewardRank, SharedUtility::NumberSuffix(rewardRank),
                        rewardRank != rank ? " or better" : "");
        granted.push_back(GrantReward(reward.WithMessage(message)));
        break;
    }
    for (const auto& [threshold, reward] : KelvBattleRewards::BattlePointAwards()) {
        if (threshold <= TotalBP && !RewardsEarned.contains(reward.ID)) {
            granted.push_back(GrantReward(reward.WithMessage(fmt::format("for earning {} battle points", threshold))));
        }
    }
    return granted;
}

// Does not test RewardsEarned itself, so callers check the ID first. The returned copy keeps the
// message and carries the created artifact.
KelvPlayerReward KelvPlayer::GrantReward(const KelvPlayerReward& reward) {
    RewardsEarned.insert(reward.ID);
    KelvPlayerReward granted = reward;
    if (reward.AP > 0) {
        AvailableAP += reward.AP;
        TotalAPEarned += reward.AP;
    }
    if (reward.RandomArtifact) {
        granted = reward.WithArtifact(CreateAndGrantArtifact(*reward.RandomArtifact));
    }
    if (reward.Power) {
        Powers[*reward.Power] += 1;
    }
    return granted;
}

}  // namespace quorvel

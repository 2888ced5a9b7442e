#include <algorithm>
#include <deque>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvPlayerVM {
namespace {

constexpr double kAscendCost = KelvPlayer::APToAscend;

struct OneTimeReward {
    int LevelID;
    const char* Flag;
    const char* Message;
};

constexpr OneTimeReward kOneTimeRewards[] = {
    {10005, "Superpowers", "Superpowers: You can now use 5 powers at a time to get double effect from them!"},
    {10008, "DraftIndicator2",
     "Better Draft Indicator: The circle that shows you where drafts are is now bigger and appears more often!"},
    {10010, "AdWatch10", "The bonus armies received from watching ads is permanently increased by 50%!"},
    {10012, "LegendaryTriple", "You received an Epic Triple Strike artifact!"},
    {10015, "MineDoubler",
     "You received a mine doubler!  One of your mines will now permanently give twice as much ore.  You can switch "
     "which mine is doubled at any time."},
    {10020, "Supercamp10", "The Supercamp now gives 10% more armies permanently!"},
    {10022, "Artifact4", "You received a permanent 4th artifact slot for active artifacts!"},
    {10025, "Arena20", "All Arena rewards are permanently increased by 20%!"},
    {10028, "Dig10", "All artifact dig times are permanently reduced by 10%!"},
    {10030, "BattleProtection10", "Attacks against you in battles are permanently decreased by 10%!"},
    {10032, "UpdateAllBtn",
     "You received the Update All button, which can update all of your multi-levels at once instead of having to "
     "open each one!"},
};

/// What the Idle mode keeps here for a run; it starts afresh with each start of the game.
struct AscendState {
    AscendScreens _ascendScreens;
};

AscendState& St() {
    return RunState<AscendState>();
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

struct AscendRun {
    StackRef Stack;
    std::function<void()> Cont;
    std::deque<int> Queue;
    /// The sessions of the queued levels, read before anything is abandoned.
    std::vector<std::pair<int, std::shared_ptr<KelvSession>>> Loaded;
};

void Ascend(const std::shared_ptr<AscendRun>& run) {
    KelvPlayer& player = Current();
    if (player.AvailableAP < kAscendCost) {
        AlertVM::DoPopup(run->Stack,
                         "You only have " + ZkUtility::FormatFloat(player.AvailableAP, 2) +
                             " AP, which is short of the " + ZkUtility::FormatFloat(kAscendCost, 0) +
                             " AP that it costs to ascend.",
                         20);
        return;
    }
    player.Ascend();
    Save("Ascended", false);
    if (St()._ascendScreens.Animation) {
        St()._ascendScreens.Animation(run->Stack);
    }
    run->Cont();
}

void AbandonNext(const std::shared_ptr<AscendRun>& run, std::size_t at) {
    if (at == run->Loaded.size()) {
        return Ascend(run);
    }
    const auto& [index, session] = run->Loaded[at];
    const auto confirmed = [run, at, index] {
        KelvLocalStoragePersistence::Delete(index);
        AbandonNext(run, at + 1);
    };
    // Even a level only just begun is asked about, since the dialog is what pays its partial AP.
    const bool opened =
        session->LevelID && St()._ascendScreens.Abandon &&
        St()._ascendScreens.Abandon(run->Stack, "You must abandon this level to ascend", session, true, confirmed);
    if (!opened) {
        AbandonNext(run, at + 1);
    }
}

/// Reads every queued level, then refuses at once when even their partial AP would not pay for the ascend.
void LoadQueued(const std::shared_ptr<AscendRun>& run) {
    if (!run->Queue.empty()) {
        const int index = run->Queue.front();
        run->Queue.pop_front();
        KelvLocalStoragePersistence::Load(
            run->Stack, index,
            [run, index](std::shared_ptr<KelvSession> session) {
                run->Loaded.emplace_back(index, std::move(session));
                LoadQueued(run);
            },
            [run](const std::string&) { LoadQueued(run); });
        return;
    }
    double partial = 0;
    for (const auto& [index, session] : run->Loaded) {
        partial += PartialAPForAbandoning(*session);
    }
    const double available = Current().AvailableAP + partial;
    if (available < kAscendCost) {
        AlertVM::DoPopup(run->Stack,
                         "You only have " + ZkUtility::FormatFloat(available, 2) + " AP, which is short of the " +
                             ZkUtility::FormatFloat(kAscendCost, 0) + " AP that it costs to ascend.",
                         20);
        return;
    }
    AbandonNext(run, 0);
}

}  // namespace

std::optional<std::string> NotifyLevelWon(const KelvSession& session) {
    if (!session.LevelID) {
        return std::nullopt;
    }
    KelvPlayer& player = Current();
    player.WinLevel(session);
    std::vector<std::string> messages;
    const int levelID = session.LevelID->GetValue();
    for (const OneTimeReward& reward : kOneTimeRewards) {
        if (reward.LevelID != levelID || player.HasReward(reward.Flag)) {
            continue;
        }
        player.SetReward(reward.Flag, true);
        messages.emplace_back(reward.Message);
        if (levelID == 10012) {
            // The kind is fixed before the artifact is placed, so that it cannot take the slot of a kind equipped.
            player.CreateAndGrantArtifact(KelvArtifactRarity::Epic, KelvArtifactID::Active_TripleStrike);
            CheckArtifactAchievements();
        }
    }
    const auto& oreRewards = KelvLevelInfo::LevelOreReward();
    if (const auto ore = oreRewards.find(*session.LevelID); ore != oreRewards.end()) {
        const auto [days, type] = ore->second;
        const double taken = (ServerTimeVM::UtcNowST().Date() - session.StartDate.Date()).TotalDays();
        const std::string& key = KelvLevelInfo::LevelOreRewardString(type);
        if (taken <= days && !player.HasReward(key)) {
            messages.push_back(
                "For completing the level in less than " +
                SharedUtility::TurnForFriendlyString(TimeSpan::FromDays(days), false, true, false, false) +
                ", you get a permanent " + ZkUtility::FormatFloat(30, 0) + "% boost to " +
                KelvResource::Get(type).Name + " production!");
            player.SetReward(key, true);
            const bool all = std::ranges::all_of(oreRewards, [&](const auto& entry) {
                return player.HasReward(KelvLevelInfo::LevelOreRewardString(entry.second.second));
            });
            if (all) {
                ClientSideAchievementVM::Award(AchievementEnum::KelvAllOreRewards);
            }
        }
    }
    Save("LevWon", false);
    if (messages.empty()) {
        return std::nullopt;
    }
    return Join(messages);
}

bool DefeatedChallengeLevel(KelvChallengeLevelIDType challengeLevelID) {
    KelvPlayer& player = Current();
    const bool first = !player.ChallengeLevelsDefeated.contains(challengeLevelID);
    if (first) {
        player.ChallengeLevelsDefeated.insert(challengeLevelID);
        player.AvailableAP += 100;
        player.TotalAPEarned += 100;
        Save("DefeatedChallengeLevel", false);
    }
    const std::size_t n = player.ChallengeLevelsDefeated.size();
    ClientSideAchievementVM::AwardReached(static_cast<int>(n), {{5, AchievementEnum::KelvWin5ChallengeLevels},
                                                                {10, AchievementEnum::KelvWin10ChallengeLevels},
                                                                {20, AchievementEnum::KelvWin20ChallengeLevels},
                                                                {static_cast<int>(KelvChallengeLevel::All().size()),
                                                                 AchievementEnum::KelvWinAllChallengeLevels}});
    return first;
}

std::optional<KelvLevelIDType> SkipHighestLevel(int numTimes) {
    KelvPlayer& player = Current();
    bool changed = false;
    for (int i = 0; i < numTimes; ++i) {
        const KelvLevelIDType cur = player.HighestLevelWon.value_or(KelvLevelIDType(0));
        const auto next = KelvLevelInfo::NextLevelID(cur, player.HasSuperAscended());
        if (!next || !KelvLevelInfo::NextLevelID(*next, player.HasSuperAscended())) {
            break;
        }
        player.HighestLevelWon = *next;
        changed = true;
    }
    if (!changed) {
        return std::nullopt;
    }
    Save("SkipHighestLevel", false);
    return player.HighestLevelUnlocked();
}

void CheckArtifactAchievements() {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const KelvPlayer& player = Current();
    int best = 0;
    for (const auto* list : {&player.EquippedArtifacts, &player.UnequippedArtifacts}) {
        for (const auto& artifact : *list) {
            if (artifact && !artifact->IsPlaceholder()) {
                best = std::max(best, static_cast<int>(artifact->Rarity));
            }
        }
    }
    ClientSideAchievementVM::AwardReached(best, {{6, AchievementEnum::InsaneArtifact},
                                                 {5, AchievementEnum::LegendaryArtifact},
                                                 {4, AchievementEnum::EpicArtifact},
                                                 {3, AchievementEnum::RareArtifact}});
}

void SetAscendScreens(AscendScreens screens) {
    St()._ascendScreens = std::move(screens);
}

double PartialAPForAbandoning(const KelvSession& session) {
    if (!session.LevelID || session.FinishedDateOpt) {
        return 0;
    }
    const KelvLevelInfo* info = KelvLevelInfo::TryGetLevelByID(*session.LevelID);
    if (!info) {
        return 0;
    }
    const KelvPlayer& player = Current();
    const auto found = player.Levels.find(info->ID);
    const KelvPlayerLevel record = found == player.Levels.end() ? KelvPlayerLevel{} : found->second;
    const double total =
        KelvPlayer::APEarnedFromCannibalizing(*info, record, session.SP().PercentOfTerritoriesCaptured());
    return std::max(0.0, total - record.APCannibalized);
}

void PromptForAscend(StackRef stack, std::function<void()> cont, std::optional<int> ignoreIndex) {
    auto run = std::make_shared<AscendRun>();
    run->Stack = stack;
    run->Cont = std::move(cont);
    for (const auto& entry : KelvLocalStoragePersistence::PresentIndexes()) {
        if (entry.Index != ignoreIndex) {
            run->Queue.push_back(entry.Index);
        }
    }
    std::string message = "Would you like to ascend for " + ZkUtility::FormatFloat(kAscendCost, 0) +
                          " AP?  This restores every level to its original AP reward amount and re-locks the levels.  "
                          "You keep all AP and artifacts you've earned.";
    if (!run->Queue.empty()) {
        const std::string levels =
            run->Queue.size() == 1 ? "the level" : fmt::format("the {} levels", run->Queue.size());
        message += " This will also abort " + levels +
                   " you have in progress.  You will receive partial AP for them based on your progress.";
    }
    AlertVM::DoPrompt(stack, message, {"Ascend!", "Not Now"}, [run](int button) {
        if (button == 0) {
            LoadQueued(run);
        }
    });
}

}  // namespace quorvel::KelvPlayerVM

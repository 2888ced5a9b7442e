#include "shared/viewmodels/toasts/toast_vm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/protocol/achievements/achievement_list.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::ToastVM {
namespace {

using SharedUtility::ToCommaString;

constexpr int kShowAfterMS = 500;
constexpr int kWhileBusyMS = 100;

struct State {
    std::function<void(const std::vector<Toast>&)> Show;
    std::function<void()> PointsUpdatedOpt;
    /// A toast comes back with every reply until it has been shown and acknowledged; what it unlocks is granted once.
    HashSet<std::int64_t> LevelUpsApplied;
};

void PointsUpdated() {
    if (const auto& redraw = RunState<State>().PointsUpdatedOpt) {
        redraw();
    }
}

void ApplyLevelUp(const ToastDataLevelUp& levelUp) {
    for (const LevelUnlockable& unlocked : levelUp.Unlocked) {
        unlocked.ApplyTo(SignIn::CurrentPlayer());
    }
    if (!levelUp.MapsUnlocked.empty()) {
        MapsCacheManager::ClearCache();
    }
}

void ShowLater(std::string timerName, int milliseconds, const std::vector<Toast>& toasts, const IsBusy& isBusyOpt) {
    TimerVM::Delay(std::move(timerName), milliseconds, SignIn::WhileSamePlayer([=] { ShowToasts(toasts, isBusyOpt); }));
}

std::string AchievementText(AchievementEnum earned, std::optional<int> points) {
    const Achievement* achievement = AchievementList::TryFromEnum(earned);
    if (!achievement) {
        return "Achievement unlocked: (Unknown)";
    }
    if (achievement->IsTrophy()) {
        return std::string(achievement->Name);
    }
    return fmt::format("Achievement unlocked: {}{}", achievement->Name,
                       points ? "\nPoints: " + ToCommaString(*points) : "");
}

std::string_view SourceOf(const PointsAwarded& award) {
    if (award.Find<PointsAwardedMetadataGame>() || award.Find<PointsAwardedMetadataSinglePlayerLevel>()) {
        return " from this game";
    }
    if (award.Find<PointsAwardedMetadataLadder>()) {
        return " from a ladder";
    }
    return award.Find<PointsAwardedMetadataTournament>() ? " from a tournament" : "";
}

}  // namespace

void Init(std::function<void(const std::vector<Toast>&)> show, std::function<void()> pointsUpdatedOpt) {
    RunState<State>() = {std::move(show), std::move(pointsUpdatedOpt)};
}

void NewToasts(const std::optional<Toasts>& toasts, IsBusy isBusyOpt) {
    if (!toasts || !SignIn::IsSignedIn()) {
        return;
    }
    Player& player = SignIn::CurrentPlayer();
    player.Level = toasts->Level;
    player.PointsThisLevel = toasts->PointsThisLevel;
    player.CachedAvailableCoins = toasts->CoinsAvailable;
    player.LevelForMapUnlocks = std::max(player.LevelForMapUnlocks, player.Level);
    PointsUpdated();

    for (const Toast& toast : toasts->UnseenToasts) {
        const auto* levelUp = toast.Data ? std::get_if<ToastDataLevelUp>(&*toast.Data) : nullptr;
        if (levelUp && RunState<State>().LevelUpsApplied.insert(toast.ID).second) {
            ApplyLevelUp(*levelUp);
        }
    }
    if (!toasts->UnseenToasts.empty()) {
        ShowLater("ToastVM.NewToasts", kShowAfterMS, toasts->UnseenToasts, isBusyOpt);
    }
}

void ShowToasts(std::vector<Toast> toasts, IsBusy isBusyOpt) {
    if (isBusyOpt && isBusyOpt()) {
        ShowLater("ToastVM.ShowToasts-DontPauseTests", kWhileBusyMS, toasts, isBusyOpt);
    } else {
        RunState<State>().Show(toasts);
    }
}

void RefreshCoins() {
    if (!RunState<State>().PointsUpdatedOpt || !SignIn::IsSignedIn() || !ConfigurationVM::HasServer()) {
        return;
    }
    Message::GetCoinsAvailableAsync(SignIn::AuthOpt(), SignIn::WhileSamePlayer([](Reply<int> reply) {
                                        SignIn::CurrentPlayer().CachedAvailableCoins = reply.Require();
                                        PointsUpdated();
                                    }));
}

std::string AwardToText(const PointsAwarded& award, bool includePoints) {
    if (const auto* earned = award.Find<PointsAwardedMetadataAchievement>()) {
        return AchievementText(earned->Achievement, includePoints ? std::optional(award.NumPoints) : std::nullopt);
    }
    return includePoints ? fmt::format("You received {} points{}!", ToCommaString(award.NumPoints), SourceOf(award))
                         : "";
}

std::string AwardTooltip(const PointsAwarded& award) {
    std::string text;
    for (const PointsAwardedMetadata& reason : award.Metadata) {
        if (const auto* share = std::get_if<PointsAwardedMetadataFromPlayer>(&reason)) {
            text += fmt::format("{} points from {}{}\n", ToCommaString(share->NumPoints), share->PlayerName,
                                share->DiminishedFactor == 1 ? "" : "(diminished since you've defeated them recently)");
        } else if (const auto* game = std::get_if<PointsAwardedMetadataGame>(&reason)) {
            text += fmt::format("Game multiplier = {}\n", SharedUtility::FloatToString(game->Multiplier));
        }
    }
    return text;
}

}  // namespace quorvel::ToastVM

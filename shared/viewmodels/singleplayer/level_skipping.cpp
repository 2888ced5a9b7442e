#include "shared/viewmodels/singleplayer/level_skipping.hpp"

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace SharedUtility;

namespace TimeSpentTracker {
namespace {

constexpr std::string_view kArea = "TimeSpentTracker";
constexpr const char* kKey = "TimeSpentTracker";
constexpr TimeSpan kStuckAfter = TimeSpan::FromMinutes(20);
constexpr TimeSpan kForgottenAfter = TimeSpan::FromDays(2);

struct Total {
    TimeSpan TimeSpent;
    TimeSpan LastRecord = TimeZk::Monotonic();
};

/// One player's times. Moments are those of the monotonic clock.
struct Times {
    Dictionary<TemplateIDType, Total> Totals;
    Dictionary<TemplateIDType, TimeSpan> LastSeenPlaying;
};

struct State {
    std::function<HashSet<TemplateIDType>()> GetActiveLevels;
    std::function<bool()> IsIdle;
    std::string LoadedBucket;
    Times Loaded;
};

/// "12=60000;13=1500.5": levels and their milliseconds.
Times Deserialize() {
    Times times;
    const std::string stored = LocalStorageVM::GetStringOr(*LocalStorageVM::PlayerSpecificBucket(), kKey, "");
    for (const std::string& entry : SplitOnChar(stored, ';')) {
        if (ContainsText(entry, "=")) {
            times.Totals.emplace(TemplateIDType(ParseIntOr(EverythingBefore(entry, "="), 0)),
                                 Total{TimeSpan::FromMilliseconds(ParseDoubleOr(EverythingAfter(entry, "="), 0))});
        }
    }
    return times;
}

void Serialize(Times& times) {
    RemoveWhere(times.Totals, [&](const auto& entry) {
        return !times.LastSeenPlaying.contains(entry.first) &&
               TimeZk::Monotonic() - entry.second.LastRecord >= kForgottenAfter;
    });
    const std::vector<std::string> entries = Select(times.Totals, [](const auto& entry) {
        return fmt::format("{}={}", entry.first, DoubleToString(entry.second.TimeSpent.TotalMilliseconds()));
    });
    LocalStorageVM::PlayerSpecificBucket()->SetValue(kKey, JoinStrings(entries, ";"));
}

Times& CurrentPlayersTimes() {
    State& state = RunState<State>();
    if (const std::string bucket = LocalStorageVM::PlayerSpecificBucketName(); bucket != state.LoadedBucket) {
        state.Loaded = Deserialize();
        state.LoadedBucket = bucket;
    }
    return state.Loaded;
}

}  // namespace

void Init(std::function<HashSet<TemplateIDType>()> getActiveLevels, std::function<bool()> isIdle) {
    RunState<State>() = {std::move(getActiveLevels), std::move(isIdle)};
}

void Tick() {
    const State& state = RunState<State>();
    if (!state.GetActiveLevels) {
        return;
    }
    // Only the time between two ticks that both saw the level being played counts.
    auto& lastSeen = CurrentPlayersTimes().LastSeenPlaying;
    if (state.IsIdle()) {
        if (!lastSeen.empty()) {
            lastSeen.clear();
            LoggingVM::Log(kArea, "Tick: Player is idle");
        }
        return;
    }
    const HashSet<TemplateIDType> playing = state.GetActiveLevels();
    std::vector<TemplateIDType> stopped;
    for (const TemplateIDType levelID : Keys(lastSeen)) {
        if (!playing.contains(levelID)) {
            stopped.push_back(levelID);
        }
    }
    if (!stopped.empty()) {
        RemoveWhere(lastSeen, [&](const auto& entry) { return !playing.contains(entry.first); });
        LoggingVM::Log(kArea, "Tick: Stopped playing levels {}", JoinToStrings(stopped, ","));
    }

    const TimeSpan now = TimeZk::Monotonic();
    for (const TemplateIDType levelID : playing) {
        if (!LevelProgression::PositionOf(levelID)) {
            LoggingVM::Log(kArea, "Tick: Level {} is not on the path. Ignoring", levelID);
        } else if (lastSeen.emplace(levelID, now).second) {
            LoggingVM::Log(kArea, "Tick: Started playing level {}", levelID);
        } else {
            AddTime(levelID, now - std::exchange(lastSeen.at(levelID), now));
        }
    }
}

void AddTime(TemplateIDType levelID, TimeSpan span) {
    Times& times = CurrentPlayersTimes();
    Total& total = times.Totals[levelID];
    total = {total.TimeSpent + span};
    LoggingVM::Log(kArea, "Tick: Actively playing {} add={}s total={}m", levelID, span.TotalSeconds(),
                   total.TimeSpent.TotalMinutes());
    Serialize(times);
}

bool CanSkipLevel(TemplateIDType levelID) {
    const auto& totals = CurrentPlayersTimes().Totals;
    if (!totals.contains(levelID) || totals.at(levelID).TimeSpent < kStuckAfter) {
        return false;
    }
    LoggingVM::Log(kArea, "CanSkipLevel=true for {}, timeSpent={}", levelID,
                   totals.at(levelID).TimeSpent.TotalMinutes());
    return true;
}

}  // namespace TimeSpentTracker

namespace SPESkipVM {
namespace {

constexpr const char* kLastPromptedKey = "SPESkipVM.LastPrompted";
constexpr TimeSpan kQuietBetweenOffers = TimeSpan::FromMinutes(5);
constexpr int kStuckAfterAttempts = 3;

bool OfferedRecently() {
    const auto stored = LocalStorageVM::PlayerSpecificBucket()->Get<std::int64_t>(kLastPromptedKey);
    return stored && TimeZk::Now() - DateFromMillisecondsSinceEpochBackcompat(*stored, true) < kQuietBetweenOffers;
}

bool IsStuck(TemplateIDType levelID, const SPEData& data) {
    return data.Results.contains(levelID) && !data.HasWonOrSkipped(levelID) &&
           data.Results.at(levelID).AttemptCount >= kStuckAfterAttempts && TimeSpentTracker::CanSkipLevel(levelID);
}

void OfferToSkip(StackRef stack, TemplateIDType levelID, const Action& cont) {
    constexpr int kNotYet = 1;
    const auto startNextLevel = [=] {
        if (const std::optional<TemplateIDType> next = LevelProgression::NextLevel(levelID)) {
            SPEManager::StartLevel(stack, *next);
        }
    };
    LocalStorageVM::PlayerSpecificBucket()->SetValue(kLastPromptedKey, MillisecondsSinceEpoch(TimeZk::Now()));
    AlertVM::DoPrompt(stack, "It looks like you're having a hard time on this level. Would you like to skip it?",
                      {"Yes, I've had enough", "Not yet"},
                      [=](int button) { button == kNotYet ? cont() : SkipLevel(stack, levelID, startNextLevel); });
}

void PassLevel(StackRef stack, TemplateIDType levelID, bool wasWon, const Action& cont) {
    SPEManager::PathSPEData(stack, [=](SPEData& data) {
        LevelResults& results = data.GetOrCreateLevelResults(levelID);
        if (wasWon) {
            ++results.WinCount;
        } else {
            results.Skipped = true;
        }
        LocalResultsVM::Save(data);
        cont();
    });
}

}  // namespace

void CheckForSkipLevel(StackRef stack, TemplateIDType levelID, Action cont) {
    if (!LevelProgression::PositionOf(levelID) || OfferedRecently()) {
        return cont();
    }
    SPEManager::PathSPEData(
        stack, [=](const SPEData& data) { IsStuck(levelID, data) ? OfferToSkip(stack, levelID, cont) : cont(); });
}

void SkipLevel(StackRef stack, TemplateIDType levelID, Action cont) {
    if (!SignIn::IsSignedIn()) {
        return PassLevel(stack, levelID, false, cont);
    }
    const auto received = [=](Reply<> reply) {
        // It was won on another device.
        const bool wasWon = reply.Is(ErrorTypes::CannotSkipWonLevel);
        if (!wasWon) {
            reply.ThrowIfError();
        }
        PassLevel(stack, levelID, wasWon, cont);
    };
    Message::SkipLevelAsync(SignIn::AuthOpt(), levelID,
                            WaitDialogVM::During(stack, "Skipping...", "SkipLevel", SignIn::WhileSamePlayer(received)));
}

}  // namespace SPESkipVM
}  // namespace quorvel

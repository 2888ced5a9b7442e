/*
 * Reports achievements earned on the client and shows the toasts that come back. Award drops what
 * the player already has or what is under way, and Answered either applies the result or, after a
 * passing failure, stores the achievements for later. CheckRetryLaters sends that stored list
 * again until RetryAnswered gets a final answer. Two memories are kept per player: a set for this
 * run, which prevents double sending, and a list in local storage, which outlasts the run.
 */
#include "client/platform/account/client_side_achievement_vm.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/logging/logging.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel::ClientSideAchievementVM {
namespace {

using Achievements = std::vector<AchievementEnum>;
using AwardReply = Reply<std::optional<ClientSideAchievementReturn>>;

constexpr std::string_view kArea = "ClientSideAchievementVM";
// Lists are stored under this key, so renaming it would leave existing ones unread.
constexpr const char* RetryLaterKey = "ClientSideAchievementsVM_retry";

// Serves as the storage format as well as for logs: `RetryLaters` parses "3,7" back into
// achievements. Stored lists thus depend on the numeric values of the enum.
std::string Numbers(const auto& achievements) {
    std::vector<std::string> numbers;
    for (const AchievementEnum achievement : achievements) {
        numbers.push_back(std::to_string(static_cast<int>(achievement)));
    }
    return SharedUtility::JoinStrings(numbers, ",");
}

/// Whoever is signed in when a report is sent. Somebody else may be by the time it is answered.
class Sender {
public:
    bool IsCurrent() const { return SignIn::PlayerIDOrNull() == _player; }

    /// What has been sent in this run without success so far.
    std::set<AchievementEnum>& InProgress() const {
        // Keyed by player, so one player's pending reports do not hold back another's. The set
        // lives outside the sender, which is why a const method can hand it out for changes.
        struct ByPlayer {
            std::map<PlayerIDType, std::set<AchievementEnum>> Sent;
        };
        return RunState<ByPlayer>().Sent[_player];
    }

    HashSet<AchievementEnum> RetryLaters() const {
        HashSet<AchievementEnum> list;
        for (const std::string& entry : Split(LocalStorageVM::GetStringOr(*_bucket, RetryLaterKey, ""), ",")) {
            // Entries that are not numbers are skipped, so damaged text costs no more than those
            // entries.
            if (const auto number = SharedUtility::TryParseInt(entry)) {
                list.insert(static_cast<AchievementEnum>(*number));
            }
        }
        return list;
    }

    void AddAchievementsToRetryLater(const Achievements& achievements) const {
        ChangeRetryLaters([&](auto& list) { list.insert(achievements.begin(), achievements.end()); });
    }

    void RemoveAchievementsFromRetryLater(const Achievements& achievements) const {
        ChangeRetryLaters([&](auto& list) {
            for (const AchievementEnum achievement : achievements) {
                list.erase(achievement);
            }
        });
    }

private:
    // Reads, changes and writes back the whole list. A change must either only add or only remove:
    // one that did both could leave the size as it was, and would not be saved.
    void ChangeRetryLaters(const std::function<void(HashSet<AchievementEnum>&)>& change) const {
        HashSet<AchievementEnum> list = RetryLaters();
        const std::size_t before = list.size();
        change(list);
        if (list.empty()) {
            _bucket->DeleteValue(RetryLaterKey);
        } else if (list.size() != before) {
            _bucket->SetValue(RetryLaterKey, Numbers(list));
        }
    }

    // Player and bucket are fixed when the report is sent, so a late answer still reaches the
    // right list. Somebody must be signed in at that point, which both callers check first.
    PlayerIDType _player = SignIn::CurrentPlayer().ID;
    LocalStorageVM::Bucket _bucket = LocalStorageVM::PlayerSpecificBucket();
};

// Failures that may pass by themselves. Other errors are treated as final.
bool IsWorthRetrying(const ServerException& error) {
    return error.ErrorType == ErrorTypes::CouldNotConnect || error.IsResultOfHeavyServerLoad();
}

void LogAwards(const ClientSideAchievementReturn& result) {
    std::vector<std::string> entries;
    for (const auto& [achievement, awarded] : result.Awarded) {
        entries.push_back(fmt::format("{}={}", static_cast<int>(achievement), LoggingVM::Bool(awarded)));
    }
    Logging::Log(kArea, "Returned {}", SharedUtility::JoinStrings(entries, ", "));
}

void Answered(const Sender& sender, const Achievements& sent, AwardReply reply) {
    if (reply.Error) {
        Logging::Log(kArea, "Got error: {}", ToString(reply.Error->ErrorType));
        if (IsWorthRetrying(*reply.Error)) {
            sender.AddAchievementsToRetryLater(sent);
            // The achievements stay in progress on purpose: Award leaves them alone for the rest
            // of the run, and resending is up to CheckRetryLaters.
            return;
        }
    }
    // When this raises a refusal, the loop below is not reached, so Award does not send the
    // refused achievements again in this run.
    const ClientSideAchievementReturn& result = reply.Require();
    for (const AchievementEnum achievement : sent) {
        sender.InProgress().erase(achievement);
    }
    LogAwards(result);
    // After a change of player, the toasts and achievements would otherwise go to the wrong
    // person.
    if (sender.IsCurrent()) {
        ToastVM::NewToasts(result.Toasts);
        for (const auto& [achievement, awarded] : result.Awarded) {
            // Each returned entry is enabled whatever its flag says, and Award filters it out from
            // then on.
            SignIn::CurrentPlayer().Achievements.Enable(achievement);
        }
        // Comes after the loop so that the saved sign-in includes the new achievements.
        SignInPersistence::UpdateIfSaved();
    }
}

void RetryAnswered(const Sender& sender, const Achievements& sent, AwardReply reply) {
    if (reply.Error) {
        Logging::Log(kArea, "Retry got error: {}", ToString(reply.Error->ErrorType));
        if (IsWorthRetrying(*reply.Error)) {
            // The stored list is left as it is, for the next call of CheckRetryLaters.
            return;
        }
    }
    // A refusal is final too, or it would be raised again every minute.
    sender.RemoveAchievementsFromRetryLater(sent);
    // `Require` runs before the player is compared, so a refusal is raised even if somebody else
    // has signed in.
    if (const ClientSideAchievementReturn& result = reply.Require(); sender.IsCurrent()) {
        ToastVM::NewToasts(result.Toasts);
    }
}

}  // namespace

void Award(const Achievements& achievements) {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    Achievements missing = achievements;
    std::erase_if(missing, [](AchievementEnum one) { return SignIn::CurrentPlayer().Achievements.IsEnabled(one); });
    if (missing.empty()) {
        return;
    }
    const Sender sender;
    Achievements toSend = missing;
    // Asked for 1, 2 and 3 with 1 already enabled and 2 in progress, `missing` holds 2 and 3, and
    // only 3 is sent.
    std::erase_if(toSend, [&](AchievementEnum one) { return sender.InProgress().contains(one); });
    if (toSend.empty()) {
        Logging::Log(kArea, "All achivements already in progress, skipping: {}", Numbers(missing));
        return;
    }
    Logging::Log(kArea, "Sending up achievements: {} orig={}", Numbers(toSend), Numbers(missing));
    // Recorded before sending, so that another Award before the answer finds it. The callback
    // holds its own copies of the sender and the list, since both locals are gone by then.
    sender.InProgress().insert(toSend.begin(), toSend.end());
    Message::ClientSideAchievementAsync(SignIn::AuthOpt(), toSend, std::bind_front(Answered, sender, toSend));
}

void Award(AchievementEnum achievement) {
    Award(Achievements{achievement});
}

// Awards every rung reached, not just the highest, so the order of the ladder does not matter: 12
// on rungs 5, 10 and 20 earns the first two.
void AwardReached(int figure, std::initializer_list<Rung> ladder) {
    Achievements earned;
    for (const Rung& rung : ladder) {
        if (figure >= rung.AtLeast) {
            earned.push_back(rung.Achievement);
        }
    }
    if (!earned.empty()) {
        Award(earned);
    }
}

// Does not consult `InProgress`, because achievements that failed in this run are still in it and
// would never be retried.
void CheckRetryLaters() {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const Sender sender;
    if (const HashSet<AchievementEnum> list = sender.RetryLaters(); !list.empty()) {
        const Achievements toSend(list.begin(), list.end());
        Logging::Log(kArea, "Retrying: {}", Numbers(toSend));
        Message::ClientSideAchievementAsync(SignIn::AuthOpt(), toSend, std::bind_front(RetryAnswered, sender, toSend));
    }
}

}  // namespace quorvel::ClientSideAchievementVM

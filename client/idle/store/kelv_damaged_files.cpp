#include "client/idle/store/kelv_damaged_files.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::KelvDamagedFiles {
namespace {

constexpr std::string_view kArea = "KelvDamagedFiles";

struct State {
    bool PlayerSetAside = false;
    bool PlayerUntold = false;
    bool OtherAccountUntold = false;
    int LevelsUntold = 0;
    /// Each file set aside and not yet told of, with why, for a support request to find it by.
    std::vector<std::string> Named;
};

/// Why a file was refused, as the player is shown it: a reader's message can run long.
std::string ShownReason(std::string_view reason) {
    constexpr std::size_t kShown = 240;
    if (reason.size() <= kShown) {
        return std::string(reason);
    }
    std::size_t cut = kShown;
    // Not inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return std::string(reason.substr(0, cut)) + "\u2026";
}

State& St() {
    return RunState<State>();
}

}  // namespace

std::string SetAsideKey(std::string_view key, Kind kind) {
    return fmt::format("{}{}", kind == Kind::OtherAccount ? OtherAccountPrefix : Prefix, key);
}

void SetAside(ILocalStorageBucket& bucket, std::initializer_list<std::string> keys, Kind kind,
              std::string_view reason) {
    std::string moved;
    const auto note = [&](const std::string& key) { moved += fmt::format("{}{}", moved.empty() ? "" : ", ", key); };
    for (const std::string& key : keys) {
        const std::string aside = SetAsideKey(key, kind);
        // A value that cannot be read at all would be dropped by the first look at it.
        if (bucket.HoldsUnreadable(key)) {
            LoggingVM::Log(kArea, "Setting {} aside as {}: {}", key, aside, reason);
            bucket.MoveUnreadable(key, aside);
            note(key);
            continue;
        }
        if (!bucket.ValueExists(key)) {
            continue;
        }
        LoggingVM::Log(kArea, "Setting {} aside as {}: {}", key, aside, reason);
        bucket.DeleteValue(aside);
        bucket.RenameKey(key, aside);
        note(key);
    }
    // A level that failed in play is told of by its screen, in its own words; another account's file is whole.
    if (!moved.empty() && kind != Kind::FailedLevel && kind != Kind::OtherAccount) {
        St().Named.push_back(fmt::format("{}: {}", moved, ShownReason(reason)));
    }
    if (kind == Kind::Player) {
        St().PlayerSetAside = true;
        St().PlayerUntold = true;
    } else if (kind == Kind::Level) {
        ++St().LevelsUntold;
    } else if (kind == Kind::OtherAccount) {
        St().OtherAccountUntold = true;
    }
}

bool PlayerSetAside() {
    return St().PlayerSetAside;
}

std::string Message() {
    const State& state = St();
    std::string message;
    if (state.OtherAccountUntold) {
        message =
            "The Idle progress on this device belonged to another account. It was set aside untouched, and "
            "your own progress is brought from your account.";
    }
    if (state.PlayerUntold) {
        message += message.empty() ? "" : "\n\n";
        if (SignIn::IsSignedIn()) {
            message +=
                "Your Idle progress on this device could not be read: its file is damaged. It was set aside, "
                "and your progress is brought back from your account.";
        } else if (!KelvLocalStoragePersistence::PresentIndexes().empty()) {
            // The levels in progress go on with a new player: the start from the beginning is the advancements'.
            message +=
                "Your Idle progress on this device could not be read: its file is damaged. It was set aside. "
                "Your levels in progress go on as you left them, and your advancements start again from "
                "nothing.";
        } else {
            message +=
                "Your Idle progress on this device could not be read: its file is damaged. It was set aside, "
                "and the Idle mode starts again from the beginning.";
        }
    }
    if (state.LevelsUntold > 0) {
        message += message.empty() ? "" : "\n\n";
        message += state.LevelsUntold == 1
                       ? "One of your Idle levels in progress could not be read: its file is damaged. It was set "
                         "aside, and your other levels are as you left them."
                       : fmt::format(
                             "{} of your Idle levels in progress could not be read: their files are damaged. "
                             "They were set aside, and your other levels are as you left them.",
                             state.LevelsUntold);
    }
    if (!state.Named.empty() && !message.empty()) {
        message += fmt::format("\n\nKept on this device with \"{}\" before its name, for a support request:", Prefix);
        for (const std::string& named : state.Named) {
            message += "\n" + named;
        }
    }
    return message;
}

void Tell(StackRef stack) {
    const std::string message = Message();
    if (message.empty()) {
        return;
    }
    St().PlayerUntold = false;
    St().OtherAccountUntold = false;
    St().LevelsUntold = 0;
    St().Named.clear();
    AlertVM::DoPopup(std::move(stack), message);
}

void Reset() {
    St() = State();
}

}  // namespace quorvel::KelvDamagedFiles
